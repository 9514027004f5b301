#!/usr/bin/env bash
# A Windows program under Wine and a Linux program on loopback, each way round: a Linux host
# with a Windows guest, then a Windows host with a Linux guest. Each pair meets in the rooms,
# sees the other's craft, starts a race on the guest's Ready and the host's Start, races to the
# goal with one winner and one loser, is back in its rooms, leaves with Back and exits with 0.
# Usage: windows_crossplay.sh <talvrin-windows.zip> <run folder> <Linux talvrin>
ZIP=$(realpath "$1")
RUN=$(realpath "$2")
LINUX_BIN=$(realpath "$3")
LINUX_RUN=$(dirname "$LINUX_BIN")
source "$(dirname "$0")/windows_lib.bash"

need_tools
[ -x "$LINUX_BIN" ] || fail "no Linux program at $LINUX_BIN"
start_xvfb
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
    if [ "$2" = windows ]; then launch_windows "$1" "$3"; else launch_linux "$1" "$3" "$LINUX_BIN"; fi
}

in_room() { [ "$(matches "$1" "$IMAGE/SELECT.bmp" 400 0 600 400)" -ge 50 ]; }

# meeting HOSTKIND GUESTKIND WINNER: one whole meeting; WINNER (host or guest) holds the boost.
meeting() {
    local hostKind=$1 guestKind=$2 winner=$3 tag="$1-host" win lose seen=""
    echo "meeting: $hostKind host, $guestKind guest, the $winner wins"
    take_port
    copy "$hostKind" "$WORK/$tag-h"
    copy "$guestKind" "$WORK/$tag-g"
    start HOST "$hostKind" "$WORK/$tag-h"
    start GUEST "$guestKind" "$WORK/$tag-g"
    place "$HOST_WIN" 0 0
    place "$GUEST_WIN" 0 650
    rest_pointer "$HOST_WIN"
    wait_shows "title on the host" "$tag-title0-host" 60 "$HOST_WIN" "$IMAGE/menu.bmp" 0 390 1000 210
    rest_pointer "$GUEST_WIN"
    wait_shows "title on the guest" "$tag-title0-guest" 60 "$GUEST_WIN" "$IMAGE/menu.bmp" 0 390 1000 210

    click "$HOST_WIN" 500 476   # Network
    rest_pointer "$HOST_WIN"
    wait_shows "network menu on the host" "$tag-net-host" 20 "$HOST_WIN" "$IMAGE/$NET_MENU" 0 0 600 600
    click "$HOST_WIN" 810 150   # Host
    wait_log HOST "bind 호출 성공" 10 || fail "$tag: the host printed no bind line"
    click "$GUEST_WIN" 500 476  # Network
    rest_pointer "$GUEST_WIN"
    wait_shows "network menu on the guest" "$tag-net-guest" 20 "$GUEST_WIN" "$IMAGE/$NET_MENU" 0 0 600 600
    click "$GUEST_WIN" 840 325  # Join
    wait_log GUEST "IP:127.0.0.1 Port:7777" 10 || fail "$tag: the guest printed no settings line"
    sleep 0.5

    # A click in a room sends the clicker's craft: each room then shows the other's craft.
    click "$HOST_WIN" 640 230   # second craft button: craft 2
    click "$GUEST_WIN" 640 346  # third craft button: craft 1
    rest_pointer "$HOST_WIN"
    rest_pointer "$GUEST_WIN"
    sleep 0.5
    shot "$HOST_WIN" "$tag-host-room"
    shot "$GUEST_WIN" "$tag-guest-room"
    in_room "$tag-host-room" || fail "$tag: the host's room is not shown"
    in_room "$tag-guest-room" || fail "$tag: the guest's room is not shown"
    # The rival's place at (270, 147): empty room background until the rival's craft is drawn.
    [ "$(matches "$tag-host-room" "$IMAGE/SELECT.bmp" 280 157 70 50)" -lt 45 ] ||
        fail "$tag: the host's room shows no rival craft"
    [ "$(matches "$tag-guest-room" "$IMAGE/SELECT.bmp" 280 157 70 50)" -lt 45 ] ||
        fail "$tag: the guest's room shows no rival craft"

    click "$GUEST_WIN" 816 423  # Ready
    click "$HOST_WIN" 816 423   # Start
    sleep 1
    shot "$HOST_WIN" "$tag-race-host"
    shot "$GUEST_WIN" "$tag-race-guest"
    in_room "$tag-race-host" && fail "$tag: the host did not start the race"
    in_room "$tag-race-guest" && fail "$tag: the guest did not start the race"

    if [ "$winner" = host ]; then win=$HOST_WIN lose=$GUEST_WIN; else win=$GUEST_WIN lose=$HOST_WIN; fi
    point_at "$win"
    xdotool keydown space
    for _ in $(seq 300); do
        sleep 0.1
        shot "$win" "$tag-result-winner"
        shot "$lose" "$tag-result-loser"
        if [ "$(matches "$tag-result-winner" "$IMAGE/WinLose.bmp" 0 0 1000 600)" -ge 55 ] &&
            [ "$(matches "$tag-result-loser" "$IMAGE/WinLose.bmp" 0 0 1000 600 1000 0)" -ge 55 ]; then
            seen=1
            break
        fi
        # The lose picture on the side that held the boost: the race went the wrong way.
        [ "$(matches "$tag-result-winner" "$IMAGE/WinLose.bmp" 0 0 1000 600 1000 0)" -ge 55 ] &&
            fail "$tag: the $winner held the boost and lost"
        in_room "$tag-result-winner" && fail "$tag: back in the room without a result seen"
        alive "$HOST_PID" && alive "$GUEST_PID" || fail "$tag: a program ended during the race"
    done
    xdotool keyup space
    [ -n "$seen" ] || fail "$tag: no win picture on the winner with a lose picture on the loser"
    sleep 4
    shot "$HOST_WIN" "$tag-back-host"
    shot "$GUEST_WIN" "$tag-back-guest"
    in_room "$tag-back-host" || fail "$tag: the host is not back in its room"
    in_room "$tag-back-guest" || fail "$tag: the guest is not back in its room"

    click "$GUEST_WIN" 816 498  # Back
    click "$HOST_WIN" 816 498   # Back
    rest_pointer "$HOST_WIN"
    rest_pointer "$GUEST_WIN"
    sleep 0.3
    shot "$HOST_WIN" "$tag-title-host"
    shot "$GUEST_WIN" "$tag-title-guest"
    shows "$tag-title-host" "$IMAGE/menu.bmp" 0 390 1000 210 || fail "$tag: the host is not on the title"
    shows "$tag-title-guest" "$IMAGE/menu.bmp" 0 390 1000 210 || fail "$tag: the guest is not on the title"
    click "$HOST_WIN" 825 476   # Exit
    click "$GUEST_WIN" 825 476
    wait_exit "$HOST_PID" 15
    [ "$EXIT_CODE" = 0 ] || fail "$tag: the host exited with $EXIT_CODE"
    wait_exit "$GUEST_PID" 15
    [ "$EXIT_CODE" = 0 ] || fail "$tag: the guest exited with $EXIT_CODE"
    no_message_box
    echo "meeting of a $hostKind host and a $guestKind guest: ok"
}

meeting linux windows guest
meeting windows linux guest
echo "windows_crossplay: ok (screenshots in $SHOTS)"
