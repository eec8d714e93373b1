#!/usr/bin/python3
"""Usage: run_qst_open_bench.py BUILD_DIR [ROUNDS [COUNT [CPU [KIND...]]]]

Opening a questionnaire of COUNT (10^6) cells, formula rows or answer lines
against LibreOffice loading the XLSX our exporter writes for the same
questionnaire (bench_qst_open make). Both sides alike, rounds alternated,
each side pinned to the same CPU (taskset):
- a fresh process for every round (ours: bench_qst_open open; LibreOffice:
  soffice headless, driven over UNO);
- start-up taken out alike: each process first opens the one-row file of the
  same kind (libraries, modules and filters loaded), then the large file is
  timed from the read of its bytes to the end of its load;
- ours recalculates every formula on open; LibreOffice keeps the values the
  XLSX stores (its default for Excel files), so its side does less work.
Prints every round, min and median of both sides, the ratio of the medians,
both in wall time and in processor time (user + system of the process, all
its threads: on a loaded machine the wall time also counts the waits for the
CPU), and the peak resident memory of each process tree (wait4).
Needs the python3 of the system (LibreOffice's uno module).
"""
import os, socket, statistics, subprocess, sys, tempfile, time

import uno  # noqa: E402  (LibreOffice's bridge)
from com.sun.star.beans import PropertyValue  # noqa: E402

build = sys.argv[1]
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
count = sys.argv[3] if len(sys.argv) > 3 else "1000000"
core = sys.argv[4] if len(sys.argv) > 4 else "3"
kinds = sys.argv[5:] or ["cells", "formulas", "answers"]
bench = os.path.join(build, "bench", "qstopen", "bench_qst_open")


def check(args):
    p = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if p.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(args), p.stderr.decode()))
    return p.stdout.decode()


def ours(kind, tiny, path):
    """Wall and processor seconds of the large open, peak resident KiB of the process."""
    p = subprocess.Popen(["taskset", "-c", core, bench, "open", kind, tiny, path], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    out, err = p.communicate()
    if p.returncode != 0:
        sys.exit("ours failed: %s" % err.decode())
    lines = out.decode().splitlines()
    field = lambda name: [line.split()[1] for line in lines if line.startswith(name + " ")]
    return float(field("open")[-1]), float(field("cpu")[-1]), max(int(v) for v in field("peak"))


def cpu_seconds(pids):
    """User + system seconds of the processes (all their threads)."""
    total = 0.0
    for pid in pids:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        total += (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    return total


def descendants(root):
    """Pids below `root` in the process tree."""
    parent = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parent[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                pass
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        children = [c for c, p in parent.items() if p == pid]
        found += children
        todo += children
    return found


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def props(**values):
    out = []
    for k, v in values.items():
        p = PropertyValue()
        p.Name, p.Value = k, v
        out.append(p)
    return tuple(out)


def libreoffice(profile, tiny, path):
    """Wall and processor seconds of the large load in a fresh soffice, peak resident KiB of its process tree."""
    pipe = "hxqstopen%d_%d" % (os.getpid(), free_port())
    p = subprocess.Popen(["taskset", "-c", core, "soffice", "-env:UserInstallation=file://" + profile, "--headless",
                          "--invisible", "--norestore", "--nologo", "--accept=pipe,name=%s;urp;" % pipe],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    # A loaded machine may take minutes to start it (the first time, to make the profile).
    for _ in range(6000):
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except Exception:
            time.sleep(0.1)
    else:
        for pid in descendants(p.pid) + [p.pid]:
            try:
                os.kill(pid, 9)
            except OSError:
                pass
        sys.exit("soffice did not answer")
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    options = props(Hidden=True, ReadOnly=True)
    desktop.loadComponentFromURL(uno.systemPathToFileUrl(tiny), "_blank", 0, options).close(True)
    office = descendants(p.pid) + [p.pid]
    cpu = cpu_seconds(office)
    start = time.monotonic()
    document = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, options)
    elapsed = time.monotonic() - start
    cpu = cpu_seconds(office) - cpu
    if document is None:
        sys.exit("LibreOffice could not load %s" % path)
    document.close(True)
    try:
        desktop.terminate()
    except Exception:
        pass  # the bridge goes down with the process
    _, status, usage = os.wait4(p.pid, 0)
    return elapsed, cpu, usage.ru_maxrss


with tempfile.TemporaryDirectory() as tmp:
    profile = os.path.join(tmp, "lo")
    summary = []
    for kind in kinds:
        big, small = os.path.join(tmp, "big"), os.path.join(tmp, "small")
        os.makedirs(big, exist_ok=True)
        os.makedirs(small, exist_ok=True)
        check([bench, "make", kind, count, big])
        check([bench, "make", kind, "1", small])
        files = {ext: (os.path.join(small, kind + ext), os.path.join(big, kind + ext)) for ext in (".qstx", ".xlsx")}
        print("%s: %s bytes qstx, %s bytes xlsx" % (kind, os.path.getsize(files[".qstx"][1]),
                                                    os.path.getsize(files[".xlsx"][1])), flush=True)
        libreoffice(profile, *files[".xlsx"])  # the profile is made once, outside the rounds
        t_ours, t_lo, c_ours, c_lo, m_ours, m_lo = [], [], [], [], 0, 0
        for r in range(rounds):
            # Which side goes first alternates with the round.
            sides = [("ours", lambda: ours(kind, *files[".qstx"])), ("lo", lambda: libreoffice(profile, *files[".xlsx"]))]
            for name, side in (sides if r % 2 == 0 else sides[::-1]):
                seconds, cpu, peak = side()
                if name == "ours":
                    t_ours.append(seconds)
                    c_ours.append(cpu)
                    m_ours = max(m_ours, peak)
                else:
                    t_lo.append(seconds)
                    c_lo.append(cpu)
                    m_lo = max(m_lo, peak)
            print("  round %d: ours %.2f s (cpu %.2f s), LibreOffice %.2f s (cpu %.2f s)"
                  % (r + 1, t_ours[-1], c_ours[-1], t_lo[-1], c_lo[-1]), flush=True)
        med = statistics.median
        line = ("%s x %s: wall ours min %.2f median %.2f s, LibreOffice min %.2f median %.2f s, ratio %.2f; "
                "cpu ours min %.2f median %.2f s, LibreOffice min %.2f median %.2f s, ratio %.2f; "
                "peak ours %d MiB, LibreOffice %d MiB"
                % (kind, count, min(t_ours), med(t_ours), min(t_lo), med(t_lo), med(t_ours) / med(t_lo),
                   min(c_ours), med(c_ours), min(c_lo), med(c_lo), med(c_ours) / med(c_lo), m_ours // 1024,
                   m_lo // 1024))
        print(line, flush=True)
        summary.append(line)
    print("\n".join(summary))
