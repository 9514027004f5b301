#!/usr/bin/env bash
# Race after race with a friend: two programs in network namespaces of their own, joined by a
# link (a bridge, or what ROOMS_LINK makes), race three times in a row. Before each race the
# guest takes another craft; both rooms show the other's craft before and after every race, one
# press of Ready lets the host start, and each race ends with one WIN and one LOSE.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/rooms_lib.bash"

IMAGE=$RUN/image
need_tools
rooms_network
rooms_start
rooms_meet 1
rooms_round 1 2 "$HOST_WIN"
rooms_round 2 1 "$GUEST_WIN"
rooms_round 3 0 "$HOST_WIN"
echo "rooms, three races: ok"
