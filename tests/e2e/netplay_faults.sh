#!/usr/bin/env bash
# The survivor keeps running: the guest killed mid-race, the host killed in the rooms, and
# peers that send garbage to a host and to a guest.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/netplay_lib.bash"

start_xvfb
open_course_copy "$WORK/host"
open_course_copy "$WORK/guest"

meet() {
    launch HOST "$WORK/host"
    launch GUEST "$WORK/guest"
    place "$HOST_WIN" 0 0
    place "$GUEST_WIN" 0 650
    sleep 2
    click "$HOST_WIN" 500 476
    click "$HOST_WIN" 810 150
    click "$GUEST_WIN" 500 476
    click "$GUEST_WIN" 840 325
    sleep 0.5
}

exit_from_room() {
    local win=$1 pid=$2 who=$3
    click "$win" 816 498  # Back
    click "$win" 825 476  # Exit
    [ "$(wait_exit "$pid" 10)" = 0 ] || fail "$who did not exit with 0"
}

# 1. The guest's program is killed mid-race: the host races on alone, reaches the goal and,
# with no rival left, comes back to the solo room.
meet
click "$GUEST_WIN" 816 423
click "$HOST_WIN" 816 423
sleep 2
kill -9 "$GUEST_PID"
point_at "$HOST_WIN"
xdotool keydown space
back=""
for _ in $(seq 120); do
    sleep 0.5
    alive "$HOST_PID" || fail "host died after its guest was killed"
    shot "$HOST_WIN" killed-guest
    if [ "$(matches_picture killed-guest "$RUN/image/SELECT.bmp")" -ge 40 ]; then back=1; break; fi
done
xdotool keyup space
[ -n "$back" ] || fail "host never came back to a room after its guest was killed"
exit_from_room "$HOST_WIN" "$HOST_PID" "host after the guest was killed"

# 2. The host's program is killed in the rooms: the guest stays, shows no rival, leaves cleanly.
meet
shot "$GUEST_WIN" guest-with-host
kill -9 "$HOST_PID"
sleep 1
alive "$GUEST_PID" || fail "guest died when its host was killed"
click "$GUEST_WIN" 640 230
shot "$GUEST_WIN" guest-alone
[ "$(pixel guest-alone 300 180)" = "$(bmp_pixel "$RUN/image/SELECT.bmp" 300 180)" ] ||
    fail "guest still draws the rival after the host was killed"
exit_from_room "$GUEST_WIN" "$GUEST_PID" "guest after the host was killed"

# 3. Garbage to a host: random bytes, then a header with a negative length. The host survives
# and a real guest can still join afterwards.
launch HOST "$WORK/host"
place "$HOST_WIN" 0 0
sleep 2
click "$HOST_WIN" 500 476
click "$HOST_WIN" 810 150
python3 "$(dirname "$0")/garbage_peer.py" connect 127.0.0.1 7777 || fail "garbage peer could not reach the host"
sleep 1
alive "$HOST_PID" || fail "host died on garbage"
launch GUEST "$WORK/guest"
place "$GUEST_WIN" 0 650
sleep 2
click "$GUEST_WIN" 500 476
click "$GUEST_WIN" 840 325
sleep 0.5
click "$HOST_WIN" 640 230  # craft 2, sent to the guest
sleep 0.5
shot "$GUEST_WIN" guest-after-garbage
[ "$(pixel guest-after-garbage 300 180)" != "$(bmp_pixel "$RUN/image/SELECT.bmp" 300 180)" ] ||
    fail "a guest could not join a host that had received garbage"
exit_from_room "$GUEST_WIN" "$GUEST_PID" "guest after garbage"
exit_from_room "$HOST_WIN" "$HOST_PID" "host after garbage"

# 4. Garbage to a guest: a fake host accepts it and sends garbage.
python3 "$(dirname "$0")/garbage_peer.py" listen 127.0.0.1 7777 &
FAKE=$!
PIDS+=("$FAKE")
sleep 0.5
launch GUEST "$WORK/guest"
place "$GUEST_WIN" 0 650
sleep 2
click "$GUEST_WIN" 500 476
click "$GUEST_WIN" 840 325
wait "$FAKE" || fail "the fake host saw no guest"
sleep 1
alive "$GUEST_PID" || fail "guest died on garbage"
exit_from_room "$GUEST_WIN" "$GUEST_PID" "guest after garbage"
echo "netplay faults: ok"
