#!/usr/bin/env bash
# Meetings that must never go wrong: a guest killed mid-race leaves the host in its own room,
# still hosting, where the next guest shows and races it; and a guest whose host vanishes
# without a word (every packet dropped) stops showing it within seconds.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/netplay_lib.bash"

# within SECONDS WHAT CMD...: CMD until it succeeds, or a failure that says WHAT.
within() {
    local seconds=$1 what=$2 end
    shift 2
    end=$((SECONDS + seconds))
    while [ "$SECONDS" -lt "$end" ]; do
        "$@" && return 0
        sleep 0.2
    done
    "$@" || fail "$what (after $seconds s)"
}

room_pixel() { bmp_pixel "$RUN/image/SELECT.bmp" "$1" "$2"; }
# The rival's craft (or its waiting silhouette) at 270,147; its ready mark at 280,83.
rival_shown() { shot "$1" look && [ "$(pixel look 300 180)" != "$(room_pixel 300 180)" ]; }
rival_gone() { shot "$1" look && [ "$(pixel look 300 180)" = "$(room_pixel 300 180)" ]; }
rival_ready() { shot "$1" look && [ "$(pixel look 300 90)" != "$(room_pixel 300 90)" ]; }
in_room() { shot "$1" look && [ "$(matches_picture look "$RUN/image/SELECT.bmp")" -ge 40 ]; }
racing() { shot "$1" look && [ "$(matches_picture look "$RUN/image/SELECT.bmp")" -lt 10 ]; }

join() {
    local win=$1
    click "$win" 500 476  # Network
    click "$win" 840 325  # Join
}

start_xvfb
open_course_copy "$WORK/host"
open_course_copy "$WORK/guest"

# 1. Two programs meet and race; the guest's program is killed mid-race.
launch HOST "$WORK/host"
launch GUEST "$WORK/guest"
place "$HOST_WIN" 0 0
place "$GUEST_WIN" 0 650
click "$HOST_WIN" 500 476  # Network
click "$HOST_WIN" 810 150  # Host
join "$GUEST_WIN"
within 10 "the guest's room does not show the host" rival_shown "$GUEST_WIN"
within 10 "the host's room does not show the guest" rival_shown "$HOST_WIN"
shot "$HOST_WIN" host-room-waiting-guest
keep_png host-room-waiting-guest
click "$GUEST_WIN" 816 423  # Ready
within 10 "the host does not see the guest ready" rival_ready "$HOST_WIN"
click "$HOST_WIN" 816 423   # Start
within 10 "the host's race did not start" racing "$HOST_WIN"
kill -9 "$GUEST_PID"

# The host races on alone and, at its goal, goes back to its own room, still hosting.
point_at "$HOST_WIN"
xdotool keydown space
within 120 "the host never came back to a room" in_room "$HOST_WIN"
xdotool keyup space
alive "$HOST_PID" || fail "the host died after its guest was killed"

# 2. A new guest joins there: the host's room shows it, and Start waits until it is ready.
launch NEXT "$WORK/guest"
place "$NEXT_WIN" 0 650
join "$NEXT_WIN"
within 10 "the host's room does not show the next guest" rival_shown "$HOST_WIN"
click "$HOST_WIN" 816 423   # Start with the guest not ready: nothing
in_room "$HOST_WIN" || fail "Start raced a guest that was not ready"
click "$NEXT_WIN" 816 423   # Ready
within 10 "the host does not see the next guest ready" rival_ready "$HOST_WIN"
click "$HOST_WIN" 816 423   # Start
within 10 "the host's race with the next guest did not start" racing "$HOST_WIN"
within 10 "the next guest's race did not start" racing "$NEXT_WIN"
kill "$HOST_PID" "$NEXT_PID"

# 3. A host that vanishes: a scripted host takes the guest, shows a craft, then every packet on
# the loopback is dropped. Only in a network of our own.
if [ -n "${TALVRIN_OWN_NETWORK:-}" ] && command -v tc >/dev/null &&
    tc qdisc add dev lo root blackhole 2>/dev/null && tc qdisc del dev lo root; then
    python3 - >"$WORK/silent-host.log" 2>&1 <<'PY' &
import socket, struct, time
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 7777))
listener.listen(1)
print("listening", flush=True)
guest, _ = listener.accept()
guest.sendall(struct.pack("<hhi", 1, 4, 2))  # craft 2
time.sleep(120)
PY
    SILENT=$!
    PIDS+=("$SILENT")
    launch LONELY "$WORK/guest"
    place "$LONELY_WIN" 0 650
    within 10 "the scripted host does not listen" grep -q listening "$WORK/silent-host.log"
    join "$LONELY_WIN"
    within 10 "the guest does not show the scripted host" rival_shown "$LONELY_WIN"
    tc qdisc add dev lo root blackhole
    within 40 "the guest still shows a host that vanished" rival_gone "$LONELY_WIN"
    tc qdisc del dev lo root
    alive "$LONELY_PID" || fail "the guest died when its host vanished"
else
    echo "netplay meeting: no network of our own, the vanishing host is left out"
fi
echo "netplay meeting: ok"
