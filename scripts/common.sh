# Shared by the build scripts: configure and build one build folder.
# usage: build_tree <build dir> <cmake args...>
# ccache may share results between checkouts in different folders (CI builds a fresh clone).
export CCACHE_BASEDIR="${ROOT}"
export CCACHE_NOHASHDIR=1

build_tree() {
  local dir="$1"; shift
  local jobs
  jobs="$(nproc 2>/dev/null || echo 2)"
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  fi
  cmake --build "$dir" -j "$jobs"
}
