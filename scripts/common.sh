# Shared by the build scripts: configure and build one build folder.
# usage: build_tree <build dir> [--targets <target...>] -- <cmake args...>
# Without --targets everything is built. The folder is configured with the arguments every
# time (quick when nothing changed); a different compiler makes CMake start its cache afresh.
# ccache may share results between checkouts in different folders (CI builds a fresh clone).
# TESK_JOBS caps the parallel compile and test jobs (default: the number of cores).
export CCACHE_BASEDIR="${ROOT}"
export CCACHE_NOHASHDIR=1

# The sanitizer tree: clang with AddressSanitizer and UndefinedBehaviorSanitizer, the libraries
# with the fuzzers' coverage as well, so that one build gives the game, its tests, the sample
# content and the fuzz targets (scripts/run-tests.sh and scripts/run-fuzz.sh share it).
SANITIZE_DIR="$ROOT/build/tests"
# A compiler warning in the project's own code stops the build (in this tree and the
# ThreadSanitizer tree, which GCC builds: CI thus builds with both compilers).
SANITIZE_ARGS=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug
  -DTESK_SANITIZE=ON -DTESK_BUILD_FUZZ=ON -DTESK_TEST_FLAGS=-gline-tables-only -DTESK_WERROR=ON
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1")

build_tree() {
  local dir="$1"; shift
  local targets=()
  if [ "${1:-}" = "--targets" ]; then
    shift
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do targets+=(--target "$1"); shift; done
  fi
  if [ "${1:-}" = "--" ]; then shift; fi
  local jobs
  jobs="${TESK_JOBS:-$(nproc 2>/dev/null || echo 2)}"
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" "${targets[@]}"
}
