#!/usr/bin/env bash
# The real program under Xvfb: the intro gives way to the title, the menus answer the mouse and
# show the generated pictures, Exit and the close button both end it with 0, and a run folder
# with pictures and sounds missing still starts and reaches its menus.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/lib.bash"

need_tools
start_xvfb

IMAGE=$RUN/image
NEUTRAL_X=20
NEUTRAL_Y=20

# The title with nothing highlighted: the background around the animation, and the animation
# one of its three frames.
is_title() {
    local shot=$1 frame
    [ "$(differing "$shot" "$IMAGE/menu.bmp" 0 0 181 600)" = 0 ] || return 1
    [ "$(differing "$shot" "$IMAGE/menu.bmp" 819 0 181 600)" = 0 ] || return 1
    [ "$(differing "$shot" "$IMAGE/menu.bmp" 0 390 1000 210)" = 0 ] || return 1
    for frame in 1 2 3; do
        [ "$(differing "$shot" "$IMAGE/w$frame.bmp" 181 90 638 300 0 0)" = 0 ] && return 0
    done
    return 1
}

# wait_for_title NAME: screenshots until the title shows, for up to 10 seconds.
wait_for_title() {
    for _ in $(seq 40); do
        shot "$GAME_WIN" "$1"
        is_title "$SHOTS/$1.png" && return 0
        kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended during its intro"
        sleep 0.25
    done
    fail "no title after the intro (see $SHOTS/$1.png)"
}

# shows_craft SHOT CRAFT: the room's own craft is one of that craft's four frames.
shows_craft() {
    local frame
    for frame in 0 1 2 3; do
        [ "$(keyed_differing "$1" "$IMAGE/g_4121_img3_frame_0$2$frame.bmp" 145 147 \
            "$IMAGE/SELECT.bmp")" = 0 ] && return 0
    done
    return 1
}

room_shot() {
    local name=$1 tries
    for tries in 1 2 3; do
        shot "$GAME_WIN" "$name"
        [ "$(differing "$SHOTS/$name.png" "$IMAGE/SELECT.bmp" 400 0 600 430)" = 0 ] && return 0
        sleep 0.2
    done
    fail "the room is not shown (see $SHOTS/$name.png)"
}

# 1. Intro, title, solo room, a craft and a map, Back, Exit.
launch "$RUN" menus
[ "$(window_size "$GAME_WIN")" = 1000x600 ] || fail "client area is $(window_size "$GAME_WIN")"
move_to "$GAME_WIN" "$NEUTRAL_X" "$NEUTRAL_Y"
shot "$GAME_WIN" intro
wait_for_title title

move_to "$GAME_WIN" 825 476
shot "$GAME_WIN" title-exit-highlighted
[ "$(differing "$SHOTS/title-exit-highlighted.png" "$IMAGE/menu2.bmp" 750 425 160 116 750 0)" = 0 ] ||
    fail "moving over Exit does not highlight it"
kill -0 "$GAME_PID" 2>/dev/null || fail "moving over Exit ended the program"

click "$GAME_WIN" 200 476
move_to "$GAME_WIN" "$NEUTRAL_X" "$NEUTRAL_Y"
room_shot solo-room
[ "$(differing "$SHOTS/solo-room.png" "$IMAGE/SELECT3.bmp" 599 430 79 70 0 0)" = 0 ] ||
    fail "the room does not preview map 2"
shows_craft "$SHOTS/solo-room.png" 0 || fail "the room does not show craft 0"

click "$GAME_WIN" 640 230   # the middle button: craft 2
click "$GAME_WIN" 184 411   # the left map button: map 3
move_to "$GAME_WIN" "$NEUTRAL_X" "$NEUTRAL_Y"
room_shot solo-room-craft2-map3
shows_craft "$SHOTS/solo-room-craft2-map3.png" 2 || fail "the middle button does not show craft 2"
[ "$(differing "$SHOTS/solo-room-craft2-map3.png" "$IMAGE/SELECT3.bmp" 599 430 79 70 79 0)" = 0 ] ||
    fail "the left map button does not preview map 3"

click "$GAME_WIN" 816 498   # Back
move_to "$GAME_WIN" "$NEUTRAL_X" "$NEUTRAL_Y"
wait_for_title title-again
click "$GAME_WIN" 825 476   # Exit
wait_exit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || fail "Exit gave $EXIT_CODE"

# 2. The close button ends the program with 0 too.
launch "$RUN" close
move_to "$GAME_WIN" "$NEUTRAL_X" "$NEUTRAL_Y"
wait_for_title close-title
close_window "$GAME_WIN" || fail "could not ask the window to close"
wait_exit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || fail "closing the window gave $EXIT_CODE"

# 3. A run folder with pictures and sounds missing: the program starts, plays its intro,
# draws what it has and its menus still work.
PARTIAL=$WORK/partial
cp -r "$RUN" "$PARTIAL"
rm -f "$PARTIAL/talvrin" "$PARTIAL/image/menu.bmp" "$PARTIAL/image/w2.bmp" \
    "$PARTIAL/image/intro1.bmp" "$PARTIAL/image/SELECT.bmp" "$PARTIAL/image/mouseup.bmp" \
    "$PARTIAL/sound/BGSound/OPen.wav" "$PARTIAL/Sound/GameSound/01_Effect.wav"
launch "$PARTIAL" partial
move_to "$GAME_WIN" "$NEUTRAL_X" "$NEUTRAL_Y"
titled=""
for _ in $(seq 40); do
    shot "$GAME_WIN" partial-title
    kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended without its pictures"
    # No title background: black around the animation, whose frames 1 and 3 still show.
    if [ "$(pixel "$SHOTS/partial-title.png" 50 50)" = 000000 ] &&
        [ "$(pixel "$SHOTS/partial-title.png" 50 550)" = 000000 ]; then
        for frame in 1 3; do
            [ "$(differing "$SHOTS/partial-title.png" "$IMAGE/w$frame.bmp" 181 90 638 300 0 0)" = 0 ] &&
                titled=1
        done
        [ -n "$titled" ] && break
    fi
    sleep 0.25
done
[ -n "$titled" ] || fail "the program without some pictures did not reach its title"
click "$GAME_WIN" 200 476   # Solo
click "$GAME_WIN" 640 346   # the lowest button: craft 1
move_to "$GAME_WIN" "$NEUTRAL_X" "$NEUTRAL_Y"
shot "$GAME_WIN" partial-room
[ "$(differing "$SHOTS/partial-room.png" "$IMAGE/SELECT3.bmp" 599 430 79 70 0 0)" = 0 ] ||
    fail "the room without its background does not reach its map preview"
click "$GAME_WIN" 816 498   # Back
click "$GAME_WIN" 825 476   # Exit
wait_exit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || fail "Exit without some pictures gave $EXIT_CODE"

echo "menus: ok (screenshots in $SHOTS)"
