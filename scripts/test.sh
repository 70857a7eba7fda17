#!/usr/bin/env bash
# Sets up, builds and runs every test: the fuzz targets briefly on their seed corpora (clang with
# AddressSanitizer and UndefinedBehaviorSanitizer), then the whole GoogleTest suite through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

bash scripts/build.sh

if compgen -G "fuzz/*Fuzz.cpp" >/dev/null; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVELT_FUZZ=ON -DVELT_WERROR=ON >/dev/null
  cmake --build build-fuzz
  for src in fuzz/*Fuzz.cpp; do
    name=$(basename "$src" .cpp)
    corpus="fuzz/corpus/$name"
    work=$(mktemp -d)
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
    [ -f "fuzz/$name.seed.sh" ] && sh "fuzz/$name.seed.sh" "$work"
    echo "fuzz: $name"
    ./build-fuzz/bin/fuzz_"$name" -max_total_time="${VELT_FUZZ_SECONDS:-15}" -print_final_stats=1 "$work" 2>&1 | tail -n 3
    rm -rf "$work"
  done
fi

cd build
ctest --output-on-failure -j"$jobs"
