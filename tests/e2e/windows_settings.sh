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

need_wine
need_tools sha256sum
start_xvfb 1100x1300
ensure_prefix
watch_message_boxes
unpack "$WORK/unpacked"
IMAGE=$GAME_DIR/image
SHIPPED=$GAME_DIR/Config.ini
chmod 0444 "$SHIPPED"
SHIPPED_SUM=$(sha256sum <"$SHIPPED")

# The user's own settings of this prefix, made anew by this script and gone after it.
forget_own_settings() { rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Talvrin; }
forget_own_settings
EXIT_HOOKS+=(forget_own_settings)

on_title() { shows "$1" "$IMAGE/menu.bmp" 0 390 1000 210; }
setting() { sed -n "s/^$1=//p" "$OWN" 2>/dev/null | tr -d '\r'; }
volume_is() { [ "$(setting Volume)" = "$1" ] && [ "$(setting Muted)" = 0 ]; }
keys() {
    point_at "$GAME_WIN"
    xdotool key "$@"
}
shipped_untouched() {
    [ "$(stat -c %a "$SHIPPED")" = 444 ] || fail "the read-only Config.ini is $(stat -c %a "$SHIPPED") now"
    [ "$(sha256sum <"$SHIPPED")" = "$SHIPPED_SUM" ] || fail "the read-only Config.ini was changed"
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

# 1. M, then - twice: muted, then 90 %, then 80 %, all kept in the user's own file, which is a
# copy of the read-only one with the sound's keys added, and said once.
start first
# C:\ of the prefix is its drive_c.
OWN=$WINEPREFIX/drive_c/$(echo "${KEPT:3}" | tr '\\' /)
keys m minus minus
wait_for "Volume=80 and Muted=0 in $OWN" 20 volume_is 80
wait_log first "talvrin: the settings notice shows: Settings are kept in $KEPT" 20
shot "$GAME_WIN" first-notice  # to look at: the notice under the volume
[ "$(log_count first "the settings notice shows")" = 1 ] || fail "the notice was shown more than once"
grep -q '^IP=127.0.0.1' "$OWN" || fail "the copy lost the read-only file's address"
grep -q '^Climb=' "$OWN" || fail "the copy lost the read-only file's keys"
[ "$(stat -c %a "$OWN")" != 444 ] || fail "the copy is read-only itself"
shipped_untouched
click "$GAME_WIN" 825 476   # Exit
expect_exit first 0 15

# 2. Started again: the sound level comes from the user's file (80 % - 10 = 70 %), which is
# not made anew from the read-only one, and the player is told again, once, where it went.
start second
keys minus
wait_for "Volume=70 in $OWN (80 read back from it)" 20 volume_is 70
wait_log second "talvrin: the settings notice shows: Settings are kept in $KEPT" 20
shipped_untouched
click "$GAME_WIN" 825 476   # Exit
expect_exit second 0 15
no_message_box
echo "windows_settings: ok (screenshots in $SHOTS)"
