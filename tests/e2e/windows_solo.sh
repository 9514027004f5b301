#!/usr/bin/env bash
# The packed game under Wine: talvrin.exe from the unpacked zip plays its intro, shows the title
# and the solo room, starts a solo race, flies it until the solo room comes back, and ends with
# exit code 0 on Exit.
# Usage: windows_solo.sh <talvrin-windows.zip> <run folder>
ZIP=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/windows_lib.bash"

need_tools
start_xvfb
ensure_prefix
watch_message_boxes
unpack "$WORK/unpacked"
IMAGE=$GAME_DIR/image

launch_windows GAME "$GAME_DIR"
place "$GAME_WIN" 0 0
rest_pointer "$GAME_WIN"
[ "$(xdotool getwindowgeometry "$GAME_WIN" | sed -n 's/.*Geometry: //p')" = 1000x600 ] ||
    fail "the client area is not 1000 x 600"

# The intro first: its background, where the sliding pictures are not yet.
intro=""
for i in $(seq 40); do
    shot "$GAME_WIN" "intro-$i"
    if shows "intro-$i" "$IMAGE/back.bmp" 0 420 1000 180; then
        intro=$i
        break
    fi
    sleep 0.05
done
[ -n "$intro" ] || fail "no intro background (see $SHOTS/intro-*.png)"
wait_shows "title" title 60 "$GAME_WIN" "$IMAGE/menu.bmp" 0 390 1000 210
# A button under the pointer lights up with its part of menu2.bmp, drawn at y 425.
xdotool mousemove --window "$GAME_WIN" 200 476
sleep 0.3
shot "$GAME_WIN" title-solo-lit
[ "$(matches title-solo-lit "$IMAGE/menu.bmp" 100 440 200 73)" -lt 40 ] ||
    fail "the Solo button does not light up under the pointer"

click "$GAME_WIN" 200 476   # Solo
rest_pointer "$GAME_WIN"
wait_shows "solo room" room 20 "$GAME_WIN" "$IMAGE/SELECT.bmp" 400 0 600 400

click "$GAME_WIN" 816 423   # Start
started=""
for i in $(seq 20); do
    shot "$GAME_WIN" "race-$i"
    if [ "$(matches "race-$i" "$IMAGE/SELECT.bmp" 0 0 1000 600)" -lt 20 ]; then
        started=$i
        break
    fi
    sleep 0.1
done
[ -n "$started" ] || fail "Start did not start a race (see $SHOTS/race-*.png)"
# Held against the ceiling the flyer crashes until its health is gone; the race moves meanwhile.
xdotool mousedown 1
sleep 1
shot "$GAME_WIN" race-a
sleep 0.5
shot "$GAME_WIN" race-b
[ "$(changed race-a race-b)" -gt 100 ] || fail "the race does not move (see $SHOTS/race-[ab].png)"
back=""
for i in $(seq 360); do
    shot "$GAME_WIN" race-end
    if shows race-end "$IMAGE/SELECT.bmp" 400 0 600 400; then
        back=$i
        break
    fi
    alive "$GAME_PID" || fail "the program ended during the race"
    sleep 0.25
done
xdotool mouseup 1
[ -n "$back" ] || fail "the race did not return to the solo room (see $SHOTS/race-end.png)"

click "$GAME_WIN" 816 498   # Back
rest_pointer "$GAME_WIN"
wait_shows "title after the room" title-again 20 "$GAME_WIN" "$IMAGE/menu.bmp" 0 390 1000 210
click "$GAME_WIN" 825 476   # Exit
wait_exit "$GAME_PID" 15
[ "$EXIT_CODE" = 0 ] || fail "Exit gave $EXIT_CODE"
no_message_box
echo "windows_solo: ok (screenshots in $SHOTS)"
