#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/common.sh"
"$ROOT/scripts/setup.sh" --tests
build_tree "$ROOT/build/tests" -DCMAKE_BUILD_TYPE=Debug -DTESK_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1"
cd "$ROOT/build/tests"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
