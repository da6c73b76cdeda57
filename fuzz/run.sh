#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs each for a fixed time, starting
# from its seeds in fuzz/corpus/<target>/; fails on any crash, sanitizer report or broken
# property. The inputs each run adds are kept in build-fuzz/corpus/, never among the seeds.
# Usage: fuzz/run.sh [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build_dir=build-fuzz

bash scripts/setup.sh
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVORLENT_WERROR=ON -DVORLENT_WITH_FUZZ=ON -DVORLENT_WITH_GUI=OFF \
  -DVORLENT_WITH_TESTS=OFF -DVORLENT_WITH_BENCH=OFF >/dev/null
ninja -C "$build_dir" fuzz_targets

export UBSAN_OPTIONS=print_stacktrace=1
status=0
for target in pattern mount_table native_path export_reader; do
  corpus=$build_dir/corpus/$target
  log=$build_dir/$target.log
  mkdir -p "$corpus" "$build_dir/artifacts"
  if "$build_dir/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$build_dir/artifacts/$target-" \
    "$corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$target: no crash in $runs runs ($seconds s), $(find "$corpus" -type f | wc -l) inputs kept"
  else
    echo "$target: FAILED; the input is in $build_dir/artifacts/, the end of $log:"
    tail -n 40 "$log"
    status=1
  fi
done
exit $status
