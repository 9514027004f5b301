#!/usr/bin/env bash
# Two real programs on loopback: a whole meeting, a race to the goal with one winner and one
# loser, both back in their rooms, a second race won by the other side, Back on both, Exit.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
E2E_NETWORK=own
source "$(dirname "$0")/lib.bash"

IMAGE=$RUN/image
need_tools
start_xvfb 1100x1300
open_course_copy "$WORK/host"
open_course_copy "$WORK/guest"
launch HOST "$WORK/host"
launch GUEST "$WORK/guest"
place "$HOST_WIN" 0 0
place "$GUEST_WIN" 0 650


rest_pointer "$HOST_WIN"
wait_screen "the title on the host" 15 "$HOST_WIN" host-title0 on_title
rest_pointer "$GUEST_WIN"
wait_screen "the title on the guest" 15 "$GUEST_WIN" guest-title0 on_title

click "$HOST_WIN" 500 476   # Network
rest_pointer "$HOST_WIN"
wait_screen "the network menu on the host" 10 "$HOST_WIN" host-net on_net_menu
click "$HOST_WIN" 810 150   # Host
wait_log HOST "bind 호출 성공" 10
shot "$HOST_WIN" host-room-empty
click "$GUEST_WIN" 500 476  # Network
rest_pointer "$GUEST_WIN"
wait_screen "the network menu on the guest" 10 "$GUEST_WIN" guest-net on_net_menu
click "$GUEST_WIN" 840 325  # Join
wait_log GUEST "IP:127.0.0.1 Port:7777" 10
# The host draws its rival once it has taken the guest's connection.
wait_screen "the guest in the host's room" 10 "$HOST_WIN" host-room-met rival_shown

# Each click in a room sends the clicker's craft: both rooms now show the rival.
click "$HOST_WIN" 640 230   # second craft button: craft 2
click "$GUEST_WIN" 640 346  # third craft button: craft 1
wait_screen "the host's room" 10 "$HOST_WIN" host-room in_room
wait_screen "the guest's room with its rival" 10 "$GUEST_WIN" guest-room rival_shown

# won NAME / lost NAME: how many times the program has shown the win or the lose picture. The
# picture shows for a limited time: the game's own line says it was drawn.
won() { log_count "$1" "the result shows: win"; }
lost() { log_count "$1" "the result shows: lose"; }

race_once() {
    local booster=$1 winner=$2 loser=$3 round=$4 wins losses wrong
    click "$GUEST_WIN" 816 423  # Ready, once in every round
    click "$HOST_WIN" 816 423   # Start
    wait_screen "round $round: the race on the host" 10 "$HOST_WIN" "race$round-host" not_in_room
    point_at "$booster"
    xdotool keydown space
    wins=$(won "$winner") losses=$(lost "$loser") wrong=$(($(lost "$winner") + $(won "$loser")))
    wait_log_count "$winner" "the result shows: win" $((wins + 1)) 80
    wait_log_count "$loser" "the result shows: lose" $((losses + 1)) 10
    xdotool keyup space
    # Each program shows one result a race: the other line cannot follow any more.
    [ $(($(lost "$winner") + $(won "$loser"))) = "$wrong" ] ||
        fail "round $round: the $winner held the boost and lost, or the $loser won"
    wait_screen "round $round: the host back in its room" 10 "$HOST_WIN" "back$round-host" in_room
    wait_screen "round $round: the guest back in its room" 10 "$GUEST_WIN" "back$round-guest" in_room
}

race_once "$HOST_WIN" HOST GUEST 1
race_once "$GUEST_WIN" GUEST HOST 2

click "$GUEST_WIN" 816 498  # Back
click "$HOST_WIN" 816 498   # Back
rest_pointer "$HOST_WIN"
wait_screen "the title on the host" 10 "$HOST_WIN" host-title on_title
click "$HOST_WIN" 825 476   # Exit
click "$GUEST_WIN" 825 476
expect_exit HOST 0 10
expect_exit GUEST 0 10
echo "netplay race: ok"
