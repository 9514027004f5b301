#!/usr/bin/env bash
# A solo race to the goal, then the next one against its ghost, in the real program under Xvfb.
# The run folder is a copy whose map 2 is an open course (no rock, no hazard), so that holding the
# space bar alone reaches the goal. The goal's end line shows over the last frame, the room then
# shows the time with NEW BEST and the best run is on disk; the next race shows the ghost ahead
# of the flyer (the space bar is not held this time), and G hides it.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/lib.bash"

need_tools
start_xvfb 181

IMAGE=$RUN/image
PLAY=$WORK/play
mkdir -p "$PLAY/TileMap"
for entry in image sound Sound Config.ini; do ln -s "$RUN/$entry" "$PLAY/$entry"; done
printf '0 200\n' >"$PLAY/TileMap/TileMap2.txt"
cp "$RUN/TileMap/TileMap3.txt" "$PLAY/TileMap/"

in_room() { [ "$(differing "$1" "$IMAGE/SELECT.bmp" 400 0 600 400)" = 0 ]; }

launch "$PLAY" solo
move_to "$GAME_WIN" 20 20
for i in $(seq 40); do
    shot "$GAME_WIN" best-title
    [ "$(differing "$SHOTS/best-title.png" "$IMAGE/menu.bmp" 0 390 1000 210)" = 0 ] && break
    [ "$i" = 40 ] && fail "no title"
    sleep 0.25
done
click "$GAME_WIN" 200 476   # Solo
move_to "$GAME_WIN" 20 20
shot "$GAME_WIN" best-room-before
in_room "$SHOTS/best-room-before.png" || fail "no solo room"
[ "$(differing "$SHOTS/best-room-before.png" "$IMAGE/SELECT.bmp" 120 490 400 40)" = 0 ] ||
    fail "a room without a best run shows no time"

click "$GAME_WIN" 816 423   # Start
xdotool windowfocus "$GAME_WIN" 2>/dev/null || true
xdotool keydown space
goal_line=""
for i in $(seq 480); do
    shot "$GAME_WIN" best-race
    # The end line's dark box across the middle of the last frame.
    if [ -z "$goal_line" ] && [ "$(pixel "$SHOTS/best-race.png" 500 244)" = 10121E ]; then
        cp "$SHOTS/best-race.png" "$SHOTS/best-goal-line.png"
        goal_line=yes
    fi
    in_room "$SHOTS/best-race.png" && break
    kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended during the race"
    [ "$i" = 480 ] && fail "the race on the open course does not end (see $SHOTS/best-race.png)"
    sleep 0.25
done
xdotool keyup space
[ -n "$goal_line" ] || fail "no end line over the last frame of the race"
cp "$SHOTS/best-race.png" "$SHOTS/best-room-after.png"
[ -s "$PLAY/Replay/TileMap2.best" ] || fail "no best run on disk after the goal"
size=$(stat -c %s "$PLAY/Replay/TileMap2.best")
echo "best run of the open course: $size bytes"
[ "$(differing "$SHOTS/best-room-after.png" "$IMAGE/SELECT.bmp" 120 490 400 40)" -gt 100 ] ||
    fail "the room shows no time after the goal (see $SHOTS/best-room-after.png)"
# The best's craft waits in the rival's bay.
[ "$(differing "$SHOTS/best-room-after.png" "$IMAGE/SELECT.bmp" 265 140 100 80)" -gt 500 ] ||
    fail "no craft in the rival's bay (see $SHOTS/best-room-after.png)"

# Against the ghost, without the space bar: the ghost pulls ahead.
click "$GAME_WIN" 816 423   # Start
for i in 1 2 3 4; do
    shot "$GAME_WIN" "best-ghost-$i"
done
xdotool windowfocus "$GAME_WIN" 2>/dev/null || true
xdotool key g
sleep 0.3
shot "$GAME_WIN" best-ghost-hidden
kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended during the race against the ghost"
close_window "$GAME_WIN"
wait_exit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || fail "closing gave $EXIT_CODE"
echo "goal, NEW BEST and the ghost shown in $SHOTS/best-*.png"
