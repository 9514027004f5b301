#!/usr/bin/env bash
# The survivor keeps running: the guest killed mid-race, the host killed in the rooms, and
# peers that send garbage to a host and to a guest.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
E2E_NETWORK=own
source "$(dirname "$0")/lib.bash"

need_tools
start_xvfb 1100x1300
open_course_copy "$WORK/host"
open_course_copy "$WORK/guest"
IMAGE=$RUN/image

no_rival() { in_room "$1" && [ "$(pixel "$1" 300 180)" = "$(pixel "$IMAGE/SELECT.bmp" 300 180)" ]; }

# start_side NAME DIR Y: the program on the title, its window at height Y.
start_side() {
    launch "$1" "$2"
    local win_var=${1}_WIN
    place "${!win_var}" 0 "$3"
    rest_pointer "${!win_var}"
    wait_screen "the title on $1" 15 "${!win_var}" "$1-title" on_title
}

host_room() {
    click "$HOST_WIN" 500 476   # Network
    click "$HOST_WIN" 810 150   # Host
    wait_log HOST "bind 호출 성공" 10
}

guest_joins() {
    click "$GUEST_WIN" 500 476  # Network
    click "$GUEST_WIN" 840 325  # Join
    wait_log GUEST "IP:" 10
}

meet() {
    start_side HOST "$WORK/host" 0
    start_side GUEST "$WORK/guest" 650
    host_room
    guest_joins
    wait_screen "the guest in the host's room" 10 "$HOST_WIN" host-met rival_shown
}

exit_from_room() {
    local name=$1
    local win_var=${name}_WIN
    click "${!win_var}" 816 498  # Back
    click "${!win_var}" 825 476  # Exit
    expect_exit "$name" 0 10
}

# 1. The guest's program is killed mid-race: the host races on alone, reaches the goal and,
# with no rival left, comes back to the solo room.
meet
click "$GUEST_WIN" 816 423  # Ready
click "$HOST_WIN" 816 423   # Start
wait_screen "the race on the guest" 10 "$GUEST_WIN" guest-racing not_in_room
wait_screen "the race on the host" 10 "$HOST_WIN" host-racing not_in_room
kill -9 "$GUEST_PID"
wait "$GUEST_PID" 2>/dev/null || true
point_at "$HOST_WIN"
xdotool keydown space
wait_screen "the host back in a room after its guest was killed" 60 "$HOST_WIN" killed-guest in_room
xdotool keyup space
exit_from_room HOST

# 2. The host's program is killed in the rooms: the guest stays, shows no rival, leaves cleanly.
meet
shot "$GUEST_WIN" guest-with-host
kill -9 "$HOST_PID"
wait "$HOST_PID" 2>/dev/null || true
click "$GUEST_WIN" 640 230
wait_screen "the guest's room without its rival after the host was killed" 10 "$GUEST_WIN" \
    guest-alone no_rival
exit_from_room GUEST

# 3. Garbage to a host: random bytes, then a header with a negative length. The host survives
# and a real guest can still join afterwards.
start_side HOST "$WORK/host" 0
host_room
python3 "$E2E_DIR/garbage_peer.py" connect 127.0.0.1 7777 || fail "garbage peer could not reach the host"
alive "$HOST_PID" || fail "host died on garbage"
start_side GUEST "$WORK/guest" 650
guest_joins
wait_screen "a guest joining the host that had received garbage" 10 "$HOST_WIN" host-after-garbage \
    rival_shown
click "$HOST_WIN" 640 230  # craft 2, sent to the guest
wait_screen "the host's craft on its guest after garbage" 10 "$GUEST_WIN" guest-after-garbage \
    rival_shown
exit_from_room GUEST
exit_from_room HOST

# 4. Garbage to a guest: a fake host, on a port the system chose, accepts it and sends garbage.
python3 "$E2E_DIR/garbage_peer.py" listen 127.0.0.1 "$WORK/fake.port" &
FAKE=$!
GAME_PIDS+=("$FAKE")
wait_for "the fake host's port" 10 test -s "$WORK/fake.port"
set_server "$WORK/guest" 127.0.0.1 "$(cat "$WORK/fake.port")"
start_side GUEST "$WORK/guest" 650
guest_joins
wait "$FAKE" || fail "the fake host saw no guest"
alive "$GUEST_PID" || fail "guest died on garbage"
exit_from_room GUEST
echo "netplay faults: ok"
