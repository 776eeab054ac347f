#!/usr/bin/env python3
"""Kills each of halvex's file writers at random instants and checks what is left on disk.

For each target (autoexec.cfg, cs2_video.txt, a 20 MB localconfig.vdf, a session file, an
optimizer undo record) the writer runs as its own process against a simulated machine and gets
SIGKILL after a random delay spread over its whole run. After every kill the target must be
either the old file or the new one, every backup must equal a version the target once had, and
the next write must remove the temporary file the killed one left. After the last run one more
write goes through uninterrupted, and no temporary file may remain.

Usage: bench/kill_writers.py [--runs N] [--halvex PATH] [--seed S]
Prints one table row per target; exit status 1 when any count that must be zero is not.
"""
import argparse
import hashlib
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TEMP = re.compile(r"\.tmp-p?\d+-\d+$|\.(copy|link)-tmp$")


def digest(data):
    return hashlib.sha256(data).hexdigest()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def temp_files(*dirs):
    found = []
    for d in dirs:
        if os.path.isdir(d):
            found += [os.path.join(d, n) for n in os.listdir(d) if TEMP.search(n)]
    return found


class Rig:
    def __init__(self, halvex, root):
        self.halvex = halvex
        self.root = root
        self.appdata = os.path.join(root, "appdata")
        os.makedirs(self.appdata, exist_ok=True)
        self.clock_s = 1_700_000_000

    def machine(self, clock=False):
        m = {
            "env": {"APPDATA": self.appdata},
            "registry": {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\Dwm": {}},
            "system": {
                "cpus": [{"brand": "Test CPU", "mhz": 3000}] * 4,
                "physical_cores": 4,
                "cpu_usage_percent": 10.0,
                "memory": {"total_bytes": 17179869184, "available_bytes": 8589934592},
                "processes": [],
            },
        }
        if clock:
            # A distinct second per run, so that every undo record gets a name of its own.
            self.clock_s += 1
            m["clock"] = {"start_ms": self.clock_s * 1000}
        path = os.path.join(self.root, "machine.json")
        with open(path, "w") as f:
            json.dump(m, f)
        return path

    def start(self, args, stdin_text=None, clock=False):
        return subprocess.Popen(
            [self.halvex, "--platform", "sim:" + self.machine(clock)] + args,
            stdin=subprocess.PIPE if stdin_text is not None else subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        ), stdin_text

    def run(self, args, stdin_text=None, clock=False, kill_after=None):
        """Runs the writer; kills it after kill_after seconds when given. Returns (killed, seconds)."""
        proc, text = self.start(args, stdin_text, clock)
        t0 = time.monotonic()
        if text is not None:
            try:
                proc.stdin.write(text.encode())
                proc.stdin.close()
            except BrokenPipeError:
                pass
        if kill_after is None:
            proc.wait()
            return False, time.monotonic() - t0
        try:
            proc.wait(timeout=kill_after)
            return False, time.monotonic() - t0
        except subprocess.TimeoutExpired:
            proc.send_signal(signal.SIGKILL)
            proc.wait()
            return True, time.monotonic() - t0


class Target:
    """One file writer under test: how to make its next version and what counts as intact."""

    name = ""

    def __init__(self, rig):
        self.rig = rig
        self.versions = set()  # digests of every content the target ever had
        self.corrupted = self.bad_backups = self.left_after_next = 0
        self.left_by_kill = 0
        self.killed = 0

    def dirs(self):
        return []

    def check(self):
        pass

    def backups(self):
        return []

    def step(self, k, kill_after):
        killed, _ = self.rig.run(*self.command(k), kill_after=kill_after)
        self.killed += killed
        self.check()
        for b in self.backups():
            if digest(read(b)) not in self.versions:
                self.bad_backups += 1
        return killed


class Autoexec(Target):
    name = "autoexec.cfg"

    def __init__(self, rig):
        super().__init__(rig)
        self.cfg = os.path.join(rig.root, "cfg")
        os.makedirs(self.cfg)
        self.file = os.path.join(self.cfg, "autoexec.cfg")
        self.content = self.text(0)
        with open(self.file, "w") as f:
            f.write(self.content)
        self.versions.add(digest(self.content.encode()))
        self.pending = None

    @staticmethod
    def text(k):
        return "\n".join(["// version %d" % k] + ["bind \"%d\" \"slot%d\"" % (i, k) for i in range(2000)])

    def command(self, k):
        self.pending = self.text(k)
        self.versions.add(digest(self.pending.encode()))
        args = {"cfgPath": self.cfg, "lines": self.pending.split("\n")}
        return ["call", "write_autoexec", json.dumps(args)], None

    def check(self):
        now = read(self.file).decode()
        if now not in (self.content, self.pending):
            self.corrupted += 1
        self.content = now

    def dirs(self):
        return [self.cfg, os.path.join(self.rig.appdata, "Korvane", "backups")]

    def backups(self):
        d = os.path.join(self.rig.appdata, "Korvane", "backups")
        return [os.path.join(d, n) for n in os.listdir(d) if n.endswith(".cfg")] if os.path.isdir(d) else []


class Video(Target):
    name = "cs2_video.txt"

    def __init__(self, rig):
        super().__init__(rig)
        self.dir = os.path.join(rig.root, "user")
        os.makedirs(self.dir)
        self.file = os.path.join(self.dir, "cs2_video.txt")
        entries = "".join('\t"setting.extra_%d"\t\t"%d"\n' % (i, i) for i in range(200))
        self.content = '"video.cfg"\n{\n\t"Version"\t\t"16"\n' + entries + "}"
        with open(self.file, "w") as f:
            f.write(self.content)
        self.versions.add(digest(self.content.encode()))
        self.pending = None

    def command(self, k):
        # The new version is the old one with the width set to k, appended the first time.
        key = '\t"setting.defaultres"\t\t"'
        if key in self.content:
            self.pending = re.sub(r'(\t"setting\.defaultres"\t\t")\d+', lambda m: m.group(1) + str(1000 + k), self.content)
        else:
            self.pending = self.content[:-1] + key + str(1000 + k) + '"\n}'
        self.versions.add(digest(self.pending.encode()))
        args = {"userdataCfgPath": self.dir, "config": {"resolution_width": 1000 + k}}
        return ["call", "write_video_config", json.dumps(args)], None

    def check(self):
        now = read(self.file).decode()
        if now not in (self.content, self.pending):
            self.corrupted += 1
        self.content = now

    def dirs(self):
        return [self.dir]

    def backups(self):
        bak = self.file + ".bak"
        return [bak] if os.path.exists(bak) else []


class LocalConfig(Target):
    name = "localconfig.vdf (20 MB)"

    def __init__(self, rig):
        super().__init__(rig)
        self.steam = os.path.join(rig.root, "steam")
        self.dir = os.path.join(self.steam, "userdata", "1", "config")
        os.makedirs(self.dir)
        self.file = os.path.join(self.dir, "localconfig.vdf")
        block = '\t\t\t\t\t"%d"\n\t\t\t\t\t{\n\t\t\t\t\t\t"LastPlayed"\t\t"1700000000"\n\t\t\t\t\t\t"Playtime"\t\t"%d"\n\t\t\t\t\t}\n'
        parts = ['"UserLocalConfigStore"\n{\n\t"Software"\n\t{\n\t\t"Valve"\n\t\t{\n\t\t\t"Steam"\n\t\t\t{\n\t\t\t\t"apps"\n\t\t\t\t{\n']
        size = 0
        i = 1000
        while size < 20 * 1024 * 1024:
            b = block % (i, i)
            parts.append(b)
            size += len(b)
            i += 1
        parts.append('\t\t\t\t\t"730"\n\t\t\t\t\t{\n\t\t\t\t\t\t"LaunchOptions"\t\t"-v0"\n\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}')
        self.content = "".join(parts).encode()
        with open(self.file, "wb") as f:
            f.write(self.content)
        self.versions.add(digest(self.content))
        self.pending = None

    def command(self, k):
        self.pending = re.sub(rb'"LaunchOptions"\t\t"[^"]*"', b'"LaunchOptions"\t\t"-v%d"' % k, self.content)
        self.versions.add(digest(self.pending))
        args = {"steamPath": self.steam, "steamId": "1", "options": "-v%d" % k}
        return ["call", "set_cs2_launch_options", json.dumps(args)], None

    def check(self):
        now = read(self.file)
        if now not in (self.content, self.pending):
            self.corrupted += 1
        self.content = now

    def dirs(self):
        return [self.dir]

    def backups(self):
        bak = os.path.join(self.dir, "localconfig.vdf.bak")
        return [bak] if os.path.exists(bak) else []


class Sessions(Target):
    name = "session file"

    def __init__(self, rig, stats):
        super().__init__(rig)
        self.dir = os.path.join(rig.appdata, "Korvane", "sessions")
        frame = json.dumps({"command": "record_frame", "args": {"stats": stats}})
        self.input = "\n".join(
            [json.dumps({"command": "start_recording"})] + [frame] * 300 + [json.dumps({"command": "stop_recording"})]
        ) + "\n"

    def command(self, k):
        return ["batch"], self.input

    def check(self):
        if not os.path.isdir(self.dir):
            return
        for n in os.listdir(self.dir):
            if not n.endswith(".json"):
                continue
            try:
                data = json.loads(read(os.path.join(self.dir, n)))
                if "info" not in data or "frames" not in data:
                    self.corrupted += 1
            except ValueError:
                self.corrupted += 1

    def step(self, k, kill_after):
        before = set(os.listdir(self.dir)) if os.path.isdir(self.dir) else set()
        killed = super().step(k, kill_after)
        # Checked files are not checked again.
        after = set(os.listdir(self.dir)) if os.path.isdir(self.dir) else set()
        for n in after - before:
            if n.endswith(".json"):
                os.remove(os.path.join(self.dir, n))
        return killed

    def dirs(self):
        return [self.dir]


class UndoRecords(Target):
    name = "undo record"

    def __init__(self, rig):
        super().__init__(rig)
        self.dir = os.path.join(rig.appdata, "Korvane", "optimizer-backups")

    def command(self, k):
        return ["call", "disable_mpo"], None

    def step(self, k, kill_after):
        killed, _ = self.rig.run(["call", "disable_mpo"], clock=True, kill_after=kill_after)
        self.killed += killed
        self.check()
        return killed

    def check(self):
        if not os.path.isdir(self.dir):
            return
        for n in os.listdir(self.dir):
            if n.endswith(".json"):
                try:
                    data = json.loads(read(os.path.join(self.dir, n)))
                    if "label" not in data or "entries" not in data:
                        self.corrupted += 1
                except ValueError:
                    self.corrupted += 1
                os.remove(os.path.join(self.dir, n))

    def dirs(self):
        return [self.dir]


def exercise(target, runs, rng, progress=0):
    # How long one uninterrupted run takes: the kills are spread over that span.
    spans = []
    for k in range(1, 4):
        t0 = time.monotonic()
        target.step(k, None)
        spans.append(time.monotonic() - t0)
    span = sorted(spans)[1] * 1.2
    t_start = time.monotonic()
    for k in range(4, 4 + runs):
        killed = target.step(k, rng.uniform(0, span))
        left = temp_files(*target.dirs())
        target.left_by_kill += bool(left) and killed
        # The next write removes what a killed one left.
        target.step(100000 + k, None)
        target.left_after_next += len([p for p in temp_files(*target.dirs()) if p in left])
        done = k - 3
        if progress and done % progress == 0 and done < runs:
            # Running tallies on stderr: a long run on a busy machine can be read before it ends.
            print("%s: %d runs, %d killed, %d corrupted, %d bad backups, %d temporary files left after the next write"
                  % (target.name, done, target.killed, target.corrupted, target.bad_backups, target.left_after_next),
                  file=sys.stderr, flush=True)
    target.step(10**7, None)
    remaining = len(temp_files(*target.dirs()))
    return span / 1.2, remaining, time.monotonic() - t_start


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runs", type=int, default=300)
    ap.add_argument("--halvex", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "dev", "halvex"))
    ap.add_argument("--seed", type=int, default=19)
    ap.add_argument("--only", help="one target: autoexec, video, localconfig, session, undo")
    ap.add_argument("--progress", type=int, default=0, metavar="N", help="print running tallies every N runs")
    a = ap.parse_args()
    rng = random.Random(a.seed)
    root = tempfile.mkdtemp(prefix="halvex-kill-")
    failed = False
    try:
        rig = Rig(os.path.abspath(a.halvex), root)
        stats = json.loads(subprocess.run(
            [rig.halvex, "--platform", "sim:" + rig.machine(), "call", "get_realtime_stats"],
            capture_output=True, check=True).stdout)
        targets = {
            "autoexec": lambda: Autoexec(rig),
            "video": lambda: Video(rig),
            "localconfig": lambda: LocalConfig(rig),
            "session": lambda: Sessions(rig, stats),
            "undo": lambda: UndoRecords(rig),
        }
        print("| Target | Runs | Killed mid-run | One run (s) | Kills that left a temporary file | "
              "Corrupted targets | Bad backups | Temporary files left after the next write | Left at the end |")
        print("|---|---|---|---|---|---|---|---|---|")
        for key, make in targets.items():
            if a.only and a.only != key:
                continue
            t = make()
            span, remaining, _ = exercise(t, a.runs, rng, a.progress)
            print("| %s | %d | %d | %.2f | %d | %d | %d | %d | %d |" % (
                t.name, a.runs, t.killed, span, t.left_by_kill, t.corrupted, t.bad_backups,
                t.left_after_next, remaining), flush=True)
            failed |= bool(t.corrupted or t.bad_backups or t.left_after_next or remaining)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
