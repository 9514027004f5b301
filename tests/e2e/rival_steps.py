#!/usr/bin/env python3
"""The drawn rival's frame-to-frame steps, from the "d DRAWN START AFTER MICROSECONDS" lines of
one or more race traces (TALVRIN_NET_TRACE).

For each frame: the drawn step (how far the drawn rival moved), the replica's own step (AFTER -
START) and the jump beyond it (drawn step - own step); and the same for the replica itself, which
is what the drawing showed before it was smoothed (its step includes each position message's
correction). A new race starts wherever the replica's x falls back to 0.

    rival_steps.py TRACE...            prints p50/p99/max of each
    rival_steps.py --check TRACE...    and fails if the drawn rival ever stepped back or jumped
                                       more than 15 px beyond its own step, but where the
                                       drawing lay more than 400 px from the replica (a
                                       difference too far to smooth): there it must take the
                                       replica's place at once
"""
import sys

CATCH_UP_MAX = 15
# A difference this large (a race's start, or a replica that flew on alone through a long
# silence of its peer) is taken at once, as the game takes it.
FAR_JUMP = 400


times = {}


def frames(path):
    races, race, last = [], [], None
    for line in open(path):
        parts = line.split()
        if not parts or parts[0] != "d":
            continue
        drawn, start, after = int(parts[1]), int(parts[2]), int(parts[3])
        times.setdefault(path, []).append(int(parts[4]))
        if last is not None and start == 0 and after <= 10 and last[2] > 100:
            races.append(race)
            race = []
        race.append((drawn, start, after))
        last = (drawn, start, after)
    if race:
        races.append(race)
    return races


def percentile(values, p):
    if not values:
        return 0
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def main(argv):
    check = "--check" in argv
    paths = [a for a in argv if a != "--check"]
    drawn_steps, beyond, replica_steps, replica_beyond, gaps = [], [], [], [], []
    faults = []
    forced = 0
    snaps = 0
    for path in paths:
        for race in frames(path):
            # The closest a drawing can stay under the two rules: never back, never more than
            # CATCH_UP_MAX beyond the replica's own step.
            closest = race[0][0]
            for (d0, _s0, a0), (d1, s1, a1) in zip(race, race[1:]):
                own = a1 - s1
                step = d1 - d0
                drawn_steps.append(step)
                beyond.append(step - own)
                replica_steps.append(a1 - a0)
                replica_beyond.append((a1 - a0) - own)
                gaps.append(abs(d1 - a1))
                if abs(a1 - closest) > FAR_JUMP:
                    closest = a1
                else:
                    closest = min(max(a1, closest), closest + max(own, 0) + CATCH_UP_MAX)
                if abs(closest - a1) > 2:
                    forced += 1
                if abs(d0 - s1) > FAR_JUMP:
                    snaps += 1
                    if d1 != a1:
                        faults.append(f"{path}: drawn {d1} after a difference of {d0 - s1} px, "
                                      f"not the replica's {a1}")
                elif step < 0 or step - own > CATCH_UP_MAX:
                    faults.append(f"{path}: drawn step {step} with its own step {own}")
    if not drawn_steps:
        print("no drawn rival in the traces", file=sys.stderr)
        return 1

    def row(name, values):
        absolute = [abs(v) for v in values]
        print(f"  {name:34s} p50 {percentile(absolute, 50):5d}  p99 {percentile(absolute, 99):5d}"
              f"  max {max(absolute):5d}  (min {min(values)})")

    print(f"{len(drawn_steps)} frames")
    row("drawn step", drawn_steps)
    row("drawn beyond its own step", beyond)
    row("unsmoothed step", replica_steps)
    row("unsmoothed beyond its own step", replica_beyond)
    row("drawn - replica", gaps)
    near = sum(1 for v in gaps if v <= 2)
    print(f"  frames with the drawn rival within 2 px of the replica: {near} "
          f"({100 * near / len(gaps):.1f}%)")
    print(f"  frames where no drawing within the rules is within 2 px of the replica: {forced}")
    print(f"  differences over {FAR_JUMP} px taken at once: {snaps}")
    for path in paths:
        stamps = times.get(path, [])
        if len(stamps) > 1:
            rate = (len(stamps) - 1) / ((stamps[-1] - stamps[0]) / 1e6)
            print(f"  {path}: {rate:.1f} rival frames a second")
    backwards = sum(1 for v in replica_steps if v < 0)
    print(f"  unsmoothed steps back: {backwards}; drawn steps back: "
          f"{sum(1 for v in drawn_steps if v < 0)}")
    if check and faults:
        print("\n".join(faults[:10]), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
