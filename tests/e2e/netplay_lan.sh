#!/usr/bin/env bash
# Two programs on two computers of one LAN: network namespaces joined by a bridge, with
# addresses only inside them. The guest finds the host by the LAN search and joins it with a
# click on the found host; they race, meet again in their rooms and race again. Joins that
# cannot work say why: refused, no answer in 5 s, not an address, a name not found.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/lib.bash"

PROBE=tlv-probe-$$
if [ "$(id -u)" != 0 ] || ! command -v ip >/dev/null || ! ip netns add "$PROBE" 2>/dev/null; then
    echo "SKIP: network namespaces cannot be made here (needs root and ip netns)"
    exit 77
fi
ip netns del "$PROBE"

NS_HOST=tlv-host-$$ NS_GUEST=tlv-guest-$$ NS_LAN=tlv-lan-$$
HOST_IP=10.213.7.1 GUEST_IP=10.213.7.2
lan_down() {
    local ns
    for ns in "$NS_HOST" "$NS_GUEST" "$NS_LAN"; do ip netns del "$ns" 2>/dev/null || true; done
}
EXIT_HOOKS+=(lan_down)
for ns in "$NS_HOST" "$NS_GUEST" "$NS_LAN"; do
    ip netns add "$ns" || fail "no namespace $ns"
    ip -n "$ns" link set lo up
done
ip -n "$NS_LAN" link add lan0 type bridge
ip -n "$NS_LAN" link set lan0 up
plug() {  # plug NAMESPACE DEVICE ADDRESS: a veth from the namespace into the bridge
    ip link add "$2" netns "$1" type veth peer name "$2-lan" netns "$NS_LAN" ||
        fail "no veth pair for $1"
    ip -n "$NS_LAN" link set "$2-lan" master lan0 up
    ip -n "$1" addr add "$3/24" dev "$2"
    ip -n "$1" link set "$2" up
}
plug "$NS_HOST" eth-h "$HOST_IP"
plug "$NS_GUEST" eth-g "$GUEST_IP"

IMAGE=$RUN/image
need_tools
start_xvfb 1100x1300
open_course_copy "$WORK/host"
open_course_copy "$WORK/guest"
# The guest's settings name a computer that is not there: only the search can find the host.
set_server "$WORK/guest" 10.213.7.50 7777
printf '; kept as it is\n[Window]\nScale=1\n' >>"$WORK/guest/Config.ini"
launch HOST "$WORK/host" ip netns exec "$NS_HOST" "$BIN"
launch GUEST "$WORK/guest" ip netns exec "$NS_GUEST" "$BIN"
place "$HOST_WIN" 0 0
place "$GUEST_WIN" 0 650

# The first found host's box on the network menu, and the news lines of the meeting panel.
host_found() { on_net_menu "$1" && [ "$(colour_in "$1" 462 332 144 40 0A0E1E)" -ge 2000 ]; }
news_shown() { in_room "$1" && [ "$(colour_in "$1" 394 68 176 328 FFC860)" -ge 10 ]; }

rest_pointer "$HOST_WIN"
wait_screen "the title on the host" 15 "$HOST_WIN" host-title on_title
rest_pointer "$GUEST_WIN"
wait_screen "the title on the guest" 15 "$GUEST_WIN" guest-title on_title

# The guest searches before the host is there: nothing is found yet.
click "$GUEST_WIN" 500 476  # Network
rest_pointer "$GUEST_WIN"
wait_screen "the network menu on the guest" 10 "$GUEST_WIN" guest-net-empty on_net_menu
host_found guest-net-empty && fail "a host was found before any was there"

click "$HOST_WIN" 500 476   # Network
click "$HOST_WIN" 810 150   # Host
wait_log HOST "bind 호출 성공" 10
rest_pointer "$HOST_WIN"
wait_screen "the host's room" 10 "$HOST_WIN" host-room-addresses in_room

wait_screen "the host found by the guest's search" 15 "$GUEST_WIN" guest-net-found host_found
click "$GUEST_WIN" 530 350  # the found host: its click joins it
wait_log GUEST "IP:$HOST_IP Port:7777" 10
wait_screen "the guest in the host's room" 15 "$HOST_WIN" host-room-met rival_shown
# The guest keeps the address once its own side of the connect is through.
wait_for "the joined address kept in Config.ini" 10 grep -q "^IP=$HOST_IP$" "$WORK/guest/Config.ini"
grep -q '^Port=7777$' "$WORK/guest/Config.ini" || fail "the joined port was not kept"
grep -q '^; kept as it is$' "$WORK/guest/Config.ini" || fail "a comment of Config.ini was lost"
grep -q '^Scale=1$' "$WORK/guest/Config.ini" || fail "another key of Config.ini was lost"

click "$HOST_WIN" 640 230
click "$GUEST_WIN" 640 346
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

# The guest leaves; the host's room says so.
click "$GUEST_WIN" 816 498  # Back
rest_pointer "$HOST_WIN"
wait_screen "the host told that the guest left" 10 "$HOST_WIN" host-room-guest-left news_shown
click "$HOST_WIN" 816 498   # Back

# Joins that fail, each shown in the guest's room until Back. A port nobody listens on:
type_address() {  # the field emptied, then the text typed
    local i
    point_at "$GUEST_WIN"
    for i in $(seq 24); do xdotool key BackSpace; done
    xdotool type --delay 20 "$1"
}
fail_join() {  # fail_join NAME TEXT SECONDS
    rest_pointer "$GUEST_WIN"
    wait_screen "the guest's network menu ($1)" 10 "$GUEST_WIN" "guest-net-$1" on_net_menu
    type_address "$2"
    xdotool key Return
    rest_pointer "$GUEST_WIN"
    wait_screen "the guest's room saying why ($1)" "$3" "$GUEST_WIN" "guest-fail-$1" news_shown
    click "$GUEST_WIN" 816 498  # Back
    rest_pointer "$GUEST_WIN"
    wait_screen "the title on the guest ($1)" 10 "$GUEST_WIN" "guest-title-$1" on_title
    click "$GUEST_WIN" 500 476  # Network
}
click "$GUEST_WIN" 500 476
fail_join refused "$HOST_IP:7790" 10
# A listener whose queue is full answers no new connection.
ip netns exec "$NS_HOST" python3 -c '
import socket, time
s = socket.socket(); s.bind(("0.0.0.0", 7791)); s.listen(0)
held = []
for _ in range(2):
    c = socket.socket(); c.settimeout(0.5)
    try: c.connect(("127.0.0.1", 7791))
    except OSError: pass
    held.append(c)
print("full", flush=True)
time.sleep(120)
' >"$WORK/full.log" 2>&1 &
GAME_PIDS+=($!)
wait_log full "full" 10
fail_join timeout "$HOST_IP:7791" 12
grep -q "No answer" "$WORK/GUEST.log" && fail "the message went to the output instead"
fail_join bad-address "10.213.7.x" 10
fail_join unknown-name "kitchen-pc" 10
echo "netplay lan: ok"
