#!/usr/bin/env bash
# Fails when a C++ file the repository tracks differs from what .clang-format makes of it, and names
# each such file (clang-format -i FILE mends it). VELT_FORMAT_BASE=REV checks only the files changed
# since REV (and those not committed yet). Files go to clang-format in batches: starting it costs more
# than checking a file.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${VELT_FORMAT_BASE:-}" ]; then
  files=$( { git diff --name-only --diff-filter=d "$VELT_FORMAT_BASE" -- '*.cpp' '*.h';
             git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u)
else
  files=$(git ls-files -- '*.cpp' '*.h')
fi
status=0
out=$(printf '%s\n' $files | xargs -r -P "$(nproc)" -n 64 \
  clang-format --style=file --dry-run -Werror --ferror-limit=1 2>&1) || status=$?
report=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$out" | sort -u |
  sed 's/.*/check-format: & differs from the layout of .clang-format/')
if [ "$status" != 0 ] && [ -z "$report" ]; then
  echo "$out"
  echo "check-format: clang-format failed (status $status)"
  exit 1
fi
if [ -n "$report" ]; then
  echo "$report"
  exit 1
fi
echo "check-format: every checked file keeps the layout"
