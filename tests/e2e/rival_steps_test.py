#!/usr/bin/env python3
"""The drawn-rival check of rival_steps.py on small made-up traces: what it lets pass and what
it must refuse."""
import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rival_steps  # noqa: E402


def flown(start, frames, step=5):
    """A rival drawn on its replica, flying STEP px a frame: (drawn, start, after) rows."""
    rows, x = [], start
    for _ in range(frames):
        rows.append((x + step, x, x + step))
        x += step
    return rows


# Each case: its frames as (drawn, replica at the frame's start, replica after its step).
CASES = [
    ("flying on the replica", flown(100, 20), True),
    ("a correction spread within 15 px of the own step",
     flown(100, 5) + [(135, 150, 155), (150, 155, 160), (160, 160, 165)], True),
    ("a step back", flown(100, 5) + [(122, 125, 130)], False),
    ("16 px beyond the own step", flown(100, 5) + [(146, 125, 130)], False),
    # The replica flew on alone through a long silence, and the next message put it 450 px back:
    # too far to smooth, the drawing takes the replica's place at once.
    ("a far difference taken at once", flown(1000, 5) + [(580, 575, 580)] + flown(580, 5), True),
    ("a far difference left standing", flown(1000, 5) + [(1025, 575, 580)], False),
    ("a far step back without a far difference", flown(1000, 5) + [(575, 1025, 1030)], False),
]


def check(rows):
    with tempfile.NamedTemporaryFile("w", suffix=".trace", delete=False) as trace:
        for i, (drawn, start, after) in enumerate(rows):
            trace.write(f"d {drawn} {start} {after} {i * 10000}\n")
    try:
        with redirect_stdout(io.StringIO()), redirect_stderr(io.StringIO()):
            return rival_steps.main(["--check", trace.name]) == 0
    finally:
        os.unlink(trace.name)


class RivalStepsCheck(unittest.TestCase):
    def test_cases(self):
        for name, rows, passes in CASES:
            with self.subTest(name):
                self.assertEqual(check(rows), passes)


if __name__ == "__main__":
    unittest.main()
