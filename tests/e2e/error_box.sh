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
source "$E2E_DIR/box_lib.bash"

need_tools
start_xvfb 1100x1300

IMAGE=$RUN/image
# Where the box of a one-line text lies on the 1000 x 600 picture.
CAPTION_X=700
CAPTION_Y=240
OK_X=662
OK_Y=331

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
    answer_box "$how" "$OK_X" "$OK_Y"
    expect_exit "$name" 255 10
}

# The program alone in a folder (box_lib.bash).
LONE_PROGRAM=$BIN
LONE_WAIT=10
LONE_HOW_TO="sudo apt install"
lone_start() { launch "$1" "$2" "$2/$(basename "$BIN")"; }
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
