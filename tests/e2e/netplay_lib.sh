# Helpers for the two-program tests: an Xvfb of our own, programs in copies of the run folder,
# clicks and held keys through xdotool, pixels read from window captures.
# Sourced by the netplay_*.sh scripts; expects BIN (the game) and RUN (the run folder).

set -euo pipefail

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
    (cd "$dir" && exec "$BIN" >"$WORK/$name.log" 2>&1) &
    pid=$!
    PIDS+=("$pid")
    win=""
    for _ in $(seq 100); do
        win=$(xdotool search --pid "$pid" --name '^Talvrin$' 2>/dev/null | head -n 1 || true)
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || fail "$name: no window"
    printf -v "${name}_PID" '%s' "$pid"
    printf -v "${name}_WIN" '%s' "$win"
}

place() { xdotool windowmove "$1" "$2" "$3"; sleep 0.2; }

click() {
    xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.05
    xdotool click 1
    sleep 0.25
}

# Pointer over a window, so its keys go there (no window manager: focus follows the pointer).
point_at() { xdotool mousemove --window "$1" 500 300; sleep 0.1; }

shot() {
    import -window "$1" "$SHOTS/$2.png" 2>/dev/null || fail "capture of $2"
}

# pixel SHOT X Y -> RRGGBB of the capture
pixel() {
    convert "$SHOTS/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 |
        sed -E 's/.*#([0-9A-Fa-f]{6}).*/\1/' | tr 'a-f' 'A-F'
}

# bmp_pixel FILE X Y -> RRGGBB of a generated picture
bmp_pixel() {
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 |
        sed -E 's/.*#([0-9A-Fa-f]{6}).*/\1/' | tr 'a-f' 'A-F'
}

# Counts the sample points where a window capture matches the picture at the same place.
matches_picture() {
    local name=$1 picture=$2 offset=${3:-0} hits=0 x y
    for x in 37 151 263 388 472 555 640 733 861 950; do
        for y in 41 133 277 365 452 541; do
            [ "$(pixel "$name" "$x" "$y")" = "$(bmp_pixel "$picture" $((x + offset)) "$y")" ] &&
                hits=$((hits + 1))
        done
    done
    echo "$hits"
}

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
