#!/usr/bin/env bash
# talvrin.exe alone in a folder under Wine, without its pictures, sounds and courses: its window
# shows the game's own box ("Talvrin cannot find its files") drawn with the system's font, the
# text names the folder it looked in and goes to standard error too, and the program waits for
# the player: Enter, Escape or a click on OK ends it with 1.
# Usage: windows_lone.sh <talvrin-windows.zip> <run folder>
ZIP=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/windows_lib.bash"

need_wine
start_xvfb 1100x1300
ensure_prefix
unpack "$WORK/unpacked"
CAPTION_BAR=284682

# The box's OK button, wherever the box's text put it: "X Y" of the middle of its face.
ok_button() {
    python3 - "$(image "$1")" "$E2E_DIR" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from pixels import load
image = load(sys.argv[1])
face = bytes.fromhex("E1E1E1")
# Rows crossed by a long run of the face's colour (a letter's edge may have it too).
xs, ys = [], []
for y in range(image.height):
    row, run = image.rows[y], 0
    for x in range(image.width):
        run = run + 1 if row[3 * x:3 * x + 3] == face else 0
        if run == 40:
            xs += [x - 39, x]
            ys.append(y)
print((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2) if xs else print("none")
PY
}
has_box() { [ "$(pixel "$1" 300 197)" = "$CAPTION_BAR" ] && [ "$(ok_button "$1")" != none ]; }

lone() {
    local how=$1 name=lone_$1 at
    mkdir -p "$WORK/$name"
    cp "$GAME_DIR/talvrin.exe" "$WORK/$name/"
    launch_windows "$name" "$WORK/$name"
    GAME_PID=${name}_PID GAME_WIN=${name}_WIN
    GAME_PID=${!GAME_PID} GAME_WIN=${!GAME_WIN}
    place "$GAME_WIN" 0 0
    wait_screen "$name: the box of the missing files" 30 "$GAME_WIN" "$name-box" has_box
    wait_log "$name" "Talvrin cannot find its files: " 10
    in_log "$name" "$name" || fail "$name: the folder it looked in is not named"
    in_log "$name" "talvrin-windows.zip" || fail "$name: how to get the files is not said"
    sleep 1
    alive "$GAME_PID" || fail "$name: the box did not wait"
    case $how in
        enter | escape)
            timeout 3 xdotool windowfocus "$GAME_WIN" 2>/dev/null || true
            xdotool key --window "$GAME_WIN" "$([ "$how" = enter ] && echo Return || echo Escape)" 2>/dev/null ||
                true # the press ends the program: its release may find the window gone
            ;;
        ok)
            at=$(ok_button "$name-box")
            click "$GAME_WIN" ${at% *} ${at#* }
            ;;
    esac
    expect_exit "$name" 1 20
}
lone enter
lone ok
echo "windows_lone: ok (screenshots in $SHOTS)"
