#!/usr/bin/python3
"""Cold against warm full recalculation of the million-formula chain.

Usage: cold_warm.py [--bench PATH] [--runs N]

"Cold" is the first full recalculation a fresh process makes; "warm" is the
same work after one whole round of it in the same process (build,
recalculate, free). Each mode needs a process of its own, so the benchmark
bench_recalc is started once per measure with --benchmark_filter, cold and
warm alternately (so that a change of machine load hits both alike), N times
each. Printed: the median recalculation time of each mode, the median of the
per-pair ratios cold/warm, and the same for building the chain. Exit status 0
when the median recalculation ratio is at most 1.5, 1 otherwise.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys

LIMIT = 1.5


def run(bench, mode):
    out = subprocess.run(
        [bench, f"--benchmark_filter=MillionChainFullRecalc/{mode}/", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    row = json.loads(out)["benchmarks"][0]
    if row.get("error_occurred"):
        raise RuntimeError(f"{mode}: {row.get('error_message')}")
    # The benchmark reports milliseconds.
    return row["real_time"] / 1000.0, row["cpu_time"] / 1000.0, row["build_s"], row["recalc_faults"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", default="./bench_recalc", help="the bench_recalc executable")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    pairs = []
    for i in range(args.runs):
        cold = run(args.bench, "Cold")
        warm = run(args.bench, "Warm")
        pairs.append((cold, warm))
        print(f"run {i + 1}: recalculation cold {cold[0]:.2f} s (cpu {cold[1]:.2f}) warm {warm[0]:.2f} s "
              f"(cpu {warm[1]:.2f}); build cold {cold[2]:.2f} s warm {warm[2]:.2f} s; "
              f"page faults in the recalculation cold {cold[3]:.0f} warm {warm[3]:.0f}", flush=True)

    def median(values):
        return statistics.median(values)

    recalc_ratio = median([c[0] / w[0] for c, w in pairs])
    cpu_ratio = median([c[1] / w[1] for c, w in pairs])
    build_ratio = median([c[2] / w[2] for c, w in pairs])
    print(f"recalculation: cold {median([c[0] for c, _ in pairs]):.2f} s, "
          f"warm {median([w[0] for _, w in pairs]):.2f} s, median ratio {recalc_ratio:.2f} "
          f"(cpu time ratio {cpu_ratio:.2f})")
    print(f"build:         cold {median([c[2] for c, _ in pairs]):.2f} s, "
          f"warm {median([w[2] for _, w in pairs]):.2f} s, median ratio {build_ratio:.2f}")
    return 0 if recalc_ratio <= LIMIT else 1


if __name__ == "__main__":
    sys.exit(main())
