# What the error-box scripts share (error_box.sh, windows_lone.sh): the game's own box found on a
# screenshot and answered as a player answers it, and the program alone in a folder. Sourced
# after lib.bash (or windows_lib.bash).

# The box's caption bar and the face of its OK button.
CAPTION_BAR=284682
OK_FACE=E1E1E1

# ok_button SHOT: "X Y" of the middle of the OK button's face, wherever the box's text put it;
# "none" without one.
ok_button() {
    python3 - "$(image "$1")" "$E2E_DIR" "$OK_FACE" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from pixels import load
image = load(sys.argv[1])
face = bytes.fromhex(sys.argv[3])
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

# answer_box HOW X Y: Enter, Escape or a click on OK at (X, Y) in $GAME_WIN.
answer_box() {
    case $1 in
        enter | escape)
            timeout 3 xdotool windowfocus --sync "$GAME_WIN" 2>/dev/null || true
            local key
            key=$([ "$1" = enter ] && echo Return || echo Escape)
            xdotool key --window "$GAME_WIN" "$key" 2>/dev/null ||
                true # the press ends the program: its release may find the window gone
            # A release that found the window gone never reached the server: the key would stay
            # down and repeat into the next program's window.
            xdotool keyup "$key" 2>/dev/null || true
            ;;
        ok) click "$GAME_WIN" "$2" "$3" ;;
        *) fail "answer_box: no way \"$1\"" ;;
    esac
}

# The box of the missing files, at the top left of a 1000 x 600 picture, with its OK button.
lone_box() { [ "$(pixel "$1" 300 197)" = "$CAPTION_BAR" ] && [ "$(ok_button "$1")" != none ]; }

# lone HOW: the program alone in a folder, without its pictures, sounds and courses. Its window
# shows the box drawn with the backend's own font, and standard error says the same, naming the
# folder it looked in and how to get the files ($LONE_HOW_TO). The program waits for the player;
# HOW (enter, escape or ok) then ends it with 1. The script sets LONE_PROGRAM (the program file
# put in the folder), LONE_WAIT (the seconds a screen, a line or the end may take) and
# lone_start NAME DIR (starts the program of DIR as NAME); LONE_SHOWN (optional) turns a folder
# into the way the box writes it.
lone() {
    local how=$1 name=lone_$1 at
    mkdir -p "$WORK/$name"
    cp "$LONE_PROGRAM" "$WORK/$name/"
    lone_start "$name" "$WORK/$name"
    GAME_PID=${name}_PID GAME_WIN=${name}_WIN
    GAME_PID=${!GAME_PID} GAME_WIN=${!GAME_WIN}
    place "$GAME_WIN" 0 0
    wait_screen "$name: the box of the missing files" "$LONE_WAIT" "$GAME_WIN" "$name-box" lone_box
    wait_log "$name" "Talvrin cannot find its files: " "$LONE_WAIT"
    local folder=$WORK/$name
    [ -z "${LONE_SHOWN:-}" ] || folder=$($LONE_SHOWN "$folder")
    in_log "$name" "$folder" || fail "$name: the folder it looked in is not named ($folder)"
    in_log "$name" "$LONE_HOW_TO" || fail "$name: how to get the files is not said"
    sleep 1
    alive "$GAME_PID" || fail "$name: the box did not wait"
    at=$(ok_button "$name-box")
    answer_box "$how" ${at% *} ${at#* }
    expect_exit "$name" 1 "$LONE_WAIT"
}
