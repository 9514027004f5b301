#!/usr/bin/env bash
# Two real programs on loopback: a whole meeting, a race to the goal with one winner and one
# loser, both back in their rooms, a second race won by the other side, Back on both, Exit.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/netplay_lib.bash"

start_xvfb
open_course_copy "$WORK/host"
open_course_copy "$WORK/guest"
launch HOST "$WORK/host"
launch GUEST "$WORK/guest"
place "$HOST_WIN" 0 0
place "$GUEST_WIN" 0 650
sleep 2  # the intro

click "$HOST_WIN" 500 476   # Network
click "$HOST_WIN" 810 150   # Host
grep -q "bind 호출 성공" "$WORK/HOST.log" || fail "host printed no bind line"
shot "$HOST_WIN" host-room-empty
click "$GUEST_WIN" 500 476  # Network
click "$GUEST_WIN" 840 325  # Join
sleep 1
grep -q "IP:127.0.0.1 Port:7777" "$WORK/GUEST.log" || fail "guest printed no settings line"

# Each click in a room sends the clicker's craft: both rooms now show the rival.
click "$HOST_WIN" 640 230   # second craft button: craft 2
click "$GUEST_WIN" 640 346  # third craft button: craft 1
sleep 0.5
shot "$HOST_WIN" host-room
shot "$GUEST_WIN" guest-room
keep_png host-room
keep_png guest-room
[ "$(matches_picture host-room "$RUN/image/SELECT.bmp")" -ge 40 ] || fail "host room not shown"
[ "$(matches_picture guest-room "$RUN/image/SELECT.bmp")" -ge 40 ] || fail "guest room not shown"

race_once() {
    local booster=$1 winner=$2 loser=$3 round=$4 seen_win="" seen_lose=""
    click "$GUEST_WIN" 816 423  # Ready
    # The guest's Ready goes by the count of its presses, which a race does not reset: after a
    # race the first press sends "not ready" and the second "ready".
    [ "$round" -gt 1 ] && click "$GUEST_WIN" 816 423
    click "$HOST_WIN" 816 423   # Start
    sleep 1
    shot "$HOST_WIN" "race$round-host"
    keep_png "race$round-host"
    [ "$(matches_picture "race$round-host" "$RUN/image/SELECT.bmp")" -lt 40 ] ||
        fail "round $round: the host did not start the race"
    point_at "$booster"
    xdotool keydown space
    for _ in $(seq 400); do
        sleep 0.2
        shot "$winner" "result$round-winner"
        if [ "$(matches_picture "result$round-winner" "$RUN/image/WinLose.bmp" 0)" -ge 50 ]; then
            seen_win=1
            shot "$loser" "result$round-loser"
            keep_png "result$round-winner"
            keep_png "result$round-loser"
            [ "$(matches_picture "result$round-loser" "$RUN/image/WinLose.bmp" 1000)" -ge 50 ] &&
                seen_lose=1
            break
        fi
    done
    xdotool keyup space
    [ -n "$seen_win" ] || fail "round $round: no win picture"
    [ -n "$seen_lose" ] || fail "round $round: no lose picture"
    sleep 4
    shot "$HOST_WIN" "back$round-host"
    shot "$GUEST_WIN" "back$round-guest"
    [ "$(matches_picture "back$round-host" "$RUN/image/SELECT.bmp")" -ge 40 ] ||
        fail "round $round: host not back in its room"
    [ "$(matches_picture "back$round-guest" "$RUN/image/SELECT.bmp")" -ge 40 ] ||
        fail "round $round: guest not back in its room"
}

race_once "$HOST_WIN" "$HOST_WIN" "$GUEST_WIN" 1
race_once "$GUEST_WIN" "$GUEST_WIN" "$HOST_WIN" 2

click "$GUEST_WIN" 816 498  # Back
click "$HOST_WIN" 816 498   # Back
shot "$HOST_WIN" host-title
[ "$(matches_picture host-title "$RUN/image/menu.bmp")" -ge 30 ] || fail "host not on the title"
click "$HOST_WIN" 825 476   # Exit
click "$GUEST_WIN" 825 476
[ "$(wait_exit "$HOST_PID" 10)" = 0 ] || fail "host did not exit with 0"
[ "$(wait_exit "$GUEST_PID" 10)" = 0 ] || fail "guest did not exit with 0"
echo "netplay race: ok"
