#!/usr/bin/env python3
"""Before/after figures of brivane_threads_bench, taken in one interleaved session.

Each binary's case runs in a process of its own (a plug-in's threads and JUCE's statics stay
with the process), once with this build's binaries and once with another build's, the two in
random order, case after case in random order, for several rounds. Prints, per case and phase,
the median of each thread class's runs per second and CPU share, before and after, and the
one-minute load average over the session.

    xvfb-run -a -s "-screen 0 1920x1200x24" python3 bench/threads/rest.py --rounds 3 \\
        --before /path/to/other/build build/bench/threads/brivane_threads_bench

With --before-program, the "before" runs use that program (the other build's benchmark, so its
host too) instead of this one hosting the other build's binaries: for a change on both sides,
such as JUCE's windowing, which the benchmark's host window shares with the editors.
"""
import argparse
import json
import os
import random
import statistics
import subprocess
from collections import defaultdict

COUNTERS = [("ours_runs_per_s", "ours runs/s"), ("juce_runs_per_s", "JUCE runs/s"),
            ("host_runs_per_s", "host runs/s"), ("ours_cpu_pct", "ours CPU %"),
            ("juce_cpu_pct", "JUCE CPU %"), ("host_cpu_pct", "host CPU %"),
            ("audio_cpu_pct", "audio CPU %"), ("process_cpu_pct", "process CPU %")]


def run_case(program, case, before):
    env = dict(os.environ)
    if before:
        env["BRIVANE_BENCH_PLUGIN_BUILD"] = before
    else:
        env.pop("BRIVANE_BENCH_PLUGIN_BUILD", None)
    out = subprocess.run([program, f"--benchmark_filter=^{case}$", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True, env=env)
    runs = [b for b in json.loads(out.stdout)["benchmarks"] if not b.get("error_occurred")]
    return runs[0] if runs else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--before", required=True, help="the other build's folder")
    parser.add_argument("--before-program", help="the benchmark program to run for the other build")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--filter", default=".")
    args = parser.parse_args()

    listed = subprocess.run([args.program, "--benchmark_list_tests", f"--benchmark_filter={args.filter}"],
                            check=True, capture_output=True, text=True).stdout.split()
    values = defaultdict(list)  # (case, build, counter) -> per round
    loads = []
    for _ in range(args.rounds):
        cases = list(listed)
        random.shuffle(cases)
        for case in cases:
            builds = ["before", "after"]
            random.shuffle(builds)
            for build in builds:
                loads.append(os.getloadavg()[0])
                if build == "before":
                    result = run_case(args.before_program or args.program, case, args.before)
                else:
                    result = run_case(args.program, case, None)
                if result is None:
                    continue
                for key, value in result.items():
                    if isinstance(value, (int, float)):
                        values[(case, build, key)].append(value)

    print(f"{args.rounds} rounds, load average {min(loads):.1f} to {max(loads):.1f}; medians, before -> after")
    for case in listed:
        print(case)
        for phase in ("closed", "open"):
            cells = []
            for counter, label in COUNTERS:
                b = values.get((case, "before", f"{phase}_{counter}"))
                a = values.get((case, "after", f"{phase}_{counter}"))
                if b and a:
                    cells.append(f"{label} {statistics.median(b):.3g} -> {statistics.median(a):.3g}")
            if cells:
                print(f"  {phase}: " + "; ".join(cells))


if __name__ == "__main__":
    main()
