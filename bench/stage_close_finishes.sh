#!/usr/bin/env bash
# Two goals close together over a delayed LAN, and what each side showed. Two real programs walk
# an open course to the goal; the guest holds its boost for BOOST_MS at the start, which puts it
# about BOOST_MS/10 frames ahead (less the start gate's delay, which starts the guest first).
# The gap actually flown comes from the programs' traces: the times their goal messages went out,
# on the steady clock both share, in frames of 10 ms.
#   bench/stage_close_finishes.sh BUILD_DIR DELAY_MS JITTER_MS BOOST_MS
BUILD=$(realpath "${1:?usage: stage_close_finishes.sh BUILD_DIR DELAY_MS JITTER_MS BOOST_MS}")
DELAY=${2:?delay in ms}
JITTER=${3:?jitter in ms}
BOOST_MS=${4:?boost in ms}
source "$(dirname "$0")/../tests/e2e/delayed_lan.bash"
bench_lan "$DELAY" "$JITTER"
pair_meet
pair_ready
point_at "$GUEST_WIN"
click "$HOST_WIN" 816 423   # Start
point_at "$GUEST_WIN"
wait_for "the race on the guest" 10 grep -q '^r 6 ' "$WORK/guest.trace"
if [ "$BOOST_MS" -gt 0 ]; then
    xdotool keydown space
    sleep "$(awk "BEGIN { print $BOOST_MS / 1000 }")"
    xdotool keyup space
fi
wait_log HOST "the result shows:" 150
wait_log GUEST "the result shows:" 10
python3 - "$WORK/host.trace" "$WORK/guest.trace" "$WORK/HOST.log" "$WORK/GUEST.log" \
    "$DELAY" "$JITTER" "$BOOST_MS" <<'PY'
import sys
host_trace, guest_trace, host_log, guest_log, delay, jitter, boost = sys.argv[1:]

def first_send(path, code):
    for line in open(path):
        p = line.split()
        if p[0] == "s" and int(p[1]) == code:
            return int(p[2])
    return None

def shown(path):
    for line in open(path):
        if "the result shows:" in line:
            return line.split(":")[-1].strip()
    return "?"

host_goal = first_send(host_trace, 8)  # the host's out message: at its goal on an open course
guest_goal = first_send(guest_trace, 23)

def rival_behind(path, at):
    # The winner's replica of the loser when the winner's goal went out, in walking frames.
    last = None
    for line in open(path):
        p = line.split()
        if p[0] == "d" and int(p[4]) <= at:
            last = int(p[3])
    return None if last is None else (29480 - last) / 5

if host_goal is not None and guest_goal is not None:
    gap = f"{(host_goal - guest_goal) / 10000:+.1f} frames (both goals' send times)"
elif guest_goal is not None:
    gap = f"~{rival_behind(guest_trace, guest_goal):+.0f} frames (the host's replica on the guest)"
elif host_goal is not None:
    gap = f"~{-rival_behind(host_trace, host_goal):+.0f} frames (the guest's replica on the host)"
else:
    gap = "?"
print(f"| {delay}+-{jitter} ms | boost {boost} ms | guest ahead by {gap} "
      f"| host: {shown(host_log)} | guest: {shown(guest_log)} |")
PY
