# The one library of the end-to-end scripts: the real program (or programs) on an Xvfb of the
# script's own, driven through xdotool, checked on screenshots and log lines. Nothing here waits
# a fixed time for the game: every wait polls for what it needs and fails, naming it, when the
# time-out passes.
#
# Source it after setting RUN (the run folder; screenshots are kept beside it) and, for the
# Linux program, BIN. E2E_NETWORK=own before sourcing runs the script in a network namespace of
# its own (loopback only), so the game's fixed port and its LAN search stay private. Where no
# namespace can be made at all the script is skipped, saying so; it never runs on the machine's
# own network instead.
# Screenshots stay in $SHOTS (TALVRIN_SHOTS, or e2e-shots/<script> beside the run folder).

set -euo pipefail

if [ "${E2E_NETWORK:-}" = own ] && [ -z "${TALVRIN_OWN_NETWORK:-}" ]; then
    command -v unshare >/dev/null ||
        { echo "FAIL: no unshare (util-linux) for the script's own network" >&2; exit 1; }
    # -r maps root for an ordinary user; root whose user namespaces are refused needs only -n.
    # With a mount namespace too, the script's X servers keep their socket files in a folder of
    # their own: an Xvfb choosing its display in another network sees the display numbers of
    # this machine's network as free and would take over (and at its end delete) their shared
    # socket files, which the programs of other networks reach their servers through.
    # So every such server here is display 0 or so; each also writes its compiled keymap as
    # server-<display>.xkm in /var/lib/xkb, where two at once would read each other's: that
    # folder is theirs alone too.
    for own_network in -rnm -nm -rn -n; do
        if unshare "$own_network" true 2>/dev/null; then
            export TALVRIN_OWN_NETWORK=1
            exec unshare "$own_network" bash -c 'ip link set lo up ||
                { echo "FAIL: no loopback in the script'"'"'s own network" >&2; exit 1; }
                case $1 in *m) mkdir -p -m 1777 /tmp/.X11-unix 2>/dev/null
                    mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix 2>/dev/null ||
                    echo "note: the X socket files of this script are shared" >&2
                    [ ! -d /var/lib/xkb ] || mount -t tmpfs tmpfs /var/lib/xkb 2>/dev/null ||
                    echo "note: the X keymap folder of this script is shared" >&2 ;; esac
                shift; exec bash "$0" "$@"' "$0" "$own_network" "$@"
        fi
    done
    echo "SKIP: no network namespace can be made here (unshare -rn and -n are refused)," \
        "and the script does not run on the machine's own network" >&2
    exit 77
fi
# Inherited by mistake, the mark would put the script on the machine's network: the namespace
# must hold nothing but its loopback.
if [ "${E2E_NETWORK:-}" = own ] &&
    [ "$(ip -o link show 2>/dev/null | grep -cv ': lo:' || true)" != 0 ]; then
    echo "FAIL: TALVRIN_OWN_NETWORK is set, but this network has more than a loopback" >&2
    exit 1
fi

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/talvrin-e2e.XXXXXX")
mkdir -p "$WORK/shots"
SHOTS=${TALVRIN_SHOTS:-$(dirname "$RUN")/e2e-shots/$(basename "$0" .sh)}
mkdir -p "$SHOTS"
rm -f "$SHOTS"/*.png
GAME_PIDS=()
WRITER_PIDS=()
EXIT_HOOKS=()
declare -A WINDOW_PID=()

# Runs at exit: the programs and helpers started here end, then the hooks, then the display.
e2e_cleanup() {
    local pid hook
    for pid in "${GAME_PIDS[@]:-}"; do
        # A wrapper's program (/usr/bin/time's) first: it would outlive its wrapper.
        [ -n "$pid" ] && kill $(pgrep -P "$pid") "$pid" 2>/dev/null || true
    done
    for pid in "${WRITER_PIDS[@]:-}"; do  # the screenshots still being written
        [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
    done
    for hook in "${EXIT_HOOKS[@]:-}"; do
        [ -n "$hook" ] && "$hook" || true
    done
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    if [ -z "${TALVRIN_KEEP:-}" ]; then rm -rf "$WORK"; fi
}
trap e2e_cleanup EXIT

# fail MESSAGE: ends the script with the message, the tail of every log and how programs ended.
fail() {
    echo "FAIL: $*" >&2
    local log pid code
    for log in "$WORK"/*.log; do
        [ -f "$log" ] || continue
        { echo "--- $log"; grep -v '^ALSA lib' "$log" | tail -n 20; } >&2
    done
    for pid in "${GAME_PIDS[@]:-}"; do
        if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" 2>/dev/null && code=0 || code=$?
            echo "--- program $pid ended with $code" >&2
        fi
    done
    local win
    for win in $(xdotool search --all --name . 2>/dev/null || true); do
        echo "--- window $win: \"$(xdotool getwindowname "$win" 2>/dev/null)\"" \
            "pid $(xdotool getwindowpid "$win" 2>/dev/null || echo none)" >&2
    done
    exit 1
}

# need_tools [TOOL...]: the tools every script uses, and the extra ones named, are installed.
need_tools() {
    local missing=() tool
    for tool in Xvfb xdotool xwd convert python3 "$@"; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    [ ${#missing[@]} -eq 0 ] || fail "missing tools: ${missing[*]} (scripts/install-deps.sh test)"
}

# wait_for WHAT SECONDS COMMAND...: runs COMMAND until it succeeds; fails naming WHAT after SECONDS.
wait_for() {
    local what=$1 seconds=$2 deadline
    shift 2
    deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out after ${seconds} s waiting for $what"
        sleep 0.05
    done
}

display_answers() { xdotool getdisplaygeometry >/dev/null 2>&1; }

# start_xvfb [WIDTHxHEIGHT]: an Xvfb on a display it chooses itself; exports DISPLAY.
start_xvfb() {
    local size=${1:-1280x1024} display_file=$WORK/xvfb.display
    : >"$display_file"
    # -noreset: the server stays as it is when its last client leaves between two programs.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$display_file" \
        >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    wait_for "Xvfb to choose a display" 20 grep -q '^[0-9]' "$display_file"
    export DISPLAY=:$(head -n 1 "$display_file")
    wait_for "Xvfb on $DISPLAY to answer" 20 display_answers
}

# alive PID: the process is still running.
alive() { kill -0 "$1" 2>/dev/null; }

# window_of PID: the Talvrin window of the process or of one of its children, if it has one.
window_of() {
    local pid
    for pid in "$1" $(pgrep -P "$1" 2>/dev/null || true); do
        xdotool search --all --onlyvisible --pid "$pid" --name '^Talvrin$' 2>/dev/null | head -n 1 && return 0
    done
    return 1
}

# has_window PID: the process has shown its window; fails the script when it has ended instead.
has_window() {
    alive "$1" || fail "the program $1 ended before it opened its window"
    [ -n "$(window_of "$1" || true)" ]
}

# launch NAME DIR [COMMAND...]: starts COMMAND (default the game, $BIN) in DIR with its output
# in $WORK/NAME.log; sets NAME_PID and NAME_WIN once the window shows.
launch() {
    local name=$1 dir=$2 pid win
    shift 2
    [ $# -gt 0 ] || set -- "$BIN"
    (cd "$dir" && exec "$@") >"$WORK/$name.log" 2>&1 &
    pid=$!
    GAME_PIDS+=("$pid")
    wait_for "the window of $name" 60 has_window "$pid"
    win=$(window_of "$pid")
    WINDOW_PID[$win]=$pid
    printf -v "${name}_PID" '%s' "$pid"
    printf -v "${name}_WIN" '%s' "$win"
}

# window_size WIN -> WIDTHxHEIGHT of the client area.
window_size() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "${WIDTH}x${HEIGHT}"
}

# place WIN X Y: moves the window's client area to a point of the screen.
place() { xdotool windowmove --sync "$1" "$2" "$3"; }

# move_to WIN X Y: the pointer to a point of the window's client area.
move_to() { xdotool mousemove --window "$1" --sync "$2" "$3"; }

# click WIN X Y: a left click at a point of the window's client area.
click() { xdotool mousemove --window "$1" --sync "$2" "$3" click 1; }

# rest_pointer WIN: the pointer to a corner of the window where it highlights nothing.
rest_pointer() { move_to "$1" 20 20; }

# point_at WIN: the pointer over the window and the keyboard focus on it, so its keys go there.
point_at() {
    move_to "$1" 500 300
    timeout 3 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
}

# shot WIN NAME: the window's picture, read from $WORK/shots/NAME.xwd and kept as
# $SHOTS/NAME.png (written in the background, so a capture costs only the capture).
shot() {
    local capture=$WORK/shots/$2.xwd
    SHOT_COUNT=$((${SHOT_COUNT:-0} + 1))
    xwd -id "$1" -silent -out "$capture.$SHOT_COUNT" 2>/dev/null || fail "no screenshot for $2"
    mv "$capture.$SHOT_COUNT" "$capture"
    (convert "xwd:$capture" "png:$WORK/shots/$SHOT_COUNT.png" 2>/dev/null &&
        mv "$WORK/shots/$SHOT_COUNT.png" "$SHOTS/$2.png") &
    WRITER_PIDS+=($!)
}

# image NAME|PATH -> the file: a screenshot's name, or a path as it is.
image() { if [[ "$1" == */* ]]; then echo "$1"; else echo "$WORK/shots/$1.xwd"; fi; }
# colour_in IMAGE X Y W H RRGGBB: how many pixels of the region have the colour.
colour_in() {
    python3 - "$(image "$1")" "$2" "$3" "$4" "$5" "$6" "$E2E_DIR" <<'PY'
import sys
sys.path.insert(0, sys.argv[7])
from pixels import load
image = load(sys.argv[1])
x, y, w, h = map(int, sys.argv[2:6])
want = bytes.fromhex(sys.argv[6])
print(sum(1 for row in image.region(x, y, w, h) for i in range(0, len(row), 3)
          if row[i:i + 3] == want))
PY
}

# pixels COMMAND IMAGE... : one question to the pixel reader (tests/e2e/pixels.py).
pixels() {
    local command=$1 first second
    first=$(image "$2")
    shift 2
    case $command in
        differing | keyed_differing | samples | matches | changed | shift)
            second=$(image "$1")
            shift
            python3 "$E2E_DIR/pixels.py" "$command" "$first" "$second" "$@"
            ;;
        *) python3 "$E2E_DIR/pixels.py" "$command" "$first" "$@" ;;
    esac
}

# pixel IMAGE X Y -> RRGGBB of a screenshot or a picture.
pixel() { pixels pixel "$@"; }

# differing IMAGE PICTURE X Y W H [PX PY]: how many pixels of the region differ from the
# picture's region at (PX, PY) (default the same place).
differing() { pixels differing "$@"; }

# same_region IMAGE PICTURE X Y W H [PX PY]: every pixel of the region is the picture's.
same_region() { [ "$(differing "$@")" = 0 ]; }

# keyed_differing IMAGE PICTURE X Y UNDER: pixels of the picture's size at (X, Y) that differ
# from the picture copied with the key RGB(1, 0, 0) over the picture UNDER.
keyed_differing() { pixels keyed_differing "$@"; }

# samples IMAGE PICTURE [OFFSET_X]: of 60 fixed points of the window, how many show the picture
# (read OFFSET_X further right).
samples() { pixels samples "$@"; }

# matches IMAGE PICTURE X Y W H [PX PY]: of 60 points spread over the region, how many show the
# picture's own colour (read at PX+dx, PY+dy, by default the region's own place).
matches() { pixels matches "$@"; }

# shows IMAGE PICTURE X Y W H [PX PY]: nearly every point agrees (the pointer may cover one).
shows() { [ "$(matches "$@")" -ge 57 ]; }

# changed IMAGE IMAGE: how many of a grid of points differ between two screenshots.
changed() { pixels changed "$@"; }

# course_shift IMAGE IMAGE: how far the course moved left between two race screenshots, or -1.
course_shift() { pixels shift "$@"; }

# find_sprite IMAGE SPRITE...: "NAME X Y" of the first sprite the screenshot shows, or none.
find_sprite() { pixels find "$@"; }

# The screens of a meeting between two programs, on screenshots against the run folder's
# pictures ($IMAGE); a script may judge them its own way instead.
in_room() { [ "$(samples "$1" "$IMAGE/SELECT.bmp")" -ge 40 ]; }
not_in_room() { ! in_room "$1"; }
on_title() { [ "$(samples "$1" "$IMAGE/menu.bmp")" -ge 30 ]; }
# The left of the menu, beside the join panel.
on_net_menu() { shows "$1" "$IMAGE/멀티대기실1.bmp" 0 0 440 600; }
# The rival's place in a room: the background until a connected rival's craft is drawn there.
rival_shown() { in_room "$1" && [ "$(pixel "$1" 300 180)" != "$(pixel "$IMAGE/SELECT.bmp" 300 180)" ]; }

# screen_is WIN NAME CHECK [ARG...]: a screenshot NAME of the window passes CHECK NAME ARG...
screen_is() {
    local win=$1 name=$2 check=$3
    shift 3
    local pid=${WINDOW_PID[$win]:-}
    [ -z "$pid" ] || alive "$pid" || fail "the program ended while its screen was awaited ($name)"
    shot "$win" "$name"
    "$check" "$name" "$@"
}

# wait_screen WHAT SECONDS WIN NAME CHECK [ARG...]: screenshots until one passes the check;
# fails naming WHAT, with the last screenshot, after SECONDS.
wait_screen() {
    local what=$1 seconds=$2 deadline
    shift 2
    deadline=$((SECONDS + seconds))
    until screen_is "$@"; do
        [ "$SECONDS" -lt "$deadline" ] ||
            fail "timed out after ${seconds} s waiting for $what (see $SHOTS/$2.png)"
    done
}

# in_log NAME TEXT: the program's output has shown the text.
in_log() { grep -qF -- "$2" "$WORK/$1.log" 2>/dev/null; }

# wait_log NAME TEXT SECONDS: waits for the program's output to show the text.
wait_log() { wait_for "\"$2\" in the output of $1" "$3" in_log "$1" "$2"; }

# log_count NAME TEXT: how many lines of the program's output hold the text.
log_count() { grep -cF -- "$2" "$WORK/$1.log" 2>/dev/null || true; }
log_count_is_at_least() { [ "$(log_count "$1" "$2")" -ge "$3" ]; }

# wait_log_count NAME TEXT COUNT SECONDS: waits for the text's COUNTth line. What the game shows
# for a limited time (the end line, the result picture) is awaited by its own line, never by
# catching the moment on a screenshot.
wait_log_count() {
    wait_for "line $3 with \"$2\" in the output of $1" "$4" log_count_is_at_least "$1" "$2" "$3"
}

# wait_exit PID SECONDS: sets EXIT_CODE to the program's exit code, or to "running". Not to be
# called in a command substitution: only this shell can wait for its own children.
wait_exit() {
    local pid=$1 deadline=$((SECONDS + $2))
    EXIT_CODE=running
    while alive "$pid"; do
        [ "$SECONDS" -lt "$deadline" ] || return 0
        sleep 0.05
    done
    wait "$pid" && EXIT_CODE=0 || EXIT_CODE=$?
}

# expect_exit NAME CODE SECONDS: the program started as NAME ends with CODE within SECONDS.
expect_exit() {
    local pid_var=${1}_PID
    wait_exit "${!pid_var}" "$3"
    [ "$EXIT_CODE" = "$2" ] || fail "$1 ended with $EXIT_CODE instead of $2"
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

# open_course_copy DIR: a copy of the run folder whose courses are open sky, so a race is
# decided by speed alone.
open_course_copy() {
    cp -r "$RUN" "$1"
    rm -f "$1/talvrin"
    open_sky "$1"
}

# open_sky DIR: the courses of a run folder made open sky.
open_sky() {
    printf '0 200' >"$1/TileMap/TileMap2.txt"
    printf '0 200' >"$1/TileMap/TileMap3.txt"
}

# set_server DIR ADDRESS PORT: the run folder's guest joins ADDRESS:PORT.
set_server() { printf '[Server]\nIP=%s\nPort=%s\n' "$2" "$3" >"$1/Config.ini"; }
