#!/usr/bin/env bash
# The real program without a usable display: with no DISPLAY (and no SDL_VIDEODRIVER asking for
# the off-screen driver) and with a DISPLAY nobody answers, it says so in one line and ends with
# a non-zero code within 2 seconds; when its display goes away while it runs, it ends too
# instead of hanging.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/lib.bash"

need_tools

# without NAME ENV...: the program run with the environment changed; checks its end and line.
without() {
    local name=$1 start code=0
    shift
    start=$(date +%s%N)
    (cd "$RUN" && exec env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "$@" timeout 10 "$BIN") \
        >"$WORK/$name.log" 2>&1 || code=$?
    local ms=$((($(date +%s%N) - start) / 1000000))
    [ "$code" != 0 ] || fail "$name: the program ended with 0"
    [ "$code" != 124 ] || fail "$name: the program was still running after 10 s"
    [ "$ms" -le 2000 ] || fail "$name: the program took $ms ms to give up"
    grep -q '^Talvrin: no display' "$WORK/$name.log" || fail "$name: no line saying there is no display"
    [ "$(grep -c '^Talvrin:' "$WORK/$name.log")" = 1 ] || fail "$name: more than one line of its own"
    echo "$name: exit $code after $ms ms: $(grep '^Talvrin:' "$WORK/$name.log")"
}

without no-display -u DISPLAY
# A display number no server has: the highest one, far from those the tests choose.
without dead-display DISPLAY=:65000

start_xvfb
launch gone "$RUN"
kill "$XVFB_PID"
wait_exit "$gone_PID" 5
[ "$EXIT_CODE" != running ] || fail "the program keeps running after its display went away"
[ "$EXIT_CODE" != 0 ] || fail "the program whose display went away ended with 0"
in_log gone "connection to the display is lost" || fail "no line about the lost display"
echo "no_display: ok"
