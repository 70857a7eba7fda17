#!/usr/bin/env bash
# Sets up, builds and runs every test: the layout and include-order checks, the documents' links and their
# map of globals, the fuzz targets on their seed corpora within one time budget (clang with AddressSanitizer
# and UndefinedBehaviorSanitizer; see scripts/fuzz.sh), then the whole GoogleTest suite through CTest; last,
# that the run left the work tree as it found it (tests and benchmarks write only under the build tree or a
# temporary folder). Each stage prints its time, so a change that makes the run slow shows where.
set -euo pipefail
cd "$(dirname "$0")/.."
tree_before=$(git status --porcelain --untracked-files=all 2>/dev/null || true)
jobs=$(nproc)

run_start=$SECONDS
stage_start=$SECONDS
stage() {  # NAME: ends the stage that ran since the last call
  echo "test: stage $1 took $((SECONDS - stage_start)) s"
  stage_start=$SECONDS
}

bash scripts/setup.sh
stage install

bash scripts/check-format.sh
python3 scripts/check-includes.py
python3 scripts/check-links.py
python3 scripts/globals-map.py --check
stage checks

bash scripts/build.sh
stage build

if compgen -G "fuzz/*Fuzz.cpp" >/dev/null; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVELT_FUZZ=ON -DVELT_WERROR=ON >/dev/null
  cmake --build build-fuzz
  stage fuzz-build
  bash scripts/fuzz.sh
  stage fuzz-run
fi

# The stage times come before CTest's summary, which stays the last thing printed.
echo "test: $((SECONDS - run_start)) s before the suite"
(cd build && ctest --output-on-failure -j"$jobs")

# Silent when clean, so that CTest's summary stays the last thing printed.
if git rev-parse --git-dir >/dev/null 2>&1; then
  made=$(comm -13 <(sort <<<"$tree_before") <(git status --porcelain --untracked-files=all | sort))
  if [ -n "$made" ]; then
    echo "test: the run changed the work tree; tests and benchmarks write only under the build tree or a temporary folder:"
    echo "$made"
    exit 1
  fi
fi
