#!/usr/bin/env bash
# talvrin.exe under Wine with a read-only Config.ini (a file without write bits, which Wine gives
# the read-only attribute) in a folder it may write: the game says at its start where it keeps
# the settings instead, makes %APPDATA%\Talvrin\Config.ini from the read-only file, and at the
# first change (the sound keys on the title) tells the player once "Settings are kept in <that
# file>", the path with backslashes only. Started again, it reads what was changed from that
# file; the read-only file stays as it was.
# Usage: windows_settings.sh <talvrin-windows.zip> <run folder>
ZIP=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/windows_lib.bash"
source "$E2E_DIR/settings_lib.bash"

need_wine
need_tools sha256sum
start_xvfb 1100x1300
ensure_prefix
watch_message_boxes
unpack "$WORK/unpacked"
IMAGE=$GAME_DIR/image
SHIPPED=$GAME_DIR/Config.ini
chmod 0444 "$SHIPPED"
remember_shipped
SETTINGS_WAIT=20

# The user's own settings of this prefix, made anew by this script and gone after it.
forget_own_settings() { rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Talvrin; }
forget_own_settings
EXIT_HOOKS+=(forget_own_settings)

on_title() { shows "$1" "$IMAGE/menu.bmp" 0 390 1000 210; }
keys() {
    point_at "$GAME_WIN"
    xdotool key "$@"
}

# start NAME: talvrin.exe from its folder; KEPT is where it says the settings are kept.
start() {
    launch_windows "$1" "$GAME_DIR"
    GAME_PID=${1}_PID GAME_WIN=${1}_WIN
    GAME_PID=${!GAME_PID} GAME_WIN=${!GAME_WIN}
    place "$GAME_WIN" 0 0
    rest_pointer "$GAME_WIN"
    wait_log "$1" "Config.ini is read-only; settings are kept in " 30
    local line
    line=$(grep -F "Config.ini is read-only; settings are kept in " "$WORK/$1.log" | head -n 1 | tr -d '\r')
    [[ "$line" != */* ]] || fail "$1: a path of \"$line\" mixes / into its backslashes"
    KEPT=${line##* settings are kept in }
    [[ "$KEPT" == [Cc]:\\*\\Talvrin\\Config.ini ]] || fail "$1: the settings are not kept in APPDATA: $KEPT"
    wait_screen "$1: the title" 30 "$GAME_WIN" "$1-title" on_title
}

# 1. The sound keys change the user's own file, in the prefix's APPDATA (C:\ is its drive_c).
start first
OWN=$WINEPREFIX/drive_c/$(echo "${KEPT:3}" | tr '\\' /)
kept_after_first_changes first "$KEPT"
click "$GAME_WIN" 825 476 # Exit
expect_exit first 0 15

# 2. Started again, it reads them back from there.
start second
read_back_after_restart second "$KEPT"
click "$GAME_WIN" 825 476 # Exit
expect_exit second 0 15
no_message_box
echo "windows_settings: ok (screenshots in $SHOTS)"
