#!/usr/bin/env bash
# The Windows build's CPU under Wine (SetDIBitsToDevice presents), with wineserver's share apart,
# beside the Linux build on the same display at the same time: on the title both run together
# for ROUNDS rounds (min / median / max, the ratio taken within each round); the host's room is
# measured for the Windows build alone (two hosts would want one port); then a solo race in both
# at once, each on an X server of its own, so that each has a pointer of its own to fly with. With perf at hand, the
# title's profile by file follows: what is ours (talvrin.exe) and what is Wine's.
#   bench/measure_wine.sh ZIP [SECONDS] [LINUX_BUILD_DIR] [ROUNDS]
#   (ZIP: dist/talvrin-windows.zip from make windows; LINUX_BUILD_DIR default build)
ZIP=$(realpath "${1:?usage: measure_wine.sh ZIP [SECONDS] [LINUX_BUILD_DIR] [ROUNDS]}")
SECONDS_EACH=${2:-5}
LINUX_BUILD=$(realpath "${3:-build}")
ROUNDS=${4:-3}
RUN=$(mktemp -d)/run
mkdir -p "$RUN"
E2E_NETWORK=own
TALVRIN_SHOTS=${TALVRIN_SHOTS:-$(dirname "$RUN")/shots}
WINEPREFIX=${WINEPREFIX:-$(dirname "$RUN")/wineprefix}
source "$(dirname "$0")/../tests/e2e/windows_lib.bash"

need_wine
start_xvfb 2100x1300
ensure_prefix
unpack "$WORK/game"
TICKS=$(getconf CLK_TCK)

# ours PATTERN: the processes whose command line matches and that share this script's network
# namespace, its own: another Wine on the machine is not counted.
ours() { pgrep --ns $$ --nslist net -f "$1" || true; }

# ticks PID...: their CPU ticks.
ticks() {
    local total=0 pid
    for pid in "$@"; do
        total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)))
    done
    echo "$total"
}

# measure LABEL [LINUX_PID]: one round; prints "game wineserver linux" in % of a core.
measure() {
    local game server g0 w0 l0 t0 g1 w1 l1 t1
    game=$(ours 'talvrin\.exe')
    server=$(ours wineserver)
    g0=$(ticks $game); w0=$(ticks $server); l0=$(ticks ${2:-}); t0=$(date +%s.%N)
    sleep "$SECONDS_EACH"
    g1=$(ticks $game); w1=$(ticks $server); l1=$(ticks ${2:-}); t1=$(date +%s.%N)
    awk -v g=$((g1 - g0)) -v w=$((w1 - w0)) -v l=$((l1 - l0)) -v t0="$t0" -v t1="$t1" \
        -v hz="$TICKS" 'BEGIN { d = (t1 - t0) * hz / 100; printf "%.2f %.2f %.2f\n", g / d, w / d, l / d }'
}

summary() {
    python3 -c '
import statistics, sys
label, rows = sys.argv[1], [list(map(float, l.split())) for l in sys.stdin if l.strip()]
mmm = lambda v: f"{min(v):5.1f} / {statistics.median(v):5.1f} / {max(v):5.1f}"
print(f"{label}: Windows build {mmm([r[0] for r in rows])} %  wineserver {mmm([r[1] for r in rows])} %", end="")
if any(r[2] > 0 for r in rows):
    ratios = [(r[0] + r[1]) / r[2] for r in rows if r[2] > 0]
    print(f"  Linux build {mmm([r[2] for r in rows])} %  ratio (with wineserver) {min(ratios):.2f} / {statistics.median(ratios):.2f} / {max(ratios):.2f}", end="")
print(f"  ({len(rows)} rounds, min / median / max)")' "$1"
}

on_title() { [ "$(samples "$1" "$GAME_DIR/image/menu.bmp")" -ge 30 ]; }
echo "== $(date -u +%FT%TZ), $(nproc) cores, ${ROUNDS} rounds of ${SECONDS_EACH} s, $("$WINE" --version 2>/dev/null)"
launch_windows GAME "$GAME_DIR"
place "$GAME_WIN" 0 0
rest_pointer "$GAME_WIN"
wait_screen "the title" 30 "$GAME_WIN" title on_title
cp -r "$LINUX_BUILD/run" "$WORK/linux"
rm -f "$WORK/linux/talvrin"
launch LINUX "$WORK/linux" env SDL_AUDIODRIVER=dummy "$LINUX_BUILD/run/talvrin"
place "$LINUX_WIN" 1050 0
rest_pointer "$LINUX_WIN"
wait_screen "the title of the Linux build" 30 "$LINUX_WIN" linux-title on_title
for _ in $(seq "$ROUNDS"); do measure title "$LINUX_PID"; done | summary "title"
# Where the Windows build's time goes on the title, by the file its code is in: talvrin.exe is
# ours (Wine copies its sections into memory of no file, which perf calls [JIT]), the rest
# Wine's and the X libraries it calls, wineserver apart.
if command -v perf >/dev/null 2>&1; then
    perf record -q -F 2000 -o "$WORK/wine.perf" -p "$(ours 'talvrin\.exe' | paste -sd,)" \
        -- sleep "$SECONDS_EACH" >/dev/null 2>&1 || true
    perf report -q -i "$WORK/wine.perf" --sort dso --stdio 2>/dev/null |
        awk 'NF >= 2 && $1 ~ /%$/ { printf "%s %s; ", $1, $2 } END { print "" }' |
        sed 's/\[JIT\]/talvrin.exe ([JIT])/; s/^/title profile of the Windows build, by file: /'
fi
kill "$LINUX_PID" 2>/dev/null || true
click "$GAME_WIN" 500 476   # Network
click "$GAME_WIN" 812 153   # Host
rest_pointer "$GAME_WIN"
sleep 1
for _ in $(seq "$ROUNDS"); do measure room; done | summary "host's room"

# The race over open sky, as measure_program.sh flies it: a flyer climbing and falling in turn
# stays near the middle and lasts the whole measure, and the frame composes as many pixels.
kill "$GAME_PID" 2>/dev/null || true
sleep 1
sky() {
    cp -r "$1" "$2"
    rm -f "$2/talvrin"
    printf '0 200' >"$2/TileMap/TileMap2.txt"
    printf '0 200' >"$2/TileMap/TileMap3.txt"
}
sky "$GAME_DIR" "$WORK/sky-windows"
sky "$LINUX_BUILD/run" "$WORK/sky-linux"
launch_windows RACER "$WORK/sky-windows"
place "$RACER_WIN" 0 0
rest_pointer "$RACER_WIN"
wait_screen "the title before the race" 30 "$RACER_WIN" race-title on_title
WINDOWS_DISPLAY=$DISPLAY
: >"$WORK/linux.display"
Xvfb -displayfd 3 -screen 0 1100x700x24 -nolisten tcp -noreset 3>"$WORK/linux.display" \
    >"$WORK/linux-xvfb.log" 2>&1 &
LINUX_XVFB=$!
stop_linux_xvfb() { kill "$LINUX_XVFB" 2>/dev/null || true; }
EXIT_HOOKS+=(stop_linux_xvfb)
wait_for "the Linux build's X server" 20 grep -q '^[0-9]' "$WORK/linux.display"
LINUX_DISPLAY=:$(head -n 1 "$WORK/linux.display")
DISPLAY=$LINUX_DISPLAY launch LINUX_RACER "$WORK/sky-linux" env SDL_AUDIODRIVER=dummy \
    "$LINUX_BUILD/run/talvrin"
sleep 3 # the Linux build's intro
LIFTS=()
for side in "$WINDOWS_DISPLAY $RACER_WIN" "$LINUX_DISPLAY $LINUX_RACER_WIN"; do
    read -r display window <<<"$side"
    DISPLAY=$display click "$window" 200 476 # Solo
    sleep 0.5
    DISPLAY=$display click "$window" 816 423 # Start
    DISPLAY=$display move_to "$window" 500 300
    (
        while :; do
            DISPLAY=$display xdotool mousedown 1; sleep 0.12
            DISPLAY=$display xdotool mouseup 1; sleep 0.18
        done
    ) 2>/dev/null &
    LIFTS+=($!)
    GAME_PIDS+=($!)
done
sleep 1
for _ in $(seq "$ROUNDS"); do measure race "$LINUX_RACER_PID"; done | summary "solo race"
kill "${LIFTS[@]}" 2>/dev/null || true
DISPLAY=$WINDOWS_DISPLAY shot "$RACER_WIN" race-windows
DISPLAY=$LINUX_DISPLAY shot "$LINUX_RACER_WIN" race-linux
