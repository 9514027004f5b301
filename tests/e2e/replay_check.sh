#!/usr/bin/env bash
# Replays recorded by one process and checked by another: the shell's test program flies a solo
# race, a race against the ghost, a two-player race from each side (the peer scripted on
# loopback) and a solo race kept in the first format, and keeps their files; the program, with
# no display at all, checks each with --check-replay and says 0. A damaged, a foreign and a
# tampered file, and a file checked beside a changed course, are refused with their reasons and
# codes.
# Usage: replay_check.sh <talvrin> <run folder> <test_shell>
BIN=$(realpath "$1")
RUN=$(realpath "$2")
RECORDER=$(realpath "$3")
E2E_NETWORK=own
source "$(dirname "$0")/lib.bash"

command -v python3 >/dev/null || fail "no python3"

(cd "$RUN" && TALVRIN_REPLAY_OUT="$WORK/made" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    timeout 120 "$RECORDER" --gtest_filter='ShellReplays.*') >"$WORK/record.log" 2>&1 ||
    fail "the races were not recorded"

# check NAME FILE CODE TEXT [FOLDER]: the program, started in FOLDER (default the work folder),
# ends with CODE and prints TEXT.
check() {
    local name=$1 file=$2 want=$3 text=$4 folder=${5:-$WORK} code=0
    (cd "$folder" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
        SDL_AUDIODRIVER=dummy timeout 120 "$BIN" --check-replay "$file") \
        >"$WORK/$name.log" 2>&1 || code=$?
    [ "$code" = "$want" ] || fail "$name: ended with $code, not $want: $(grep talvrin: "$WORK/$name.log")"
    grep -qF -- "$text" "$WORK/$name.log" || fail "$name: no line with \"$text\""
    echo "$name: $code: $(grep '^talvrin:' "$WORK/$name.log")"
}

for race in solo ghost host guest first-format; do
    [ -s "$WORK/made/$race.replay" ] || fail "no replay of the $race race"
    # A path relative to where the program was started.
    check "$race" "made/$race.replay" 0 "hashes match (state and picture)"
done

python3 - "$WORK/made/solo.replay" "$WORK" <<'PY'
import struct, sys
src, work = sys.argv[1], sys.argv[2]
b = bytearray(open(src, "rb").read())
def fnv(data):
    h = 2166136261
    for x in data:
        h = ((h ^ x) * 16777619) & 0xFFFFFFFF
    return h
def reseal(data):
    data[-4:] = struct.pack("<I", fnv(data[:-4]))
    return data
open(f"{work}/cut.replay", "wb").write(b[: len(b) - 100])
flipped = bytearray(b); flipped[len(b) // 2] ^= 0x04
open(f"{work}/flipped.replay", "wb").write(flipped)
foreign = bytearray(b); foreign[4:8] = struct.pack("<I", 7)
open(f"{work}/foreign.replay", "wb").write(foreign)
# The state hash of the fourth recorded frame (frame 30), changed and sealed again: the file is
# whole, the race does not match it.
hashes = len(b) - 4 - 22 * 20
count = struct.unpack_from("<I", b, hashes - 4)[0]
assert count == 22, count
tampered = bytearray(b)
tampered[hashes + 3 * 20 + 4] ^= 1
open(f"{work}/tampered.replay", "wb").write(reseal(tampered))
PY
check cut cut.replay 2 "cut short"
check flipped flipped.replay 2 "damaged (checksum)"
check foreign foreign.replay 2 "format version 7, this game reads 1 to 2"
check tampered tampered.replay 1 "frame 30 differs (state)"
check missing no-such.replay 2 "cannot be read"

# The same run folder with another course map 2: the replay is not of this course.
mkdir -p "$WORK/other/TileMap"
for item in image sound Sound Config.ini; do ln -s "$RUN/$item" "$WORK/other/$item"; done
cp "$RUN"/TileMap/* "$WORK/other/TileMap/"
printf '0 200' >"$WORK/other/TileMap/TileMap2.txt"
check other-course "$WORK/made/solo.replay" 2 "flown with another ./TileMap/TileMap2.txt" "$WORK/other"
echo "replay_check: ok"
