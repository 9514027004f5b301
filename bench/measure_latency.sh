#!/usr/bin/env bash
# Message latency between two real programs racing on loopback: from a send to the receive table
# acting on it, each direction, taken from the programs' message traces (TALVRIN_NET_TRACE), beside
# a bare socket's in the same run (bench/net_bench). Both programs run in this script's own
# network namespace, each on cores of its own. The race sends as every race does: each side's
# position every 10 frames, and the lift as the button goes down and up; here both players press
# and release their button in turn until each direction has carried the messages asked for.
#   bench/measure_latency.sh BUILD_DIR [--messages N] [--seconds MAX] [--cores LIST]
#     --messages  messages each way at least (2000); the race ends earlier only at MAX seconds
#     --seconds   the longest race flown (150)
#     --cores     the cores to use (default: those this script may run on); with three or more,
#                 each program has one of its own (two from six on) and the display and this
#                 script the rest
set -euo pipefail
usage="usage: measure_latency.sh BUILD_DIR [--messages N] [--seconds MAX] [--cores LIST]"
BUILD=$(realpath "${1:?$usage}")
shift
MESSAGES=2000
MAX_SECONDS=150
CORE_LIST=""
while [ $# -gt 0 ]; do
    case $1 in
        --messages) MESSAGES=$2; shift 2 ;;
        --seconds) MAX_SECONDS=$2; shift 2 ;;
        --cores) CORE_LIST=$2; shift 2 ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
done
[ -z "$CORE_LIST" ] || exec taskset -c "$CORE_LIST" "$0" "$BUILD" --messages "$MESSAGES" \
    --seconds "$MAX_SECONDS"
RUN=$BUILD/run
BIN=$RUN/talvrin
E2E_NETWORK=own
# The library runs this script again in a network namespace of its own, with these arguments.
set -- "$BUILD" --messages "$MESSAGES" --seconds "$MAX_SECONDS"
TALVRIN_SHOTS=${TALVRIN_SHOTS:-$(mktemp -d)}
source "$(dirname "$0")/../tests/e2e/lib.bash"
source "$E2E_DIR/delayed_lan.bash"

IMAGE=$RUN/image
need_tools taskset
start_xvfb 1100x1300

HOST_ON=()
GUEST_ON=()
pair_own_cores
PAIR_HOST_IP=127.0.0.1
pair_meet
pair_race

sent() {
    local n
    n=$(grep -c '^s ' "$WORK/$1.trace" 2>/dev/null) || true
    echo "${n:-0}"
}
# Each round presses and releases the button on one window, then on the other: a lift message
# each way per change. The race goes on meanwhile (a flyer that climbs and falls in turn stays
# in the air long), and ends when both directions have carried enough.
PRESS=(mousemove --window "$HOST_WIN" 500 300 mousedown 1 sleep 0.015 mouseup 1 sleep 0.015
    mousemove --window "$GUEST_WIN" 500 300 mousedown 1 sleep 0.015 mouseup 1 sleep 0.015)
ROUNDS=()
for _ in 1 2 3 4 5 6 7 8 9 10; do ROUNDS+=("${PRESS[@]}"); done
started=$SECONDS
while [ $((SECONDS - started)) -lt "$MAX_SECONDS" ]; do
    [ "$(sent host)" -lt "$MESSAGES" ] || [ "$(sent guest)" -lt "$MESSAGES" ] || break
    alive "$HOST_PID" && alive "$GUEST_PID" || fail "a program ended during the race"
    xdotool "${ROUNDS[@]}"
done
FLOWN=$((SECONDS - started))

echo "== $(date -u +%FT%TZ), a race of ${FLOWN} s, $PLACES"
python3 - "$WORK/guest.trace" "$WORK/host.trace" "$MESSAGES" <<'PY'
import bisect, collections, sys

def read(path):
    lines = collections.defaultdict(lambda: collections.defaultdict(list))
    paints = []  # (time, 1 as a paint begins, 0 as it ends)
    for line in open(path):
        fields = line.split()
        if len(fields) != 3:
            continue  # the drawn rival's lines
        d, code, t = fields[0], int(fields[1]), int(fields[2])
        if d == 'p':
            paints.append((t, code))
        elif d in 'sr':
            lines[d][code].append(t)
    return lines, paints

(guest, guest_paints), (host, host_paints) = read(sys.argv[1]), read(sys.argv[2])
asked = int(sys.argv[3])

def pick(delays, q):
    return delays[min(len(delays) - 1, int(q * len(delays)))]

def line(label, name, delays):
    if not delays:
        print(f"{label:14} {name:40} no messages")
        return
    delays = sorted(delays)
    print(f"{label:14} {name:40} {len(delays):5} messages  p50 {pick(delays, 0.5):6.3f} ms"
          f"  p99 {pick(delays, 0.99):6.3f} ms  max {delays[-1]:6.3f} ms")

def report(label, sender, receiver, receiver_paints):
    # TCP keeps each direction in order: the k-th message of a code sent is the k-th received.
    every, by_code, idle, painting = [], {}, [], []
    times = [t for t, _ in receiver_paints]
    for code, sent in sender['s'].items():
        got = receiver['r'].get(code, [])
        delays = [(r - s) / 1000.0 for s, r in zip(sent, got)]
        by_code[code] = delays
        every += delays
        for s, delay in zip(sent, delays):
            at = bisect.bisect_right(times, s) - 1
            (painting if at >= 0 and receiver_paints[at][1] == 1 else idle).append(delay)
    line(label, "every message", every)
    for code in sorted(by_code, key=lambda c: -len(by_code[c])):
        if len(by_code[code]) >= 5:
            line(label, f"code {code}", by_code[code])
    # Where the time goes: a message sent while the receiver paints waits for the paint's end.
    line(label, "sent while the receiver waited", idle)
    line(label, "sent while the receiver painted", painting)
    if len(every) < asked:
        print(f"{label:14} fewer messages than the {asked} asked for")

def paint_times(label, paints):
    spans = [(b[0], e[0]) for b, e in zip(paints, paints[1:]) if b[1] == 1 and e[1] == 0]
    if not spans:
        return
    durations = sorted((e - b) / 1000.0 for b, e in spans)
    whole = (spans[-1][1] - spans[0][0]) / 1000.0
    share = 100.0 * sum(durations) / whole if whole > 0 else 0.0
    print(f"{label:14} {'its paints':40} {len(durations):5} paints    p50 {pick(durations, 0.5):6.3f} ms"
          f"  p99 {pick(durations, 0.99):6.3f} ms  max {durations[-1]:6.3f} ms  ({share:.1f} % of the time)")

report("guest to host", guest, host, host_paints)
report("host to guest", host, guest, guest_paints)
paint_times("host", host_paints)
paint_times("guest", guest_paints)
PY
if [ -x "$BUILD/bench/net_bench" ]; then
    "$BUILD/bench/net_bench" --benchmark_filter=BareSocketPingPongWoken 2>/dev/null |
        grep -E "BareSocket" | sed 's/^/reference, a bare socket ping-pong: /'
fi
