#!/usr/bin/env bash
# Builds the release tree (build/release: RelWithDebInfo, the benchmarks on) and prints what the
# script budget buys: every native and every instruction whose work grows with its data, on
# inputs in the processor's caches and on inputs of 32 MB, its ticks a second over a plain
# loop's (best of several runs), and the rows outside fourfold (in the caches) or eightfold
# (32 MB) either way. docs/script-language.md's table comes from this.
# usage: bench/charges.sh [runs]   (default 3; pinned to one CPU, BENCH_CPU, default 0)
# TESK_CHARGE_ONLY=natives or =instructions measures one half, TESK_CHARGE_ROWS=<regex> the rows
# whose name it finds; TESK_JOBS caps the build's jobs.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/common.sh"
BUILD="${TESK_RELEASE_DIR:-$ROOT/build/release}"
build_tree "$BUILD" --targets bench_charges -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESK_BUILD_BENCH=ON \
  -DTESK_BUILD_CONTENT=OFF -DTESK_BUILD_FUZZ=OFF -DTESK_SANITIZE=OFF
export TESK_CHARGE_RUNS="${1:-3}"
cd "$BUILD"
TESK_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  taskset -c "${BENCH_CPU:-0}" ./bench/bench_charges --gtest_brief=1 |
  # The script's boxes (MsgBox) print their text; only the table is kept.
  grep -Ev '^(App: |growth$|Expression: )'
