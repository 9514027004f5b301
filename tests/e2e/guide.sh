#!/usr/bin/env bash
# What a first-time player meets, in the real program under Xvfb: the title's "?" and F1 show
# the help page, a solo race pauses with P and Escape on a frozen frame (Resume, Leave to the
# room), and M, - and + change the sound and are kept in the settings file.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/lib.bash"

need_tools
start_xvfb

IMAGE=$RUN/image
# A run folder of its own: the keys write its Config.ini.
cp -r "$RUN" "$WORK/run"
rm -f "$WORK/run/talvrin"
SETTINGS=$WORK/run/Config.ini

shows() { [ "$(differing "$@")" = 0 ]; }
is_title() { shows "$1" "$IMAGE/menu.bmp" 0 390 1000 210 && shows "$1" "$IMAGE/menu.bmp" 819 0 181 90; }
# The page is its picture but for the keys in force, which the game writes into its first rows.
is_help() {
    shows "$1" "$IMAGE/help.bmp" 0 0 1000 130 && shows "$1" "$IMAGE/help.bmp" 0 245 1000 355 &&
        shows "$1" "$IMAGE/help.bmp" 320 130 680 115
}
in_room() { shows "$1" "$IMAGE/SELECT.bmp" 400 0 600 400; }

# wait_until WHAT NAME CHECK: screenshots until CHECK passes on one, for up to 10 seconds.
wait_until() { wait_screen "$1" 10 "$GAME_WIN" "$2" "$3"; }

key() { xdotool key --window "$GAME_WIN" "$1"; }
setting() { sed -n "s/^$1=//p" "$SETTINGS" | tr -d '\r'; }
# settings_are MUTED VOLUME: what the settings file holds now.
settings_are() { [ "$(setting Muted)" = "$1" ] && { [ -z "${2:-}" ] || [ "$(setting Volume)" = "$2" ]; }; }
not_in_room() { ! in_room "$1"; }
paused() { shows "$1" "$IMAGE/pause.bmp" 400 195 200 50 100 20; }
moved_on() { ! shows "$1" guide-pause-2 0 0 1000 600; }

launch GAME "$WORK/run"
place "$GAME_WIN" 0 0
move_to "$GAME_WIN" 20 20
wait_until "title" guide-title is_title

# 1. The help page: from the "?" and from F1; a click, F1 or Escape closes it.
click "$GAME_WIN" 955 45
wait_until "help page from the title's ?" guide-help is_help
click "$GAME_WIN" 825 476   # on the place of Exit: only closes the page
wait_until "title after a click on the page" guide-title-2 is_title
key F1
wait_until "help page from F1" guide-help-f1 is_help
key Escape
wait_until "title after Escape" guide-title-3 is_title

# 2. M, - and +: kept in the settings file, shown for a moment.
key m
wait_for "M to mute (Muted=1 in the settings file)" 10 settings_are 1
key m
key minus
key minus
key plus
wait_for "M, -, -, + to give Muted=0 Volume=90" 10 settings_are 0 90
grep -q '^IP=127.0.0.1' "$SETTINGS" || fail "the settings file lost its address"
shot "$GAME_WIN" guide-volume
shows guide-volume "$IMAGE/menu.bmp" 850 0 150 40 && fail "no volume notice"

# 3. A solo race: P pauses on a frozen frame, P resumes, Escape pauses, Leave ends it.
click "$GAME_WIN" 200 476   # Solo
move_to "$GAME_WIN" 20 20
wait_until "solo room" guide-room in_room
click "$GAME_WIN" 816 423   # Start
wait_until "the race" guide-race not_in_room
key p
move_to "$GAME_WIN" 20 20
# the panel's title, where the picture is opaque
wait_until "the pause picture" guide-pause-1 paused
# A paused race keeps its frame: a second look a second later shows the same picture.
sleep 1
shot "$GAME_WIN" guide-pause-2
shows guide-pause-1 guide-pause-2 0 0 1000 600 ||
    fail "the paused race still moves (see $SHOTS/guide-pause-*.png)"
key p
wait_until "P to resume the race" guide-resumed moved_on
key Escape
move_to "$GAME_WIN" 500 370
wait_until "Escape to pause" guide-pause-leave paused
click "$GAME_WIN" 500 370   # Leave to the room
move_to "$GAME_WIN" 20 20
wait_until "solo room after Leave" guide-room-2 in_room

close_window "$GAME_WIN"
expect_exit GAME 0 10
echo "help page, pause and sound keys work (screenshots in $SHOTS/guide-*.png)"
