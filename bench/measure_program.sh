#!/usr/bin/env bash
# The real program's CPU, peak memory, wake-ups and frame rate under Xvfb, each beside its
# reference in the same run (a minimal SDL program showing 1000 x 600 at 100 fps through the
# window's frame buffer and through SDL's default renderer).
#   bench/measure_program.sh BUILD_DIR [SECONDS]
# Runs in a private network namespace of its own, since the host's room listens on port 7777.
set -euo pipefail
BUILD=$(realpath "${1:?usage: measure_program.sh BUILD_DIR [SECONDS]}")
SECONDS_EACH=${2:-5}
if [ -z "${TALVRIN_OWN_NETWORK:-}" ]; then
    export TALVRIN_OWN_NETWORK=1
    exec unshare -rn bash -c 'ip link set lo up 2>/dev/null || true; exec bash "$0" "$@"' \
        "$0" "$BUILD" "$SECONDS_EACH"
fi
RUN=$BUILD/run
GAME=$RUN/talvrin
REFERENCE=$BUILD/bench/minimal_window
COUNTER=$BUILD/bench/libframe_counter.so
WORK=$(mktemp -d)
PIDS=()
cleanup() {
    for pid in "${PIDS[@]:-}"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
PIDS+=("$!")
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n 1 "$WORK/display")"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
TICKS=$(getconf CLK_TCK)

# start NAME [taskset prefix...] -- COMMAND...: sets PID and WIN.
start() {
    local name=$1
    shift
    : >"$WORK/$name.frames"
    (cd "$RUN" && exec env LD_PRELOAD="$COUNTER" TALVRIN_FRAME_COUNT_FILE="$WORK/$name.frames" \
        "$@" >"$WORK/$name.log" 2>&1) &
    PID=$!
    PIDS+=("$PID")
    WIN=""
    for _ in $(seq 100); do
        WIN=$(xdotool search --all --pid "$PID" --onlyvisible --name '.' 2>/dev/null | head -n 1 || true)
        [ -n "$WIN" ] && break
        sleep 0.1
    done
    [ -n "$WIN" ] || { echo "$name: no window" >&2; exit 1; }
    xdotool windowmove "$WIN" 0 0
}

frames_of() { od -An -tu8 "$WORK/$1.frames" 2>/dev/null | tr -d ' ' || echo 0; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
switches() {
    cat /proc/"$1"/task/*/status | awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {n += $2} END {print n}'
}
main_switches() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/task/$1/status"; }

# measure NAME LABEL: CPU (% of a core), wake-ups a second (all threads, and the main thread's
# voluntary sleeps), frames a second and peak resident memory over SECONDS_EACH.
measure() {
    local name=$1 label=$2 c0 s0 m0 f0 t0 c1 s1 m1 f1 t1 peak
    c0=$(cpu_ticks "$PID"); s0=$(switches "$PID"); m0=$(main_switches "$PID"); f0=$(frames_of "$name")
    t0=$(date +%s.%N)
    sleep "$SECONDS_EACH"
    c1=$(cpu_ticks "$PID"); s1=$(switches "$PID"); m1=$(main_switches "$PID"); f1=$(frames_of "$name")
    t1=$(date +%s.%N)
    peak=$(awk '/^VmHWM/ {print $2}' "/proc/$PID/status")
    awk -v l="$label" -v c=$((c1 - c0)) -v s=$((s1 - s0)) -v m=$((m1 - m0)) -v f=$((f1 - f0)) \
        -v t0="$t0" -v t1="$t1" -v hz="$TICKS" -v peak="$peak" 'BEGIN {
        d = t1 - t0
        printf "%-44s cpu %5.1f %%  wake-ups %6.0f/s (main thread %6.0f/s)  %6.1f fps  peak %4d MB\n",
            l, 100 * c / hz / d, s / d, m / d, f / d, peak / 1024
    }'
}

stop() { kill "$PID" 2>/dev/null || true; wait "$PID" 2>/dev/null || true; }

click() { xdotool mousemove --window "$WIN" "$1" "$2" click 1; sleep 0.3; }

echo "== $(date -u +%FT%TZ), $(nproc) cores, ${SECONDS_EACH} s each, $(uname -r)"
start ref-surface "$REFERENCE" surface
sleep 1
measure ref-surface "reference: window frame buffer"
stop
start ref-renderer "$REFERENCE" renderer
sleep 1
measure ref-renderer "reference: SDL's default renderer"
stop

start title "$GAME"
sleep 2.5   # the intro
measure title "game: title"
stop

start room "$GAME"
sleep 2.5
click 500 476   # Network
click 812 153   # Host
sleep 1
measure room "game: host's room (listening)"
stop

start race "$GAME"
sleep 2.5
click 200 476   # Solo
click 816 423   # Start
sleep 0.5
xdotool mousemove --window "$WIN" 500 300 mousedown 1
# Short: the flyer held against the ceiling is out within a few seconds.
SAVED=$SECONDS_EACH
SECONDS_EACH=2
measure race "game: solo race (2 s, left button held)"
SECONDS_EACH=$SAVED
xdotool mouseup 1
stop

# Three busy processes on the core the program runs on.
CORE=$(( $(nproc) - 1 ))
busy=()
for _ in 1 2 3; do
    taskset -c "$CORE" sh -c 'while :; do :; done' &
    busy+=("$!")
    PIDS+=("$!")
done
start ref-busy taskset -c "$CORE" "$REFERENCE" surface
sleep 1
measure ref-busy "reference, 3 busy processes on its core"
stop
start title-busy taskset -c "$CORE" "$GAME"
sleep 3
measure title-busy "game: title, 3 busy processes on its core"
stop
for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
