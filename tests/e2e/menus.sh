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
    same_region "$shot" "$IMAGE/menu.bmp" 0 0 181 600 || return 1
    same_region "$shot" "$IMAGE/menu.bmp" 819 0 181 600 || return 1
    same_region "$shot" "$IMAGE/menu.bmp" 0 390 1000 210 || return 1
    for frame in 1 2 3; do
        same_region "$shot" "$IMAGE/w$frame.bmp" 181 90 638 300 0 0 && return 0
    done
    return 1
}

# wait_for_title NAME: screenshots until the title shows, for up to 10 seconds.
wait_for_title() { wait_screen "the title after the intro" 30 "$GAME_WIN" "$1" is_title; }

# shows_craft SHOT CRAFT: the room's own craft is one of that craft's four frames.
shows_craft() {
    local frame
    for frame in 0 1 2 3; do
        [ "$(keyed_differing "$1" "$IMAGE/g_4121_img3_frame_0$2$frame.bmp" 145 147 \
            "$IMAGE/SELECT.bmp")" = 0 ] && return 0
    done
    return 1
}

in_room() { same_region "$1" "$IMAGE/SELECT.bmp" 400 0 600 430; }
exit_lit() { same_region "$1" "$IMAGE/menu2.bmp" 750 425 160 116 750 0; }
previews_map() { same_region "$1" "$IMAGE/SELECT3.bmp" 599 430 79 70 "$2" 0; }
# room_with CRAFT PREVIEW_X: the room shows that craft and the map preview at that x of SELECT3.
room_with() { in_room "$1" && shows_craft "$1" "$2" && previews_map "$1" "$3"; }

# 1. Intro, title, solo room, a craft and a map, Back, Exit.
launch GAME "$RUN"
place "$GAME_WIN" 0 0
[ "$(window_size "$GAME_WIN")" = 1000x600 ] || fail "client area is $(window_size "$GAME_WIN")"
move_to "$GAME_WIN" "$NEUTRAL_X" "$NEUTRAL_Y"
shot "$GAME_WIN" intro
wait_for_title title

move_to "$GAME_WIN" 825 476
wait_screen "Exit to light up under the pointer" 10 "$GAME_WIN" title-exit-highlighted exit_lit
alive "$GAME_PID" || fail "moving over Exit ended the program"

click "$GAME_WIN" 200 476
move_to "$GAME_WIN" "$NEUTRAL_X" "$NEUTRAL_Y"
wait_screen "the solo room with craft 0 and map 2" 10 "$GAME_WIN" solo-room room_with 0 0

click "$GAME_WIN" 640 230   # the middle button: craft 2
click "$GAME_WIN" 184 411   # the left map button: map 3
move_to "$GAME_WIN" "$NEUTRAL_X" "$NEUTRAL_Y"
wait_screen "the middle button's craft 2 and the left map button's map 3" 10 "$GAME_WIN" \
    solo-room-craft2-map3 room_with 2 79

click "$GAME_WIN" 816 498   # Back
move_to "$GAME_WIN" "$NEUTRAL_X" "$NEUTRAL_Y"
wait_for_title title-again
click "$GAME_WIN" 825 476   # Exit
expect_exit GAME 0 10

# 2. The close button ends the program with 0 too.
launch GAME "$RUN"
place "$GAME_WIN" 0 0
move_to "$GAME_WIN" "$NEUTRAL_X" "$NEUTRAL_Y"
wait_for_title close-title
close_window "$GAME_WIN" || fail "could not ask the window to close"
expect_exit GAME 0 10

# 3. A run folder with pictures and sounds missing: the program starts, plays its intro,
# draws what it has and its menus still work.
PARTIAL=$WORK/partial
cp -r "$RUN" "$PARTIAL"
rm -f "$PARTIAL/talvrin" "$PARTIAL/image/menu.bmp" "$PARTIAL/image/w2.bmp" \
    "$PARTIAL/image/intro1.bmp" "$PARTIAL/image/SELECT.bmp" "$PARTIAL/image/mouseup.bmp" \
    "$PARTIAL/sound/BGSound/OPen.wav" "$PARTIAL/Sound/GameSound/01_Effect.wav"

# No title background: black around the animation, whose frames 1 and 3 still show.
is_partial_title() {
    local frame
    [ "$(pixel "$1" 50 50)" = 000000 ] && [ "$(pixel "$1" 50 550)" = 000000 ] || return 1
    for frame in 1 3; do
        same_region "$1" "$IMAGE/w$frame.bmp" 181 90 638 300 0 0 && return 0
    done
    return 1
}

launch GAME "$PARTIAL"
place "$GAME_WIN" 0 0
move_to "$GAME_WIN" "$NEUTRAL_X" "$NEUTRAL_Y"
wait_screen "the title of the program without some pictures" 30 "$GAME_WIN" partial-title \
    is_partial_title
click "$GAME_WIN" 200 476   # Solo
click "$GAME_WIN" 640 346   # the lowest button: craft 1
move_to "$GAME_WIN" "$NEUTRAL_X" "$NEUTRAL_Y"
wait_screen "the map preview of the room without its background" 10 "$GAME_WIN" partial-room \
    previews_map 0
click "$GAME_WIN" 816 498   # Back
click "$GAME_WIN" 825 476   # Exit
expect_exit GAME 0 10

echo "menus: ok (screenshots in $SHOTS)"
