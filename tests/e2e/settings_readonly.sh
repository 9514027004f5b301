#!/usr/bin/env bash
# A Config.ini the player may not replace (mode 0444) in a run folder the player may write, the
# game run by an ordinary user: it says at its start where it keeps the settings instead, makes
# $XDG_CONFIG_HOME/talvrin/Config.ini from the read-only file, and at the first change (the sound
# keys on the title) tells the player once "Settings are kept in <that file>". Started again, it
# reads what was changed from that file; the read-only file stays as it was.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/lib.bash"

need_tools setpriv sha256sum
# Root may replace any file: run as root, the script starts the game as an ordinary user.
AS_USER=()
PLAYER_UID=$(id -u)
if [ "$PLAYER_UID" = 0 ]; then
    PLAYER_UID=65534
    AS_USER=(setpriv --reuid=$PLAYER_UID --regid=65534 --clear-groups)
    if ! "${AS_USER[@]}" true 2>/dev/null; then
        echo "SKIP: root here cannot start a program as uid 65534 (setpriv refused), and as" \
            "root the game could replace a read-only file" >&2
        exit 77
    fi
fi

IMAGE=$RUN/image
chmod 755 "$WORK"
cp -r "$RUN" "$WORK/run"
cp "$BIN" "$WORK/run/talvrin"
mkdir -p "$WORK/home"
SHIPPED=$WORK/run/Config.ini
OWN=$WORK/home/config/talvrin/Config.ini
chmod 0444 "$SHIPPED"
[ ${#AS_USER[@]} = 0 ] || chown -R "$PLAYER_UID:65534" "$WORK/run" "$WORK/home"
SHIPPED_SUM=$(sha256sum <"$SHIPPED")

start_xvfb

is_title() { [ "$(differing "$1" "$IMAGE/menu.bmp" 0 390 1000 210)" = 0 ]; }
key() { xdotool key --window "$GAME_WIN" "$1"; }
setting() { sed -n "s/^$1=//p" "$OWN" 2>/dev/null | tr -d '\r'; }
volume_is() { [ "$(setting Volume)" = "$1" ] && [ "$(setting Muted)" = 0 ]; }
shipped_untouched() {
    [ "$(stat -c %a "$SHIPPED")" = 444 ] || fail "the read-only Config.ini is $(stat -c %a "$SHIPPED") now"
    [ "$(sha256sum <"$SHIPPED")" = "$SHIPPED_SUM" ] || fail "the read-only Config.ini was changed"
    [ -z "$(find "$WORK/run" -maxdepth 1 -name '*.new-*')" ] || fail "a half-written file is left"
}

# start NAME: the game from its run folder, as the player, with the player's own folders.
start() {
    launch "$1" "$WORK/run" env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/config" \
        XDG_DATA_HOME="$WORK/home/data" "${AS_USER[@]}" ./talvrin
    GAME_PID=${1}_PID GAME_WIN=${1}_WIN
    GAME_PID=${!GAME_PID} GAME_WIN=${!GAME_WIN}
    place "$GAME_WIN" 0 0
    move_to "$GAME_WIN" 20 20
    wait_log "$1" "$SHIPPED is read-only; settings are kept in $OWN" 20
    wait_screen "$1: the title" 20 "$GAME_WIN" "$1-title" is_title
}

# 1. M, then - twice: muted, then 90 %, then 80 %, all kept in the user's own file, which is a
# copy of the read-only one with the sound's keys added, and said once.
start first
[ -f "$OWN" ] || fail "no $OWN made from the read-only file"
key m
key minus
key minus
wait_for "Volume=80 and Muted=0 in $OWN" 10 volume_is 80
wait_log first "talvrin: the settings notice shows: Settings are kept in $OWN" 10
shot "$GAME_WIN" first-notice  # to look at: the notice under the volume
[ "$(log_count first "the settings notice shows")" = 1 ] || fail "the notice was shown more than once"
grep -q '^IP=127.0.0.1' "$OWN" || fail "the copy lost the read-only file's address"
grep -q '^Climb=' "$OWN" || fail "the copy lost the read-only file's keys"
[ "$(stat -c %a "$OWN")" != 444 ] || fail "the copy is read-only itself"
[ "$(stat -c %u "$OWN")" = "$PLAYER_UID" ] ||
    fail "the copy belongs to uid $(stat -c %u "$OWN"), not to the player"
shipped_untouched
close_window "$GAME_WIN"
expect_exit first 0 10

# 2. Started again: the sound level comes from the user's file (80 % - 10 = 70 %), which is
# not made anew from the read-only one, and the player is told again, once, where it went.
start second
key minus
wait_for "Volume=70 in $OWN (80 read back from it)" 10 volume_is 70
wait_log second "talvrin: the settings notice shows: Settings are kept in $OWN" 10
shipped_untouched
close_window "$GAME_WIN"
expect_exit second 0 10
echo "settings_readonly: ok (screenshots in $SHOTS)"
