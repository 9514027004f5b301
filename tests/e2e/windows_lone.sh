#!/usr/bin/env bash
# talvrin.exe alone in a folder under Wine, without its pictures, sounds and courses: its window
# shows the game's own box ("Talvrin cannot find its files") drawn with the system's font, the
# text names the folder it looked in and goes to standard error too, and the program waits for
# the player: Enter, Escape or a click on OK ends it with 1.
# Usage: windows_lone.sh <talvrin-windows.zip> <run folder>
ZIP=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/windows_lib.bash"
source "$E2E_DIR/box_lib.bash"

need_wine
start_xvfb 1100x1300
ensure_prefix
unpack "$WORK/unpacked"
LONE_PROGRAM=$GAME_DIR/talvrin.exe
LONE_WAIT=30
LONE_HOW_TO=talvrin-windows.zip
lone_start() { launch_windows "$1" "$2"; }
# Wine shows the Linux folder on its Z: drive, written with the system's backslashes.
backslashed() { printf '%s' "${1//\//\\}"; }
LONE_SHOWN=backslashed
lone enter
lone ok
echo "windows_lone: ok (screenshots in $SHOTS)"
