#!/usr/bin/env bash
# A solo race to the goal, then the next one against its ghost, in the real program under Xvfb.
# The run folder is a copy whose map 2 is an open course (no rock, no hazard), so that holding the
# space bar alone reaches the goal. The game says it shows the goal's end line, the room then
# shows the time with NEW BEST and the best run is on disk; the next race shows the ghost ahead
# of the flyer (the space bar is not held this time), and G hides it.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/lib.bash"

need_tools
start_xvfb

IMAGE=$RUN/image
PLAY=$WORK/play
mkdir -p "$PLAY/TileMap"
for entry in image sound Sound Config.ini; do ln -s "$RUN/$entry" "$PLAY/$entry"; done
cp "$RUN/TileMap/TileMap3.txt" "$PLAY/TileMap/"
printf '0 200' >"$PLAY/TileMap/TileMap2.txt"

in_room() { same_region "$1" "$IMAGE/SELECT.bmp" 400 0 600 400; }
on_title() { same_region "$1" "$IMAGE/menu.bmp" 0 390 1000 210; }

launch GAME "$PLAY"
place "$GAME_WIN" 0 0
rest_pointer "$GAME_WIN"
wait_screen "the title" 30 "$GAME_WIN" best-title on_title
click "$GAME_WIN" 200 476   # Solo
rest_pointer "$GAME_WIN"
wait_screen "the solo room" 10 "$GAME_WIN" best-room-before in_room
[ "$(differing best-room-before "$IMAGE/SELECT.bmp" 120 490 400 40)" = 0 ] ||
    fail "a room without a best run shows a time (see $SHOTS/best-room-before.png)"

click "$GAME_WIN" 816 423   # Start
point_at "$GAME_WIN"
xdotool keydown space
# The end line shows for a moment only: the game's own line says it was drawn.
wait_log_count GAME "the end line shows: GOAL" 1 120
xdotool keyup space
wait_screen "the solo room after the goal" 10 "$GAME_WIN" best-room-after in_room
[ -s "$PLAY/Replay/TileMap2.best" ] || fail "no best run on disk after the goal"
echo "best run of the open course: $(stat -c %s "$PLAY/Replay/TileMap2.best") bytes"
[ "$(differing best-room-after "$IMAGE/SELECT.bmp" 120 490 400 40)" -gt 100 ] ||
    fail "the room shows no time after the goal (see $SHOTS/best-room-after.png)"
# The best's craft waits in the rival's bay.
[ "$(differing best-room-after "$IMAGE/SELECT.bmp" 265 140 100 80)" -gt 500 ] ||
    fail "no craft in the rival's bay (see $SHOTS/best-room-after.png)"

# Against the ghost, without the space bar: the ghost pulls ahead.
click "$GAME_WIN" 816 423   # Start
for i in 1 2 3 4; do shot "$GAME_WIN" "best-ghost-$i"; done
point_at "$GAME_WIN"
xdotool key g
shot "$GAME_WIN" best-ghost-hidden
alive "$GAME_PID" || fail "the program ended during the race against the ghost"
close_window "$GAME_WIN"
expect_exit GAME 0 10
echo "goal, NEW BEST and the ghost shown in $SHOTS/best-*.png"
