#!/usr/bin/env bash
# Ledgehop beside SuperTux (Debian's `supertux`, run only as a black box): both games in a
# 1280x720 window under one Xvfb server, in pairs of runs that alternate which game goes first.
# Each run holds the Right key from the moment the window shows (SuperTux: once its title card
# is dismissed) and lasts 20 s, Ledgehop from fresh progress with the raster cache of a first
# run; its frames are counted where they reach the screen by
# present_shim.so (LD_PRELOAD), which gives
#   launch   from exec to the first present,
#   CPU      process CPU time per presented frame over 7 s of play (Ledgehop 1 s to 8 s after
#            the first present, SuperTux 3 s to 10 s: its play starts 2 s in),
# and the run's peak RSS (VmHWM of /proc/PID/status) is read at 20 s. Modes: "software"
# (SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0; SuperTux with --renderer sdl) and "default" (each game's own
# choice). Prints every run and a table of medians, ratios and goals.
#
# usage: bench/desktop/side_by_side.sh [LEDGEHOP_BINARY] [PAIRS]
#   LEDGEHOP_BINARY  default build/ledgehop;  PAIRS  default 5
#   CORES=10-14      cores the games are pinned to (taskset), "" for none
#   MODES="software default"   OUT=folder for the logs (default a temporary one)
#   ASSETS=folder      Ledgehop's assets (default the tree's), for a binary built from another tree
# Needs Xvfb, xdotool and a C compiler; says so and exits 0 when SuperTux is not installed.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
ledgehop="$(realpath "${1:-$root/build/ledgehop}")"
pairs="${2:-5}"
cores="${CORES-10-14}"
modes="${MODES:-software default}"
assets="${ASSETS:-$root/assets}"
supertux="$(command -v supertux2 || true)"
[[ -z "$supertux" && -x /usr/games/supertux2 ]] && supertux=/usr/games/supertux2
if [[ -z "$supertux" ]]; then
    echo "side_by_side: SuperTux is not installed (apt-get install supertux); skipped"
    exit 0
fi
for tool in Xvfb xdotool cc; do
    command -v "$tool" >/dev/null || { echo "side_by_side: needs $tool" >&2; exit 1; }
done
[[ -x "$ledgehop" ]] || { echo "side_by_side: no game at $ledgehop" >&2; exit 1; }
level="$("$supertux" --print-datadir 2>/dev/null | tail -n 1)/levels/world1/welcome_antarctica.stl"
[[ -f "$level" ]] || { echo "side_by_side: SuperTux's first level is not at $level" >&2; exit 1; }

out="${OUT:-$(mktemp -d /tmp/side-by-side.XXXXXX)}"
mkdir -p "$out/ledgehop-data" "$out/supertux-user"
cc -O2 -shared -fPIC -o "$out/present_shim.so" "$here/present_shim.c" -ldl

display=":$(( (RANDOM % 400) + 100 ))"
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
export DISPLAY="$display"

pin=()
[[ -n "$cores" ]] && pin=(taskset -c "$cores")
run_seconds=20

# run GAME MODE LOG: one 20 s run; the shim's lines and "peak_kib N" end up in LOG.
run() {
    local game="$1" mode="$2" log="$3"
    local -a env=(PRESENT_SHIM_LOG="$log") cmd
    # Play starts with the first frame for Ledgehop, after the title card (2 s) for SuperTux.
    if [[ "$game" == ledgehop ]]; then
        env+=(PRESENT_SHIM_FROM=1 PRESENT_SHIM_TO=8)
    else
        env+=(PRESENT_SHIM_FROM=3 PRESENT_SHIM_TO=10)
    fi
    # The software renderer's picture reaches the window through X11 itself, not through an
    # OpenGL texture (SDL's default on X11, which would load Mesa for both games).
    [[ "$mode" == software ]] && env+=(SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0)
    if [[ "$game" == ledgehop ]]; then
        # Fresh progress every run (a fail or a win changes what later runs show), with the
        # raster cache the warm-up run left, as a player's second launch has it.
        rm -rf "$out/ledgehop-run"
        mkdir -p "$out/ledgehop-run"
        if [[ -d "$out/ledgehop-data/raster-cache" ]]; then
            cp -r "$out/ledgehop-data/raster-cache" "$out/ledgehop-run/"
        fi
        cmd=("$ledgehop" --assets "$assets" --data-dir "$out/ledgehop-run"
             --scene GamePlay --window 1280x720)
    else
        cmd=("$supertux" --window -g 1280x720 --disable-sound --disable-music)
        [[ "$mode" == software ]] && cmd+=(--renderer sdl)
        cmd+=("$level")
        env+=(SUPERTUX2_USER_DIR="$out/supertux-user")
    fi
    rm -f "$log"
    env "${env[@]}" LD_PRELOAD="$out/present_shim.so" PRESENT_SHIM_T0="$(date +%s%N)" \
        "${pin[@]}" "${cmd[@]}" >"$log.out" 2>&1 &
    local pid=$! started=$SECONDS window=""
    while [[ -z "$window" && $((SECONDS - started)) -lt 10 ]]; do
        window="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)"
        [[ -z "$window" ]] && sleep 0.05
    done
    if [[ -n "$window" ]]; then
        xdotool windowfocus "$window" 2>/dev/null || true
        # SuperTux opens a level on its title card, which a key press ends once it is shown.
        if [[ "$game" == supertux ]]; then
            while ! grep -q first_present "$log" 2>/dev/null && ((SECONDS - started < 10)); do
                sleep 0.05
            done
            for _ in 1 2 3 4 5; do sleep 0.4; xdotool key space; done
        fi
        xdotool keydown Right
    fi
    sleep $((run_seconds - (SECONDS - started)))
    echo "peak_kib $(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)" >>"$log"
    xdotool keyup Right || true
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

echo "side_by_side: $pairs pairs, modes: $modes, cores: ${cores:-any}, logs in $out"
for mode in $modes; do
    # One run each first, not counted: files in the page cache, the game's caches made.
    run ledgehop "$mode" "$out/warm-ledgehop-$mode.log"
    rm -rf "$out/ledgehop-data" && mkdir -p "$out/ledgehop-data"
    [[ -d "$out/ledgehop-run/raster-cache" ]] && cp -r "$out/ledgehop-run/raster-cache" "$out/ledgehop-data/"
    run supertux "$mode" "$out/warm-supertux-$mode.log"
    for ((p = 1; p <= pairs; ++p)); do
        if ((p % 2)); then order="ledgehop supertux"; else order="supertux ledgehop"; fi
        for game in $order; do
            run "$game" "$mode" "$out/$game-$mode-$p.log"
            printf '%s %s pair %d: %s\n' "$mode" "$game" "$p" \
                "$(tr '\n' ' ' <"$out/$game-$mode-$p.log")"
        done
    done
done

python3 - "$out" "$pairs" $modes <<'PY'
import statistics, sys
out, pairs, modes = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
def read(game, mode, p):
    d = {}
    try:
        for line in open(f"{out}/{game}-{mode}-{p}.log"):
            k, v = line.split()
            d[k] = float(v)
    except OSError:
        pass
    return d
def med(game, mode, key):
    vals = [read(game, mode, p).get(key) for p in range(1, pairs + 1)]
    vals = [v for v in vals if v]
    return statistics.median(vals) if vals else float("nan")
rows = [("CPU/frame in play", "cpu_per_frame_ms", "ms", 1, {"software": "<= 0.30"}),
        ("launch to first frame", "first_present_ms", "ms", 1, {"software": "<= 0.20", "default": "<= 0.20"}),
        ("peak RSS in a 20 s run", "peak_kib", "MiB", 1024, {"software": "<= 0.40", "default": "<= 0.40"})]
print("\n| figure | mode | Ledgehop | SuperTux | ratio | goal |\n|---|---|---|---|---|---|")
for name, key, unit, div, goals in rows:
    for mode in modes:
        a, b = med("ledgehop", mode, key) / div, med("supertux", mode, key) / div
        print(f"| {name} | {mode} | {a:.2f} {unit} | {b:.2f} {unit} | {a / b:.2f} | {goals.get(mode, '—')} |")
print(f"\nmedians of {pairs} pairs")
PY
