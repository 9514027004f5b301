#!/usr/bin/env bash
# The game without a pointer, in the real program under Xvfb: every screen reached and left with
# the keys alone (arrows, Tab, Enter, Escape), then a solo race flown by keys to the goal, with a
# pause of its own when another window takes the focus, the race standing still until Enter
# presses Resume. The pointer rests in a corner on no button all the time. The run folder is a
# copy whose easy course is open sky, so the boost key alone reaches the goal.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
E2E_NETWORK=own  # the network menu searches the LAN
source "$(dirname "$0")/lib.bash"

need_tools xlogo
start_xvfb

IMAGE=$RUN/image
PLAY=$WORK/play
mkdir -p "$PLAY/TileMap"
for entry in image sound Sound Config.ini; do ln -s "$RUN/$entry" "$PLAY/$entry"; done
cp "$RUN/TileMap/TileMap3.txt" "$PLAY/TileMap/"
printf '0 200' >"$PLAY/TileMap/TileMap2.txt"

# The highlights the keys light, as the hover lights them: the title's strip, the network
# menu's buttons, the room's Start and Back.
solo_lit() { shows "$1" "$IMAGE/menu2.bmp" 0 425 300 116 0 0; }
network_lit() { shows "$1" "$IMAGE/menu2.bmp" 400 425 200 116 400 0; }
exit_lit() { shows "$1" "$IMAGE/menu2.bmp" 750 425 160 116 750 0; }
host_lit() { on_net_menu "$1" && shows "$1" "$IMAGE/멀티대기실2.bmp" 622 90 330 150 0 90; }
in_solo_room() { same_region "$1" "$IMAGE/SELECT.bmp" 400 0 600 400; }

# Keys go where the focus is, as a player's do.
press() { xdotool key --delay 60 "$@"; }
focus() { timeout 3 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; }
# The pause holds its picture: two screenshots apart show the same.
held_pause() {
    shot "$GAME_WIN" pause-1
    sleep 0.5
    shot "$GAME_WIN" pause-2
    same_region pause-2 pause-1 0 0 1000 600 &&
        shows pause-2 "$IMAGE/pause.bmp" 320 195 360 210 20 20
}
other_window() { xdotool search --name xlogo >/dev/null 2>&1; }

launch GAME "$PLAY"
place "$GAME_WIN" 0 0
rest_pointer "$GAME_WIN"
focus "$GAME_WIN"
wait_screen "the title" 30 "$GAME_WIN" title on_title

# The first arrow shows the focus where it starts, on Solo; the next ones move it.
press Right
wait_screen "Solo lit by the keys" 10 "$GAME_WIN" title-solo solo_lit
press Right
wait_screen "Network lit by the keys" 10 "$GAME_WIN" title-network network_lit
press Return
wait_screen "the network menu" 10 "$GAME_WIN" net on_net_menu
# The address field has the keys; Tab leads to the buttons.
press Tab
wait_screen "Host lit by the keys" 10 "$GAME_WIN" net-host host_lit
press Escape
wait_screen "the title again, left by Escape" 10 "$GAME_WIN" title-back on_title
press Right Right Right
wait_screen "Exit lit by the keys" 10 "$GAME_WIN" title-exit exit_lit
press Left Left
wait_screen "Solo lit again" 10 "$GAME_WIN" title-solo-again solo_lit
press Return
wait_screen "the solo room" 10 "$GAME_WIN" room in_solo_room
press Escape
wait_screen "the title, the room left by Escape" 10 "$GAME_WIN" title-from-room on_title
# A new screen starts at its first button: Enter is Solo, then Start.
press Return
wait_screen "the solo room again" 10 "$GAME_WIN" room-again in_solo_room
press Return
wait_screen "the race" 10 "$GAME_WIN" race-start not_in_room

# Boosting by the key; another window takes the focus and the race pauses by itself.
xdotool keydown space
sleep 2
xlogo -geometry 200x200+1020+0 >"$WORK/xlogo.log" 2>&1 &
GAME_PIDS+=($!)
wait_for "the other window" 10 other_window
OTHER_WIN=$(xdotool search --name xlogo | head -1)
focus "$OTHER_WIN"
xdotool keyup space
wait_log GAME "the window lost the focus: the race pauses" 10
wait_for "the race to stand still under the pause" 10 held_pause
# The focus coming back does not end the pause: Resume does.
focus "$GAME_WIN"
sleep 0.5
shot "$GAME_WIN" pause-focused
same_region pause-focused pause-1 0 0 1000 600 ||
    fail "the pause ended with the focus, before Resume (see $SHOTS/pause-focused.png)"
press Return
wait_log GAME "the race goes on" 10
xdotool keydown space
wait_log_count GAME "the end line shows: GOAL" 1 120
xdotool keyup space
wait_screen "the solo room after the goal" 10 "$GAME_WIN" room-after in_solo_room
press Escape
wait_screen "the title at the end" 10 "$GAME_WIN" title-end on_title
press Right Right Right
wait_screen "Exit lit at the end" 10 "$GAME_WIN" title-exit-end exit_lit
press Return
expect_exit GAME 0 10
echo "keys: every screen by keys, a race to the goal by keys, the focus pause (see $SHOTS)"
