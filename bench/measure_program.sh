#!/usr/bin/env bash
# The real program's CPU, its X server's CPU, wake-ups and frame rate under Xvfb, each beside its
# references measured at the same time: the game on a screen and, in the same rounds,
# bench/minimal_window (100 fps through SDL's frame buffer) and bench/plain_present (a whole
# 1000 x 600 picture written and presented every 10 ms through SDL's window surface). Every
# program has an X server of its own, so each server's share is its own client's; each program
# and its server share one core, and the cores turn between rounds. CPU time is the sum of the
# threads' nanoseconds in /proc/PID/task/*/schedstat (bench/cpu_time.py), or the 10 ms ticks of
# /proc/PID/stat where that is missing or a thread ended within the round; the output says
# which.
#   bench/measure_program.sh BUILD_DIR [--seconds S] [--rounds N] [--cores LIST]
#                            [--display :N] [--only SCENARIO,...]
# --seconds: length of one round (default 4); --rounds: rounds per scenario (default 5);
# --cores: the cores to pin to, comma-separated (default the last three this script may use);
# --display: one X server for all (the servers' shares are then not told apart);
# --scaled-size: the window of the scaled scenario (default 2000x1200; at most 2100x1300).
# Scenarios: title help room hidden race pause scaled startup (exec to the first picture, the game
# and minimal_window in turn, each run on one display, ROUNDS * 4 runs each). Every figure is min / median / max over
# the rounds, and each ratio is taken within a round.
# Runs in a private network namespace of its own, since the host's room listens on port 7777.
set -euo pipefail
usage="usage: measure_program.sh BUILD_DIR [--seconds S] [--rounds N] [--cores LIST] [--display :N] [--only LIST] [--scaled-size WxH]"
BUILD=$(realpath "${1:?$usage}")
shift
SECONDS_EACH=4
ROUNDS=5
CORE_LIST=""
ONE_DISPLAY=""
ONLY="title,help,room,hidden,race,pause,scaled,startup"
SCALED_SIZE=2000x1200
while [ $# -gt 0 ]; do
    case $1 in
        --seconds) SECONDS_EACH=$2; shift 2 ;;
        --rounds) ROUNDS=$2; shift 2 ;;
        --cores) CORE_LIST=$2; shift 2 ;;
        --display) ONE_DISPLAY=$2; shift 2 ;;
        --only) ONLY=$2; shift 2 ;;
        --scaled-size) SCALED_SIZE=$2; shift 2 ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
done
if [ -z "${TALVRIN_OWN_NETWORK:-}" ]; then
    export TALVRIN_OWN_NETWORK=1
    # The script's own X servers keep their socket files in a folder of their own: choosing a
    # display in this network, they would see the machine's displays as free and take over (and
    # at their end delete) the socket files that programs of other networks reach them through.
    # A display given with --display is reached through its socket file, so that folder stays.
    own=-rn
    [ -z "$ONE_DISPLAY" ] && unshare -rnm true 2>/dev/null && own=-rnm
    exec unshare "$own" bash -c 'ip link set lo up 2>/dev/null || true
        if [ "$1" = -rnm ]; then
            mkdir -p -m 1777 /tmp/.X11-unix 2>/dev/null
            mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix 2>/dev/null ||
                echo "note: the X socket files of this measure are shared" >&2
            # Its servers are then display 0 or so, and write their compiled keymaps as
            # server-<display>.xkm, which servers of other networks would read as their own.
            [ ! -d /var/lib/xkb ] || mount -t tmpfs tmpfs /var/lib/xkb 2>/dev/null ||
                echo "note: the X keymap folder of this measure is shared" >&2
        fi
        shift; exec bash "$0" "$@"' \
        "$0" "$own" "$BUILD" --seconds "$SECONDS_EACH" --rounds "$ROUNDS" --cores "$CORE_LIST" \
        --display "$ONE_DISPLAY" --only "$ONLY" --scaled-size "$SCALED_SIZE"
fi
[[ $SCALED_SIZE =~ ^[0-9]+x[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }
SCALED_W=${SCALED_SIZE%x*}
SCALED_H=${SCALED_SIZE#*x}
RUN=$BUILD/run
GAME=$RUN/talvrin
MINIMAL=$BUILD/bench/minimal_window
PLAIN=$BUILD/bench/plain_present
COUNTER=$BUILD/bench/libframe_counter.so
CPU_TIME=$(cd "$(dirname "$0")" && pwd)/cpu_time.py
for f in "$GAME" "$MINIMAL" "$PLAIN" "$COUNTER" "$CPU_TIME"; do
    [ -e "$f" ] || { echo "missing $f: build first" >&2; exit 1; }
done
read -r -a ALLOWED <<<"$(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')"
if [ -n "$CORE_LIST" ]; then
    IFS=, read -r -a CORES <<<"$CORE_LIST"
else
    n=${#ALLOWED[@]}
    CORES=("${ALLOWED[@]:$((n > 3 ? n - 3 : 0))}")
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
TICKS=$(getconf CLK_TCK)
# The race's run folder: open sky, so a flyer kept at mid-height lasts the whole measure (the
# frame composes and presents the same pixels' worth as on a course of rock).
cp -r "$RUN" "$WORK/sky"
rm -f "$WORK/sky/talvrin"
printf '0 200' >"$WORK/sky/TileMap/TileMap2.txt"
printf '0 200' >"$WORK/sky/TileMap/TileMap3.txt"

# Per player P: P_PID, P_DISPLAY, P_SERVER (pid of its X server, or empty), P_WIN.
NAMES=()

new_display() {
    local name=$1 file=$WORK/$1.display
    if [ -n "$ONE_DISPLAY" ]; then
        printf -v "${name}_DISPLAY" '%s' "$ONE_DISPLAY"
        printf -v "${name}_SERVER" '%s' ""
        return
    fi
    : >"$file"
    Xvfb -displayfd 3 -screen 0 2100x1300x24 -nolisten tcp -noreset 3>"$file" >/dev/null 2>&1 &
    local server=$!
    PIDS+=("$server")
    for _ in $(seq 200); do [ -s "$file" ] && break; sleep 0.05; done
    printf -v "${name}_DISPLAY" ':%s' "$(head -n 1 "$file")"
    printf -v "${name}_SERVER" '%s' "$server"
}

# player NAME DIR COMMAND...: starts it on a display of its own and waits for its window.
player() {
    local name=$1 dir=$2 pid win display
    shift 2
    new_display "$name"
    display=${name}_DISPLAY
    display=${!display}
    : >"$WORK/$name.frames"
    (cd "$dir" && exec env DISPLAY="$display" LD_PRELOAD="$COUNTER" \
        TALVRIN_FRAME_COUNT_FILE="$WORK/$name.frames" "$@" >"$WORK/$name.log" 2>&1) &
    pid=$!
    PIDS+=("$pid")
    win=""
    for _ in $(seq 150); do
        win=$(DISPLAY=$display xdotool search --all --pid "$pid" --onlyvisible --name '.' 2>/dev/null |
            head -n 1 || true)
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || { echo "$name: no window" >&2; exit 1; }
    DISPLAY=$display xdotool windowmove "$win" 0 0
    printf -v "${name}_PID" '%s' "$pid"
    printf -v "${name}_WIN" '%s' "$win"
    NAMES+=("$name")
}

on() { local d=${1}_DISPLAY; DISPLAY=${!d} "${@:2}"; }
win() { local w=${1}_WIN; echo "${!w}"; }
click() { on "$1" xdotool mousemove --window "$(win "$1")" "$2" "$3" click 1; sleep 0.4; }
key() { on "$1" xdotool key --window "$(win "$1")" "$2"; sleep 0.3; }

to_title() { sleep 3; }     # the intro
to_race() {
    to_title
    click "$1" 200 476      # Solo
    click "$1" 816 423      # Start
    on "$1" xdotool mousemove --window "$(win "$1")" 500 300
    # Climb and fall in turn: the flyer stays near the middle of the sky.
    (
        while :; do
            on "$1" xdotool mousedown 1; sleep 0.12
            on "$1" xdotool mouseup 1; sleep 0.18
        done
    ) 2>/dev/null &
    LIFT=$!
    PIDS+=("$LIFT")
    sleep 1
}

stop_all() {
    local name pid
    for name in "${NAMES[@]}"; do
        pid=${name}_PID
        kill "${!pid}" 2>/dev/null || true
        pid=${name}_SERVER
        [ -n "${!pid}" ] && kill "${!pid}" 2>/dev/null || true
    done
    for pid in $(jobs -p); do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    NAMES=()
}

switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {n += $2} END {print n + 0}'
}
frames_of() { od -An -tu8 "$WORK/$1.frames" 2>/dev/null | tr -d ' ' | grep . || echo 0; }

# measure SCENARIO: ROUNDS rounds of SECONDS_EACH, all players at once, cores turned each round;
# writes one line per player and round to $WORK/rows, and the CPU times of every program and
# X server at the round's start and end to $WORK/cpu.SCENARIO.ROUND.{start,end}.
measure() {
    local scenario=$1 round i name pid server core a b pids
    for round in $(seq "$ROUNDS"); do
        i=0
        pids=()
        for name in "${NAMES[@]}"; do
            core=${CORES[$(((i + round) % ${#CORES[@]}))]}
            pid=${name}_PID
            taskset -a -p -c "$core" "${!pid}" >/dev/null
            pids+=("${!pid}")
            server=${name}_SERVER
            [ -n "${!server}" ] && taskset -a -p -c "$core" "${!server}" >/dev/null &&
                pids+=("${!server}")
            i=$((i + 1))
        done
        sleep 0.5
        declare -A s0 f0
        for name in "${NAMES[@]}"; do
            pid=${name}_PID
            s0[$name]=$(switches "${!pid}"); f0[$name]=$(frames_of "$name")
        done
        python3 "$CPU_TIME" snapshot "${pids[@]}" >"$WORK/cpu.$scenario.$round.start"
        a=$(date +%s.%N)
        sleep "$SECONDS_EACH"
        b=$(date +%s.%N)
        python3 "$CPU_TIME" snapshot "${pids[@]}" >"$WORK/cpu.$scenario.$round.end"
        for name in "${NAMES[@]}"; do
            pid=${name}_PID; server=${name}_SERVER
            echo "$scenario $round $name $a $b ${!pid} ${!server:--} \
$(($(switches "${!pid}") - s0[$name])) $(($(frames_of "$name") - f0[$name])) \
$(awk '/^VmHWM/ {print $2}' "/proc/${!pid}/status")" >>"$WORK/rows"
        done
    done
}

wanted() { [[ ",$ONLY," == *",$1,"* ]]; }

echo "== $(date -u +%FT%TZ), $(nproc) cores, cores ${CORES[*]}, $ROUNDS rounds of ${SECONDS_EACH} s, $(uname -r)"
: >"$WORK/rows"

if wanted title; then
    player game "$RUN" "$GAME"; player minimal "$RUN" "$MINIMAL" surface; player plain "$RUN" "$PLAIN"
    to_title game
    measure title; stop_all
fi
if wanted help; then
    player game "$RUN" "$GAME"; player plain "$RUN" "$PLAIN"
    to_title game; key game F1
    measure help; stop_all
fi
if wanted room; then
    player game "$RUN" "$GAME"; player plain "$RUN" "$PLAIN"
    to_title game; click game 500 476; click game 812 153   # Network, Host
    on game xdotool mousemove --window "$(win game)" 20 20
    measure room; stop_all
fi
if wanted hidden; then
    player game "$RUN" "$GAME"; player plain "$RUN" "$PLAIN"
    to_title game; on game xdotool windowunmap "$(win game)"
    measure hidden; stop_all
fi
if wanted race; then
    player game "$WORK/sky" "$GAME"; player minimal "$RUN" "$MINIMAL" surface
    player plain "$RUN" "$PLAIN"
    to_race game
    measure race; stop_all
fi
if wanted pause; then
    player game "$WORK/sky" "$GAME"; player minimal "$RUN" "$MINIMAL" surface
    player plain "$RUN" "$PLAIN"
    to_race game
    kill "$LIFT"; on game xdotool mouseup 1
    key game Escape
    on game xdotool mousemove --window "$(win game)" 20 20
    measure pause; stop_all
fi
if wanted scaled; then
    player game "$WORK/sky" "$GAME"; player scaled "$WORK/sky" "$GAME"
    to_race game; to_race scaled
    on scaled xdotool windowsize "$(win scaled)" "$SCALED_W" "$SCALED_H"
    measure scaled; stop_all
fi

if wanted startup; then
    new_display start
    : >"$WORK/startup"
    for run in $(seq $((ROUNDS * 4))); do
        for who in game minimal; do
            rm -f "$WORK/first"
            if [ "$who" = game ]; then dir=$RUN; cmd=("$GAME"); else dir=$RUN; cmd=("$MINIMAL" surface); fi
            t0=$(date +%s%N)
            (cd "$dir" && exec env DISPLAY="$start_DISPLAY" LD_PRELOAD="$COUNTER" \
                TALVRIN_FIRST_FRAME_FILE="$WORK/first" taskset -c "${CORES[0]}" "${cmd[@]}" \
                >/dev/null 2>&1) &
            pid=$!
            for _ in $(seq 400); do [ -s "$WORK/first" ] && break; sleep 0.01; done
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
            [ -s "$WORK/first" ] && echo "$who $(( ($(cat "$WORK/first") - t0) / 1000 ))" >>"$WORK/startup"
        done
    done
    kill "$start_SERVER" 2>/dev/null || true
    python3 - "$WORK/startup" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    who, us = line.split()
    runs.setdefault(who, []).append(int(us) / 1000)
print(f"-- exec to the first picture ({len(runs.get('game', []))} runs each, in turn)")
for who, label in [("game", "game"), ("minimal", "minimal_window")]:
    v = runs.get(who, [])
    if v:
        print(f"   {label:22} {min(v):7.1f} / {statistics.median(v):7.1f} / {max(v):7.1f} ms")
g, m = runs.get("game", []), runs.get("minimal", [])
pairs = [a / b for a, b in zip(g, m) if b > 0]
if pairs:
    print(f"   ratio game / minimal_window (run by run) {min(pairs):5.2f} / {statistics.median(pairs):5.2f} / {max(pairs):5.2f}")
PY
fi

python3 - "$WORK" "$TICKS" "$SCALED_W x $SCALED_H" "$(dirname "$CPU_TIME")" <<'PY'
import collections, os, statistics, sys
work, hz, scaled = sys.argv[1], float(sys.argv[2]), sys.argv[3]
sys.path.insert(0, sys.argv[4])
import cpu_time
rows = [l.split() for l in open(os.path.join(work, "rows")) if l.strip()]
refs = {"title": ["minimal", "plain"], "help": ["plain"], "room": ["plain"], "hidden": ["plain"],
        "race": ["minimal", "plain"], "pause": ["minimal", "plain"], "scaled": ["game"]}
label = {"game": "game", "minimal": "minimal_window", "plain": "plain present",
         "scaled": "game at " + scaled}
what = {"title": "the title", "help": "the help page over the title", "room": "the host's room, idle",
        "hidden": "the title, window unmapped", "race": "a solo race", "pause": "a paused race",
        "scaled": "a solo race, 1000 x 600 beside " + scaled}

def snapshots(scenario, round, end):
    path = os.path.join(work, f"cpu.{scenario}.{round}.{end}")
    return {s.pid: s for s in map(cpu_time.parse, open(path)) if s}

def usage(pid, start, end):
    """(% of a core, where it was read from) between the round's two snapshots of PID."""
    if pid == "-":
        return 0.0, None
    a, b = start.get(int(pid)), end.get(int(pid))
    if not a or not b or b.time_ns <= a.time_ns:
        return 0.0, cpu_time.TICKS
    seconds, source = cpu_time.spent(a, b, hz)
    return 100 * seconds / ((b.time_ns - a.time_ns) / 1e9), source

data = collections.defaultdict(dict)  # scenario -> round -> name -> figures
sources = collections.Counter()
for s, r, name, a, b, pid, server, sw, f, peak in rows:
    d = float(b) - float(a)
    start, end = snapshots(s, r, "start"), snapshots(s, r, "end")
    cpu, cpu_from = usage(pid, start, end)
    xcpu, x_from = usage(server, start, end)
    sources.update(w for w in (cpu_from, x_from) if w)
    data[s].setdefault(r, {})[name] = dict(cpu=cpu, server=xcpu, wake=int(sw) / d, fps=int(f) / d,
                                           peak=int(peak) / 1024,
                                           ticks=[cpu_from, x_from].count(cpu_time.TICKS))
if sources:
    print(f"-- CPU time read from /proc/PID/task/*/schedstat (ns) {sources[cpu_time.SCHEDSTAT]} times, "
          f"from the 10 ms ticks of /proc/PID/stat {sources[cpu_time.TICKS]} times")
def mmm(v):
    return f"{min(v):6.2f} / {statistics.median(v):6.2f} / {max(v):6.2f}"
for s in ["title", "help", "room", "hidden", "race", "pause", "scaled"]:
    if s not in data:
        continue
    rounds = data[s]
    print(f"-- {what[s]} (min / median / max over {len(rounds)} rounds)")
    names = list(next(iter(rounds.values())).keys())
    for n in names:
        get = lambda k: [rounds[r][n][k] for r in rounds if n in rounds[r]]
        ticks = sum(get("ticks"))
        print(f"   {label[n]:22} cpu {mmm(get('cpu'))} %   its X server {mmm(get('server'))} %"
              f"   {statistics.median(get('fps')):6.1f} fps  {statistics.median(get('wake')):6.0f} wake-ups/s"
              f"  peak {max(get('peak')):4.0f} MB" + (f"  ({ticks} from ticks)" if ticks else ""))
    subject = "scaled" if s == "scaled" else "game"
    for ref in refs[s]:
        for k, t in [("cpu", "cpu"), ("both", "cpu + X server")]:
            v = []
            for r in rounds:
                g, e = rounds[r].get(subject), rounds[r].get(ref)
                if not g or not e:
                    continue
                top = g["cpu"] + (g["server"] if k == "both" else 0)
                bottom = e["cpu"] + (e["server"] if k == "both" else 0)
                if bottom > 0:
                    v.append(top / bottom)
            if v:
                print(f"   ratio {label[subject]} / {label[ref]:16} ({t:14}) {mmm(v)}")
PY
