#!/usr/bin/env bash
# Runs every fuzz target on its seeds, all at once within one wall-clock budget: VELT_FUZZ_BUDGET seconds
# in all (default 60), shared out so that each core runs targets one after another. VELT_FUZZ_SECONDS
# sets the time of each target instead, for a longer run. Expects the clang build in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=()
for src in fuzz/*Fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
[ ${#targets[@]} -gt 0 ] || exit 0

cores=$(nproc)
rounds=$(( (${#targets[@]} + cores - 1) / cores ))
seconds=${VELT_FUZZ_SECONDS:-$(( ${VELT_FUZZ_BUDGET:-60} / rounds ))}
# libFuzzer runs every seed before it looks at the clock, so even a second each keeps the seed runs whole;
# a higher floor would overrun the budget on a machine of two cores.
[ "$seconds" -ge 1 ] || seconds=1
echo "fuzz: ${#targets[@]} targets, $seconds s each, $cores at a time"

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

run_one() {
  local name=$1 seconds=$2 logs=$3
  local work
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name"/. "$work"/
  [ -f "fuzz/$name.seed.sh" ] && sh "fuzz/$name.seed.sh" "$work" >"$logs/$name.seed.log" 2>&1
  local status=0
  ./build-fuzz/bin/fuzz_"$name" -max_total_time="$seconds" -print_final_stats=1 "$work" >"$logs/$name.log" 2>&1 ||
    status=$?
  rm -rf "$work"
  echo "$status" >"$logs/$name.status"
}
export -f run_one

printf '%s\n' "${targets[@]}" | xargs -P "$cores" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$logs"

failed=0
for name in "${targets[@]}"; do
  status=$(cat "$logs/$name.status" 2>/dev/null || echo 1)
  echo "fuzz: $name ($( [ "$status" = 0 ] && echo clean || echo "FAILED, status $status"))"
  if [ "$status" = 0 ]; then
    grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$logs/$name.log" | tail -n 1
  else
    tail -n 40 "$logs/$name.log"
    failed=1
  fi
done
exit $failed
