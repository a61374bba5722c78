#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (the fuzz targets too, which scripts/run-fuzz.sh runs) and runs
# every test; then builds the tests that start threads with ThreadSanitizer and runs them.
# Any compiler warning of the project's code fails the build.
#   run-tests.sh                 both suites
#   run-tests.sh <ctest args>    the first suite only, with those ctest arguments (-R test_Source)
#   run-tests.sh --tsan [args]   the ThreadSanitizer suite only
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/common.sh"
"$ROOT/scripts/setup.sh" --tests
JOBS="${TESK_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# The test executables whose tests start threads: the thread library, the core (event bus
# from several threads), images and resource loading, sound, the application's loading
# thread and the crash reporter's fault on other threads, the level tests (a level built on
# a loading thread) and the game's location loading thread (its program tests play the game
# itself, so the game is built too), and the software device's band threads.
TSAN_TESTS=(test_thread test_core test__fendle test_sound test__platform test__platform_swdevice test_Source_GAME test_Source)
TSAN_EXTRA_TARGETS=(vantrel benchmarks)
TSAN_DIR="$ROOT/build/tsan-tests"

run_tsan() {
  # GCC builds this tree, so that CI compiles with both compilers; at -O2, as a release build
  # is, since some of GCC's warnings (-Wrestrict) need its inlining to show. It compiles the
  # benchmarks too (never runs them here). No content generation and no other targets: the
  # build stays small. Line tables are all the debug information its reports need (full
  # debug information costs a fifth more compile time). The sample game comes from the sanitizer tree
  # (built there first when missing), and the program tests play it beside this tree's game.
  build_tree "$SANITIZE_DIR" --targets content -- "${SANITIZE_ARGS[@]}"
  build_tree "$TSAN_DIR" --targets "${TSAN_TESTS[@]}" "${TSAN_EXTRA_TARGETS[@]}" -- \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Debug \
    -DTESK_TSAN=ON -DTESK_BUILD_CONTENT=OFF -DTESK_BUILD_BENCH=ON -DTESK_TEST_FLAGS=-g1 -DTESK_WERROR=ON \
    -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O2" -DCMAKE_C_FLAGS_DEBUG="-g1 -O2"
  # The collector's edition ("ce": its own loose files, its packages a link to "../_datapaks")
  # comes along, so that its program tests play here too.
  for folder in _datapaks _datadirs ce; do
    rm -rf "$TSAN_DIR/game/$folder"
    cp -R "$SANITIZE_DIR/game/$folder" "$TSAN_DIR/game/$folder"
  done
  cd "$TSAN_DIR"
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
  local pattern
  # An executable that ctest runs in parts has entries <name>.<part>; its whole-process entry
  # runs in the sanitizer suite only.
  pattern="^($(IFS='|'; echo "${TSAN_TESTS[*]}"))(\\..+)?\$"
  ctest --output-on-failure -j "$JOBS" -R "$pattern" -LE whole "$@"
}

if [ "${1:-}" = "--tsan" ]; then
  shift
  run_tsan "$@"
  exit 0
fi

build_tree "$SANITIZE_DIR" -- "${SANITIZE_ARGS[@]}"
(
  cd "$SANITIZE_DIR"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
  export UBSAN_OPTIONS="print_stacktrace=1"
  ctest --output-on-failure -j "$JOBS" "$@"
)
if [ $# -eq 0 ]; then
  run_tsan
fi
