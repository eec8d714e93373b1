#!/usr/bin/env python3
"""The answers reply decoded by the program against libxml2 building its tree,
one decode per fresh process, the sides alternated (the first side swapped
every other round) and pinned to one core alike.

For each side: the fastest and median wall time of the decode, and the
growth of the process's peak memory over the reply's size (UTF-8 bytes).

    bench/answers/compare.py build/bench/bench/answers/bench_answers [--shape million] [--runs 5] [--cpu 3]
    ... --sides Ours,WholeTree,LibxmlParse   # also the whole-tree reading kept as the reference
"""

import argparse
import json
import statistics
import subprocess


def run_once(binary, side, shape, cpu):
    command = [binary, f"--benchmark_filter=^BM_{side}First/{shape}/", "--benchmark_format=json"]
    if cpu is not None:
        command = ["taskset", "-c", str(cpu)] + command
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    run = json.loads(out)["benchmarks"][0]
    if run.get("error_occurred"):
        raise SystemExit(f"{side}: {run.get('error_message')}")
    return run["real_time"], run["growth_MB"], run["reply_MB"]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary")
    parser.add_argument("--shape", default="million", choices=["wide", "million"])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpu", type=int, default=None, help="core both sides are pinned to")
    parser.add_argument("--sides", default="Ours,LibxmlParse")
    args = parser.parse_args()
    sides = args.sides.split(",")
    anchor = "LibxmlParse"
    results = {side: [] for side in sides}
    reply_mb = 0.0
    for i in range(args.runs):
        for side in sides if i % 2 == 0 else list(reversed(sides)):
            time_ms, growth, reply_mb = run_once(args.binary, side, args.shape, args.cpu)
            results[side].append((time_ms, growth))
    print(f"{args.shape}: reply {reply_mb:.1f} MB (UTF-8), {args.runs} fresh processes per side")
    print(f"{'side':<14}{'min ms':>10}{'median ms':>11}{'x min':>8}{'x median':>10}{'growth MB':>11}{'x reply':>9}")
    best = {s: min(t for t, _ in r) for s, r in results.items()}
    median = {s: statistics.median(t for t, _ in r) for s, r in results.items()}
    for side in sides:
        growth = max(g for _, g in results[side])
        ratio_min = best[side] / best[anchor] if anchor in best else float("nan")
        ratio_median = median[side] / median[anchor] if anchor in median else float("nan")
        print(f"{side:<14}{best[side]:>10.0f}{median[side]:>11.0f}{ratio_min:>8.2f}{ratio_median:>10.2f}"
              f"{growth:>11.0f}{growth / reply_mb:>9.2f}")


if __name__ == "__main__":
    main()
