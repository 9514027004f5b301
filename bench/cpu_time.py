#!/usr/bin/env python3
"""CPU time of processes for the measuring scripts, in nanoseconds: the sum over a process's
threads of the first field of /proc/PID/task/TID/schedstat (the scheduler's own count of the
time each thread ran). Where schedstat is missing, utime + stime of /proc/PID/stat in clock
ticks (10 ms each) stand in.

  cpu_time.py snapshot PID...
      one line per process still there: PID MONOTONIC_NS TICKS TID:NS ... ('-' in place of the
      threads where schedstat is missing)

spent() takes two snapshots of one process and gives the CPU used between them and what it
was read from. A thread that ends between the two takes its schedstat with it, while the ticks
keep it: then, and when the ticks show more time than the threads by more than their rounding,
the ticks are used."""
import os
import sys
import time

SCHEDSTAT = "schedstat"
TICKS = "ticks"
# utime and stime are each rounded down to a tick in every reading, so a difference of two
# readings is within two ticks of the time the scheduler counted; one more for the moment
# between reading the threads and the stat file.
TICK_SLACK = 3


class Snapshot:
    def __init__(self, pid, time_ns, ticks, threads):
        self.pid = pid
        self.time_ns = time_ns
        self.ticks = ticks
        self.threads = threads  # {tid: ns}, or None where schedstat is missing

    def line(self):
        if self.threads is None:
            threads = "-"
        else:
            threads = " ".join(f"{tid}:{ns}" for tid, ns in sorted(self.threads.items()))
        return f"{self.pid} {self.time_ns} {self.ticks} {threads}".rstrip()


def parse(line):
    fields = line.split()
    pid, time_ns, ticks = int(fields[0]), int(fields[1]), int(fields[2])
    threads = None
    if fields[3:] != ["-"]:
        threads = {}
        for field in fields[3:]:
            tid, ns = field.split(":")
            threads[int(tid)] = int(ns)
    return Snapshot(pid, time_ns, ticks, threads)


def stat_ticks(text):
    # The command name (field 2) is in parentheses and may hold spaces; utime and stime are
    # fields 14 and 15, the 12th and 13th after it.
    rest = text[text.rindex(")") + 2:].split()
    return int(rest[11]) + int(rest[12])


def read(pid, proc="/proc"):
    """A snapshot of PID, or None when it has gone."""
    base = os.path.join(proc, str(pid))
    threads = {}
    try:
        tids = os.listdir(os.path.join(base, "task"))
    except OSError:
        tids = []
    for tid in tids:
        try:
            with open(os.path.join(base, "task", tid, "schedstat")) as f:
                threads[int(tid)] = int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            # A thread that ends while it is read is left out, as it would be a moment later.
            if not os.path.isdir(os.path.join(base, "task", tid)):
                continue
            threads = None
            break
    try:
        with open(os.path.join(base, "stat")) as f:
            ticks = stat_ticks(f.read())
    except (OSError, ValueError, IndexError):
        return None
    # A kernel built without the scheduler's accounting shows "0 0 0" for every thread.
    if threads is not None and (not threads or (ticks > 0 and not any(threads.values()))):
        threads = None
    return Snapshot(pid, time.monotonic_ns(), ticks, threads)


def spent(before, after, hz):
    """(CPU seconds used between two snapshots of one process, SCHEDSTAT or TICKS)."""
    by_ticks = (after.ticks - before.ticks) / hz
    if before.threads is None or after.threads is None:
        return by_ticks, TICKS
    ns = 0
    for tid, start in before.threads.items():
        end = after.threads.get(tid)
        if end is None or end < start:
            return by_ticks, TICKS
        ns += end - start
    ns += sum(v for tid, v in after.threads.items() if tid not in before.threads)
    # A thread born and ended between the two is seen only in the ticks.
    if by_ticks - ns / 1e9 > TICK_SLACK / hz:
        return by_ticks, TICKS
    return ns / 1e9, SCHEDSTAT


def main(argv):
    if len(argv) < 2 or argv[1] != "snapshot":
        print("usage: cpu_time.py snapshot PID...", file=sys.stderr)
        return 2
    for pid in argv[2:]:
        snapshot = read(int(pid))
        if snapshot:
            print(snapshot.line())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
