#!/usr/bin/env bash
# The error boxes as a player meets them. The game alone in a folder, without its files, says
# so in its window and ends with 1. The socket-error box: two hosts in one private network, the
# second cannot bind the game's port. Its window shows the box the game draws itself (caption, text, OK)
# whatever helper programs the desktop has, the error is on standard error as well, and the
# program waits for Enter, Escape or a click on OK before it ends with -1 (255).
BIN=$(realpath "$1")
RUN=$(realpath "$2")

# The hosts listen on the game's fixed port: only inside a network of this test's own.
if [ -z "${TALVRIN_OWN_NETWORK:-}" ]; then
    unshare -rn true 2>/dev/null || { echo "FAIL: unshare -rn is not allowed here" >&2; exit 1; }
    export TALVRIN_OWN_NETWORK=1
    exec unshare -rn bash -c 'ip link set lo up 2>/dev/null || true; exec bash "$0" "$@"' \
        "$0" "$BIN" "$RUN"
fi
source "$(dirname "$0")/lib.bash"

need_tools
start_xvfb 1100x1300

IMAGE=$RUN/image
# Where the box of a one-line text lies on the 1000 x 600 picture.
CAPTION_X=700
CAPTION_Y=240
OK_X=662
OK_Y=331
CAPTION_BAR=284682
OK_FACE=E1E1E1

is_title() { [ "$(differing "$1" "$IMAGE/menu.bmp" 0 390 1000 210)" = 0 ]; }

wait_for_title() {
    # The window may still be moved by its own mapping; it goes back to the origin.
    place "$GAME_WIN" 0 0
    wait_screen "the title" 10 "$GAME_WIN" "$1" is_title
}

# host NAME: a program that goes to the network menu and hosts.
host() {
    launch "$1" "$RUN"
    GAME_PID=${1}_PID GAME_WIN=${1}_WIN
    GAME_PID=${!GAME_PID} GAME_WIN=${!GAME_WIN}
    move_to "$GAME_WIN" 2 2
    wait_for_title "$1-title"
    click "$GAME_WIN" 500 476   # Network
    click "$GAME_WIN" 812 153   # Host
}

has_box() {
    [ "$(pixel "$1" "$CAPTION_X" "$CAPTION_Y")" = "$CAPTION_BAR" ] &&
        [ "$(pixel "$1" "$OK_X" "$OK_Y")" = "$OK_FACE" ]
}
wait_for_box() { wait_screen "$1: the error box in the window" 30 "$GAME_WIN" "$1" has_box; }

# second_host NAME HOW: the box of a second host, closed by HOW; the program then ends with 255.
second_host() {
    local name=$1 how=$2
    host "$name"
    wait_for_box "$name-box"
    grep -q 'bind (Error:10048)' "$WORK/$name.log" ||
        fail "$name: the error is not on standard error"
    # The box waits for the player: a second later the program still runs.
    sleep 1
    kill -0 "$GAME_PID" 2>/dev/null || fail "$name: the box did not wait"
    case $how in
        enter | escape)
            timeout 3 xdotool windowfocus --sync "$GAME_WIN" 2>/dev/null || true
            xdotool key --window "$GAME_WIN" "$([ "$how" = enter ] && echo Return || echo Escape)" 2>/dev/null ||
                true # the press ends the program: its release may find the window gone
            ;;
        ok) click "$GAME_WIN" "$OK_X" "$OK_Y" ;;
    esac
    expect_exit "$name" 255 10
}

# The box's OK button, wherever the box's text put it: "X Y" of the middle of its face.
ok_button() {
    python3 - "$(image "$1")" "$E2E_DIR" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from pixels import load
image = load(sys.argv[1])
face = bytes.fromhex("E1E1E1")
# Rows crossed by a long run of the face's colour (a letter's edge may have it too).
xs, ys = [], []
for y in range(image.height):
    row, run = image.rows[y], 0
    for x in range(image.width):
        run = run + 1 if row[3 * x:3 * x + 3] == face else 0
        if run == 40:
            xs += [x - 39, x]
            ys.append(y)
print((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2) if xs else print("none")
PY
}

# lone HOW: the program alone in a folder, without its pictures, sounds and courses. Its window
# shows the box drawn with the backend's own font, naming the folders it looked in and how to
# install or run it; standard error says the same. The program waits for the player, then HOW
# (Enter, Escape or OK) ends it with 1.
lone() {
    local how=$1 name=lone_$1 at
    mkdir -p "$WORK/$name"
    cp "$BIN" "$WORK/$name/talvrin"
    launch "$name" "$WORK/$name" "$WORK/$name/talvrin"
    GAME_PID=${name}_PID GAME_WIN=${name}_WIN
    GAME_PID=${!GAME_PID} GAME_WIN=${!GAME_WIN}
    place "$GAME_WIN" 0 0
    lone_box() { [ "$(pixel "$1" 300 197)" = "$CAPTION_BAR" ] && [ "$(ok_button "$1")" != none ]; }
    wait_screen "$name: the box of the missing files" 10 "$GAME_WIN" "$name-box" lone_box
    wait_log "$name" "Talvrin cannot find its files: " 5
    in_log "$name" "  $WORK/$name" || fail "$name: the folder it looked in is not named"
    in_log "$name" "sudo apt install" || fail "$name: how to install it is not said"
    sleep 1
    alive "$GAME_PID" || fail "$name: the box did not wait"
    case $how in
        enter | escape)
            timeout 3 xdotool windowfocus --sync "$GAME_WIN" 2>/dev/null || true
            xdotool key --window "$GAME_WIN" "$([ "$how" = enter ] && echo Return || echo Escape)" 2>/dev/null ||
                true # the press ends the program: its release may find the window gone
            ;;
        ok)
            at=$(ok_button "$name-box")
            click "$GAME_WIN" ${at% *} ${at#* }
            ;;
    esac
    expect_exit "$name" 1 10
}
lone enter
lone escape
lone ok

host first
listening() { ss -Hltn 'sport = :7777' | grep -q .; }
wait_for "the first host to listen on 7777" 10 listening
FIRST_PID=$GAME_PID
# The first host waits below the place where the others open.
place "$GAME_WIN" 0 650

second_host second enter
second_host third ok
second_host fourth escape
kill -0 "$FIRST_PID" 2>/dev/null || fail "the first host ended"
echo "error_box: ok (screenshots in $SHOTS)"
