#!/usr/bin/env bash
# The window destroyed by another client, as `xdotool windowclose` or a window manager's force
# close does it, on the title, in the solo room and during a race: each time the program ends by
# itself with 0, without Xlib's error report, an assertion or an abort.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/lib.bash"

need_tools
start_xvfb

IMAGE=$RUN/image
on_title() { same_region "$1" "$IMAGE/menu.bmp" 0 390 1000 210; }
in_room() { same_region "$1" "$IMAGE/SELECT.bmp" 400 0 600 400; }
not_in_room() { ! in_room "$1"; }

# destroyed NAME: the window of the program started as NAME destroyed from outside; it must end
# with 0 and say nothing of X errors.
destroyed() {
    local pid_var=${1}_PID win_var=${1}_WIN
    xdotool windowclose "${!win_var}" || fail "$1: xdotool could not destroy the window"
    expect_exit "$1" 0 20
    ! grep -E 'X Error|Assertion|Aborted|core dumped|refused a request' "$WORK/$1.log" ||
        fail "$1: the end was not orderly"
}

# start NAME: the program on its title.
start() {
    launch "$1" "$RUN"
    GAME_WIN=${1}_WIN
    GAME_WIN=${!GAME_WIN}
    place "$GAME_WIN" 0 0
    rest_pointer "$GAME_WIN"
    wait_screen "the title" 30 "$GAME_WIN" "$1-title" on_title
}

start title
destroyed title

start room
click "$GAME_WIN" 200 476   # Solo
rest_pointer "$GAME_WIN"
wait_screen "the solo room" 10 "$GAME_WIN" room-room in_room
destroyed room

start race
click "$GAME_WIN" 200 476   # Solo
rest_pointer "$GAME_WIN"
wait_screen "the solo room" 10 "$GAME_WIN" race-room in_room
click "$GAME_WIN" 816 423   # Start
wait_screen "the race" 10 "$GAME_WIN" race-race not_in_room
# Flying, so that every frame is drawn while the window goes.
xdotool mousedown 1
shot "$GAME_WIN" race-flying
destroyed race
xdotool mouseup 1

echo "window_gone: ok (screenshots in $SHOTS)"
