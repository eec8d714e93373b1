#!/usr/bin/env python3
"""Time to the first window: the program against a bare Qt main window.

Both programs run alternately, on the same platform plugin, each writing the
monotonic clock at its main window's first showing to stderr and then closing
it (the program through HX_QUIT_AFTER_FIRST_SHOW=1). Two figures per run: the
time from the spawn to the first showing, and the time to the exit. Settings,
log and runtime files go to a fresh temporary home, never the user's.

    bench/startup/compare.py                      # builds build/startup-bench (RelWithDebInfo)
    bench/startup/compare.py --runs 50 --xcb      # also under a private Xvfb with the xcb plugin
    bench/startup/compare.py --xcb --display :76  # the xcb runs on an X server already running
    bench/startup/compare.py --build build/release --no-build --bare PATH
    bench/startup/compare.py --no-build --also before=PATH   # another build of the program in the same rotation
    bench/startup/compare.py --cpu 3              # every run of either side pinned to that core
"""

import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def build(build_dir):
    env = dict(os.environ, CCACHE_BASEDIR=ROOT, CCACHE_NOHASHDIR="1")
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                    "-DHX_BUILD_TESTS=OFF", "-DHX_BUILD_BENCH=ON"], check=True, env=env, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j4", "--target", "hxclient", "bench_startup_bare_window"],
                   check=True, env=env, stdout=subprocess.DEVNULL)


def private_home(root):
    """Every folder either program could write to, inside root."""
    env = dict(os.environ)
    for name, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                      ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime"), ("TMPDIR", "tmp")):
        path = os.path.join(root, sub)
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[name] = path
    env["HX_QUIT_AFTER_FIRST_SHOW"] = "1"
    return env


def start_xvfb():
    """A private X server for the xcb runs; returns (process, display)."""
    if not shutil.which("Xvfb"):
        sys.exit("Xvfb is not installed")
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        number = f.readline().strip()
    if not number:
        proc.kill()
        sys.exit("Xvfb did not start")
    return proc, ":" + number


def cpu_of_children():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_once(exe, env, pin):
    """(ms to the first showing, ms to the exit, CPU ms of the whole run) of one run."""
    cpu = cpu_of_children()
    start = time.monotonic_ns()
    done = subprocess.run(pin + [exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=60)
    end = time.monotonic_ns()
    cpu = (cpu_of_children() - cpu) * 1000
    if done.returncode != 0:
        sys.exit(f"{exe} exited with {done.returncode}:\n{done.stderr}")
    shown = [line.split()[1] for line in done.stderr.splitlines() if line.startswith("first-show-ns ")]
    if not shown:
        sys.exit(f"{exe} never showed its window:\n{done.stderr}")
    return (int(shown[0]) - start) / 1e6, (end - start) / 1e6, cpu


def compare(programs, env, runs, warmup, pin):
    times = {name: ([], [], []) for name in programs}
    for i in range(warmup + runs):
        # Alternate, and swap which goes first every other round, so that a
        # burst of load on the machine falls on both sides alike.
        order = list(programs.items()) if i % 2 == 0 else list(reversed(programs.items()))
        for name, exe in order:
            figures = run_once(exe, env, pin)
            if i >= warmup:
                for column, value in zip(times[name], figures):
                    column.append(value)
    return times


def report(label, times, runs):
    for name in times:
        if name != "bare":
            report_one(label, name, times, runs)


def report_one(label, name, times, runs):
    (prog_shown, prog_total, prog_cpu), (bare_shown, bare_total, bare_cpu) = times[name], times["bare"]
    med = statistics.median
    # The CPU time (user + system, to the exit) hardly moves with the machine's
    # load, which stretches the wall-clock figures.
    print(f"== {label}: {runs} runs each, medians in ms")
    print(f"{'':18}{'first window':>14}{'exit':>10}{'CPU':>10}")
    print(f"{'bare Qt window':18}{med(bare_shown):14.1f}{med(bare_total):10.1f}{med(bare_cpu):10.1f}")
    print(f"{name:18}{med(prog_shown):14.1f}{med(prog_total):10.1f}{med(prog_cpu):10.1f}")
    print(f"{'ratio':18}{med(prog_shown) / med(bare_shown):14.2f}{med(prog_total) / med(bare_total):10.2f}"
          f"{med(prog_cpu) / med(bare_cpu):10.2f}")
    print(f"-- fastest runs, ms")
    print(f"{'bare Qt window':18}{min(bare_shown):14.1f}{min(bare_total):10.1f}{min(bare_cpu):10.1f}")
    print(f"{name:18}{min(prog_shown):14.1f}{min(prog_total):10.1f}{min(prog_cpu):10.1f}")
    print(f"{'ratio':18}{min(prog_shown) / min(bare_shown):14.2f}{min(prog_total) / min(bare_total):10.2f}"
          f"{min(prog_cpu) / min(bare_cpu):10.2f}")
    # The ratio of medians hides how the pairs spread; the quartiles of the
    # per-round ratios show it.
    pairs = sorted(p / b for p, b in zip(prog_shown, bare_shown))
    q = statistics.quantiles(pairs, n=4) if len(pairs) >= 2 else [pairs[0]] * 3
    print(f"{'per-round ratio':18}  quartiles {q[0]:.2f} / {q[1]:.2f} / {q[2]:.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "startup-bench"), help="build folder")
    parser.add_argument("--no-build", action="store_true", help="use the executables already built")
    parser.add_argument("--program", help="the program (default: <build>/src/program/hxclient)")
    parser.add_argument("--bare", help="the bare window (default: <build>/bench/startup/bench_startup_bare_window)")
    parser.add_argument("--also", action="append", default=[], metavar="LABEL=PATH",
                        help="another build of the program, run in the same rotation")
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--warmup", type=int, default=3)
    parser.add_argument("--xcb", action="store_true", help="also measure with the xcb plugin under a private Xvfb")
    parser.add_argument("--display", help="with --xcb: an X server already running (e.g. :76) instead of a private one")
    parser.add_argument("--cpu", help="pin every run to this core (taskset -c), both sides alike")
    parser.add_argument("--no-offscreen", action="store_true", help="with --xcb: the xcb runs only")
    args = parser.parse_args()

    build_dir = os.path.abspath(args.build)
    if not args.no_build:
        build(build_dir)
    programs = {"hxclient": args.program or os.path.join(build_dir, "src", "program", "hxclient"),
                "bare": args.bare or os.path.join(build_dir, "bench", "startup", "bench_startup_bare_window")}
    programs.update(also.split("=", 1) for also in args.also)
    for exe in programs.values():
        if not os.access(exe, os.X_OK):
            sys.exit(f"not built: {exe}")

    with tempfile.TemporaryDirectory(prefix="hx-startup-") as root:
        env = private_home(root)
        env["QT_QPA_PLATFORM"] = "offscreen"
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        pin = ["taskset", "-c", args.cpu] if args.cpu else []
        if not (args.xcb and args.no_offscreen):
            report("offscreen", compare(programs, env, args.runs, args.warmup, pin), args.runs)
        if args.xcb:
            xvfb, display = (None, args.display) if args.display else start_xvfb()
            try:
                env = dict(env, QT_QPA_PLATFORM="xcb", DISPLAY=display)
                report(f"xcb on Xvfb {display}", compare(programs, env, args.runs, args.warmup, pin), args.runs)
            finally:
                if xvfb is not None:
                    xvfb.terminate()
                    xvfb.wait()


if __name__ == "__main__":
    main()
