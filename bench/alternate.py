#!/usr/bin/env python3
"""Before/after figures from two builds of one benchmark program, run alternately.

Runs the programs in turn (A B A B ..., the order of each round shuffled), each round
one process per program, and prints every case's median of a counter (CPU time when
none is named) per program, its ratio to the first program, and the one-minute load
average over the rounds.

    python3 bench/alternate.py --rounds 5 --filter Processor/48000 --counter cpu_s_per_s \\
        old/brivane_fennrow_bench build/bench/fennrow/brivane_fennrow_bench
"""
import argparse
import json
import os
import random
import statistics
import subprocess
from collections import defaultdict


def run_once(program, args):
    command = [program, f"--benchmark_filter={args.filter}", f"--benchmark_min_time={args.min_time}",
               "--benchmark_format=json"]
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return json.loads(out)["benchmarks"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("programs", nargs="+")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--filter", default=".")
    parser.add_argument("--min-time", default="0.5")
    parser.add_argument("--counter", help="counter to compare (default: CPU time)")
    args = parser.parse_args()

    values = defaultdict(list)  # (case, program index) -> value per round
    loads = []
    cases = []
    for _ in range(args.rounds):
        order = list(range(len(args.programs)))
        random.shuffle(order)
        for p in order:
            loads.append(os.getloadavg()[0])
            for b in run_once(args.programs[p], args):
                if b.get("run_type") != "iteration" or b.get("error_occurred"):
                    continue
                case = b["run_name"]
                if case not in cases:
                    cases.append(case)
                values[(case, p)].append(b[args.counter] if args.counter else b["cpu_time"])

    print(f"{args.rounds} rounds, load average {min(loads):.1f} to {max(loads):.1f}")
    for case in cases:
        base = statistics.median(values[(case, 0)])
        print(case)
        for p, program in enumerate(args.programs):
            v = values[(case, p)]
            m = statistics.median(v)
            print(f"  {program:<60} median {m:.4g} (range {min(v):.4g} to {max(v):.4g})  x{m / base:.3f}")


if __name__ == "__main__":
    main()
