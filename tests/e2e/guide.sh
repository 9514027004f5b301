#!/usr/bin/env bash
# What a first-time player meets, in the real program under Xvfb: the title's "?" and F1 show
# the help page, a solo race pauses with P and Escape on a frozen frame (Resume, Leave to the
# room), and M, - and + change the sound and are kept in the settings file.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/lib.bash"

need_tools
start_xvfb 231

IMAGE=$RUN/image
# A run folder of its own: the keys write its Config.ini.
cp -r "$RUN" "$WORK/run"
rm -f "$WORK/run/talvrin"
SETTINGS=$WORK/run/Config.ini

shows() { [ "$(differing "$@")" = 0 ]; }
is_title() { shows "$1" "$IMAGE/menu.bmp" 0 390 1000 210 && shows "$1" "$IMAGE/menu.bmp" 819 0 181 90; }
is_help() { shows "$1" "$IMAGE/help.bmp" 0 0 1000 600; }
in_room() { shows "$1" "$IMAGE/SELECT.bmp" 400 0 600 400; }

# wait_for WHAT NAME CHECK: screenshots until CHECK passes on one, for up to 10 seconds.
wait_for() {
    local what=$1 name=$2 check=$3
    for _ in $(seq 40); do
        shot "$GAME_WIN" "$name"
        "$check" "$SHOTS/$name.png" && return 0
        kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended waiting for $what"
        sleep 0.25
    done
    fail "no $what (see $SHOTS/$name.png)"
}

key() { xdotool key --window "$GAME_WIN" "$1"; sleep 0.3; }
setting() { sed -n "s/^$1=//p" "$SETTINGS" | tr -d '\r'; }

launch "$WORK/run" guide
move_to "$GAME_WIN" 20 20
wait_for "title" guide-title is_title

# 1. The help page: from the "?" and from F1; a click, F1 or Escape closes it.
click "$GAME_WIN" 955 45
wait_for "help page from the title's ?" guide-help is_help
click "$GAME_WIN" 825 476   # on the place of Exit: only closes the page
wait_for "title after a click on the page" guide-title-2 is_title
key F1
wait_for "help page from F1" guide-help-f1 is_help
key Escape
wait_for "title after Escape" guide-title-3 is_title

# 2. M, - and +: kept in the settings file, shown for a moment.
key m
[ "$(setting Muted)" = 1 ] || fail "M did not mute (Muted=$(setting Muted))"
key m
key minus
key minus
key plus
[ "$(setting Muted)" = 0 ] && [ "$(setting Volume)" = 90 ] ||
    fail "M, -, -, + gave Muted=$(setting Muted) Volume=$(setting Volume)"
grep -q '^IP=127.0.0.1' "$SETTINGS" || fail "the settings file lost its address"
shot "$GAME_WIN" guide-volume
shows "$SHOTS/guide-volume.png" "$IMAGE/menu.bmp" 850 0 150 40 && fail "no volume notice"

# 3. A solo race: P pauses on a frozen frame, P resumes, Escape pauses, Leave ends it.
click "$GAME_WIN" 200 476   # Solo
move_to "$GAME_WIN" 20 20
wait_for "solo room" guide-room in_room
click "$GAME_WIN" 816 423   # Start
sleep 1
key p
move_to "$GAME_WIN" 20 20
shot "$GAME_WIN" guide-pause-1
sleep 1
shot "$GAME_WIN" guide-pause-2
shows "$SHOTS/guide-pause-1.png" "$SHOTS/guide-pause-2.png" 0 0 1000 600 ||
    fail "the paused race still moves (see $SHOTS/guide-pause-*.png)"
# the panel's title, where the picture is opaque
shows "$SHOTS/guide-pause-1.png" "$IMAGE/pause.bmp" 400 195 200 50 100 20 ||
    fail "no pause picture (see $SHOTS/guide-pause-1.png)"
key p
sleep 0.5
shot "$GAME_WIN" guide-resumed
shows "$SHOTS/guide-resumed.png" "$SHOTS/guide-pause-2.png" 0 0 1000 600 &&
    fail "P did not resume the race"
key Escape
move_to "$GAME_WIN" 500 370
shot "$GAME_WIN" guide-pause-leave
shows "$SHOTS/guide-pause-leave.png" "$IMAGE/pause.bmp" 400 195 200 50 100 20 ||
    fail "Escape did not pause (see $SHOTS/guide-pause-leave.png)"
click "$GAME_WIN" 500 370   # Leave to the room
move_to "$GAME_WIN" 20 20
wait_for "solo room after Leave" guide-room-2 in_room

close_window "$GAME_WIN"
wait_exit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || fail "closing gave $EXIT_CODE"
echo "help page, pause and sound keys work (screenshots in $SHOTS/guide-*.png)"
