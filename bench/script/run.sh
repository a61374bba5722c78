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

# measure <script> <shell...>: runs every shell on the script RUNS times, taking turns so that
# a change in the machine's load falls on all of them alike; prints per shell
# "<median s> <max peak KiB>".
measure() {
  local script="$1"; shift
  local -a times mems
  local i k
  for i in $(seq "$RUNS"); do
    k=0
    for shell in "$@"; do
      read -r t m < <(one "$shell" "$script")
      times[k]+="$t "; mems[k]+="$m "
      k=$((k + 1))
    done
  done
  for k in "${!times[@]}"; do
    printf '%s %s\n' "$(printf '%s\n' ${times[k]} | median)" "$(printf '%s\n' ${mems[k]} | sort -n | tail -n 1)"
  done
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %10s %10s %8s %10s %10s\n' bench new_s old_s ratio new_KiB old_KiB
for script in "$DIR"/*.nut; do
  name="$(basename "$script" .nut)"
  if [ -n "$OLD" ]; then
    { read -r tn mn; read -r to mo; } < <(measure "$script" "$NEW" "$OLD")
    ratio="$(awk -v a="$to" -v b="$tn" 'BEGIN { printf "%.2f", a / b }')"
  else
    read -r tn mn < <(measure "$script" "$NEW")
    to="-"; mo="-"; ratio="-"
  fi
  printf '%-10s %10s %10s %8s %10s %10s\n' "$name" "$tn" "$to" "$ratio" "$mn" "$mo"
done
if command -v lua5.4 >/dev/null; then
  for script in "$DIR"/*.lua; do
    name="$(basename "$script" .lua)"
    read -r tl ml < <(measure "$script" lua5.4)
    printf '%-10s %10s %10s %8s %10s\n' "lua:$name" "$tl" "-" "-" "$ml"
  done
fi
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
