#!/usr/bin/env bash
# Installs what is missing, builds the game and its sample content, and starts it.
# Extra arguments go to the game (for example -nosound); a first argument "--ce" plays the
# collector's edition (the game started in its edition folder, "game/ce").
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/common.sh"
"$ROOT/scripts/setup.sh"
build_tree "$ROOT/build/game" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESK_BUILD_TESTS=OFF
if [ "${1:-}" = "--ce" ]; then
    shift
    cd "$ROOT/build/game/game/ce"
    exec ../vantrel -ard=cwd "$@"
fi
cd "$ROOT/build/game"
exec ./game/vantrel "$@"
