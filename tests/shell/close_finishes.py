#!/usr/bin/env python3
"""Close finishes of a two-player race, staged to the frame: two programs (the shell test
program's CloseFinishSide case, as host and as guest) race over real loopback sockets through a
relay that holds every message a set number of frames, the two stepped in lock step. Each case
puts the flyers at their places at one frame, flies them, and checks what each side showed
against the rules and that one side showed WIN and the other LOSE.

    close_finishes.py TEST_SHELL RUN_DIR [--table]
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading

HOST_START, HOST_OUT, HOST_YOU_OUT = 6, 8, 9
GUEST_START, GUEST_OUT, GUEST_YOU_OUT = 21, 23, 24
GOAL_CAMERA_X = 29000
WALK_STEP = 5
STAGE_TICK = 150
# A full-height lava column: every flyer that reaches it crashes there.
WALL_COLUMN = 40
COURSE_COLUMNS = 60
FINAL = "talvrin: the result shows: "


def write_course(folder):
    rows = []
    for _ in range(9):
        cells = ["25" if c == WALL_COLUMN else "0" for c in range(COURSE_COLUMNS)]
        rows.append(" ".join(cells) + " 200")
    os.makedirs(os.path.join(folder, "TileMap"))
    for name in os.listdir(os.path.join(RUN, "TileMap")):
        src = os.path.join(RUN, "TileMap", name)
        if os.path.isfile(src) and not name.startswith("TileMap2."):
            os.symlink(src, os.path.join(folder, "TileMap", name))
    with open(os.path.join(folder, "TileMap", "TileMap2.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    for name in os.listdir(RUN):
        if name != "TileMap":
            os.symlink(os.path.join(RUN, name), os.path.join(folder, name))


class Link:
    """One direction of the relay: whole messages read from a side, passed on at once until
    the first start message in either direction (or the lock step) holds both, then held."""

    lock = threading.Condition()  # one for both directions: they are held at one moment
    held = False

    def __init__(self, source, target):
        self.source, self.target = source, target
        self.got = []  # (code, bytes) of the held part, in order
        self.read_count = 0  # every message read, free or held
        self.passed = 0  # messages passed on before the hold
        self.queue = []  # [due tick, bytes, code]
        self.taken = 0  # messages of `got` given a due tick
        threading.Thread(target=self.read, daemon=True).start()

    def read_exactly(self, count):
        data = b""
        while len(data) < count:
            part = self.source.recv(count - len(data))
            if not part:
                return None
            data += part
        return data

    def read(self):
        try:
            while True:
                header = self.read_exactly(4)
                if header is None:
                    break
                code = int.from_bytes(header[:2], "little", signed=True)
                length = int.from_bytes(header[2:], "little", signed=True)
                payload = self.read_exactly(length) if length > 0 else b""
                with Link.lock:
                    if code in (HOST_START, GUEST_START):
                        Link.held = True
                    self.read_count += 1
                    if not Link.held:
                        self.target.sendall(header + payload)
                        self.passed += 1
                    else:
                        self.got.append((code, header + payload))
                    Link.lock.notify_all()
        except OSError:
            pass

    def wait_read(self, count):
        """Waits until `count` messages have been read in all; False after 5 s."""
        with Link.lock:
            return Link.lock.wait_for(lambda: self.read_count >= count, timeout=5)


class Side:
    def __init__(self, name, port, folder):
        self.name = name
        self.trace = os.path.join(folder, name + ".trace")
        env = dict(os.environ, TALVRIN_CLOSE_ROLE=name, TALVRIN_CLOSE_PORT=str(port),
                   TALVRIN_NET_TRACE=self.trace)
        self.process = subprocess.Popen(
            [BIN, "--gtest_filter=CloseFinishSide.DISABLED_FlyOneSide",
             "--gtest_also_run_disabled_tests"],
            cwd=folder, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.results = []
        self.delivered = 0
        self.sent_count = 0
        self.trace_file = None

    def line(self):
        """The next answer of the side; the game's result lines are kept on the way."""
        while True:
            text = self.process.stdout.readline()
            if not text:
                raise RuntimeError(f"the {self.name} ended before its answer")
            if text.startswith(FINAL):
                self.results.append(text[len(FINAL):].strip())
            elif text.startswith("side "):
                return text[5:].split()

    def sent(self):
        """How many messages the side has sent so far, from its trace."""
        if self.trace_file is None:
            self.trace_file = open(self.trace)
        while True:
            line = self.trace_file.readline()
            if not line:
                return self.sent_count
            if line.startswith("s "):
                self.sent_count += 1

    def end(self):
        try:
            self.process.stdin.write("end\n")
            self.process.stdin.flush()
        except OSError:
            pass
        try:
            return self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return "hung"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def race(case, delays, exits):
    """Runs one case; `delays(k)` is how many frames the k-th message of a direction is held.
    Each side's exit code is added to `exits`."""
    folder = tempfile.mkdtemp(prefix="talvrin-close-")
    write_course(folder)
    host_port = free_port()
    relay = socket.socket()
    relay.bind(("127.0.0.1", 0))
    relay.listen(1)
    relay.settimeout(20)
    host = Side("host", host_port, folder)
    guest = None
    try:
        assert host.line() == ["listening"], "the host did not listen"
        guest = Side("guest", relay.getsockname()[1], folder)
        to_guest_end, _ = relay.accept()
        to_host_end = socket.create_connection(("127.0.0.1", host_port), timeout=20)
        for s in (to_guest_end, to_host_end):
            s.settimeout(None)
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        Link.held = False
        from_host = Link(to_host_end, to_guest_end)
        from_guest = Link(to_guest_end, to_host_end)
        for side in (host, guest):
            assert side.line() == ["racing"], f"the {side.name} did not come to the race"
        links = {"host": from_host, "guest": from_guest}
        into = {"host": from_guest, "guest": from_host}
        with Link.lock:
            Link.held = True
            # A side counts every message it heard from the start, these too.
            for side in (host, guest):
                side.delivered = into[side.name].passed
        events = {"host": {}, "guest": {}, "x": {"host": {}, "guest": {}}}
        states = {}
        tick = -1
        last_due = {"host": -1, "guest": -1}
        # Whatever the sides sent before the first step counts as sent at tick -1.
        for side in (host, guest):
            assert links[side.name].wait_read(side.sent()), f"the {side.name}'s messages"
            note_sent(links[side.name], side.name, -1, delays, last_due, events)
        tick = 0
        limit = case["ticks"]
        while tick < limit:
            for side in (host, guest):
                link = into[side.name]
                due = [m for m in link.queue if m[0] <= tick]
                link.queue = [m for m in link.queue if m[0] > tick]
                for _, data, code in due:
                    link.target.sendall(data)
                side.delivered += len(due)
            for side in (host, guest):
                words = ["step", str(side.delivered)] + case["inputs"](side.name, tick, states)
                side.process.stdin.write(" ".join(words) + "\n")
                side.process.stdin.flush()
            for side in (host, guest):
                screen, frame, course_x, health, _own_out, _rival_out, _rival_x = map(
                    int, side.line())
                states[side.name] = {"screen": screen, "frame": frame, "x": course_x,
                                     "health": health}
                events["x"][side.name][tick] = course_x
            for side in (host, guest):
                link = links[side.name]
                assert link.wait_read(side.sent()), f"the {side.name}'s messages did not come"
                note_sent(link, side.name, tick, delays, last_due, events)
            tick += 1
            if host.results and guest.results:
                break
        return host.results, guest.results, events
    finally:
        for side in (host, guest):
            if side is not None:
                exits.append((side.name, side.end()))
        relay.close()
        shutil.rmtree(folder, ignore_errors=True)


def note_sent(link, name, tick, delays, last_due, events):
    with Link.lock:
        fresh = link.got[link.taken:]
        for code, data in fresh:
            index = link.taken
            link.taken += 1
            due = max(tick + delays(index), last_due[name])
            last_due[name] = due
            link.queue.append([due, data, code])
            if code in (HOST_OUT, GUEST_OUT):
                events[name].setdefault("out", tick)
            if code in (HOST_YOU_OUT, GUEST_YOU_OUT):
                events[name].setdefault("goal", tick)


def frames_apart(events, kinds):
    """The frames between the two sides' events; where the later one never came (its race
    ended with the first one's goal message), how far behind it flew at the first one's."""
    host_at, guest_at = events["host"].get(kinds[0]), events["guest"].get(kinds[1])
    if host_at is not None and guest_at is not None:
        return abs(host_at - guest_at)
    first, at = ("host", host_at) if host_at is not None else ("guest", guest_at)
    if at is None:
        return None
    other = "guest" if first == "host" else "host"
    return (events["x"][first][at] - events["x"][other][at]) // WALK_STEP


def fixed(frames):
    return lambda k: frames


def jittered(base, spread):
    # A given sequence, the same in every run: base +- spread frames.
    pattern = [0, spread, -spread, 1, -1, spread, 0, -spread // 2, spread // 2, -1]
    return lambda k: max(1, base + pattern[k % len(pattern)])


def staged(host_at, guest_at, host_health=None, guest_health=None, ticks=900):
    """Both hold the lift from the first frame (they fly along the top); at STAGE_TICK each is
    put at its camera place (None: where it is) and given its health (None: as it is); a
    (tick, health) pair gives the health at that tick instead."""
    places = {"host": host_at, "guest": guest_at}
    healths = {"host": host_health, "guest": guest_health}

    def inputs(name, tick, states):
        words = []
        if tick == 0:
            words.append("down")
        if tick == STAGE_TICK and places[name] is not None:
            words += ["camera", str(places[name])]
        health = healths[name]
        if isinstance(health, tuple):
            if tick == health[0]:
                words += ["health", str(health[1])]
        elif health is not None and tick == STAGE_TICK:
            words += ["health", str(health)]
        return words

    return {"inputs": inputs, "ticks": ticks}


def goal_camera(frames_before):
    # At STAGE_TICK the camera is put there; it reaches the goal `frames_before` frames later.
    return GOAL_CAMERA_X - WALK_STEP * frames_before


def expected_goals(ahead, gap, delay):
    """Who wins two goals `gap` frames apart, the one `ahead` first, each goal message `delay`
    frames on the wire: the later one hears of the first goal before its own when the gap is
    more than the delay (it has lost); otherwise the goals crossed and the host wins."""
    if gap > delay:
        return ("win", "lose") if ahead == "host" else ("lose", "win")
    return ("win", "lose")


def main():
    global BIN, RUN
    BIN, RUN = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    DELAY = 4
    cases = []
    for gap in (0, 2, 5, 20):
        for ahead in (("guest", "host") if gap else ("guest",)):
            behind = 60
            places = {ahead: goal_camera(behind), ("host" if ahead == "guest" else "guest"):
                      goal_camera(behind + gap)}
            cases.append((f"goals {gap} frames apart, {ahead} first", gap,
                          staged(places["host"], places["guest"]), fixed(DELAY),
                          expected_goals(ahead, gap, DELAY), ("goal", "goal")))
    # The same goals under a jittered hold (2..6 frames).
    for gap in (0, 2, 5):
        places = {"guest": goal_camera(60), "host": goal_camera(60 + gap)}
        cases.append((f"goals {gap} frames apart, guest first, jitter", gap,
                      staged(places["host"], places["guest"]), jittered(DELAY, 2),
                      None, ("goal", "goal")))
    # Two worn flyers at the wall: each goes out there, spinning; the same place.
    for gap in (0, 3):
        cases.append((f"two deaths at the wall, guest {gap} frames ahead", gap,
                      staged(1000, 1000 + WALK_STEP * gap, 20, 20),
                      fixed(DELAY), ("win", "lose"), ("out", "out")))
    # Out by health in mid-air, at one place or one frame apart: the replica, put back by
    # position messages as old as the hold, is where the flyer went out when its out message
    # comes, as old as the hold too.
    out_tick = STAGE_TICK + 30
    for host_out, guest_out, expected in ((0, 0, ("win", "lose")), (1, 0, ("win", "lose")),
                                          (0, 1, ("lose", "win"))):
        cases.append((f"out in mid-air, host at +{host_out}, guest at +{guest_out} frames",
                      abs(host_out - guest_out),
                      staged(goal_camera(200), goal_camera(200), (out_tick + host_out, 0),
                             (out_tick + guest_out, 0)),
                      fixed(DELAY), expected, ("out", "out")))
    # One goes out by health two frames before the other's goal.
    goal_tick = STAGE_TICK + 60
    cases.append(("guest out 2 frames before the host's goal", 2,
                  staged(goal_camera(60), goal_camera(200), None, (goal_tick - 2, 0)),
                  fixed(DELAY), ("win", "lose"), ("goal", "out")))
    cases.append(("host out 2 frames before the guest's goal", 2,
                  staged(goal_camera(200), goal_camera(60), (goal_tick - 2, 0), None),
                  fixed(DELAY), ("lose", "win"), ("out", "goal")))

    failures = []
    table = ["| case | frames apart (measured) | hold | host showed | guest showed |",
             "|---|---|---|---|---|"]
    only = os.environ.get("TALVRIN_CLOSE_ONLY", "")
    for name, gap, case, delays, expected, kinds in cases:
        if only not in name:
            continue
        exits = []
        host_results, guest_results, events = race(case, delays, exits)
        for side, code in exits:
            if code != 0:
                failures.append(f"{name}: the {side}'s program ended with {code}")
        shown = (host_results[:1] or ["nothing"])[0], (guest_results[:1] or ["nothing"])[0]
        measured = frames_apart(events, kinds)
        hold = "4 frames" if expected is not None or "jitter" not in name else "2..6 frames"
        table.append(f"| {name} | {measured} | {hold} | {shown[0]} | {shown[1]} |")
        if len(host_results) != 1 or len(guest_results) != 1:
            failures.append(f"{name}: results {host_results} / {guest_results}")
        elif sorted(shown) != ["lose", "win"]:
            failures.append(f"{name}: the sides disagree: host {shown[0]}, guest {shown[1]}")
        elif expected is not None and shown != expected:
            failures.append(f"{name}: host {shown[0]}, guest {shown[1]}; the rules say "
                            f"host {expected[0]}, guest {expected[1]}")
        if measured != gap:
            failures.append(f"{name}: staged {gap} frames apart, flown {measured}")
    print("\n".join(table))
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
