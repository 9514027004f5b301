#!/usr/bin/env bash
# The packed game under Wine: talvrin.exe from the unpacked zip plays its intro, shows the title
# and the solo room, starts a solo race, flies it until the solo room comes back, and ends with
# exit code 0 on Exit.
# Usage: windows_solo.sh <talvrin-windows.zip> <run folder>
ZIP=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/windows_lib.bash"

need_wine
start_xvfb 1100x1300
ensure_prefix
watch_message_boxes
unpack "$WORK/unpacked"
IMAGE=$GAME_DIR/image

on_title() { shows "$1" "$IMAGE/menu.bmp" 0 390 1000 210; }
solo_lit() { [ "$(matches "$1" "$IMAGE/menu.bmp" 100 440 200 73)" -lt 40 ]; }
in_room() { shows "$1" "$IMAGE/SELECT.bmp" 400 0 600 400; }
racing() { [ "$(matches "$1" "$IMAGE/SELECT.bmp" 0 0 1000 600)" -lt 20 ]; }
# moving NAME: a second screenshot taken at once differs from it.
moving() {
    shot "$GAME_WIN" "$1-next"
    [ "$(changed "$1" "$1-next")" -gt 100 ]
}

launch_windows GAME "$GAME_DIR"
place "$GAME_WIN" 0 0
rest_pointer "$GAME_WIN"
[ "$(window_size "$GAME_WIN")" = 1000x600 ] || fail "the client area is not 1000 x 600"

# The intro lasts a second or so, which a busy machine may not catch on a screenshot: it is
# kept to look at, and its pictures are checked by the unit tests.
shot "$GAME_WIN" intro
wait_screen "the title" 20 "$GAME_WIN" title on_title
# A button under the pointer lights up with its part of menu2.bmp, drawn at y 425.
move_to "$GAME_WIN" 200 476
wait_screen "the Solo button lit under the pointer" 10 "$GAME_WIN" title-solo-lit solo_lit

click "$GAME_WIN" 200 476   # Solo
rest_pointer "$GAME_WIN"
wait_screen "the solo room" 10 "$GAME_WIN" room in_room

click "$GAME_WIN" 816 423   # Start
wait_screen "the race after Start" 10 "$GAME_WIN" race racing
# Held against the ceiling the flyer crashes until its health is gone; the race moves meanwhile.
xdotool mousedown 1
wait_screen "the race to move" 10 "$GAME_WIN" race-a moving
wait_screen "the race to return to the solo room" 90 "$GAME_WIN" race-end in_room
xdotool mouseup 1

click "$GAME_WIN" 816 498   # Back
rest_pointer "$GAME_WIN"
wait_screen "the title after the room" 10 "$GAME_WIN" title-again on_title
click "$GAME_WIN" 825 476   # Exit
expect_exit GAME 0 15
no_message_box
echo "windows_solo: ok (screenshots in $SHOTS)"
