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
source "$(dirname "$0")/../tests/e2e/delayed_lan.bash"
bench_lan "$DELAY" "$JITTER"
round_trip=$(lan_round_trip 10)

pair_meet
pair_race
point_at "$GUEST_WIN"
end=$((SECONDS + RACE_SECONDS))
while [ "$SECONDS" -lt "$end" ] && ! in_log HOST "the result shows:"; do
    xdotool keydown space
    sleep 0.3
    xdotool keyup space
    sleep 0.3
done

echo "== $(date -u +%FT%TZ), guest link delayed ${DELAY} +- ${JITTER} ms each way," \
    "ping round trip min/avg/max $round_trip ms, a race of up to ${RACE_SECONDS} s, $PLACES"
echo "-- the guest drawn on the host"
python3 "$E2E_DIR/rival_steps.py" "$WORK/host.trace"
echo "-- the host drawn on the guest"
python3 "$E2E_DIR/rival_steps.py" "$WORK/guest.trace"
echo "-- both"
python3 "$E2E_DIR/rival_steps.py" "$WORK/host.trace" "$WORK/guest.trace"
