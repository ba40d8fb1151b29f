#!/usr/bin/python3
"""Runs the same benchmarks from two builds in turns on one core and prints, per
benchmark, the median time of each and their ratio, so that a change is judged
on one machine in one sitting. Goals are ratios within a build too: LoadGif
against giflib, scan-out against a memcpy of the frame, planar stores against
memset.

  bench/compare.py BEFORE/bin AFTER/bin [--rounds N] [--core C] [BENCH ...]"""

import argparse
import json
import statistics
import subprocess
import sys

DEFAULT = ["gif_bench", "scanout_bench", "vga_memory_bench", "fli_bench"]


def run(binary, core, repetitions):
    out = subprocess.run(
        ["taskset", "-c", str(core), binary, "--benchmark_format=json",
         f"--benchmark_repetitions={repetitions}"],
        check=True, capture_output=True, text=True).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "iteration":
            times.setdefault(b["run_name"], []).append(b["real_time"] * _unit(b["time_unit"]))
    return times


def _unit(name):
    return {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[name]


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    p.add_argument("before")
    p.add_argument("after")
    p.add_argument("benches", nargs="*", default=DEFAULT)
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--repetitions", type=int, default=5)
    p.add_argument("--core", type=int, default=1)
    a = p.parse_args()
    for bench in a.benches:
        sides = {"before": {}, "after": {}}
        for _ in range(a.rounds):
            for side, folder in (("before", a.before), ("after", a.after)):
                for name, ts in run(f"{folder}/{bench}", a.core, a.repetitions).items():
                    sides[side].setdefault(name, []).extend(ts)
        print(f"{bench}:")
        for name in sides["before"]:
            b = statistics.median(sides["before"][name])
            f = statistics.median(sides["after"].get(name, [float("nan")]))
            print(f"  {name:40s} {b * 1e6:12.2f} us {f * 1e6:12.2f} us  {f / b:5.2f}x")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
