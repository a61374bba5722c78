#!/usr/bin/env bash
# Runs every script benchmark with two interpreter shells side by side and prints, per
# benchmark, the median time of each (CPU seconds as the script measures them), their ratio
# (old / new: above 1 means the new one is faster) and the peak memory of each run.
# usage: bench/script/run.sh <new sq> [<old sq>] [runs]   (default 5 runs, pinned to CPU 0)
# Lua 5.4, when installed, runs fib.lua and loops.lua as a second yardstick.
set -euo pipefail
DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
NEW="$1"
OLD="${2:-}"
RUNS="${3:-5}"
CPU="${BENCH_CPU:-0}"

# Prints "<seconds> <peak KiB>" of one run: the time the script reports, the peak from time(1).
one() {
  local out mem
  out="$( { /usr/bin/time -f '%M' taskset -c "$CPU" "$@" ; } 2>&1 )"
  mem="$(printf '%s\n' "$out" | tail -n 1)"
  printf '%s %s\n' "$(printf '%s\n' "$out" | grep -oE '[0-9.e+-]+ s' | head -n 1 | cut -d' ' -f1)" "$mem"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure() {  # measure <runner...>: prints "<median s> <max peak KiB>"
  local times=() mems=()
  for _ in $(seq "$RUNS"); do
    read -r t m < <(one "$@")
    times+=("$t"); mems+=("$m")
  done
  printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | median)" "$(printf '%s\n' "${mems[@]}" | sort -n | tail -n 1)"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %10s %10s %8s %10s %10s\n' bench new_s old_s ratio new_KiB old_KiB
for script in "$DIR"/*.nut; do
  name="$(basename "$script" .nut)"
  read -r tn mn < <(measure "$NEW" "$script")
  if [ -n "$OLD" ]; then
    read -r to mo < <(measure "$OLD" "$script")
    ratio="$(awk -v a="$to" -v b="$tn" 'BEGIN { printf "%.2f", a / b }')"
  else
    to="-"; mo="-"; ratio="-"
  fi
  printf '%-10s %10s %10s %8s %10s %10s\n' "$name" "$tn" "$to" "$ratio" "$mn" "$mo"
done
if command -v lua5.4 >/dev/null; then
  for script in "$DIR"/*.lua; do
    name="$(basename "$script" .lua)"
    read -r tl ml < <(measure lua5.4 "$script")
    printf '%-10s %10s %10s %8s %10s\n' "lua:$name" "$tl" "-" "-" "$ml"
  done
fi
