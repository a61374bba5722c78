#!/usr/bin/env bash
# Builds the tests of the core and thread libraries with ThreadSanitizer and runs them.
# Not part of CI (a second sanitizer build costs too much there); run it by hand after
# changing code that several threads share, such as the event bus or the locks.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DIR="$ROOT/build/tsan"
if [ ! -f "$DIR/build.ninja" ]; then
  cmake -S "$ROOT" -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESK_SANITIZE=OFF \
    -DTESK_BUILD_CONTENT=OFF -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_C_FLAGS="-fsanitize=thread" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
fi
cmake --build "$DIR" -j "$(nproc 2>/dev/null || echo 2)" --target test_core test_thread
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
export TESK_HEADLESS=1
"$DIR/tests/test_thread" --gtest_brief=1 "$@"
"$DIR/tests/test_core" --gtest_brief=1 "$@"
