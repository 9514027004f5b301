# Two programs on two computers of their own, meeting in their rooms race after race: network
# namespaces joined by a link, a course on which a race is decided in seconds, and one round of
# the meeting (crafts chosen, one Ready, Start, one winner and one loser, both back in their
# rooms). Sourced after lib.bash by the scripts that race the two again and again.
#
# The link: the two namespaces are plugged into a bridge of a third one, as two computers on a
# switch, the guest's cable delayed by ROOMS_DELAY_MS +- ROOMS_JITTER_MS when they are given; or
# ROOMS_LINK names a file that defines make_link HOST_NS GUEST_NS HOST_IP GUEST_IP (and, if it
# needs one, unmake_link).

ROOMS_HOST_IP=10.213.9.1
ROOMS_GUEST_IP=10.213.9.2
# How long a round's screens may take to come; a slow link may ask for more.
ROOMS_WAIT=${ROOMS_WAIT:-20}
# shellcheck source=delayed_lan.bash
source "$E2E_DIR/delayed_lan.bash"

# The LAN's bridge, the guest's cable delayed by ROOMS_DELAY_MS +- ROOMS_JITTER_MS each way when
# they are given.
make_link() { lan_link "$@" "${ROOMS_DELAY_MS:-0}" "${ROOMS_JITTER_MS:-0}"; }
unmake_link() { lan_unlink; }
if [ -n "${ROOMS_LINK:-}" ]; then
    # shellcheck disable=SC1090
    source "$ROOMS_LINK"
fi

# rooms_network: the two namespaces and their link, taken down at exit; skips the script
# (exit 77) with the reason where namespaces or the delayed link cannot be made. Never the
# machine's own network.
rooms_network() {
    local reason
    if reason=$(lan_missing "${ROOMS_DELAY_MS:-0}${ROOMS_JITTER_MS:-0}"); then
        echo "SKIP: $reason"
        exit 77
    fi
    NS_HOST=tlv-rhost-$$
    NS_GUEST=tlv-rguest-$$
    EXIT_HOOKS+=(rooms_down)
    local ns
    for ns in "$NS_HOST" "$NS_GUEST"; do
        ip netns add "$ns" || fail "no namespace $ns"
        ip -n "$ns" link set lo up
    done
    make_link "$NS_HOST" "$NS_GUEST" "$ROOMS_HOST_IP" "$ROOMS_GUEST_IP"
    ip netns exec "$NS_GUEST" ping -c 1 -W 5 "$ROOMS_HOST_IP" >/dev/null 2>&1 ||
        fail "the guest's namespace does not reach the host's over the link"
}
rooms_down() {
    unmake_link
    local ns
    for ns in "${NS_HOST:-}" "${NS_GUEST:-}"; do
        [ -z "$ns" ] || ip netns del "$ns" 2>/dev/null || true
    done
}

# quick_course DIR: both courses of a run folder made open sky between a floor of lava and, from
# 1280 on, a ceiling of lava: a flyer left alone falls into the floor and is out in a few
# seconds; one that climbs all the time flies on under the sky, goes out at the ceiling later
# and further on, and wins.
quick_course() {
    local map row column line
    for map in 2 3; do
        : >"$1/TileMap/TileMap$map.txt"
        for row in 0 1 2 3 4 5 6 7 8; do
            line=""
            for column in $(seq 0 469); do
                if { [ "$row" = 0 ] && [ "$column" -ge 20 ]; } || [ "$row" = 8 ]; then
                    line+="25 "
                else
                    line+="0 "
                fi
            done
            printf '%s200\n' "$line" >>"$1/TileMap/TileMap$map.txt"
        done
    done
}

# rooms_start: both programs in their namespaces, on an Xvfb, at their titles.
rooms_start() {
    start_xvfb 1100x1300
    cp -r "$RUN" "$WORK/host"
    cp -r "$RUN" "$WORK/guest"
    rm -f "$WORK/host/talvrin" "$WORK/guest/talvrin"
    quick_course "$WORK/host"
    quick_course "$WORK/guest"
    set_server "$WORK/guest" "$ROOMS_HOST_IP" 7777
    launch HOST "$WORK/host" ip netns exec "$NS_HOST" "$BIN"
    launch GUEST "$WORK/guest" ip netns exec "$NS_GUEST" "$BIN"
    place "$HOST_WIN" 0 0
    place "$GUEST_WIN" 0 650
    rest_pointer "$HOST_WIN"
    wait_screen "the title on the host" 30 "$HOST_WIN" host-title on_title
    rest_pointer "$GUEST_WIN"
    wait_screen "the title on the guest" 30 "$GUEST_WIN" guest-title on_title
}

# craft_at SHOT X CRAFT: the room shows the craft at X, 147 (one of its four frames).
craft_at() {
    local frame
    for frame in 0 1 2 3; do
        [ "$(keyed_differing "$1" "$IMAGE/g_4121_img3_frame_0$2$frame.bmp" "$3" 147 \
            "$IMAGE/SELECT.bmp")" = 0 ] && return 0
    done
    return 1
}
peer_craft_shown() { in_room "$1" && craft_at "$1" "$2" 270; }
ready_mark_shown() { in_room "$1" && shows "$1" "$IMAGE/RoodReady.bmp" 280 83 59 20 0 0; }

# The craft buttons' places: the middle one chooses craft 2, the lowest craft 1.
craft_button_y() { case $1 in 0) echo 114 ;; 2) echo 230 ;; 1) echo 346 ;; esac; }

# rooms_meet HOST_CRAFT: the host hosts, the guest joins by the address of its settings, the
# host takes its craft; both rooms then show the other side.
rooms_meet() {
    HOST_CRAFT=$1
    click "$HOST_WIN" 500 476  # Network
    click "$HOST_WIN" 810 150  # Host
    wait_log HOST "bind 호출 성공" 10
    click "$GUEST_WIN" 500 476  # Network
    rest_pointer "$GUEST_WIN"
    wait_screen "the network menu on the guest" 10 "$GUEST_WIN" guest-net on_net_menu
    click "$GUEST_WIN" 840 325  # Join
    wait_log GUEST "IP:$ROOMS_HOST_IP Port:7777" 10
    rest_pointer "$HOST_WIN"
    wait_screen "the guest in the host's room" "$ROOMS_WAIT" "$HOST_WIN" host-met rival_shown
    click "$HOST_WIN" 640 "$(craft_button_y "$HOST_CRAFT")"
}

# results NAME: the results the program has shown so far, one word a line (win or lose).
results() { grep -o 'the result shows: [a-z]*' "$WORK/$1.log" 2>/dev/null | sed 's/.*: //' || true; }
# result_count NAME: how many results it has shown.
result_count() { results "$1" | wc -l; }
# shown_results HOST_COUNT GUEST_COUNT: both programs have shown a result more than before.
shown_results() { [ "$(result_count HOST)" -gt "$1" ] && [ "$(result_count GUEST)" -gt "$2" ]; }

# rooms_round ROUND GUEST_CRAFT WINNER: the guest takes the craft; both rooms show the other's
# craft; one press of Ready lets the host start; the winner climbs, the other falls; one WIN and
# one LOSE; both back in their rooms, each showing the other's craft again.
rooms_round() {
    local round=$1 craft=$2 winner=$3
    click "$GUEST_WIN" 640 "$(craft_button_y "$craft")"
    rest_pointer "$HOST_WIN"
    wait_screen "round $round: the guest's craft $craft in the host's room" "$ROOMS_WAIT" \
        "$HOST_WIN" "r$round-host-room" peer_craft_shown "$craft"
    rest_pointer "$GUEST_WIN"
    wait_screen "round $round: the host's craft in the guest's room" "$ROOMS_WAIT" \
        "$GUEST_WIN" "r$round-guest-room" peer_craft_shown "$HOST_CRAFT"
    click "$GUEST_WIN" 816 423  # Ready, once
    rest_pointer "$HOST_WIN"
    wait_screen "round $round: the guest ready on the host" "$ROOMS_WAIT" "$HOST_WIN" \
        "r$round-host-ready" ready_mark_shown
    click "$HOST_WIN" 816 423  # Start
    rest_pointer "$HOST_WIN"
    wait_screen "round $round: the race on the host" "$ROOMS_WAIT" "$HOST_WIN" "r$round-race-host" \
        not_in_room
    wait_screen "round $round: the race on the guest" "$ROOMS_WAIT" "$GUEST_WIN" \
        "r$round-race-guest" not_in_room
    local host_before guest_before winner_name loser_name
    host_before=$(result_count HOST)
    guest_before=$(result_count GUEST)
    move_to "$winner" 500 300
    xdotool mousedown 1
    wait_for "round $round: both results" 90 shown_results "$host_before" "$guest_before"
    xdotool mouseup 1
    if [ "$winner" = "$HOST_WIN" ]; then winner_name=HOST loser_name=GUEST; else
        winner_name=GUEST loser_name=HOST
    fi
    [ "$(results "$winner_name" | tail -n 1)" = win ] ||
        fail "round $round: the $winner_name, which flew on, did not win"
    [ "$(results "$loser_name" | tail -n 1)" = lose ] ||
        fail "round $round: the $loser_name, which fell, did not lose"
    rest_pointer "$HOST_WIN"
    wait_screen "round $round: the guest's craft in the host's room after the race" \
        "$ROOMS_WAIT" "$HOST_WIN" "r$round-host-back" peer_craft_shown "$craft"
    rest_pointer "$GUEST_WIN"
    wait_screen "round $round: the host's craft in the guest's room after the race" \
        "$ROOMS_WAIT" "$GUEST_WIN" "r$round-guest-back" peer_craft_shown "$HOST_CRAFT"
}
