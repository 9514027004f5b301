# Helpers for end-to-end scripts that drive the real program under an Xvfb of their own.
# Source it after setting BIN (the game) and RUN (the run folder). Screenshots stay in $SHOTS
# (TALVRIN_SHOTS, or e2e-shots beside the run folder) after the script ends.

set -euo pipefail

WORK=$(mktemp -d "${TMPDIR:-/tmp}/talvrin-e2e.XXXXXX")
SHOTS=${TALVRIN_SHOTS:-$(dirname "$RUN")/e2e-shots}
mkdir -p "$SHOTS"
GAME_PIDS=()

e2e_cleanup() {
    local pid
    for pid in "${GAME_PIDS[@]:-}"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    local log
    for log in "$WORK"/*.log; do [ -f "$log" ] && { echo "--- $log"; tail -n 20 "$log"; } >&2; done
    exit 1
}

need_tools() {
    local missing=() tool
    for tool in Xvfb xdotool xwd convert compare python3; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo -n)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        xvfb xdotool x11-apps imagemagick python3 >/dev/null ||
        fail "missing tools: ${missing[*]} (apt-get install xvfb xdotool x11-apps imagemagick)"
}

# An Xvfb on the first free display from FIRST (default 121), waited for until it answers.
start_xvfb() {
    local n first=${1:-121}
    for n in $(seq "$first" $((first + 60))); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
        XVFB_PID=$!
        for _ in $(seq 100); do
            if ! kill -0 "$XVFB_PID" 2>/dev/null; then break; fi
            if DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then
                export DISPLAY=":$n"
                return 0
            fi
            sleep 0.05
        done
        kill "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=""
    done
    fail "no Xvfb display could be started"
}

# launch DIR: starts the game with DIR as its working directory; sets GAME_PID and GAME_WIN and
# puts the window's client area at the screen's origin.
launch() {
    local dir=$1 name=${2:-game}
    (cd "$dir" && exec "$BIN" >"$WORK/$name.log" 2>&1) &
    GAME_PID=$!
    GAME_PIDS+=("$GAME_PID")
    GAME_WIN=""
    for _ in $(seq 100); do
        GAME_WIN=$(xdotool search --all --pid "$GAME_PID" --name '^Talvrin$' 2>/dev/null | head -n 1 || true)
        [ -n "$GAME_WIN" ] && break
        kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended before it opened its window"
        sleep 0.1
    done
    [ -n "$GAME_WIN" ] || fail "no window titled Talvrin"
    xdotool windowmove "$GAME_WIN" 0 0
    sleep 0.2
}

window_size() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "${WIDTH}x${HEIGHT}"
}

# click WIN X Y: a left click at a point of the window's client area.
click() {
    xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.1
    xdotool click 1
    sleep 0.3
}

move_to() { xdotool mousemove --window "$1" "$2" "$3"; sleep 0.2; }

# shot WIN NAME: the window's 1000 x 600 picture, kept as $SHOTS/NAME.png.
shot() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xwd -root -silent | convert xwd:- -crop "1000x600+$X+$Y" +repage "$SHOTS/$2.png" ||
        fail "no screenshot for $2"
}

# pixel FILE X Y -> RRGGBB
pixel() {
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 |
        sed -E 's/.*#([0-9A-Fa-f]{6}).*/\1/' | tr 'a-f' 'A-F'
}

# differing SHOT PICTURE X Y W H [PX PY]: how many pixels of a region of a screenshot differ
# from a generated picture's region at (PX, PY) (default the same place).
differing() {
    local shot=$1 picture=$2 x=$3 y=$4 w=$5 h=$6 px=${7:-$3} py=${8:-$4}
    convert "$shot" -crop "${w}x${h}+$x+$y" +repage "$WORK/region-a.png"
    convert "$picture" -crop "${w}x${h}+$px+$py" +repage "$WORK/region-b.png"
    compare -metric AE "$WORK/region-a.png" "$WORK/region-b.png" null: 2>&1 | sed -E 's/[^0-9].*//'
}

# keyed_differing SHOT PICTURE X Y UNDER: pixels of the picture's size at (X, Y) that differ from
# the picture copied with the key RGB(1, 0, 0) over the picture UNDER.
keyed_differing() {
    local shot=$1 picture=$2 x=$3 y=$4 under=$5 size
    size=$(identify -format '%wx%h' "$picture")
    convert "$under" -crop "$size+$x+$y" +repage "$WORK/under.png"
    convert "$picture" -transparent '#010000' "$WORK/keyed.png"
    composite "$WORK/keyed.png" "$WORK/under.png" "$WORK/expected.png"
    convert "$shot" -crop "$size+$x+$y" +repage "$WORK/region-a.png"
    compare -metric AE "$WORK/region-a.png" "$WORK/expected.png" null: 2>&1 | sed -E 's/[^0-9].*//'
}

# wait_exit PID SECONDS: sets EXIT_CODE to the program's exit code, or to "running". Not to be
# called in a command substitution: only this shell can wait for its own children.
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

# close_window WIN: what the close button does, WM_DELETE_WINDOW, sent without a window manager.
close_window() {
    python3 - "$1" <<'PY'
import ctypes, ctypes.util, sys

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                           ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 16)]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no display")
window = int(sys.argv[1])
event = ClientMessage()
event.type = 33  # ClientMessage
event.window = window
event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.format = 32
event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
    sys.exit("XSendEvent failed")
x11.XFlush(display)
x11.XCloseDisplay(display)
PY
}
