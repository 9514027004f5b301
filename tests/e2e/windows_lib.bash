# Helpers for the Windows end-to-end scripts: the packed game unpacked and run under Wine on an
# Xvfb of our own, Linux programs beside it, clicks and keys through xdotool, pixels compared
# with the generated pictures. Sourced by windows_*.sh after setting ZIP (the packed game) and
# RUN (a run folder beside which screenshots are kept).

set -euo pipefail

WORK=$(mktemp -d "${TMPDIR:-/tmp}/talvrin-win.XXXXXX")
SHOTS=${TALVRIN_SHOTS:-$(dirname "$RUN")/e2e-shots-windows/$(basename "$0" .sh)}
mkdir -p "$SHOTS"
rm -f "$SHOTS"/*.png
GAME_PIDS=()

WINE=${TALVRIN_WINE:-/usr/lib/wine/wine64}
[ -x "$WINE" ] || WINE=$(command -v wine64 || command -v wine || true)
export WINEPREFIX=${WINEPREFIX:-$(dirname "$RUN")/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}

WINESERVER=$(dirname "$WINE")/wineserver
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver || echo true)

# Wine's own processes (the desktop's among them) stay bound to this script's display: they end
# with it, before the display goes, so the next script's programs start on a Wine of their own.
windows_cleanup() {
    local pid
    for pid in "${GAME_PIDS[@]:-}"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    [ -n "${WATCHER_PID:-}" ] && kill "$WATCHER_PID" 2>/dev/null || true
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w 2>/dev/null || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    if [ -z "${TALVRIN_KEEP:-}" ]; then rm -rf "$WORK"; fi
}
trap windows_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    local log pid code
    for log in "$WORK"/*.log; do
        [ -f "$log" ] && { echo "--- $log ($(wc -c <"$log") bytes)"; grep -v '^ALSA lib' "$log" | tail -n 20; } >&2
    done
    for pid in "${GAME_PIDS[@]:-}"; do
        if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" && code=0 || code=$?
            echo "--- program $pid ended with $code" >&2
        fi
    done
    echo "--- windows on the display: $(xdotool search --name . getwindowname %@ 2>/dev/null | sort -u | tr '\n' '|')" >&2
    exit 1
}

need_tools() {
    local tool
    for tool in Xvfb xdotool xwd convert python3 unzip; do
        command -v "$tool" >/dev/null 2>&1 || fail "missing tool: $tool"
    done
    [ -n "$WINE" ] && [ -x "$WINE" ] || fail "no wine64"
}

# An Xvfb on the first free display from 140 on, tall enough for two windows one above the other.
start_xvfb() {
    local n
    for n in $(seq 140 190); do
        [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1100x1300x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
        XVFB_PID=$!
        for _ in $(seq 50); do
            if DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then
                export DISPLAY=":$n"
                return 0
            fi
            sleep 0.1
        done
        kill "$XVFB_PID" 2>/dev/null || true
    done
    fail "no Xvfb display could be started"
}

# A message box (a socket failure's report) would hold a program until someone presses OK:
# every one that shows is noted in boxes.txt and answered, so the script sees it and goes on.
watch_message_boxes() {
    (
        while sleep 0.3; do
            for id in $(xdotool search --name '\(Error:-?[0-9]+\)$' 2>/dev/null || true); do
                xdotool getwindowname "$id" >>"$WORK/boxes.txt" 2>/dev/null || true
                xdotool windowfocus --sync "$id" key Return 2>/dev/null || true
            done
        done
    ) &
    WATCHER_PID=$!
}

no_message_box() { [ ! -s "$WORK/boxes.txt" ] || fail "a message box showed: $(cat "$WORK/boxes.txt")"; }

ensure_prefix() {
    # A Wine left from an earlier run would still be on its own display.
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w 2>/dev/null || true
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        WINEDLLOVERRIDES="mscoree,mshtml=" "$WINE" wineboot -i >"$WORK/wineboot.log" 2>&1 ||
            fail "wineboot failed"
    fi
}

# unpack DIR: the zip unpacked into DIR as a user unpacks it; GAME_DIR is its talvrin folder.
unpack() {
    mkdir -p "$1"
    unzip -q "$ZIP" -d "$1" || fail "cannot unpack $ZIP"
    GAME_DIR=$1/talvrin
    [ -f "$GAME_DIR/talvrin.exe" ] || fail "no talvrin/talvrin.exe in $ZIP"
}

# The game's host always listens on port 7777: meetings of runs that share the machine take
# turns, and wait for whatever else holds the port to let it go.
take_port() {
    if [ -z "${PORT_LOCK_FD:-}" ]; then
        exec {PORT_LOCK_FD}>"${TMPDIR:-/tmp}/talvrin-port-7777.lock"
        flock -w 900 "$PORT_LOCK_FD" || fail "port 7777 stayed with another run"
    fi
    for _ in $(seq 300); do
        python3 -c '
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
try:
    s.bind(("0.0.0.0", 7777))
except OSError:
    sys.exit(1)' && return 0
        sleep 0.2
    done
    fail "something else listens on port 7777"
}

# The courses of a copy made open sky, so a race is decided by speed alone.
open_sky() {
    printf '0 200' >"$1/TileMap/TileMap2.txt"
    printf '0 200' >"$1/TileMap/TileMap3.txt"
}

find_window() {
    local pid=$1 win=""
    for _ in $(seq 150); do
        win=$(xdotool search --all --pid "$pid" --name '^Talvrin$' 2>/dev/null | head -n 1 || true)
        [ -n "$win" ] && break
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    [ -n "$win" ] && echo "$win"
}

# launch_windows NAME DIR: talvrin.exe of DIR under Wine, as a double click starts it (its
# folder as the working directory); sets NAME_PID and NAME_WIN.
launch_windows() {
    local name=$1 dir=$2 pid win
    (cd "$dir" && exec "$WINE" talvrin.exe) >"$WORK/$name.log" 2>&1 &
    pid=$!
    GAME_PIDS+=("$pid")
    win=$(find_window "$pid") || fail "$name: talvrin.exe opened no window"
    printf -v "${name}_PID" '%s' "$pid"
    printf -v "${name}_WIN" '%s' "$win"
}

# launch_linux NAME DIR BIN: the Linux program in DIR.
launch_linux() {
    local name=$1 dir=$2 bin=$3 pid win
    (cd "$dir" && exec "$bin") >"$WORK/$name.log" 2>&1 &
    pid=$!
    GAME_PIDS+=("$pid")
    win=$(find_window "$pid") || fail "$name: the Linux program opened no window"
    printf -v "${name}_PID" '%s' "$pid"
    printf -v "${name}_WIN" '%s' "$win"
}

source "$(dirname "${BASH_SOURCE[0]}")/xdo.bash"

rest_pointer() { xdotool mousemove --window "$1" 20 20; sleep 0.1; }

shot() {
    xwd -id "$1" -silent 2>/dev/null | convert xwd:- "$SHOTS/$2.png" 2>/dev/null ||
        fail "capture of $2"
}

# matches SHOT PICTURE X Y W H [PX PY]: of 60 points spread over the region, how many show the
# picture's own colour (the picture read at PX+dx, PY+dy, by default the region's own place).
cat >"$WORK/pixels.py" <<'PY'
import struct, subprocess, sys

def bmp(path):
    # A 24-bit picture as the generator writes it, read at the points asked for.
    data = open(path, "rb").read()
    offset = struct.unpack("<I", data[10:14])[0]
    width, height = struct.unpack("<ii", data[18:26])
    stride = (width * 3 + 3) & ~3

    def at(x, y):
        row = abs(height) - 1 - y if height > 0 else y
        i = offset + row * stride + x * 3
        return data[i + 2:i + 3] + data[i + 1:i + 2] + data[i:i + 1]

    return width, abs(height), at

def shot(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                          capture_output=True).stdout
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":  # a comment, such as the captured window's name
            while data[pos:pos + 1] not in (b"\n", b""):
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    w, h = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + w * h * 3]

    def at(x, y):
        i = (y * w + x) * 3
        return pixels[i:i + 3]

    return w, h, at

def image(path):
    return bmp(path) if path.lower().endswith(".bmp") else shot(path)

def matches(shot_path, picture, x, y, w, h, px, py):
    sw, sh, s = image(shot_path)
    pw, ph, p = image(picture)
    hits = 0
    for j in range(6):
        for i in range(10):
            dx, dy = (2 * i + 1) * w // 20, (2 * j + 1) * h // 12
            if x + dx >= sw or y + dy >= sh or px + dx >= pw or py + dy >= ph:
                continue
            hits += s(x + dx, y + dy) == p(px + dx, py + dy)
    return hits

def changed(a, b):
    aw, ah, pa = image(a)
    bw, bh, pb = image(b)
    return sum(pa(x, y) != pb(x, y) for y in range(0, min(ah, bh), 7) for x in range(0, min(aw, bw), 13))

if sys.argv[1] == "matches":
    x, y, w, h = map(int, sys.argv[4:8])
    px, py = (map(int, sys.argv[8:10]) if len(sys.argv) > 8 else (x, y))
    print(matches(sys.argv[2], sys.argv[3], x, y, w, h, px, py))
elif sys.argv[1] == "changed":
    print(changed(sys.argv[2], sys.argv[3]))
PY

matches() { python3 "$WORK/pixels.py" matches "$SHOTS/$1.png" "${@:2}"; }
# shows SHOT PICTURE X Y W H [PX PY]: nearly every point agrees (the pointer may cover one).
shows() { [ "$(matches "$@")" -ge 57 ]; }
# How many of a grid of points differ between two shots.
changed() { python3 "$WORK/pixels.py" changed "$SHOTS/$1.png" "$SHOTS/$2.png"; }

# wait_shows WHAT NAME TRIES WIN PICTURE X Y W H [PX PY]
wait_shows() {
    local what=$1 name=$2 tries=$3 win=$4
    shift 4
    for _ in $(seq "$tries"); do
        shot "$win" "$name"
        shows "$name" "$@" && return 0
        sleep 0.25
    done
    fail "no $what (see $SHOTS/$name.png)"
}

# wait_log NAME TEXT SECONDS: the program's output has shown the line.
wait_log() {
    for _ in $(seq $(($3 * 10))); do
        grep -qF "$2" "$WORK/$1.log" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# wait_exit PID SECONDS: sets EXIT_CODE, or "running".
wait_exit() {
    local pid=$1 seconds=$2
    EXIT_CODE=running
    for _ in $(seq $((seconds * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" && EXIT_CODE=0 || EXIT_CODE=$?
            return 0
        fi
        sleep 0.1
    done
}

alive() { kill -0 "$1" 2>/dev/null; }
