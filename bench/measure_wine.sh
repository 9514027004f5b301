#!/usr/bin/env bash
# The Windows build's CPU under Wine (SetDIBitsToDevice presents), with wineserver's share apart,
# beside the Linux build on the same display at the same time: on the title both run together
# for ROUNDS rounds (min / median / max, the ratio taken within each round); the host's room is
# measured for the Windows build alone (two hosts would want one port). With perf at hand, the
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
