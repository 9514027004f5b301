#!/usr/bin/env bash
# The socket-error box as a player meets it: two hosts in one private network, the second
# cannot bind the game's port. Its window shows the box the game draws itself (caption, text, OK)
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
Xvfb -displayfd 3 -screen 0 1100x1300x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do
    [ -s "$WORK/display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start"
    sleep 0.05
done
export DISPLAY=":$(head -n 1 "$WORK/display")"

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
    for _ in $(seq 40); do
        # The window may still be moved by its own mapping; it goes back to the origin.
        xdotool windowmove "$GAME_WIN" 0 0
        shot "$GAME_WIN" "$1"
        is_title "$SHOTS/$1.png" && return 0
        kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended during its intro"
        sleep 0.25
    done
    fail "no title (see $SHOTS/$1.png)"
}

# host NAME: a program that goes to the network menu and hosts.
host() {
    launch "$RUN" "$1"
    xdotool mousemove --window "$GAME_WIN" 2 2
    wait_for_title "$1-title"
    click "$GAME_WIN" 500 476   # Network
    click "$GAME_WIN" 812 153   # Host
}

wait_for_box() {
    for _ in $(seq 40); do
        shot "$GAME_WIN" "$1"
        if [ "$(pixel "$SHOTS/$1.png" "$CAPTION_X" "$CAPTION_Y")" = "$CAPTION_BAR" ] &&
            [ "$(pixel "$SHOTS/$1.png" "$OK_X" "$OK_Y")" = "$OK_FACE" ]; then
            return 0
        fi
        kill -0 "$GAME_PID" 2>/dev/null || fail "$1: the program ended without showing its box"
        sleep 0.25
    done
    fail "$1: no error box in the window (see $SHOTS/$1.png)"
}

# second_host NAME HOW: the box of a second host, closed by HOW; the program then ends with 255.
second_host() {
    local name=$1 how=$2
    host "$name"
    wait_for_box "$name-box"
    grep -q 'bind (Error:10048)' "$WORK/$name.log" ||
        fail "$name: the error is not on standard error"
    # The box waits for the player.
    sleep 1
    kill -0 "$GAME_PID" 2>/dev/null || fail "$name: the box did not wait"
    case $how in
        enter | escape)
            xdotool windowfocus --sync "$GAME_WIN" 2>/dev/null || true
            xdotool key --window "$GAME_WIN" "$([ "$how" = enter ] && echo Return || echo Escape)"
            ;;
        ok) click "$GAME_WIN" "$OK_X" "$OK_Y" ;;
    esac
    wait_exit "$GAME_PID" 10
    [ "$EXIT_CODE" = 255 ] || fail "$name: closed with $how, the program gave $EXIT_CODE, not 255"
}

host first
listening() { ss -Hltn 'sport = :7777' | grep -q .; }
for _ in $(seq 50); do
    listening && break
    sleep 0.1
done
listening || fail "the first host does not listen on 7777"
FIRST_PID=$GAME_PID
# The first host waits below the place where the others open.
xdotool windowmove "$GAME_WIN" 0 650

second_host second enter
second_host third ok
second_host fourth escape
kill -0 "$FIRST_PID" 2>/dev/null || fail "the first host ended"
echo "error_box: ok (screenshots in $SHOTS)"
