# Helpers for the two-program tests: an Xvfb of our own, programs in copies of the run folder,
# clicks and held keys through xdotool, pixels read from window captures.
# Sourced by the netplay_*.sh scripts; expects BIN (the game) and RUN (the run folder).

set -euo pipefail

# A network of our own where the system allows one, so no other program on this machine that
# holds the game's port can meet, or block, ours.
if [ -z "${TALVRIN_OWN_NETWORK:-}" ] && command -v unshare >/dev/null &&
    unshare -rn true 2>/dev/null; then
    export TALVRIN_OWN_NETWORK=1
    exec unshare -rn bash -c 'ip link set lo up 2>/dev/null || true; exec bash "$0" "$@"' \
        "${BASH_SOURCE[1]}" "$BIN" "$RUN"
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/talvrin-net.XXXXXX")
SHOTS=${TALVRIN_SHOTS:-$WORK/shots}
mkdir -p "$SHOTS"
PIDS=()

cleanup() {
    for pid in "${PIDS[@]:-}"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    if [ -z "${TALVRIN_KEEP:-}" ]; then rm -rf "$WORK"; fi
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for f in "$WORK"/*.log; do [ -f "$f" ] && { echo "--- $f"; tail -n 20 "$f"; } >&2; done
    exit 1
}

start_xvfb() {
    local n
    for n in $(seq 71 120); do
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

# A copy of the run folder whose courses are open sky, so a race is decided by speed alone.
open_course_copy() {
    local dir=$1
    cp -r "$RUN" "$dir"
    rm -f "$dir/talvrin"
    printf '0 200' >"$dir/TileMap/TileMap2.txt"
    printf '0 200' >"$dir/TileMap/TileMap3.txt"
}

# launch NAME DIR: starts the game in DIR; sets NAME_PID and NAME_WIN.
launch() {
    local name=$1 dir=$2 pid win
    env -C "$dir" "$BIN" >"$WORK/$name.log" 2>&1 &
    pid=$!
    PIDS+=("$pid")
    win=""
    for _ in $(seq 100); do
        win=$(xdotool search --all --pid "$pid" --name '^Talvrin$' 2>/dev/null | head -n 1 || true)
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || fail "$name: no window"
    printf -v "${name}_PID" '%s' "$pid"
    printf -v "${name}_WIN" '%s' "$win"
}

source "$(dirname "${BASH_SOURCE[0]}")/xdo.bash"

SHOT_PY="$(dirname "${BASH_SOURCE[0]}")/shot.py"

shot() {
    xwd -id "$1" -silent >"$SHOTS/$2.xwd" 2>/dev/null || fail "capture of $2"
}

# pixel SHOT X Y -> RRGGBB of the capture
pixel() { python3 "$SHOT_PY" pixel "$SHOTS/$1.xwd" "$2" "$3"; }

# bmp_pixel FILE X Y -> RRGGBB of a generated picture
bmp_pixel() { python3 "$SHOT_PY" bmppixel "$1" "$2" "$3"; }

# Sample points (60 of them) where a window capture matches the picture at the same place.
matches_picture() { python3 "$SHOT_PY" match "$SHOTS/$1.xwd" "$2" "${3:-0}"; }

# Keeps a PNG of a capture for people to look at.
keep_png() { python3 "$SHOT_PY" png "$SHOTS/$1.xwd" "$SHOTS/$1.png"; }

wait_exit() {
    local pid=$1 seconds=$2 code
    for _ in $(seq $((seconds * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" && code=0 || code=$?
            echo "$code"
            return 0
        fi
        sleep 0.1
    done
    echo "running"
}

alive() { kill -0 "$1" 2>/dev/null; }
