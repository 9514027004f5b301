#!/usr/bin/env bash
# Message latency between two real programs racing on loopback: from a send to the receive table
# acting on it, each direction, taken from the programs' message traces (TALVRIN_NET_TRACE), beside
# a bare socket's in the same run (bench/net_bench). The race sends as every race does: each
# side's position every 10 frames while the other paints, and the lift as the button goes down
# and up.
#   bench/measure_latency.sh BUILD_DIR [RACE_SECONDS]
BUILD=$(realpath "${1:?usage: measure_latency.sh BUILD_DIR [RACE_SECONDS]}")
RACE_SECONDS=${2:-20}
RUN=$BUILD/run
BIN=$RUN/talvrin
E2E_NETWORK=own
TALVRIN_SHOTS=${TALVRIN_SHOTS:-$(mktemp -d)}
source "$(dirname "$0")/../tests/e2e/lib.bash"
source "$E2E_DIR/delayed_lan.bash"

IMAGE=$RUN/image
need_tools taskset
start_xvfb 1100x1300

# On one computer the kernel wakes a message's receiver on the sender's core, expecting the
# sender to sleep next, and there it waits until the sender's frame is drawn; on two computers
# it would not wait. Where there are cores enough, each program has two of its own and the
# display and this script the rest.
read -r -a CORES <<<"$(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')"
HOST_ON=()
GUEST_ON=()
if [ "${#CORES[@]}" -ge 6 ]; then
    HOST_ON=(taskset -c "${CORES[0]},${CORES[1]}")
    GUEST_ON=(taskset -c "${CORES[2]},${CORES[3]}")
    REST=$(IFS=,; echo "${CORES[*]:4}")
    taskset -pc "$REST" "$XVFB_PID" >/dev/null
    taskset -pc "$REST" $$ >/dev/null
    PLACES="host on cores ${CORES[0]},${CORES[1]}, guest on ${CORES[2]},${CORES[3]}, the display on $REST"
else
    PLACES="all on the same ${#CORES[@]} cores"
fi
PAIR_HOST_IP=127.0.0.1
pair_meet
pair_race
point_at "$GUEST_WIN"
end=$((SECONDS + RACE_SECONDS))
# The guest's button goes down and up twice a second: each change is a lift message.
while [ "$SECONDS" -lt "$end" ]; do
    xdotool mousedown 1
    sleep 0.3
    xdotool mouseup 1
    sleep 0.2
done

echo "== $(date -u +%FT%TZ), a race of ${RACE_SECONDS} s, $PLACES"
python3 - "$WORK/guest.trace" "$WORK/host.trace" <<'PY'
import collections, sys

def read(path):
    lines = collections.defaultdict(lambda: collections.defaultdict(list))
    for line in open(path):
        if line[0] not in "sr":
            continue  # the drawn rival's lines
        d, code, t = line.split()
        lines[d][int(code)].append(int(t))
    return lines

guest, host = read(sys.argv[1]), read(sys.argv[2])

def report(label, sender, receiver):
    # TCP keeps each direction in order: the k-th message of a code sent is the k-th received.
    every, by_code = [], {}
    for code, sent in sender['s'].items():
        got = receiver['r'].get(code, [])
        delays = [(r - s) / 1000.0 for s, r in zip(sent, got)]
        by_code[code] = delays
        every += delays
    def line(name, delays):
        if not delays:
            print(f"{label:14} {name:34} no messages")
            return
        delays = sorted(delays)
        pick = lambda q: delays[min(len(delays) - 1, int(q * len(delays)))]
        print(f"{label:14} {name:34} {len(delays):5} messages  p50 {pick(0.5):6.3f} ms"
              f"  p99 {pick(0.99):6.3f} ms  max {delays[-1]:6.3f} ms")
    line("every message", every)
    for code in sorted(by_code, key=lambda c: -len(by_code[c])):
        if len(by_code[code]) >= 5:
            line(f"code {code}", by_code[code])

report("guest to host", guest, host)
report("host to guest", host, guest)
PY
if [ -x "$BUILD/bench/net_bench" ]; then
    "$BUILD/bench/net_bench" --benchmark_filter=BareSocketPingPongWoken 2>/dev/null |
        grep -E "BareSocket" | sed 's/^/reference, a bare socket ping-pong: /'
fi
