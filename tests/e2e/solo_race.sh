#!/usr/bin/env bash
# A solo race in the real program under Xvfb, on each course: Solo, Start, the left button held.
# The screenshots must show the course scrolling under the camera and the flyer; holding the
# button the flyer hits the ceiling again and again until its health is gone, and the solo room
# comes back. The program runs under /usr/bin/time, and its peak memory must stay under 250 MB.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/lib.bash"

need_tools
[ -x /usr/bin/time ] || fail "no /usr/bin/time"
start_xvfb

IMAGE=$RUN/image
PEAK_LIMIT_KB=$((250 * 1024))

SPRITES=()
for f in 0 1 2 3 4; do SPRITES+=("$IMAGE/g_4121_img3_frame_00$f.bmp"); done
for f in 1 2 3 4; do SPRITES+=("$IMAGE/rotate0$f.bmp"); done

# in_room SHOT: the solo room is shown (the part above the Start button, which the pointer may
# highlight).
in_room() { same_region "$1" "$IMAGE/SELECT.bmp" 400 0 600 400; }
on_title() { same_region "$1" "$IMAGE/menu.bmp" 0 390 1000 210; }

not_in_room() { ! in_room "$1"; }

# race MAP: one race on the course of MAP, from the solo room back to the solo room.
race() {
    MAP=$1
    click "$GAME_WIN" 816 423   # Start
    wait_screen "the race on map $MAP" 10 "$GAME_WIN" "map$MAP-start-1" not_in_room
    # Falling from its start height, before anything can have hit it, the flyer shows whole:
    # the first screenshots are taken now and searched once the course has been seen scrolling.
    for i in 2 3 4 5 6; do shot "$GAME_WIN" "map$MAP-start-$i"; done
    xdotool mousedown 1
    # The camera follows once the flyer passes x 480. A flyer that meets nothing moves 500
    # pixels a second, and one held at the top soon meets a wall: the screenshots are taken
    # close together, until the ground (which only the camera moves) is no longer the first
    # one's, and compared afterwards.
    # Under load a pair of shots can lie too far apart, or the flyer over the strip, to measure
    # the shift: then another series is taken while the race goes on.
    SCROLLED=""
    for series in 1 2 3; do
        local name="map$MAP-race-$series"
        shot "$GAME_WIN" "$name-1"
        LAST=1
        for i in $(seq 2 80); do
            shot "$GAME_WIN" "$name-$i"
            LAST=$i
            same_region "$name-$i" "$name-1" 0 584 1000 16 || break
        done
        for i in $(seq 2 "$LAST"); do
            in_room "$name-$i" && fail "the race on map $MAP ended before the course scrolled"
            d=$(course_shift "$name-$((i - 1))" "$name-$i")
            if [ "$d" -gt 0 ]; then
                SCROLLED="$d pixels between shots $((i - 1)) and $i of series $series"
                break 2
            fi
        done
    done
    [ -n "$SCROLLED" ] ||
        fail "the course does not scroll on map $MAP (see $SHOTS/map$MAP-race-*.png)"
    FLYER_SEEN=none
    for i in 1 2 3 4 5 6; do
        FLYER_SEEN=$(find_sprite "map$MAP-start-$i" "${SPRITES[@]}")
        [ "$FLYER_SEEN" = none ] || { FLYER_SEEN="$FLYER_SEEN (shot $i)"; break; }
    done
    [ "$FLYER_SEEN" != none ] ||
        fail "no flyer at the start of the race on map $MAP (see $SHOTS/map$MAP-start-*.png)"
    echo "map $MAP: flyer $FLYER_SEEN; course scrolled $SCROLLED"

    # Pressed against the top the flyer crashes into every wall that reaches it until its health
    # is gone; the pointer still rests on Start. A sanitized program on a loaded machine flies
    # its frames several times slower than the clock: it is given twice as long.
    wait_screen "the end of the race on map $MAP" "$RACE_WAIT" "$GAME_WIN" "map$MAP-after" in_room
    xdotool mouseup 1
}

RACE_WAIT=120 EXIT_WAIT=10
# Its end too: a ThreadSanitizer program on a loaded machine once took more than 10 s to exit.
[ -z "${TALVRIN_E2E_SANITIZED:-}" ] || RACE_WAIT=240 EXIT_WAIT=60

# Under /usr/bin/time, whose report gives the program's peak memory.
launch GAME "$RUN" /usr/bin/time -v -o "$WORK/solo.time.log" "$BIN"
place "$GAME_WIN" 0 0
rest_pointer "$GAME_WIN"
wait_screen "the title" 30 "$GAME_WIN" title on_title
click "$GAME_WIN" 200 476   # Solo
rest_pointer "$GAME_WIN"
wait_screen "the solo room" 10 "$GAME_WIN" room in_room

race 2
# A sanitized program flies one race: what it is there for is the threads, not the courses.
if [ -z "${TALVRIN_E2E_SANITIZED:-}" ]; then
    click "$GAME_WIN" 184 411   # the left map button: map 3
    rest_pointer "$GAME_WIN"
    wait_screen "map 3 in the room" 10 "$GAME_WIN" room-map3 same_region "$IMAGE/SELECT3.bmp" \
        599 430 79 70 79 0
    race 3
fi

click "$GAME_WIN" 816 498   # Back
rest_pointer "$GAME_WIN"
wait_screen "the title after the room" 10 "$GAME_WIN" title-again on_title
click "$GAME_WIN" 825 476   # Exit
expect_exit GAME 0 "$EXIT_WAIT"

if [ -n "${TALVRIN_E2E_SANITIZED:-}" ]; then
    echo "solo_race: ok under the $TALVRIN_E2E_SANITIZED sanitizer, memory not measured"
    exit 0
fi
peak=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$WORK/solo.time.log")
[ -n "$peak" ] || fail "no peak memory from /usr/bin/time"
echo "peak memory of two solo races: $((peak / 1024)) MB"
[ "$peak" -lt "$PEAK_LIMIT_KB" ] || fail "peak memory $((peak / 1024)) MB is not under 250 MB"

echo "solo_race: ok (screenshots in $SHOTS)"
