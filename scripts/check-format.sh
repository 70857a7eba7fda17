#!/usr/bin/env bash
# Fails when a C++ file the repository tracks differs from what .clang-format makes of it, and names
# each such file (clang-format -i FILE mends it). VELT_FORMAT_BASE=REV checks only the files changed
# since REV (and those not committed yet).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${VELT_FORMAT_BASE:-}" ]; then
  files=$( { git diff --name-only --diff-filter=d "$VELT_FORMAT_BASE" -- '*.cpp' '*.h';
             git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u)
else
  files=$(git ls-files -- '*.cpp' '*.h')
fi
report=$(printf '%s\n' $files | xargs -r -P "$(nproc)" -I{} sh -c \
  'clang-format --style=file "$1" | cmp -s - "$1" || echo "check-format: $1 differs from the layout of .clang-format"' _ {})
if [ -n "$report" ]; then
  echo "$report"
  exit 1
fi
echo "check-format: every checked file keeps the layout"
