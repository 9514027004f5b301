#!/usr/bin/env bash
# A Config.ini the player may not replace (mode 0444) in a run folder the player may write, the
# game run by an ordinary user: it says at its start where it keeps the settings instead, makes
# $XDG_CONFIG_HOME/talvrin/Config.ini from the read-only file, and at the first change (the sound
# keys on the title) tells the player once "Settings are kept in <that file>". Started again, it
# reads what was changed from that file; the read-only file stays as it was.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/lib.bash"
source "$E2E_DIR/settings_lib.bash"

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
remember_shipped
SETTINGS_WAIT=10

start_xvfb

is_title() { [ "$(differing "$1" "$IMAGE/menu.bmp" 0 390 1000 210)" = 0 ]; }
keys() { xdotool key --window "$GAME_WIN" "$@"; }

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

# 1. The sound keys change the user's own file, owned by the player.
start first
[ -f "$OWN" ] || fail "no $OWN made from the read-only file"
kept_after_first_changes first "$OWN"
[ "$(stat -c %u "$OWN")" = "$PLAYER_UID" ] ||
    fail "the copy belongs to uid $(stat -c %u "$OWN"), not to the player"
close_window "$GAME_WIN"
expect_exit first 0 10

# 2. Started again, it reads them back from there.
start second
read_back_after_restart second "$OWN"
close_window "$GAME_WIN"
expect_exit second 0 10
echo "settings_readonly: ok (screenshots in $SHOTS)"
