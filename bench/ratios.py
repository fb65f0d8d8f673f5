#!/usr/bin/env python3
"""Ratios between contenders of one interleaved Google Benchmark run.

Reads the JSON of a run made with --benchmark_repetitions and
--benchmark_enable_random_interleaving=true and prints, for every case (the
benchmark's arguments), each contender's median CPU time, its ratio to the first
contender named with --base, and the median of any counters asked for.

    python3 bench/ratios.py run.json --base ZitaConvolver --counters worst_over_mean load_avg
"""
import argparse
import json
import statistics
from collections import defaultdict


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("json")
    parser.add_argument("--base", help="contender the others are divided by")
    parser.add_argument("--counters", nargs="*", default=[])
    args = parser.parse_args()

    with open(args.json) as f:
        run = json.load(f)
    print("load average at start:", run["context"].get("load_avg"))

    # (case, contender) -> CPU times and counters of every repetition.
    cpu = defaultdict(list)
    counters = defaultdict(lambda: defaultdict(list))
    order = []
    for b in run["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        name = b["run_name"]
        contender, _, case = name.partition("/")
        key = (case, contender)
        if key not in cpu:
            order.append(key)
        cpu[key].append(b["cpu_time"])
        for c in args.counters:
            if c in b:
                counters[key][c].append(b[c])

    cases = []
    for case, _ in order:
        if case not in cases:
            cases.append(case)
    for case in cases:
        contenders = [c for k, c in order if k == case]
        base = args.base if args.base in contenders else contenders[0]
        base_cpu = statistics.median(cpu[(case, base)])
        print(f"\n{case}  (median of {len(cpu[(case, base)])}, ratio to {base})")
        for c in contenders:
            m = statistics.median(cpu[(case, c)])
            extra = "  ".join(f"{k} {statistics.median(v):.3g}" for k, v in counters[(case, c)].items())
            print(f"  {c:<18} cpu {m:10.3f}  x{m / base_cpu:6.2f}  {extra}")


if __name__ == "__main__":
    main()
