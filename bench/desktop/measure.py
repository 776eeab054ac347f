#!/usr/bin/env python3
"""Desktop benchmark: cold start to first render and peak memory of the whole process tree,
Halvex against a bare WebKitGTK window (the floor), in the same run and under the same settings;
plus the interface bundle's compressed size. Run through ./run (it provides Xvfb and D-Bus)."""
import argparse
import gzip
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path


def tree(root_pid):
    """The pid and all its descendants."""
    children = {}
    for d in Path("/proc").iterdir():
        if not d.name.isdigit():
            continue
        try:
            stat = (d / "stat").read_text()
        except OSError:
            continue
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(ppid, []).append(int(d.name))
    out, todo = [], [root_pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def rollup(pid):
    """(Rss, Pss) in KiB of one process, or None if it is gone."""
    try:
        text = Path(f"/proc/{pid}/smaps_rollup").read_text()
    except OSError:
        return None
    values = {}
    for line in text.splitlines():
        parts = line.split()
        if len(parts) >= 2 and parts[0] in ("Rss:", "Pss:"):
            values[parts[0][:-1]] = int(parts[1])
    return values.get("Rss", 0), values.get("Pss", 0)


def run_once(cmd, env, linger_ms, sample, marks=None):
    """Starts cmd, returns (ms to the first drawn frame, peak RSS MiB, peak PSS MiB, processes).
    With marks (a dict), the program's start-up trace is collected into it: name -> ms."""
    err = tempfile.TemporaryFile(mode="w+") if marks is not None else subprocess.DEVNULL
    if marks is not None:
        env = dict(env, HALVEX_STARTUP_TRACE="1")
    t0 = time.monotonic()
    if marks is not None:
        # The same clock as the program's g_get_monotonic_time(), so its marks count from here.
        env["HALVEX_TRACE_T0_US"] = str(int(t0 * 1e6))
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=err, text=True)
    line = proc.stdout.readline()
    first = (time.monotonic() - t0) * 1000.0
    if not line.startswith("first-render-ms"):
        proc.kill()
        raise RuntimeError(f"{cmd[0]} drew nothing: {line!r}")
    peak_rss = peak_pss = 0
    count = 0
    if sample:
        # The tree is sampled while the page idles after its first frame (until the process quits).
        while proc.poll() is None:
            rss = pss = 0
            pids = tree(proc.pid)
            for p in pids:
                r = rollup(p)
                if r:
                    rss += r[0]
                    pss += r[1]
            if rss > peak_rss:
                peak_rss, count = rss, len(pids)
            peak_pss = max(peak_pss, pss)
            time.sleep(0.1)
    proc.wait(timeout=60)
    if marks is not None:
        err.seek(0)
        for text in err:
            parts = text.rstrip("\n").split(" ", 2)
            if len(parts) == 3 and parts[0] == "startup-mark":
                marks.setdefault(parts[2], float(parts[1]))
        err.close()
    return first, peak_rss / 1024.0, peak_pss / 1024.0, count


def bundle_sizes(dist):
    out = {}
    for kind in ("js", "css"):
        files = sorted((dist / "assets").glob(f"*.{kind}"))
        raw = sum(f.stat().st_size for f in files)
        gz = sum(len(gzip.compress(f.read_bytes(), 9)) for f in files)
        out[kind] = {"files": len(files), "bytes": raw, "gzip_bytes": gz}
    return out


def spread(values):
    return {"median": statistics.median(values), "min": min(values), "max": max(values)}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build/dev")
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--linger-ms", type=int, default=4000)
    ap.add_argument("--variants", default="floor,floor-sw,halvex,halvex-gpu",
                    help="comma-separated, run in this order in every round")
    ap.add_argument("--no-memory", action="store_true", help="start-up only: quit at the first frame")
    ap.add_argument("--trace", action="store_true", help="collect the start-up marks (median per mark)")
    ap.add_argument("--out", default="bench/out/desktop.json")
    a = ap.parse_args()

    build = Path(a.build)
    halvex, floor = build / "halvex", build / "halvex_desktop_floor"
    data = Path(tempfile.mkdtemp(prefix="halvex-bench-"))
    base = dict(os.environ, XDG_DATA_HOME=str(data / "data"), XDG_CACHE_HOME=str(data / "cache"),
                GTK_A11Y="none", NO_AT_BRIDGE="1")
    base.pop("GSK_RENDERER", None)
    linger = "0" if a.no_memory else str(a.linger_ms)
    # floor: engine and toolkit defaults; floor-sw: the settings Halvex picks (cairo toolkit
    # renderer, no accelerated compositing); halvex-gpu: Halvex with the defaults (HALVEX_GPU=1).
    every = {
        "floor": ([str(floor)], dict(base, FLOOR_LINGER_MS=linger)),
        "floor-sw": ([str(floor)], dict(base, FLOOR_LINGER_MS=linger, FLOOR_SOFTWARE="1", GSK_RENDERER="cairo")),
        "halvex": ([str(halvex)], dict(base, HALVEX_EXIT_AFTER_RENDER=linger)),
        "halvex-gpu": ([str(halvex)], dict(base, HALVEX_EXIT_AFTER_RENDER=linger, HALVEX_GPU="1")),
        # Only on request: Halvex handing the page its font stacks untrimmed, as before the trim.
        "halvex-full-fonts": ([str(halvex)], dict(base, HALVEX_EXIT_AFTER_RENDER=linger, HALVEX_FULL_FONT_STACKS="1")),
    }
    names = [n.strip() for n in a.variants.split(",") if n.strip()]
    unknown = [n for n in names if n not in every]
    if unknown or not names:
        ap.error(f"unknown variant(s) {unknown}; choose from {', '.join(every)}")
    subjects = {n: every[n] for n in names}
    load_before = os.getloadavg()
    # One warm-up each (disk cache, fontconfig, Halvex's local storage), then alternate so drift
    # hits all alike.
    for cmd, env in subjects.values():
        run_once(cmd, dict(env, HALVEX_EXIT_AFTER_RENDER="0", FLOOR_LINGER_MS="0"), 0, False)
    samples = {name: [] for name in subjects}
    traces = {name: [] for name in subjects}
    for _ in range(a.runs):
        for name, (cmd, env) in subjects.items():
            marks = {} if a.trace and name in traces else None
            samples[name].append(run_once(cmd, env, a.linger_ms, not a.no_memory, marks))
            if marks is not None:
                traces[name].append(marks)
    load_after = os.getloadavg()

    results = {"runs": a.runs, "load_average_before": load_before, "load_average_after": load_after,
               "variants": {}}
    for name, runs in samples.items():
        v = {"first_render_ms": spread([r[0] for r in runs]), "first_render_ms_all": [r[0] for r in runs]}
        if not a.no_memory:
            v.update({"peak_rss_mib_median": statistics.median(r[1] for r in runs),
                      "peak_pss_mib_median": statistics.median(r[2] for r in runs),
                      "processes": max(r[3] for r in runs)})
        results["variants"][name] = v
    for name, runs in traces.items():
        if not runs:
            continue
        keys = sorted({k for marks in runs for k in marks},
                      key=lambda k: statistics.median(m[k] for m in runs if k in m))
        results["variants"][name]["marks_ms_median"] = {
            k: statistics.median(m[k] for m in runs if k in m) for k in keys}
    dist = build / "app-generated" / "halvex_interface" / "ui-dist"
    if dist.exists():
        results["bundle"] = bundle_sizes(dist)

    Path(a.out).parent.mkdir(parents=True, exist_ok=True)
    Path(a.out).write_text(json.dumps(results, indent=2))
    print(f"{a.runs} alternating runs; load average before {load_before[0]:.2f} {load_before[1]:.2f} "
          f"{load_before[2]:.2f}, after {load_after[0]:.2f} {load_after[1]:.2f} {load_after[2]:.2f}")
    print(f"{'variant':<14}{'first render ms':>16}{'min':>8}{'max':>8}"
          + ("" if a.no_memory else f"{'peak RSS MiB':>14}{'peak PSS MiB':>14}{'procs':>7}"))
    for name, v in results["variants"].items():
        f = v["first_render_ms"]
        row = f"{name:<14}{f['median']:>16.0f}{f['min']:>8.0f}{f['max']:>8.0f}"
        if not a.no_memory:
            row += f"{v['peak_rss_mib_median']:>14.1f}{v['peak_pss_mib_median']:>14.1f}{v['processes']:>7}"
        print(row)
    v = results["variants"]
    for ours, floor_name in (("halvex", "floor"), ("halvex", "floor-sw"), ("halvex-gpu", "floor"),
                             ("halvex-full-fonts", "floor-sw"), ("halvex", "halvex-full-fonts")):
        if ours not in v or floor_name not in v:
            continue
        h, f = v[ours], v[floor_name]
        # Each round's own ratio as well: rounds run back to back, so a load burst hits both alike.
        paired = [x / y for x, y in zip(h["first_render_ms_all"], f["first_render_ms_all"])]
        line = (f"{ours} / {floor_name}: start-up {h['first_render_ms']['median'] / f['first_render_ms']['median']:.2f}x "
                f"(per-round ratios: median {statistics.median(paired):.2f}x, {min(paired):.2f}-{max(paired):.2f}x)")
        if not a.no_memory:
            line += (f", RSS {h['peak_rss_mib_median'] / f['peak_rss_mib_median']:.2f}x, "
                     f"PSS {h['peak_pss_mib_median'] / f['peak_pss_mib_median']:.2f}x")
        print(line)
    for name in traces:
        marks = v[name].get("marks_ms_median")
        if marks:
            print(f"\n{name}: start-up marks (median ms from launch)")
            for k, ms in marks.items():
                print(f"{ms:>9.1f}  {k}")
    if "bundle" in results:
        for kind, b in results["bundle"].items():
            print(f"bundle {kind}: {b['bytes'] / 1024:.1f} KiB, gzip -9 {b['gzip_bytes'] / 1024:.1f} KiB ({b['files']} files)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
