# Two computers of one LAN whose link can be slowed: network namespaces joined by a bridge, the
# guest's cable delayed both ways by vde's wirefilter (this kernel has no netem). Source after
# lib.bash; then `lan_up DELAY_MS JITTER_MS` (0 0: a plain bridge). The host is $HOST_IP in
# $NS_HOST, the guest $GUEST_IP in $NS_GUEST; $HOST_ON and $GUEST_ON put a command in each;
# everything goes at the script's exit. Scripts that make their own namespaces plug them with
# `lan_link`.
#
# The guest's veth ends on a bridge of its own with tap A; vde_switch runs on A, wirefilter joins
# that switch to tap B, and B is on the LAN's bridge: every frame between the guest and the LAN
# passes wirefilter, which delays each direction by DELAY +- JITTER ms.

if [ -z "${E2E_DIR:-}" ]; then
    # A measuring script, sourcing this alone: the programs of its build's run folder ($BUILD),
    # the display's shots kept apart.
    RUN=$BUILD/run
    BIN=$RUN/talvrin
    IMAGE=$RUN/image
    TALVRIN_SHOTS=${TALVRIN_SHOTS:-$(mktemp -d)}
    # shellcheck source=lib.bash
    source "$(dirname "${BASH_SOURCE[0]}")/lib.bash"
fi

NS_HOST=tlv-host-$$ NS_GUEST=tlv-guest-$$ NS_LAN=tlv-lan-$$
HOST_IP=10.213.9.1 GUEST_IP=10.213.9.2
VDE_DIR=""

# lan_missing [DELAY_MS]: why namespaces (and, for a delay other than 0, the delayed link)
# cannot be made here, or false when they can.
lan_missing() {
    local probe=tlv-probe-$$
    if [ "$(id -u)" != 0 ] || ! command -v ip >/dev/null || ! ip netns add "$probe" 2>/dev/null; then
        echo "network namespaces cannot be made here (needs root and ip netns)"
        return 0
    fi
    ip netns del "$probe"
    if [[ "${1:-0}" =~ [1-9] ]] && ! { command -v vde_switch && command -v wirefilter; } >/dev/null; then
        echo "missing tools for a delayed link: vde_switch wirefilter (scripts/install-deps.sh test)"
        return 0
    fi
    return 1
}

lan_up() {
    local ns
    EXIT_HOOKS+=(lan_down)
    for ns in "$NS_HOST" "$NS_GUEST"; do
        ip netns add "$ns" || fail "no namespace $ns"
        ip -n "$ns" link set lo up
    done
    HOST_ON=(ip netns exec "$NS_HOST")
    GUEST_ON=(ip netns exec "$NS_GUEST")
    lan_link "$NS_HOST" "$NS_GUEST" "$HOST_IP" "$GUEST_IP" "$1" "$2"
}

# bench_lan DELAY_MS JITTER_MS: a measuring script's LAN and display; where the LAN cannot be
# made it says why and exits 1.
bench_lan() {
    local reason
    if reason=$(lan_missing "$1$2"); then
        echo "cannot run: $reason" >&2
        exit 1
    fi
    need_tools ping
    lan_up "$1" "$2"
    start_xvfb 1100x1300
    pair_own_cores
}

# pair_own_cores: where there are cores enough, each program gets one or two of its own
# ($HOST_ON and $GUEST_ON end with a taskset) and the display and this script the rest; $PLACES
# says where.
# Two programs that share cores with each other lose frames at different moments, and their
# frame rates drift apart. And on one computer the kernel wakes a message's receiver on the
# sender's core, expecting the sender to sleep next, and there it waits until the sender's
# frame is drawn; on two computers it would not wait.
pair_own_cores() {
    local cores rest each host guest
    read -r -a cores <<<"$(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')"
    if [ "${#cores[@]}" -lt 3 ]; then
        PLACES="all on the same ${#cores[@]} cores"
        return
    fi
    need_tools taskset
    # Two each from six cores on, one each below.
    each=1
    [ "${#cores[@]}" -lt 6 ] || each=2
    host=$(IFS=,; echo "${cores[*]:0:each}")
    guest=$(IFS=,; echo "${cores[*]:each:each}")
    rest=$(IFS=,; echo "${cores[*]:$((2 * each))}")
    HOST_ON+=(taskset -c "$host")
    GUEST_ON+=(taskset -c "$guest")
    taskset -pc "$rest" "$XVFB_PID" >/dev/null
    taskset -pc "$rest" $$ >/dev/null
    PLACES="host on cores $host, guest on $guest, the display on $rest"
}

lan_down() {
    lan_unlink
    local ns
    for ns in "$NS_HOST" "$NS_GUEST"; do ip netns del "$ns" 2>/dev/null || true; done
}

# lan_link HOST_NS GUEST_NS HOST_IP GUEST_IP DELAY_MS JITTER_MS: the two namespaces plugged into
# the LAN's bridge (a namespace of its own), the guest's cable delayed unless both are 0; the
# guest's ping reaches the host before it returns.
lan_link() {
    local host_ns=$1 guest_ns=$2 host_ip=$3 guest_ip=$4 delay=$5 jitter=$6
    ip netns add "$NS_LAN" || fail "no namespace $NS_LAN"
    ip -n "$NS_LAN" link set lo up
    ip -n "$NS_LAN" link add lan0 type bridge
    ip -n "$NS_LAN" link set lan0 up
    lan_plug "$host_ns" eth-h "$host_ip" lan0
    if [ "$delay" = 0 ] && [ "$jitter" = 0 ]; then
        lan_plug "$guest_ns" eth-g "$guest_ip" lan0
    else
        command -v vde_switch >/dev/null && command -v wirefilter >/dev/null ||
            fail "missing tools: vde_switch wirefilter (scripts/install-deps.sh test)"
        ip -n "$NS_LAN" link add slow0 type bridge
        ip -n "$NS_LAN" link set slow0 up
        lan_plug "$guest_ns" eth-g "$guest_ip" slow0
        ip -n "$NS_LAN" tuntap add dev tapa mode tap
        ip -n "$NS_LAN" tuntap add dev tapb mode tap
        ip -n "$NS_LAN" link set tapa master slow0 up
        ip -n "$NS_LAN" link set tapb master lan0 up
        VDE_DIR=$WORK/vde
        ip netns exec "$NS_LAN" vde_switch --daemon --hub --tap tapa --sock "$VDE_DIR" \
            </dev/null >"$WORK/vde_switch.log" 2>&1 || fail "vde_switch did not start"
        wait_for "the vde switch's socket" 10 test -e "$VDE_DIR/ctl"
        ip netns exec "$NS_LAN" setsid -f sh -c \
            "sleep infinity | wirefilter -v $VDE_DIR:tap://tapb -d $delay+$jitter" \
            </dev/null >"$WORK/wirefilter.log" 2>&1
    fi
    # Two computers that know each other: no ARP on the delayed link while measuring.
    local host_mac guest_mac
    host_mac=$(ip -n "$host_ns" -o link show eth-h | grep -o 'link/ether [0-9a-f:]*' | cut -d' ' -f2)
    guest_mac=$(ip -n "$guest_ns" -o link show eth-g | grep -o 'link/ether [0-9a-f:]*' | cut -d' ' -f2)
    ip -n "$host_ns" neigh replace "$guest_ip" lladdr "$guest_mac" dev eth-h nud permanent
    ip -n "$guest_ns" neigh replace "$host_ip" lladdr "$host_mac" dev eth-g nud permanent
    LAN_GUEST_NS=$guest_ns LAN_HOST_IP=$host_ip
    wait_for "the guest's link to carry a ping" 20 \
        ip netns exec "$guest_ns" ping -c 1 -W 1 "$host_ip"
}

# lan_unlink: the LAN's namespace goes, and with it the switch and the filter that run in it,
# ended by their ids.
lan_unlink() {
    local pid
    for pid in $(ip netns pids "$NS_LAN" 2>/dev/null || true); do kill "$pid" 2>/dev/null || true; done
    ip netns del "$NS_LAN" 2>/dev/null || true
}

# lan_plug NAMESPACE DEVICE ADDRESS BRIDGE: a veth from the namespace into a bridge of the LAN's.
lan_plug() {
    ip link add "$2" netns "$1" type veth peer name "$2-lan" netns "$NS_LAN" ||
        fail "no veth pair for $1"
    ip -n "$NS_LAN" link set "$2-lan" master "$4" up
    ip -n "$1" addr add "$3/24" dev "$2"
    ip -n "$1" link set "$2" up
}

# lan_round_trip COUNT: the ping round trips from the guest to the host, "min/avg/max" in ms.
lan_round_trip() {
    ip netns exec "$LAN_GUEST_NS" ping -q -c "$1" -i 0.2 "$LAN_HOST_IP" |
        sed -n 's|.* = \([0-9.]*\)/\([0-9.]*\)/\([0-9.]*\)/.*|\1/\2/\3|p'
}

# pair_meet: the two programs of a two-player game, each from a copy of the run folder with open
# courses and started through $HOST_ON / $GUEST_ON (empty: on this computer), tracing their
# messages to $WORK/host.trace and $WORK/guest.trace; at their titles, the host hosts and the
# guest joins $PAIR_HOST_IP (default $HOST_IP) until the host's room shows it.
pair_meet() {
    open_course_copy "$WORK/host"
    open_course_copy "$WORK/guest"
    set_server "$WORK/guest" "${PAIR_HOST_IP:-$HOST_IP}" 7777
    launch HOST "$WORK/host" "${HOST_ON[@]}" env TALVRIN_NET_TRACE="$WORK/host.trace" "$BIN"
    launch GUEST "$WORK/guest" "${GUEST_ON[@]}" env TALVRIN_NET_TRACE="$WORK/guest.trace" "$BIN"
    place "$HOST_WIN" 0 0
    place "$GUEST_WIN" 0 650
    rest_pointer "$HOST_WIN"
    wait_screen "the title on the host" 15 "$HOST_WIN" host-title on_title
    rest_pointer "$GUEST_WIN"
    wait_screen "the title on the guest" 15 "$GUEST_WIN" guest-title on_title
    click "$HOST_WIN" 500 476   # Network
    wait_screen "the network menu on the host" 10 "$HOST_WIN" host-net on_net_menu
    click "$HOST_WIN" 810 150   # Host
    wait_log HOST "bind 호출 성공" 10
    click "$GUEST_WIN" 500 476  # Network
    wait_screen "the network menu on the guest" 10 "$GUEST_WIN" guest-net on_net_menu
    click "$GUEST_WIN" 840 325  # Join
    wait_screen "the guest in the host's room" 15 "$HOST_WIN" host-room-met rival_shown
}

# pair_ready: the guest presses Ready once and the host's trace shows it came.
pair_ready() {
    click "$GUEST_WIN" 816 423  # Ready
    wait_for "the guest's ready state at the host" 10 grep -q '^r 17 ' "$WORK/host.trace"
}

# pair_race: the guest ready, the host's Start, and the race on the host's window.
pair_race() {
    pair_ready
    click "$HOST_WIN" 816 423   # Start
    wait_screen "the race on the host" 10 "$HOST_WIN" race-host not_in_room
}
