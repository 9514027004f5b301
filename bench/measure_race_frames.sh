#!/usr/bin/env bash
# The live race frame: the real program flies solo races under Xvfb (the button pressed and let
# go in turn, the courses taken in turn) with TALVRIN_FRAME_TRACE on, and the time of every race
# frame is gathered into a histogram, beside three plain copies of a 1000 x 600 frame
# (race_bench's BM_CopyThreeFrames) measured on another core at the same time.
#   bench/measure_race_frames.sh BUILD_DIR [--races N] [--cores GAME,REFERENCE] [--display :N]
# A race lasts until the flyer is out or past the goal (at most 75 s).
set -euo pipefail
usage="usage: measure_race_frames.sh BUILD_DIR [--races N] [--cores GAME,REFERENCE] [--display :N]"
BUILD=$(realpath "${1:?$usage}")
shift
RACES=2
CORE_LIST=""
DISPLAY_GIVEN=""
while [ $# -gt 0 ]; do
    case $1 in
        --races) RACES=$2; shift 2 ;;
        --cores) CORE_LIST=$2; shift 2 ;;
        --display) DISPLAY_GIVEN=$2; shift 2 ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
done
RUN=$BUILD/run
GAME=$RUN/talvrin
BENCH=$BUILD/bench/race_bench
read -r -a ALLOWED <<<"$(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')"
if [ -n "$CORE_LIST" ]; then
    IFS=, read -r -a CORES <<<"$CORE_LIST"
else
    n=${#ALLOWED[@]}
    CORES=("${ALLOWED[$((n - 1))]}" "${ALLOWED[$((n > 1 ? n - 2 : 0))]}")
fi
WORK=$(mktemp -d)
PIDS=()
cleanup() {
    for pid in "${PIDS[@]:-}"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
unset SDL_VIDEODRIVER
if [ -n "$DISPLAY_GIVEN" ]; then
    export DISPLAY=$DISPLAY_GIVEN
else
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$WORK/display" \
        >/dev/null 2>&1 &
    PIDS+=("$!")
    for _ in $(seq 200); do [ -s "$WORK/display" ] && break; sleep 0.05; done
    export DISPLAY=":$(head -n 1 "$WORK/display")"
fi

# A run folder of its own: a race's best run is written into it.
cp -r "$RUN" "$WORK/run"
rm -f "$WORK/run/talvrin"
(cd "$WORK/run" && exec env TALVRIN_FRAME_TRACE="$WORK/frames" taskset -c "${CORES[0]}" "$GAME" \
    >"$WORK/game.log" 2>&1) &
GAME_PID=$!
PIDS+=("$GAME_PID")
WIN=""
for _ in $(seq 150); do
    WIN=$(xdotool search --all --pid "$GAME_PID" --onlyvisible --name '.' 2>/dev/null | head -n 1 || true)
    [ -n "$WIN" ] && break
    sleep 0.1
done
[ -n "$WIN" ] || { echo "no window" >&2; exit 1; }
xdotool windowmove "$WIN" 0 0
click() { xdotool mousemove --window "$WIN" "$1" "$2" click 1; sleep 0.4; }

# The reference, repeated on its own core for as long as the races last.
(cd "$RUN" && while :; do
    SDL_VIDEODRIVER=offscreen taskset -c "${CORES[1]}" "$BENCH" --benchmark_filter='^BM_CopyThreeFrames$' \
        --benchmark_min_time=0.5 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g' | grep '^BM_CopyThreeFrames ' || true
done) >"$WORK/reference" &
PIDS+=("$!")

sleep 3      # the intro
click 200 476  # Solo
lines() { wc -l <"$WORK/frames" 2>/dev/null || echo 0; }
for race_no in $(seq "$RACES"); do
    [ "$race_no" -gt 1 ] && click 296 411  # the other course
    click 816 423                          # Start
    xdotool mousemove --window "$WIN" 500 300
    start=$SECONDS
    last=$(lines)
    still=0
    while [ $((SECONDS - start)) -lt 75 ] && [ "$still" -lt 10 ]; do
        xdotool mousedown 1; sleep 0.12; xdotool mouseup 1; sleep 0.18
        now=$(lines)
        if [ "$now" = "$last" ]; then still=$((still + 1)); else still=0; fi
        last=$now
    done
    sleep 4  # the end line, back to the room
done

echo "== $(date -u +%FT%TZ), $RACES races, the game on core ${CORES[0]}, the reference on ${CORES[1]}"
python3 - "$WORK/frames" "$WORK/reference" <<'PY'
import statistics, sys
frames = sorted(int(l.split()[1]) for l in open(sys.argv[1]) if l.strip())
ref = []
for l in open(sys.argv[2]):
    parts = l.split()  # name, time, unit, cpu, unit, iterations
    if len(parts) >= 5:
        ref.append(float(parts[3]) / (1000 if parts[4] == "ns" else 1))
if not frames:
    sys.exit("no race frames were traced")
pick = lambda q: frames[min(len(frames) - 1, int(q * len(frames)))]
print(f"live race frame: {len(frames)} frames  p50 {pick(0.5)} us  p90 {pick(0.9)} us"
      f"  p99 {pick(0.99)} us  max {frames[-1]} us")
edges = [0, 100, 200, 300, 400, 500, 700, 1000, 1500, 2000, 5000, 10**9]
for lo, hi in zip(edges, edges[1:]):
    n = sum(1 for f in frames if lo <= f < hi)
    label = f"{lo}-{hi} us" if hi < 10**9 else f">= {lo} us"
    print(f"   {label:>14} {n:6} {'#' * int(60 * n / len(frames))}")
if ref:
    r = statistics.median(ref)
    print(f"reference, three 1000 x 600 memcpy: {min(ref):.0f} / {r:.0f} / {max(ref):.0f} us"
          f" (min / median / max of {len(ref)} runs)")
    print(f"ratio of the medians: {pick(0.5) / r:.2f}")
PY
