#!/usr/bin/env python3
"""Our pull reader's walks against libxml2's own text reader, in one run.

The three read benchmarks of bench_xml run as repetitions in random order
(so that a change of load on a shared machine falls on every side alike);
the script prints each walk's fastest and median repetition and its ratio to
libxml2's walk.

    bench/xml/read_ratios.py build/bench/bench/xml/bench_xml [repetitions]
"""

import json
import statistics
import subprocess
import sys

WALKS = ["BM_ReadOursViews", "BM_ReadOurs", "BM_ReadLibxml2"]
ANCHOR = "BM_ReadLibxml2"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = sys.argv[1]
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    out = subprocess.run(
        [binary,
         "--benchmark_filter=^(" + "|".join(WALKS) + ")/",
         "--benchmark_min_time=1",
         f"--benchmark_repetitions={repetitions}",
         "--benchmark_enable_random_interleaving=true",
         "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    times = {}
    for run in json.loads(out)["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        name = run["name"].split("/")[0]
        times.setdefault(name, []).append(run["cpu_time"])
    best = {name: min(t) for name, t in times.items()}
    median = {name: statistics.median(t) for name, t in times.items()}
    print(f"{'walk':<20}{'min ms':>10}{'median ms':>12}{'x min':>8}{'x median':>10}")
    for name in WALKS:
        print(f"{name:<20}{best[name]:>10.1f}{median[name]:>12.1f}"
              f"{best[name] / best[ANCHOR]:>8.3f}{median[name] / median[ANCHOR]:>10.3f}")


if __name__ == "__main__":
    main()
