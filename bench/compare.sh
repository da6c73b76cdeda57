#!/usr/bin/env bash
# Runs the scan benchmark beside gdu, du and ncdu on one generated tree, several rounds in
# turn, first with a warm cache and then, where the caches can be dropped, with a cold one;
# prints each tool's median wall time and peak memory with the ratios, and the load average
# at every round (other work on the machine moves the figures). Beside the others: bare_walk,
# the system calls alone on as many threads as the scan starts with, and scan_bench_1, the
# scan's walk on one thread (set beside du's one thread).
#
#   bench/compare.sh [--files N] [--folders M] [--seed S] [--rounds R] [--threads T|auto]
#                    [--cold-rounds C] [--tree-root DIR] [--build-dir DIR]
#                    [--tools "scan_bench bare_walk scan_bench_1 gdu du ncdu"]
#                    [--cold-tools "scan_bench bare_walk gdu"]
#
# The tree is made once and kept under the tree root (default /tmp/vorlent-bench), named by
# its parameters and the generator's checksum, so later runs reuse it. Remove it by hand.
# Cold rounds write 3 to /proc/sys/vm/drop_caches before every run (root only); they are
# left out where that file cannot be written, or with --cold-rounds 0.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

files=1000000
folders=100000
seed=1
rounds=5
cold_rounds=3
threads=auto
tree_root=/tmp/vorlent-bench
build_dir=$repo/build-bench
tools="scan_bench bare_walk scan_bench_1 gdu du ncdu"
cold_tools="scan_bench bare_walk gdu"
while [ $# -gt 0 ]; do
  case $1 in
    --files) files=$2; shift 2 ;;
    --folders) folders=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --cold-rounds) cold_rounds=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --tree-root) tree_root=$2; shift 2 ;;
    --build-dir) build_dir=$2; shift 2 ;;
    --tools) tools=$2; shift 2 ;;
    --cold-tools) cold_tools=$2; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== build ($build_dir)"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORLENT_WITH_GUI=OFF -DVORLENT_WITH_TESTS=OFF >/dev/null
fi
if ! cmake --build "$build_dir" --target scan_bench bare_walk make_tree >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  exit 1
fi

generator_sum=$(md5sum "$repo/bench/make_tree.cpp" | cut -c1-8)
tree=$tree_root/tree-f$files-d$folders-s$seed-$generator_sum
if [ ! -f "$tree.expected" ]; then
  echo "== making the tree $tree"
  rm -rf "$tree"
  mkdir -p "$tree_root"
  "$build_dir/bench/make_tree" "$tree" --files "$files" --folders "$folders" --seed "$seed" \
    >"$tree.partial"
  mv "$tree.partial" "$tree.expected"
fi
echo "== tree $tree"
sed 's/^/   /' "$tree.expected"
echo "== $(nproc) cores; scan_bench walks with --threads $threads"

# One run of a tool: prints "seconds peak_kib" (peak "-" when GNU time is missing).
measure() {
  local output=$1
  shift
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%e %M' -o "$output.time" "$@" >"$output" 2>/dev/null
    cat "$output.time"
  else
    local start end
    start=$(date +%s.%N)
    "$@" >"$output" 2>/dev/null
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN {printf "%.2f -\n", e - s}'
  fi
}

run_tool() {
  local tool=$1 output=$2
  case $tool in
    scan_bench) measure "$output" "$build_dir/bench/scan_bench" "$tree" --threads "$threads" ;;
    scan_bench_1) measure "$output" "$build_dir/bench/scan_bench" "$tree" --threads 1 ;;
    bare_walk) measure "$output" "$build_dir/bench/bare_walk" "$tree" --threads "$threads" ;;
    du) measure "$output" du -s --apparent-size "$tree" ;;
    ncdu) measure "$output" ncdu -0 -o /dev/null "$tree" ;;
    gdu) measure "$output" gdu -n -x "$tree" ;;
    *) echo "unknown tool $tool" >&2; exit 2 ;;
  esac
}

drop_caches() {
  sync
  echo 3 >/proc/sys/vm/drop_caches
}

load_average() {
  cut -d' ' -f1 /proc/loadavg
}

median() { sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Runs the rounds of one kind (warm or cold) and prints the medians and ratios.
run_rounds() {
  local kind=$1 count=$2 tool_names=$3
  local -a tool_list order
  read -r -a tool_list <<<"$tool_names"
  echo "== $kind cache: $count rounds, tools in turn (order reversed every other round)"
  for round in $(seq 1 "$count"); do
    order=("${tool_list[@]}")
    if [ $((round % 2)) -eq 0 ]; then
      order=()
      for ((i = ${#tool_list[@]} - 1; i >= 0; i--)); do order+=("${tool_list[$i]}"); done
    fi
    local line="   round $round (load $(load_average)):"
    for tool in "${order[@]}"; do
      [ "$kind" = cold ] && drop_caches
      result=$(run_tool "$tool" "$work/out")
      echo "$result" >>"$work/$kind.$tool.runs"
      local reached=""
      if [ "$tool" = scan_bench ]; then
        grep '^seconds:' "$work/out" | awk '{print $2}' >>"$work/$kind.walk.runs"
        cp "$work/out" "$work/scan_bench.last"
        reached=$(awk '$1 == "threads_reached:" {printf " (%s threads)", $2}' "$work/out")
      fi
      line="$line $tool ${result%% *}s$reached"
    done
    echo "$line (load $(load_average))"
  done

  echo "== $kind cache: medians over $count rounds (wall time of the whole process, peak resident memory)"
  declare -A wall
  for tool in "${tool_list[@]}"; do
    wall[$tool]=$(cut -d' ' -f1 "$work/$kind.$tool.runs" | median)
    peak=$(cut -d' ' -f2 "$work/$kind.$tool.runs" | grep -v -- - | median || true)
    if [ -n "$peak" ]; then peak=$(awk -v k="$peak" 'BEGIN {printf "%.1f MiB", k / 1024}'); else peak=n/a; fi
    printf '   %-10s %8.2f s   %s\n' "$tool" "${wall[$tool]}" "$peak"
  done
  if [ -f "$work/$kind.walk.runs" ]; then
    printf '   %-10s %8.2f s   (the walk alone, as scan_bench measures it)\n' walk \
      "$(median <"$work/$kind.walk.runs")"
  fi
  if [[ " $tool_names " == *" scan_bench "* ]]; then
    echo "== $kind cache: ratios, scan_bench wall time / other tool's"
    for tool in "${tool_list[@]}"; do
      [ "$tool" = scan_bench ] && continue
      [ "$tool" = scan_bench_1 ] && continue
      awk -v a="${wall[scan_bench]}" -v b="${wall[$tool]}" -v t="$tool" \
        'BEGIN {printf "   vs %-9s %.2f\n", t, a / b}'
    done
  fi
  if [ -n "${wall[scan_bench_1]:-}" ] && [ -n "${wall[du]:-}" ]; then
    awk -v a="${wall[scan_bench_1]}" -v b="${wall[du]}" \
      'BEGIN {printf "   scan_bench_1 (one thread) vs du: %.2f\n", a / b}'
  fi
}

echo "== warming the cache"
for tool in $tools; do run_tool "$tool" "$work/warm" >/dev/null; done
run_rounds warm "$rounds" "$tools"

if [ -f "$work/scan_bench.last" ]; then
  echo "== scan_bench figures (last warm round)"
  sed 's/^/   /' "$work/scan_bench.last"
  for key in files folders bytes; do
    got=$(awk -v k="$key:" '$1 == k {print $2}' "$work/scan_bench.last")
    want=$(awk -v k="$key:" '$1 == k {print $2}' "$tree.expected")
    if [ "$got" != "$want" ]; then echo "   MISMATCH: $key $got, the generator made $want"; fi
  done
fi

if [ "$cold_rounds" -gt 0 ]; then
  if [ -w /proc/sys/vm/drop_caches ]; then
    run_rounds cold "$cold_rounds" "$cold_tools"
  else
    echo "== cold cache: left out (/proc/sys/vm/drop_caches cannot be written; run as root)"
  fi
fi
