#!/usr/bin/env bash
# The real program without the mixer's and SDL_ttf's libraries (their files hidden under empty
# ones in a mount namespace of the script's own): the program links neither and loads them when a
# sound or a text first needs them, so it still plays its intro and shows the title, says once
# that it has no sound, goes into the hangar and starts a race (whose flyer is labelled with a
# text), says once that it has no texts, and ends with 0 on the close button. Its own network namespace too: the menus may look for a LAN.
BIN=$(realpath "$1")
RUN=$(realpath "$2")

library_file() { readlink -f "$(ldconfig -p | awk -v name="$1" '$1 == name { print $NF; exit }')"; }

if [ -z "${TALVRIN_HIDDEN_LIBRARIES:-}" ]; then
    MIXER=$(library_file libSDL2_mixer-2.0.so.0)
    TTF=$(library_file libSDL2_ttf-2.0.so.0)
    [ -f "$MIXER" ] && [ -f "$TTF" ] ||
        { echo "FAIL: the mixer's or SDL_ttf's library is not installed" >&2; exit 1; }
    if ! unshare -rmn true 2>/dev/null; then
        echo "SKIP: no mount and network namespace can be made here (unshare -rmn is refused)" >&2
        exit 77
    fi
    export TALVRIN_HIDDEN_LIBRARIES=1 TALVRIN_OWN_NETWORK=1 MIXER TTF
    exec unshare -rmn bash -c 'ip link set lo up &&
        mount --bind /dev/null "$MIXER" && mount --bind /dev/null "$TTF" ||
        { echo "FAIL: cannot hide the libraries or bring up loopback" >&2; exit 1; }
        exec bash "$0" "$@"' "$0" "$@"
fi
source "$(dirname "$0")/lib.bash"

need_tools
start_xvfb
IMAGE=$RUN/image

launch GAME "$RUN"
wait_screen "the title after the intro" 30 "$GAME_WIN" title on_title
# The effect sound opens while the intro plays.
wait_log GAME "Talvrin: no sound" 10
click "$GAME_WIN" 200 476  # Solo
wait_screen "the hangar" 20 "$GAME_WIN" hangar in_room
click "$GAME_WIN" 816 423  # Start: the race writes "Me" over the flyer
wait_screen "the race" 20 "$GAME_WIN" race not_in_room
wait_log GAME "Talvrin: no texts" 10
for line in "Talvrin: no sound" "Talvrin: no texts"; do
    [ "$(log_count GAME "$line")" = 1 ] || fail "\"$line\" said more than once"
done
alive "$GAME_PID" || fail "the program ended in the race"
close_window "$GAME_WIN" || fail "could not ask the window to close"
expect_exit GAME 0 10
echo "without_libraries: $(grep '^Talvrin:' "$WORK/GAME.log" | tr '\n' ' ')"
