#!/usr/bin/env bash
# Times the game's start-up (process start to the menu's first frame) and its
# shutdown (Enter on Exit to process end) over ten runs in a private X server,
# and prints the median and the spread of each. Not a test: the figures depend
# on the machine. Runs the game and the probe (target startup_probe) of a
# build made with the tests, as ./test makes build/.
#   bench/startup/startup.sh [BUILD_DIR] [RUNS]     (default: build, 10)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
runs=${2:-10}
probe=$build/bench/startup_probe
game=$build/game
if [ ! -x "$probe" ] || [ ! -x "$game/tiro-ao-balao" ]; then
    echo "$probe or $game/tiro-ao-balao is missing: ./test builds both" >&2
    exit 1
fi
work=$(mktemp -d)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A private server: the first free display, a black root window (-br) so the
# probe sees the menu's first frame against black, no window manager.
exec 3>"$work/display"
Xvfb -displayfd 3 -br -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(head -n1 "$work/display") "$probe" "$game" "$runs"
