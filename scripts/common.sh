# Shared by the build scripts: configure and build one build folder.
# usage: build_tree <build dir> [--targets <target...>] -- <cmake args...>
# Without --targets everything is built.
# ccache may share results between checkouts in different folders (CI builds a fresh clone).
export CCACHE_BASEDIR="${ROOT}"
export CCACHE_NOHASHDIR=1

build_tree() {
  local dir="$1"; shift
  local targets=()
  if [ "${1:-}" = "--targets" ]; then
    shift
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do targets+=(--target "$1"); shift; done
  fi
  if [ "${1:-}" = "--" ]; then shift; fi
  local jobs
  jobs="$(nproc 2>/dev/null || echo 2)"
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  fi
  cmake --build "$dir" -j "$jobs" "${targets[@]}"
}
