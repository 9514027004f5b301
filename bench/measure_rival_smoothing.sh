#!/usr/bin/env bash
# The drawn rival's frame-to-frame steps over a LAN whose guest link is delayed DELAY_MS +-
# JITTER_MS each way (vde's wirefilter; 0 0 for a plain bridge): two real programs race for
# RACE_SECONDS while the guest's boost goes on and off every 0.3 s, and both traces
# (TALVRIN_NET_TRACE) give p50/p99/max of the drawn rival's step, of how far it went beyond the
# replica's own step, and the same for the replica itself, which is what was drawn before the
# smoothing. Needs root (network namespaces).
#   bench/measure_rival_smoothing.sh BUILD_DIR DELAY_MS JITTER_MS [RACE_SECONDS]
BUILD=$(realpath "${1:?usage: measure_rival_smoothing.sh BUILD_DIR DELAY_MS JITTER_MS [RACE_SECONDS]}")
DELAY=${2:?delay in ms}
JITTER=${3:?jitter in ms}
RACE_SECONDS=${4:-25}
RUN=$BUILD/run
BIN=$RUN/talvrin
TALVRIN_SHOTS=${TALVRIN_SHOTS:-$(mktemp -d)}
source "$(dirname "$0")/../tests/e2e/lib.bash"
source "$E2E_DIR/delayed_lan.bash"

if reason=$(lan_missing); then
    echo "cannot measure: $reason" >&2
    exit 1
fi
need_tools ping
lan_up "$DELAY" "$JITTER"
round_trip=$(lan_round_trip 10)

IMAGE=$RUN/image
start_xvfb 1100x1300
open_course_copy "$WORK/host"
open_course_copy "$WORK/guest"
set_server "$WORK/guest" "$HOST_IP" 7777
launch HOST "$WORK/host" ip netns exec "$NS_HOST" env TALVRIN_NET_TRACE="$WORK/host.trace" "$BIN"
launch GUEST "$WORK/guest" ip netns exec "$NS_GUEST" env TALVRIN_NET_TRACE="$WORK/guest.trace" "$BIN"
place "$HOST_WIN" 0 0
place "$GUEST_WIN" 0 650

rest_pointer "$HOST_WIN"
wait_screen "the title on the host" 15 "$HOST_WIN" host-title on_title
rest_pointer "$GUEST_WIN"
wait_screen "the title on the guest" 15 "$GUEST_WIN" guest-title on_title
click "$HOST_WIN" 500 476   # Network
wait_screen "the network menu on the host" 10 "$HOST_WIN" host-net on_net_menu
click "$HOST_WIN" 810 150   # Host
wait_log HOST "bind 호출 성공" 10
click "$GUEST_WIN" 500 476  # Network
wait_screen "the network menu on the guest" 10 "$GUEST_WIN" guest-net on_net_menu
click "$GUEST_WIN" 840 325  # Join
wait_screen "the guest in the host's room" 15 "$HOST_WIN" host-room-met rival_shown
click "$GUEST_WIN" 816 423  # Ready
wait_for "the guest's ready state at the host" 10 grep -q '^r 17 ' "$WORK/host.trace"
click "$HOST_WIN" 816 423   # Start
wait_screen "the race on the host" 10 "$HOST_WIN" race-host not_in_room
point_at "$GUEST_WIN"
end=$((SECONDS + RACE_SECONDS))
while [ "$SECONDS" -lt "$end" ] && ! in_log HOST "the result shows:"; do
    xdotool keydown space
    sleep 0.3
    xdotool keyup space
    sleep 0.3
done

echo "== $(date -u +%FT%TZ), guest link delayed ${DELAY} +- ${JITTER} ms each way," \
    "ping round trip min/avg/max $round_trip ms, a race of up to ${RACE_SECONDS} s"
echo "-- the guest drawn on the host"
python3 "$E2E_DIR/rival_steps.py" "$WORK/host.trace"
echo "-- the host drawn on the guest"
python3 "$E2E_DIR/rival_steps.py" "$WORK/guest.trace"
echo "-- both"
python3 "$E2E_DIR/rival_steps.py" "$WORK/host.trace" "$WORK/guest.trace"
