#!/usr/bin/env bash
# The Windows build's CPU under Wine (SetDIBitsToDevice presents), on the title and in the host's
# room, with wineserver's share apart: what the Win32 present path costs where it can be run here.
#   bench/measure_wine.sh ZIP [SECONDS]     (ZIP: dist/talvrin-windows.zip from make windows)
ZIP=$(realpath "${1:?usage: measure_wine.sh ZIP [SECONDS]}")
SECONDS_EACH=${2:-5}
RUN=$(mktemp -d)/run
mkdir -p "$RUN"
E2E_NETWORK=own
TALVRIN_SHOTS=${TALVRIN_SHOTS:-$(dirname "$RUN")/shots}
WINEPREFIX=${WINEPREFIX:-$(dirname "$RUN")/wineprefix}
source "$(dirname "$0")/../tests/e2e/windows_lib.bash"

need_wine
start_xvfb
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

measure() {
    local game server g0 w0 t0 g1 w1 t1
    game=$(ours 'talvrin\.exe')
    server=$(ours wineserver)
    g0=$(ticks $game); w0=$(ticks $server); t0=$(date +%s.%N)
    sleep "$SECONDS_EACH"
    g1=$(ticks $game); w1=$(ticks $server); t1=$(date +%s.%N)
    awk -v l="$1" -v g=$((g1 - g0)) -v w=$((w1 - w0)) -v t0="$t0" -v t1="$t1" -v hz="$TICKS" \
        'BEGIN { d = t1 - t0; printf "%-38s game %5.1f %%  wineserver %5.1f %% of a core\n", l, 100 * g / hz / d, 100 * w / hz / d }'
}

on_title() { [ "$(samples "$1" "$GAME_DIR/image/menu.bmp")" -ge 30 ]; }
echo "== $(date -u +%FT%TZ), $(nproc) cores, ${SECONDS_EACH} s each, $("$WINE" --version 2>/dev/null)"
launch_windows GAME "$GAME_DIR"
place "$GAME_WIN" 0 0
rest_pointer "$GAME_WIN"
wait_screen "the title" 30 "$GAME_WIN" title on_title
measure "Windows build under Wine: title"
click "$GAME_WIN" 500 476   # Network
click "$GAME_WIN" 812 153   # Host
rest_pointer "$GAME_WIN"
sleep 1
measure "Windows build under Wine: host's room"
