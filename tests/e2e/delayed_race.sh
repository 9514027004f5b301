#!/usr/bin/env bash
# Two programs on a LAN whose guest link is delayed 40 +- 20 ms each way (vde's wirefilter): they
# meet, pass the start gate over the delay, race to the goal, and both sides show the same
# outcome (one win, one lose, in the game's own log lines); the guest's close button ends it at
# once while its result picture is up; on both sides the drawn rival never stepped back nor
# jumped more than 15 px beyond its own step (their traces). Named apart from the netplay
# scripts: it runs in namespaces of its own, so it takes no turn on the game's fixed port.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/delayed_lan.bash"

if reason=$(lan_missing 1); then
    echo "SKIP: $reason"
    exit 77
fi
need_tools ping
lan_up "${TALVRIN_DELAY_MS:-40}" "${TALVRIN_JITTER_MS:-20}"
round_trip=$(lan_round_trip 5)
echo "guest to host round trip min/avg/max: $round_trip ms"
[ "$(echo "$round_trip" | cut -d/ -f1 | cut -d. -f1)" -ge 20 ] ||
    fail "the link is not delayed: round trip $round_trip ms"

IMAGE=$RUN/image
start_xvfb 1100x1300
pair_meet
pair_race
point_at "$HOST_WIN"
xdotool keydown space
wait_log HOST "the result shows:" 90
wait_log GUEST "the result shows:" 10
xdotool keyup space
in_log HOST "the result shows: win" || fail "the host, first at the goal, did not win"
in_log GUEST "the result shows: lose" || fail "the guest did not lose"
# The result picture stays 3 s while the window still answers: its close button ends the guest
# at once, and the host, told of it, still comes back to its room. A guest that let the close
# pass would go back to its room and never end: the few seconds allowed are for a loaded machine.
close_window "$GUEST_WIN"
expect_exit GUEST 0 5
wait_screen "the host back in its room" 10 "$HOST_WIN" back-host in_room

for side in host guest; do
    echo "== the drawn rival on the $side"
    python3 "$E2E_DIR/rival_steps.py" --check "$WORK/$side.trace" ||
        fail "the $side's drawn rival stepped back or jumped"
done
echo "PASS"
