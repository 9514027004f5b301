#!/usr/bin/env bash
# The packed game under Wine, its map 2 made an open course (no rock, no hazard): a solo race
# with the space bar held reaches the goal, the game says it shows the end line, the room
# shows the time, the best run is written beside the game, and the next race shows the ghost;
# G hides it.
# Usage: windows_best.sh <talvrin-windows.zip> <run folder>
ZIP=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/windows_lib.bash"

need_wine
start_xvfb 1100x1300
ensure_prefix
watch_message_boxes
unpack "$WORK/unpacked"
IMAGE=$GAME_DIR/image
printf '0 200' >"$GAME_DIR/TileMap/TileMap2.txt"

on_title() { shows "$1" "$IMAGE/menu.bmp" 0 390 1000 210; }
in_room() { shows "$1" "$IMAGE/SELECT.bmp" 400 0 600 400; }
racing() { [ "$(matches "$1" "$IMAGE/SELECT.bmp" 0 0 1000 600)" -lt 20 ]; }

launch_windows GAME "$GAME_DIR"
place "$GAME_WIN" 0 0
rest_pointer "$GAME_WIN"
wait_screen "the title" 30 "$GAME_WIN" title on_title
click "$GAME_WIN" 200 476   # Solo
rest_pointer "$GAME_WIN"
wait_screen "the solo room" 10 "$GAME_WIN" room in_room

click "$GAME_WIN" 816 423   # Start
wait_screen "the race after Start" 10 "$GAME_WIN" race racing
point_at "$GAME_WIN"
xdotool keydown space
# The end line shows for a moment only: the game's own line says it was drawn.
wait_log_count GAME "the end line shows: GOAL" 1 150
xdotool keyup space
rest_pointer "$GAME_WIN"
wait_screen "the solo room after the goal" 10 "$GAME_WIN" room-after in_room
[ -s "$GAME_DIR/Replay/TileMap2.best" ] || fail "no best run beside the game after the goal"
[ "$(differing room-after "$IMAGE/SELECT.bmp" 120 490 400 40)" -gt 100 ] ||
    fail "the room shows no time after the goal (see $SHOTS/room-after.png)"

click "$GAME_WIN" 816 423   # Start
wait_screen "the race against the ghost" 10 "$GAME_WIN" ghost-1 racing
for i in 2 3 4; do shot "$GAME_WIN" "ghost-$i"; done
point_at "$GAME_WIN"
xdotool key g
shot "$GAME_WIN" ghost-hidden
alive "$GAME_PID" || fail "the program ended during the race against the ghost"
close_window "$GAME_WIN"
expect_exit GAME 0 15
no_message_box
echo "windows_best: ok (screenshots in $SHOTS)"
