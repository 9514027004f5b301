#!/usr/bin/env bash
# Meetings that must never go wrong: a guest killed mid-race leaves the host in its own room,
# still hosting, where the next guest shows and races it; and a guest whose host vanishes
# without a word (every packet dropped) stops showing it within seconds.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
E2E_NETWORK=own
source "$(dirname "$0")/lib.bash"

need_tools
start_xvfb 1100x1300
open_course_copy "$WORK/host"
open_course_copy "$WORK/guest"
IMAGE=$RUN/image

racing() { [ "$(samples "$1" "$IMAGE/SELECT.bmp")" -lt 10 ]; }
# The rival's craft, or its waiting silhouette, at 270,147; its ready mark at 280,83.
no_rival() { in_room "$1" && [ "$(pixel "$1" 300 180)" = "$(pixel "$IMAGE/SELECT.bmp" 300 180)" ]; }
rival_ready() { in_room "$1" && [ "$(pixel "$1" 300 90)" != "$(pixel "$IMAGE/SELECT.bmp" 300 90)" ]; }

# start_side NAME DIR Y: the program on the title, its window at height Y.
start_side() {
    launch "$1" "$2"
    local win_var=${1}_WIN
    place "${!win_var}" 0 "$3"
    rest_pointer "${!win_var}"
    wait_screen "the title on $1" 15 "${!win_var}" "$1-title" on_title
}

join_from() {
    click "$1" 500 476  # Network
    click "$1" 840 325  # Join
}

# 1. Two programs meet and race; the guest's program is killed mid-race.
start_side HOST "$WORK/host" 0
start_side GUEST "$WORK/guest" 650
click "$HOST_WIN" 500 476  # Network
click "$HOST_WIN" 810 150  # Host
wait_log HOST "bind 호출 성공" 10
join_from "$GUEST_WIN"
wait_screen "the guest in the host's room" 10 "$HOST_WIN" host-room-waiting-guest rival_shown
click "$GUEST_WIN" 816 423  # Ready
wait_screen "the guest ready in the host's room" 10 "$HOST_WIN" host-guest-ready rival_ready
click "$HOST_WIN" 816 423   # Start
wait_screen "the race on the host" 10 "$HOST_WIN" host-racing racing
kill -9 "$GUEST_PID"
wait "$GUEST_PID" 2>/dev/null || true

# The host races on alone and, at its goal, goes back to its own room, still hosting.
point_at "$HOST_WIN"
xdotool keydown space
wait_screen "the host back in a room after its guest was killed" 90 "$HOST_WIN" host-back in_room
xdotool keyup space

# 2. A new guest joins there: the host's room shows it, and Start waits until it is ready.
start_side NEXT "$WORK/guest" 650
join_from "$NEXT_WIN"
wait_screen "the next guest in the host's room" 10 "$HOST_WIN" host-next-guest rival_shown
click "$HOST_WIN" 816 423   # Start, with the guest not ready: nothing
screen_is "$HOST_WIN" host-start-too-early in_room || fail "Start raced a guest that was not ready"
click "$NEXT_WIN" 816 423   # Ready
wait_screen "the next guest ready in the host's room" 10 "$HOST_WIN" host-next-ready rival_ready
click "$HOST_WIN" 816 423   # Start
wait_screen "the race with the next guest on the host" 10 "$HOST_WIN" host-racing-next racing
wait_screen "the race on the next guest" 10 "$NEXT_WIN" next-racing racing
# Both gone before the scripted host below takes the port: on a loaded machine a host only
# signalled could still be listening on it then.
kill -9 "$HOST_PID" "$NEXT_PID"
wait "$HOST_PID" "$NEXT_PID" 2>/dev/null || true

# 3. A host that vanishes: a scripted host takes the guest and sends a craft, then every packet
# on the loopback is dropped. Only in a network of our own.
lift_blackhole() { tc qdisc del dev lo root 2>/dev/null || true; }
if [ -n "${TALVRIN_OWN_NETWORK:-}" ] && command -v tc >/dev/null &&
    tc qdisc add dev lo root blackhole 2>/dev/null && tc qdisc del dev lo root; then
    EXIT_HOOKS+=(lift_blackhole)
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
    GAME_PIDS+=($!)
    wait_log silent-host listening 10
    start_side LONELY "$WORK/guest" 650
    join_from "$LONELY_WIN"
    wait_screen "the scripted host in the guest's room" 10 "$LONELY_WIN" lonely-met rival_shown
    tc qdisc add dev lo root blackhole
    wait_screen "the vanished host gone from the guest's room" 40 "$LONELY_WIN" lonely-alone no_rival
    lift_blackhole
    alive "$LONELY_PID" || fail "the guest died when its host vanished"
else
    echo "netplay meeting: no network of our own, the vanishing host is left out"
fi
echo "netplay meeting: ok"
