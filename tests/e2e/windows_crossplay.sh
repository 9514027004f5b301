#!/usr/bin/env bash
# A Windows program under Wine and a Linux program on loopback, each way round: a Linux host
# with a Windows guest, then a Windows host with a Linux guest. The guest finds the host by the
# network menu's LAN search and joins it by a click; each pair meets in the rooms,
# sees the other's craft, starts a race on the guest's Ready and the host's Start, races to the
# goal with one winner and one loser, is back in its rooms, leaves with Back and exits with 0.
# Usage: windows_crossplay.sh <talvrin-windows.zip> <run folder> <Linux talvrin>
ZIP=$(realpath "$1")
RUN=$(realpath "$2")
LINUX_BIN=$(realpath "$3")
LINUX_RUN=$(dirname "$LINUX_BIN")
E2E_NETWORK=own
source "$(dirname "$0")/windows_lib.bash"

need_wine
[ -x "$LINUX_BIN" ] || fail "no Linux program at $LINUX_BIN"
start_xvfb 1100x1300
ensure_prefix
watch_message_boxes
unpack "$WORK/unpacked"
WINDOWS_RUN=$GAME_DIR
IMAGE=$WINDOWS_RUN/image
NET_MENU=멀티대기실1.bmp

# copy KIND DIR: a run folder of that kind with open-sky courses and the shipped Config.ini,
# which points at 127.0.0.1:7777.
copy() {
    if [ "$1" = windows ]; then
        cp -r "$WINDOWS_RUN" "$2"
    else
        cp -r "$LINUX_RUN" "$2"
        rm -f "$2/talvrin"
    fi
    open_sky "$2"
    grep -q '^IP=127.0.0.1' "$2/Config.ini" && grep -q '^Port=7777' "$2/Config.ini" ||
        fail "the shipped Config.ini does not point at 127.0.0.1:7777"
}

start() {
    if [ "$2" = windows ]; then launch_windows "$1" "$3"; else launch "$1" "$3" "$LINUX_BIN"; fi
}

in_room() { [ "$(samples "$1" "$IMAGE/SELECT.bmp")" -ge 40 ]; }
not_in_room() { ! in_room "$1"; }
on_title() { shows "$1" "$IMAGE/menu.bmp" 0 390 1000 210; }
# The left of the menu, beside the join panel.
on_net_menu() { shows "$1" "$IMAGE/$NET_MENU" 0 0 440 600; }
# The first host found by the network menu's search, in the list under the address field.
host_found() { on_net_menu "$1" && [ "$(colour_in "$1" 462 332 144 40 0A0E1E)" -ge 2000 ]; }
# The rival's place: the room's background until a connected rival is drawn there (its waiting
# silhouette until its craft comes, then the craft).
rival_shown() { in_room "$1" && [ "$(pixel "$1" 300 180)" != "$(pixel "$IMAGE/SELECT.bmp" 300 180)" ]; }
# won NAME / lost NAME: how many times the program has shown the win or the lose picture. The
# picture shows for a limited time: the game's own line says it was drawn.
won() { log_count "$1" "the result shows: win"; }
lost() { log_count "$1" "the result shows: lose"; }

# meeting HOSTKIND GUESTKIND WINNER: one whole meeting; WINNER (host or guest) holds the boost.
meeting() {
    local hostKind=$1 guestKind=$2 winner=$3 tag="$1-host" win lose
    echo "meeting: $hostKind host, $guestKind guest, the $winner wins"
    copy "$hostKind" "$WORK/$tag-h"
    copy "$guestKind" "$WORK/$tag-g"
    start HOST "$hostKind" "$WORK/$tag-h"
    start GUEST "$guestKind" "$WORK/$tag-g"
    place "$HOST_WIN" 0 0
    place "$GUEST_WIN" 0 650
    rest_pointer "$HOST_WIN"
    wait_screen "the title on the host" 20 "$HOST_WIN" "$tag-title0-host" on_title
    rest_pointer "$GUEST_WIN"
    wait_screen "the title on the guest" 20 "$GUEST_WIN" "$tag-title0-guest" on_title

    click "$HOST_WIN" 500 476   # Network
    rest_pointer "$HOST_WIN"
    wait_screen "the network menu on the host" 10 "$HOST_WIN" "$tag-net-host" on_net_menu
    click "$HOST_WIN" 810 150   # Host
    wait_log HOST "bind 호출 성공" 10
    click "$GUEST_WIN" 500 476  # Network
    rest_pointer "$GUEST_WIN"
    # The guest finds the host on the LAN and joins it by a click on the found host.
    wait_screen "the host found by the guest's search" 15 "$GUEST_WIN" "$tag-net-guest" host_found
    click "$GUEST_WIN" 530 350  # the found host: its click joins it
    wait_log GUEST "IP:127.0.0.1 Port:7777" 10
    # The host draws its rival once it has taken the guest's connection.
    rest_pointer "$HOST_WIN"
    wait_screen "$tag: the guest in the host's room" 10 "$HOST_WIN" "$tag-host-met" rival_shown

    # A click in a room sends the clicker's craft: each room then shows the other's craft.
    click "$HOST_WIN" 640 230   # second craft button: craft 2
    click "$GUEST_WIN" 640 346  # third craft button: craft 1
    rest_pointer "$HOST_WIN"
    rest_pointer "$GUEST_WIN"
    wait_screen "$tag: the host's room with its rival" 10 "$HOST_WIN" "$tag-host-room" rival_shown
    wait_screen "$tag: the guest's room with its rival" 10 "$GUEST_WIN" "$tag-guest-room" rival_shown

    click "$GUEST_WIN" 816 423  # Ready
    click "$HOST_WIN" 816 423   # Start
    wait_screen "$tag: the race on the host" 10 "$HOST_WIN" "$tag-race-host" not_in_room
    wait_screen "$tag: the race on the guest" 10 "$GUEST_WIN" "$tag-race-guest" not_in_room

    if [ "$winner" = host ]; then win=HOST lose=GUEST; else win=GUEST lose=HOST; fi
    local booster=${win}_WIN
    point_at "${!booster}"
    xdotool keydown space
    # Each meeting has programs of its own, so their logs hold only this race.
    wait_log_count "$win" "the result shows: win" 1 60
    wait_log_count "$lose" "the result shows: lose" 1 10
    xdotool keyup space
    [ "$(lost "$win")" = 0 ] && [ "$(won "$lose")" = 0 ] ||
        fail "$tag: the $winner held the boost and lost, or the other won"
    wait_screen "$tag: the host back in its room" 10 "$HOST_WIN" "$tag-back-host" in_room
    wait_screen "$tag: the guest back in its room" 10 "$GUEST_WIN" "$tag-back-guest" in_room

    click "$GUEST_WIN" 816 498  # Back
    click "$HOST_WIN" 816 498   # Back
    rest_pointer "$HOST_WIN"
    rest_pointer "$GUEST_WIN"
    wait_screen "$tag: the host on the title" 10 "$HOST_WIN" "$tag-title-host" on_title
    wait_screen "$tag: the guest on the title" 10 "$GUEST_WIN" "$tag-title-guest" on_title
    click "$HOST_WIN" 825 476   # Exit
    click "$GUEST_WIN" 825 476
    expect_exit HOST 0 15
    expect_exit GUEST 0 15
    no_message_box
    echo "meeting of a $hostKind host and a $guestKind guest: ok"
}

meeting linux windows guest
meeting windows linux guest
echo "windows_crossplay: ok (screenshots in $SHOTS)"
