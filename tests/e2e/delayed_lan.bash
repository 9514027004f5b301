# Two computers of one LAN whose link can be slowed: network namespaces joined by a bridge, the
# guest's cable delayed both ways by vde's wirefilter (this kernel has no netem). Source after
# lib.bash; then `lan_up DELAY_MS JITTER_MS` (0 0: a plain bridge). The host is $HOST_IP in
# $NS_HOST, the guest $GUEST_IP in $NS_GUEST; everything goes at the script's exit.
#
# The guest's veth ends on a bridge of its own with tap A; vde_switch runs on A, wirefilter joins
# that switch to tap B, and B is on the LAN's bridge: every frame between the guest and the LAN
# passes wirefilter, which delays each direction by DELAY +- JITTER ms.

NS_HOST=tlv-host-$$ NS_GUEST=tlv-guest-$$ NS_LAN=tlv-lan-$$
HOST_IP=10.213.9.1 GUEST_IP=10.213.9.2
VDE_DIR=""

lan_down() {
    local ns pid
    # The switch and the filter run in the LAN's namespace; only they are ended, by their ids.
    for pid in $(ip netns pids "$NS_LAN" 2>/dev/null || true); do kill "$pid" 2>/dev/null || true; done
    for ns in "$NS_HOST" "$NS_GUEST" "$NS_LAN"; do ip netns del "$ns" 2>/dev/null || true; done
}

# can_make_lan: root, ip netns, and (for a delay) the vde tools; otherwise the reason.
lan_missing() {
    local probe=tlv-probe-$$
    if [ "$(id -u)" != 0 ] || ! command -v ip >/dev/null || ! ip netns add "$probe" 2>/dev/null; then
        echo "network namespaces cannot be made here (needs root and ip netns)"
        return 0
    fi
    ip netns del "$probe"
    return 1
}

lan_up() {
    local delay=$1 jitter=$2 ns
    EXIT_HOOKS+=(lan_down)
    for ns in "$NS_HOST" "$NS_GUEST" "$NS_LAN"; do
        ip netns add "$ns" || fail "no namespace $ns"
        ip -n "$ns" link set lo up
    done
    ip -n "$NS_LAN" link add lan0 type bridge
    ip -n "$NS_LAN" link set lan0 up
    lan_plug "$NS_HOST" eth-h "$HOST_IP" lan0
    if [ "$delay" = 0 ] && [ "$jitter" = 0 ]; then
        lan_plug "$NS_GUEST" eth-g "$GUEST_IP" lan0
    else
        command -v vde_switch >/dev/null && command -v wirefilter >/dev/null ||
            fail "missing tools: vde_switch wirefilter (scripts/install-deps.sh test)"
        ip -n "$NS_LAN" link add slow0 type bridge
        ip -n "$NS_LAN" link set slow0 up
        lan_plug "$NS_GUEST" eth-g "$GUEST_IP" slow0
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
    host_mac=$(ip -n "$NS_HOST" -o link show eth-h | grep -o 'link/ether [0-9a-f:]*' | cut -d' ' -f2)
    guest_mac=$(ip -n "$NS_GUEST" -o link show eth-g | grep -o 'link/ether [0-9a-f:]*' | cut -d' ' -f2)
    ip -n "$NS_HOST" neigh replace "$GUEST_IP" lladdr "$guest_mac" dev eth-h nud permanent
    ip -n "$NS_GUEST" neigh replace "$HOST_IP" lladdr "$host_mac" dev eth-g nud permanent
    wait_for "the guest's link to carry a ping" 20 \
        ip netns exec "$NS_GUEST" ping -c 1 -W 1 "$HOST_IP"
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
    ip netns exec "$NS_GUEST" ping -q -c "$1" -i 0.2 "$HOST_IP" |
        sed -n 's|.* = \([0-9.]*\)/\([0-9.]*\)/\([0-9.]*\)/.*|\1/\2/\3|p'
}
