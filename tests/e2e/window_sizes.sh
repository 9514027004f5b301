#!/usr/bin/env bash
# The real program's window under Xvfb: its X11 class and icon, the picture scaled to fit a
# window of another size with its aspect kept (bars around it), clicks at scaled positions
# reaching the buttons they are over, and fullscreen on and off with F11 and Alt+Enter.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/lib.bash"

need_tools
command -v xprop >/dev/null 2>&1 || fail "no xprop (apt-get install x11-utils)"

# A screen large enough for a window twice the picture's size.
start_xvfb 2560x1440

IMAGE=$RUN/image

# The picture's place in a client area, as the game fits it: "X Y W H".
fit_of() {
    python3 - "$1" "$2" <<'PY'
import sys
cw, ch = int(sys.argv[1]), int(sys.argv[2])
if cw * 600 >= ch * 1000:
    h, w = ch, (ch * 1000 + 300) // 600
else:
    w, h = cw, (cw * 600 + 500) // 1000
print((cw - w) // 2, (ch - h) // 2, w, h)
PY
}

geometry() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$GAME_WIN")"
    echo "$X $Y $WIDTH $HEIGHT"
}

# picture_shot NAME: the picture as the window shows it at its present size, sampled back to
# 1000 x 600 at the scaled positions; the whole client area is kept as NAME-window.png.
picture_shot() {
    local name=$1 x y w h fx fy fw fh
    read -r x y w h <<<"$(geometry)"
    read -r fx fy fw fh <<<"$(fit_of "$w" "$h")"
    xwd -root -silent | convert xwd:- -crop "${w}x${h}+$x+$y" +repage "$SHOTS/$name-window.png" ||
        fail "no screenshot for $name"
    convert "$SHOTS/$name-window.png" -crop "${fw}x${fh}+$fx+$fy" +repage -sample '1000x600!' \
        "$SHOTS/$name.png"
}

# click_at X Y: a click on the picture's point (X, Y), wherever the window shows it now.
click_at() {
    local x y w h fx fy fw fh
    read -r x y w h <<<"$(geometry)"
    read -r fx fy fw fh <<<"$(fit_of "$w" "$h")"
    click "$GAME_WIN" $((fx + $1 * fw / 1000)) $((fy + $2 * fh / 600))
    move_to "$GAME_WIN" 2 2
}

# sized_as WxH: the window's client area has that size.
sized_as() { [ "$(window_size "$GAME_WIN")" = "$1" ]; }

resize_to() {
    xdotool windowsize "$GAME_WIN" "$1" "$2"
    wait_for "the window to take the size $1x$2" 10 sized_as "$1x$2"
}

is_title() {
    [ "$(differing "$1" "$IMAGE/menu.bmp" 0 0 181 600)" = 0 ] &&
        [ "$(differing "$1" "$IMAGE/menu.bmp" 819 0 181 600)" = 0 ] &&
        [ "$(differing "$1" "$IMAGE/menu.bmp" 0 390 1000 210)" = 0 ]
}
is_room() { [ "$(differing "$1" "$IMAGE/SELECT.bmp" 400 0 600 430)" = 0 ]; }

# wait_picture WHAT NAME: picture shots until the test WHAT holds, for up to 10 seconds.
picture_is() { picture_shot "$2" && "$1" "$SHOTS/$2.png"; }
wait_picture() {
    alive "$GAME_PID" || fail "the program ended while waiting for $2"
    wait_for "$1 (see $SHOTS/$2.png)" 10 picture_is "$1" "$2"
}

# The bars around the picture are black; NAME-window.png is the client area.
bars_black() {
    local name=$1 x y w h fx fy fw fh
    read -r x y w h <<<"$(geometry)"
    read -r fx fy fw fh <<<"$(fit_of "$w" "$h")"
    if [ "$fx" -gt 0 ]; then
        [ "$(pixel "$SHOTS/$name-window.png" 0 $((h / 2)))" = 000000 ] || return 1
        [ "$(pixel "$SHOTS/$name-window.png" $((fx - 1)) 10)" = 000000 ] || return 1
        [ "$(pixel "$SHOTS/$name-window.png" $((w - 1)) $((h - 1)))" = 000000 ] || return 1
    fi
    if [ "$fy" -gt 0 ]; then
        [ "$(pixel "$SHOTS/$name-window.png" $((w / 2)) 0)" = 000000 ] || return 1
        [ "$(pixel "$SHOTS/$name-window.png" 10 $((fy - 1)))" = 000000 ] || return 1
        [ "$(pixel "$SHOTS/$name-window.png" $((w / 2)) $((h - 1)))" = 000000 ] || return 1
    fi
}

launch GAME "$RUN"
place "$GAME_WIN" 0 0
[ "$(window_size "$GAME_WIN")" = 1000x600 ] || fail "client area is $(window_size "$GAME_WIN")"
xdotool mousemove --window "$GAME_WIN" 2 2

# 1. Class and icon, read back from the window's properties.
class=$(xprop -id "$GAME_WIN" WM_CLASS)
[[ "$class" == *'"Talvrin"' ]] || fail "the window class is not Talvrin: $class"
icon=$(xprop -id "$GAME_WIN" -notype 32c _NET_WM_ICON)
[[ "$icon" == "_NET_WM_ICON = 32, 32, "* ]] || fail "no 32 x 32 window icon: ${icon:0:100}"
# Painted in the middle, clear in the corner: the emblem, not an empty square.
read -r -a words <<<"${icon//,/ }"
[ "${words[4]}" = 0 ] || fail "the icon's corner is not clear"
[ $((words[4 + 16 * 32 + 16] >> 24 & 255)) = 255 ] || fail "the icon's middle is not painted"
wait_picture is_title title-1000x600

# 2. Wider than the picture's aspect: the picture at its own size between two bars.
resize_to 1400 600
wait_picture is_title title-1400x600
bars_black title-1400x600 || fail "the bars of 1400 x 600 are not black"
click_at 200 476   # Solo
wait_picture is_room room-1400x600
click_at 816 498   # Back
wait_picture is_title title-again-1400x600

# 3. Twice the size: every pixel twice as wide and high, clicks halved back.
resize_to 2000 1200
wait_picture is_title title-2000x1200
click_at 200 476   # Solo
wait_picture is_room room-2000x1200
click_at 640 230   # the middle button: craft 2
click_at 184 411   # the left map button: map 3
# The room shows the left map button's map 3 and the middle button's craft 2.
craft2_map3() {
    local frame
    [ "$(differing "$1" "$IMAGE/SELECT3.bmp" 599 430 79 70 79 0)" = 0 ] || return 1
    for frame in 0 1 2 3; do
        [ "$(keyed_differing "$1" "$IMAGE/g_4121_img3_frame_02$frame.bmp" 145 147 \
            "$IMAGE/SELECT.bmp")" = 0 ] && return 0
    done
    return 1
}
wait_picture craft2_map3 room-craft2-map3-2000x1200
# 4. Fullscreen on the screen's size and back with no window manager to act on a fullscreen
# request: the game covers the screen itself, and gives the window back whole.
read -r _ _ screen_w screen_h <<<"$(xdotool getdisplaygeometry | awk '{print 0, 0, $1, $2}')"
# The fullscreen picture: black bars around it, the picture in the middle.
fullscreen_shown() {
    picture_shot fullscreen && bars_black fullscreen &&
        [ "$(pixel "$SHOTS/fullscreen-window.png" $((screen_w / 2)) $((screen_h / 2)))" != 000000 ]
}
resize_to 1000 600
place "$GAME_WIN" 40 30
point_at "$GAME_WIN"
xdotool key --window "$GAME_WIN" F11
wait_for "F11 without a window manager to cover the screen" 10 sized_as "${screen_w}x$screen_h"
[ "$(geometry)" = "0 0 $screen_w $screen_h" ] || fail "fullscreen lies at $(geometry)"
wait_for "the fullscreen picture between black bars (see $SHOTS/fullscreen-window.png)" 10 \
    fullscreen_shown
xdotool key --window "$GAME_WIN" F11
wait_for "F11 again to give the window back" 10 sized_as 1000x600
# Size and place come back as two requests, so the place may follow the size a moment later.
placed_back() { [ "$(geometry)" = "40 30 1000 600" ]; }
wait_for "the window back where it was, at 40 30" 10 placed_back
# The whole picture at its own size, nothing scaled or cut.
wait_picture is_room room-after-fullscreen
[ "$(differing "$SHOTS/room-after-fullscreen-window.png" "$IMAGE/SELECT.bmp" 400 0 600 430)" = 0 ] ||
    fail "the window does not show the whole picture after fullscreen"

click_at 816 423   # Start
not_room() { ! is_room "$1"; }
wait_picture not_room race-2000x1200
kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended on Start"

# 5. Fullscreen under a window manager as on a desktop, and back.
if command -v openbox >/dev/null 2>&1; then
    openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    GAME_PIDS+=("$!")
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    wait_for "openbox to manage the display" 10 wm_running
    # It takes over the windows already shown after it says it runs: a fullscreen request sent
    # to a window it does not manage yet is lost.
    wm_manages() { xprop -id "$GAME_WIN" WM_STATE 2>/dev/null | grep -q 'window state'; }
    wait_for "openbox to manage the game's window" 30 wm_manages
    resize_to 1000 600
    # A player's keys reach only the focused window, and the game drops the rest: under load the
    # manager can hand the focus over late, so each key waits for it.
    has_focus() {
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$GAME_WIN" ] && return 0
        xdotool windowactivate "$GAME_WIN" 2>/dev/null
        return 1
    }
    focused_key() {
        wait_for "the window to take the focus before $1" 30 has_focus
        xdotool key --window "$GAME_WIN" "$1"
    }
    focused_key F11
    wait_for "F11 to make the window fullscreen" 30 sized_as "${screen_w}x$screen_h"
    wait_for "the fullscreen picture between black bars (see $SHOTS/fullscreen-window.png)" 10 \
        fullscreen_shown
    focused_key alt+Return
    wait_for "Alt+Enter to leave fullscreen" 30 sized_as 1000x600
    focused_key F11
    wait_for "F11 again under the window manager" 30 sized_as "${screen_w}x$screen_h"
    focused_key F11
    wait_for "F11 to leave fullscreen under the window manager" 30 sized_as 1000x600
else
    echo "window_sizes: no openbox, fullscreen not tried (apt-get install openbox)" >&2
fi

close_window "$GAME_WIN" || fail "could not ask the window to close"
expect_exit GAME 0 10
echo "window_sizes: ok (screenshots in $SHOTS)"
