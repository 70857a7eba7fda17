#!/usr/bin/env bash
# Sets up, builds and runs every test: the layout and include-order checks, the fuzz targets on their
# seed corpora within one time budget (clang with AddressSanitizer and UndefinedBehaviorSanitizer; see
# scripts/fuzz.sh), then the whole GoogleTest suite through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

bash scripts/check-format.sh
python3 scripts/check-includes.py

bash scripts/build.sh

if compgen -G "fuzz/*Fuzz.cpp" >/dev/null; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVELT_FUZZ=ON -DVELT_WERROR=ON >/dev/null
  cmake --build build-fuzz
  bash scripts/fuzz.sh
fi

cd build
ctest --output-on-failure -j"$jobs"
