#!/usr/bin/env bash
# Replays cross the systems: races recorded by the Windows build's shell tests under Wine are
# checked by the Linux program, and races recorded by the Linux build's are checked by the packed
# talvrin.exe under Wine. The rules are integers, so every frame's state hash agrees; the pictures'
# hashes are compared on their own system only (each draws text with its own fonts).
# Usage: windows_replay.sh <talvrin-windows.zip> <run folder> <Linux talvrin> <test_shell.exe>
#        <Linux test_shell>
ZIP=$(realpath "$1")
RUN=$(realpath "$2")
LINUX_BIN=$(realpath "$3")
WIN_RECORDER=$(realpath "$4")
LINUX_RECORDER=$(realpath -m "$5")
source "$(dirname "$0")/windows_lib.bash"

need_wine
[ -x "$LINUX_RECORDER" ] || fail "no Linux test_shell at $LINUX_RECORDER (the native build needs its tests)"
LINUX_RUN=$(dirname "$LINUX_BIN")
RACES='ShellReplays.ASolo*:ShellReplays.ARace*:ShellReplays.TheHost*:ShellReplays.TheGuest*'
start_xvfb
ensure_prefix
unpack "$WORK/unpacked"

# The shell tests of each system fly the races and keep their files; loopback only.
(cd "$RUN" && TALVRIN_REPLAY_OUT="Z:$WORK/windows" timeout 300 "$WINE" "$WIN_RECORDER" \
    --gtest_filter="$RACES") >"$WORK/record-windows.log" 2>&1 ||
    fail "the Windows build did not record its races"
(cd "$LINUX_RUN" && TALVRIN_REPLAY_OUT="$WORK/linux" SDL_VIDEODRIVER=offscreen \
    SDL_AUDIODRIVER=dummy timeout 120 "$LINUX_RECORDER" --gtest_filter="$RACES") \
    >"$WORK/record-linux.log" 2>&1 || fail "the Linux build did not record its races"

# check NAME CODE TEXT COMMAND...: the check ends with CODE and says TEXT.
check() {
    local name=$1 want=$2 text=$3 code=0
    shift 3
    timeout 200 "$@" >"$WORK/$name.log" 2>&1 || code=$?
    [ "$code" = "$want" ] || fail "$name: ended with $code, not $want: $(grep talvrin: "$WORK/$name.log")"
    grep -qF -- "$text" "$WORK/$name.log" || fail "$name: no line with \"$text\""
    echo "$name: $(grep '^talvrin:' "$WORK/$name.log")"
}

for race in solo ghost host guest; do
    [ -s "$WORK/windows/$race.replay" ] || fail "no Windows replay of the $race race"
    [ -s "$WORK/linux/$race.replay" ] || fail "no Linux replay of the $race race"
    check "linux-checks-windows-$race" 0 "hashes match (state; pictures made on windows-win32)" \
        env -C "$LINUX_RUN" -u DISPLAY SDL_AUDIODRIVER=dummy "$LINUX_BIN" --check-replay \
        "$WORK/windows/$race.replay"
    check "windows-checks-linux-$race" 0 "hashes match (state; pictures made on linux-sdl)" \
        env -C "$GAME_DIR" "$WINE" talvrin.exe --check-replay "Z:$WORK/linux/$race.replay"
done
# Each on its own system compares the pictures too.
check windows-checks-windows 0 "hashes match (state and picture)" \
    env -C "$GAME_DIR" "$WINE" talvrin.exe --check-replay "Z:$WORK/windows/host.replay"
head -c 1000 "$WORK/linux/solo.replay" >"$WORK/cut.replay"
check windows-refuses-cut 2 "cut short" \
    env -C "$GAME_DIR" "$WINE" talvrin.exe --check-replay "Z:$WORK/cut.replay"
echo "windows_replay: ok"
