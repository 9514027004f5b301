#!/usr/bin/env bash
# Race after race for a long time: two programs in network namespaces of their own (joined by a
# bridge, or what ROOMS_LINK makes) meet once and race back to back, as the three-race
# end-to-end script does, for MINUTES minutes. Every minute the resident memory, the open files
# and the threads of both programs are sampled into a table. A race that does not end fails the
# run; so does an open file or a thread more at the end than after the first races, or resident
# memory grown by more than SLACK_KB since then. Not part of the test command.
#   bench/soak_rooms.sh [BUILD] [MINUTES] [TABLE]
#   (needs root for ip netns; BUILD defaults to build, MINUTES to 30, TABLE to soak_rooms.txt
#   beside the build)
set -euo pipefail
BUILD=$(realpath "${1:-build}")
MINUTES=${2:-30}
TABLE=$(realpath -m "${3:-$BUILD/soak_rooms.txt}")
SLACK_KB=${SLACK_KB:-1024}
BIN=$BUILD/run/talvrin
RUN=$BUILD/run
export TALVRIN_SHOTS=${TALVRIN_SHOTS:-$BUILD/soak-shots}
E2E=$(cd "$(dirname "$0")/../tests/e2e" && pwd)
source "$E2E/lib.bash"
source "$E2E/rooms_lib.bash"

IMAGE=$RUN/image
need_tools
rooms_network
rooms_start
rooms_meet 1

# field PID NAME: a line of /proc/PID/status, its number.
status_field() { awk -v name="$2:" '$1 == name { print $2 }' "/proc/$1/status"; }
sample() {  # sample MINUTE RACES
    local line="$1 $2" pid
    for pid in "$HOST_PID" "$GUEST_PID"; do
        alive "$pid" || fail "a program ended during the soak"
        line+=" $(status_field "$pid" VmRSS) $(find "/proc/$pid/fd" -mindepth 1 | wc -l)"
        line+=" $(status_field "$pid" Threads)"
    done
    echo "$line" | tee -a "$TABLE"
}
echo "minute races host_rss_kb host_files host_threads guest_rss_kb guest_files guest_threads" |
    tee "$TABLE"

started=$SECONDS
end=$((started + MINUTES * 60))
next_sample=$started
minute=0
races=0
crafts=(2 1 0)
# Sampled with both programs back in their rooms, where each race leaves them, so that the
# samples compare like with like.
while [ "$SECONDS" -lt "$end" ]; do
    if [ "$SECONDS" -ge "$next_sample" ]; then
        sample "$minute" "$races"
        minute=$((minute + 1))
        next_sample=$((started + minute * 60))
    fi
    if [ $((races % 2)) = 0 ]; then winner=$HOST_WIN; else winner=$GUEST_WIN; fi
    # The screenshots of four rounds are kept, the names used again.
    rooms_round "$((races % 4))" "${crafts[$((races % 3))]}" "$winner"
    races=$((races + 1))
done
sample "$minute" "$races"

# After the first races (from minute 2) nothing may grow. Memory swings by the ~12 MB a race
# loads and lets go (the samples fall on either side), so the highest of the last third of the
# samples is held against the highest of the first third.
python3 - "$TABLE" "$SLACK_KB" <<'PY'
import sys
rows = [list(map(int, l.split())) for l in open(sys.argv[1]).read().splitlines()[1:]]
slack = int(sys.argv[2])
after = [r for r in rows if r[0] >= 2] or rows[-1:]
n = max(1, len(after) // 3)
first, last = after[:n], after[-n:]
bad = []
for side, at in (("host", 2), ("guest", 5)):
    a, b = max(r[at] for r in first), max(r[at] for r in last)
    print(f"{side}: highest memory, first third {a} kB, last third {b} kB")
    if b - a > slack:
        bad.append(f"{side} memory's highest grew from {a} to {b} kB")
    for what, i in (("open files", at + 1), ("threads", at + 2)):
        if max(r[i] for r in last) > max(r[i] for r in first):
            bad.append(f"{side} {what} grew")
    rss = [r[at] for r in after]
    print(f"{side}: memory after minute {after[0][0]}: {min(rss)} to {max(rss)} kB; files"
          f" {min(r[at + 1] for r in after)} to {max(r[at + 1] for r in after)}; threads"
          f" {min(r[at + 2] for r in after)} to {max(r[at + 2] for r in after)}")
print(f"races: {rows[-1][1]} in {rows[-1][0]} minutes")
if bad:
    print("GREW: " + "; ".join(bad))
    sys.exit(1)
print("nothing grew")
PY
