#!/usr/bin/env python3
"""The measuring scripts' CPU reading (bench/cpu_time.py) on made-up /proc folders, and once on
this process's own."""
import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import cpu_time  # noqa: E402

HZ = 100


def stat_line(pid, name, ticks):
    # utime and stime are fields 14 and 15; the name may hold spaces and parentheses.
    fields = [str(pid), f"({name})", "S"] + ["0"] * 10 + [str(ticks - ticks // 3), str(ticks // 3)]
    return " ".join(fields + ["0"] * 30) + "\n"


def made_up_proc(root, pid, ticks, threads, name="talvrin"):
    """threads: {tid: schedstat text, or None for a thread without the file}."""
    base = os.path.join(root, str(pid))
    os.makedirs(os.path.join(base, "task"))
    with open(os.path.join(base, "stat"), "w") as f:
        f.write(stat_line(pid, name, ticks))
    for tid, text in threads.items():
        os.makedirs(os.path.join(base, "task", str(tid)))
        if text is not None:
            with open(os.path.join(base, "task", str(tid), "schedstat"), "w") as f:
                f.write(text)


class Reading(unittest.TestCase):
    # Each case: name, the process's ticks, its threads, the threads read (None: fall back).
    CASES = [
        ("threads in ns", 7, {41: "51000000 2000 30\n", 42: "19123456 0 5\n"},
         {41: 51000000, 42: 19123456}),
        ("a kernel without schedstat", 7, {41: None, 42: None}, None),
        ("one thread without it", 7, {41: "51000000 0 3\n", 42: None}, None),
        ("the scheduler's accounting off", 7, {41: "0 0 0\n"}, None),
        ("a process that has not run yet", 0, {41: "0 0 0\n"}, {41: 0}),
    ]

    def test_threads_summed_or_left_to_the_ticks(self):
        for name, ticks, threads, read in self.CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                made_up_proc(root, 40, ticks, threads)
                snapshot = cpu_time.read(40, root)
                self.assertEqual(snapshot.ticks, ticks)
                self.assertEqual(snapshot.threads, read)
                again = cpu_time.parse(snapshot.line())
                self.assertEqual((again.pid, again.time_ns, again.ticks, again.threads),
                                 (40, snapshot.time_ns, ticks, read))

    def test_a_name_with_spaces_and_parentheses(self):
        with tempfile.TemporaryDirectory() as root:
            made_up_proc(root, 40, 1234, {40: "5 0 0\n"}, name="a (b) 1 2 3")
            self.assertEqual(cpu_time.read(40, root).ticks, 1234)

    def test_a_process_that_has_gone(self):
        with tempfile.TemporaryDirectory() as root:
            self.assertIsNone(cpu_time.read(40, root))


class Spent(unittest.TestCase):
    # Each case: name, (ticks, threads) before and after, the seconds and where they came from.
    CASES = [
        ("a few ms the ticks cannot see", (10, {1: 100_000_000, 2: 5_000_000}),
         (10, {1: 103_500_000, 2: 5_250_000}), 0.00375, cpu_time.SCHEDSTAT),
        ("ticks within their rounding", (10, {1: 100_000_000}), (13, {1: 109_000_000}),
         0.009, cpu_time.SCHEDSTAT),
        ("a thread born in between, counted whole", (10, {1: 100_000_000}),
         (11, {1: 101_000_000, 7: 8_000_000}), 0.009, cpu_time.SCHEDSTAT),
        ("a thread ended in between", (10, {1: 100_000_000, 2: 50_000_000}),
         (15, {1: 102_000_000}), 0.05, cpu_time.TICKS),
        ("a thread born and ended in between", (10, {1: 100_000_000}), (30, {1: 102_000_000}),
         0.2, cpu_time.TICKS),
        ("a thread's number taken again", (10, {1: 100_000_000, 2: 50_000_000}),
         (12, {1: 110_000_000, 2: 1_000_000}), 0.02, cpu_time.TICKS),
        ("no schedstat before", (10, None), (12, {1: 110_000_000}), 0.02, cpu_time.TICKS),
        ("no schedstat after", (10, {1: 100_000_000}), (12, None), 0.02, cpu_time.TICKS),
    ]

    def test_cpu_between_two_snapshots(self):
        for name, before, after, seconds, source in self.CASES:
            with self.subTest(name):
                a = cpu_time.Snapshot(40, 0, *before)
                b = cpu_time.Snapshot(40, 4_000_000_000, *after)
                used, used_from = cpu_time.spent(a, b, HZ)
                self.assertEqual(used_from, source)
                self.assertAlmostEqual(used, seconds, places=9)


class OwnProcess(unittest.TestCase):
    def test_the_scheduler_counts_nanoseconds_agreeing_with_the_ticks(self):
        if not os.path.exists(f"/proc/{os.getpid()}/task/{os.getpid()}/schedstat"):
            self.skipTest("no schedstat on this kernel")
        before = cpu_time.read(os.getpid())
        cpu0 = time.process_time()
        while time.process_time() - cpu0 < 0.3:
            pass
        cpu1 = time.process_time()
        after = cpu_time.read(os.getpid())
        used, source = cpu_time.spent(before, after, os.sysconf("SC_CLK_TCK"))
        self.assertEqual(source, cpu_time.SCHEDSTAT)
        self.assertAlmostEqual(used, cpu1 - cpu0, delta=0.02)


if __name__ == "__main__":
    unittest.main()
