#!/bin/sh
# Regenerates every level, every replay and the tables of assets/levels/README.md:
#   tools/replay/make_replays.sh [BUILD_DIR] [--figures-only] [-- replay_solver options, e.g. --levels 4-8]
# With --figures-only the levels and recordings stay as they are: only the figures of the
# recordings there and the tables are written.
# The levels come from make_levels.py, the replays (one win per level, and a win after a death
# and a revival through the rewarded ad in one level of each world) and the difficulty figures
# from the replay solver, the tables from the levels and the figures.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
only=
[ "${1:-}" = "--figures-only" ] && only=--figures-only && shift
[ "${1:-}" = "--" ] && shift
[ -z "$only" ] && python3 "$here/make_levels.py"
cmake --build "$build" --target replay_solver
# The level of each world whose replay dies and is revived: "revive" of the world in the worlds
# file, else its second level.
revive=$(python3 -c "import json,sys; print(','.join(str(w.get('revive', w['first'] + 1)) for w in json.load(open(sys.argv[1]))['worlds']))" "$root/assets/levels/worlds.json")
"$build/tools/replay/replay_solver" --all --revive-levels "$revive" $only \
    --figures "$root/assets/levels/difficulty.json" "$@"
python3 "$here/make_levels.py" --tables
