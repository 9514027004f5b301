#!/usr/bin/env bash
# A solo race in the real program under Xvfb, on each course: Solo, Start, the left button held.
# The screenshots must show the course scrolling under the camera and the flyer; holding the
# button the flyer hits the ceiling again and again until its health is gone, and the solo room
# comes back. The program runs under /usr/bin/time, and its peak memory must stay under 250 MB.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
source "$(dirname "$0")/lib.bash"

need_tools
command -v /usr/bin/time >/dev/null 2>&1 || fail "no /usr/bin/time"
start_xvfb 171

IMAGE=$RUN/image
PEAK_LIMIT_KB=$((250 * 1024))

# The window of the one program on this display (the timer's pid is not the game's).
launch_timed() {
    local name=$1
    (cd "$RUN" && exec /usr/bin/time -v -o "$WORK/$name.time.log" "$BIN" >"$WORK/$name.log" 2>&1) &
    GAME_PID=$!
    GAME_PIDS+=("$GAME_PID")
    GAME_WIN=""
    for _ in $(seq 100); do
        GAME_WIN=$(xdotool search --name '^Talvrin$' 2>/dev/null | head -n 1 || true)
        [ -n "$GAME_WIN" ] && break
        kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended before it opened its window"
        sleep 0.1
    done
    [ -n "$GAME_WIN" ] || fail "no window titled Talvrin"
    xdotool windowmove "$GAME_WIN" 0 0
    sleep 0.2
}

# shows SHOT PICTURE X Y W H [PX PY]: the region of the screenshot is the picture's.
shows() { [ "$(differing "$@")" = 0 ]; }

wait_for() {
    local what=$1 name=$2 tries=$3
    shift 3
    for _ in $(seq "$tries"); do
        shot "$GAME_WIN" "$name"
        shows "$SHOTS/$name.png" "$@" && return 0
        kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended while waiting for $what"
        sleep 0.25
    done
    fail "no $what (see $SHOTS/$name.png)"
}

ppm() { convert "$1" -depth 8 "ppm:$2"; }

# Pixel questions on screenshots, answered by a small reader of binary PPM files.
cat >"$WORK/pixels.py" <<'PY'
import sys

def read_ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] not in (b"\n", b""):
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    w, h = int(fields[1]), int(fields[2])
    pix = data[pos + 1:pos + 1 + w * h * 3]
    return w, h, [pix[i:i + 3] for i in range(0, len(pix), 3)]

def shift(a_path, b_path):
    # How far the course moved left from shot a to shot b, judged on the bottom rows where
    # only the course is drawn; -1 when no shift up to 600 explains them (a flyer that meets
    # nothing moves 500 pixels a second).
    w, h, a = read_ppm(a_path)
    _, _, b = read_ppm(b_path)
    rows = range(h - 30, h - 5)
    for d in range(0, 601):
        if all(b[y * w + x] == a[y * w + x + d] for y in rows for x in range(200, w - d, 3)):
            return d
    return -1

def find(shot_path, sprite_paths):
    # The first sprite whose opaque pixels (key RGB(1, 0, 0)) nearly all show somewhere in the
    # shot; the label and the gauge may cover a few.
    w, h, shot = read_ppm(shot_path)
    where = {}
    for i, p in enumerate(shot):
        where.setdefault(p, []).append(i)
    for path in sprite_paths:
        sw, sh, sprite = read_ppm(path)
        opaque = [(x, y, sprite[y * sw + x]) for y in range(sh) for x in range(sw)
                  if sprite[y * sw + x] != b"\x01\x00\x00"]
        if not opaque:
            continue
        # Candidates from a few of the sprite's rarest colours in the shot (any one pixel may
        # be under the label).
        anchors = sorted((o for o in opaque if o[2] in where), key=lambda o: len(where[o[2]]))
        candidates = {(i % w - ax, i // w - ay) for ax, ay, anchor in anchors[:5]
                      for i in where[anchor]}
        for ox, oy in sorted(candidates):
            if ox < 0 or oy < 0 or ox + sw > w or oy + sh > h:
                continue
            miss, allowed = 0, len(opaque) // 8
            for x, y, p in opaque:
                if shot[(oy + y) * w + ox + x] != p:
                    miss += 1
                    if miss > allowed:
                        break
            if miss <= allowed:
                return "%s %d %d" % (path.rsplit("/", 1)[-1], ox, oy)
    return "none"

if sys.argv[1] == "shift":
    print(shift(sys.argv[2], sys.argv[3]))
else:
    print(find(sys.argv[2], sys.argv[3:]))
PY

SPRITES=()
for f in 0 1 2 3 4; do SPRITES+=("$WORK/sprite-n$f.ppm"); ppm "$IMAGE/g_4121_img3_frame_00$f.bmp" "$WORK/sprite-n$f.ppm"; done
for f in 1 2 3 4; do SPRITES+=("$WORK/sprite-r$f.ppm"); ppm "$IMAGE/rotate0$f.bmp" "$WORK/sprite-r$f.ppm"; done

# in_room SHOT: the solo room is shown (the part above the Start button, which the pointer may
# highlight).
in_room() { shows "$1" "$IMAGE/SELECT.bmp" 400 0 600 400; }

# race MAP: one race on the course of MAP, from the solo room back to the solo room.
race() {
    local map=$1 scrolled="" seen="" i d where
    click "$GAME_WIN" 816 423   # Start
    # Falling from its start height, before anything can have hit it, the flyer shows whole.
    for i in $(seq 6); do
        shot "$GAME_WIN" "map$map-start-$i"
        in_room "$SHOTS/map$map-start-$i.png" && { sleep 0.1; continue; }
        ppm "$SHOTS/map$map-start-$i.png" "$WORK/start.ppm"
        where=$(python3 "$WORK/pixels.py" find "$WORK/start.ppm" "${SPRITES[@]}")
        if [ "$where" != none ]; then
            seen="$where (shot $i)"
            break
        fi
    done
    [ -n "$seen" ] || fail "no flyer at the start of the race on map $map (see $SHOTS/map$map-start-*.png)"

    xdotool mousedown 1
    sleep 0.8   # the camera follows once the flyer passes x 480
    # The shots back to back first and the questions after: the course moves fast, only shots
    # close together show the shift, and at full speed the flyer held against the ceiling may be
    # out sooner than the questions take.
    local shots=0 WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$GAME_WIN")"
    for i in $(seq 6); do
        xwd -root -silent >"$WORK/race-$i.xwd" || fail "no screenshot of the race on map $map"
    done
    kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended during the race on map $map"
    for i in $(seq 6); do
        convert "xwd:$WORK/race-$i.xwd" -crop "1000x600+$X+$Y" +repage "$SHOTS/map$map-race-$i.png"
        in_room "$SHOTS/map$map-race-$i.png" && break
        shots=$i
    done
    [ "$shots" -ge 2 ] || fail "the race on map $map ended before the course scrolled"
    for i in $(seq "$shots"); do
        ppm "$SHOTS/map$map-race-$i.png" "$WORK/race-$i.ppm"
        if [ "$i" -gt 1 ]; then
            d=$(python3 "$WORK/pixels.py" shift "$WORK/race-$((i - 1)).ppm" "$WORK/race-$i.ppm")
            if [ "$d" -gt 0 ]; then
                scrolled="$d pixels between shots $((i - 1)) and $i"
                break
            fi
        fi
    done
    [ -n "$scrolled" ] || fail "the course does not scroll on map $map (see $SHOTS/map$map-race-*.png)"
    echo "map $map: flyer $seen; course scrolled $scrolled"

    # Pressed against the top the flyer crashes into every wall that reaches it until its health
    # is gone; the pointer still rests on Start.
    for i in $(seq 240); do
        shot "$GAME_WIN" "map$map-after"
        in_room "$SHOTS/map$map-after.png" && break
        kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended during the race on map $map"
        [ "$i" = 240 ] && fail "the race on map $map does not end (see $SHOTS/map$map-after.png)"
        sleep 0.25
    done
    xdotool mouseup 1
    sleep 0.2
}

launch_timed solo
move_to "$GAME_WIN" 20 20
wait_for "title" title 40 "$IMAGE/menu.bmp" 0 390 1000 210
click "$GAME_WIN" 200 476   # Solo
move_to "$GAME_WIN" 20 20
wait_for "solo room" room 12 "$IMAGE/SELECT.bmp" 400 0 600 430

race 2
click "$GAME_WIN" 184 411   # the left map button: map 3
move_to "$GAME_WIN" 20 20
wait_for "map 3 in the room" room-map3 12 "$IMAGE/SELECT3.bmp" 599 430 79 70 79 0
race 3

click "$GAME_WIN" 816 498   # Back
move_to "$GAME_WIN" 20 20
wait_for "title after the room" title-again 40 "$IMAGE/menu.bmp" 0 390 1000 210
click "$GAME_WIN" 825 476   # Exit
wait_exit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || fail "Exit gave $EXIT_CODE"

peak=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$WORK/solo.time.log")
[ -n "$peak" ] || fail "no peak memory from /usr/bin/time"
echo "peak memory of two solo races: $((peak / 1024)) MB"
[ "$peak" -lt "$PEAK_LIMIT_KB" ] || fail "peak memory $((peak / 1024)) MB is not under 250 MB"

echo "solo_race: ok (screenshots in $SHOTS)"
