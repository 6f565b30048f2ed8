#!/usr/bin/env python3
"""Start-up latency and peak memory of the engine at its default settings.

Start-up: the engine is started N times in a scratch directory with "xboard" and
"protover 2" already waiting on its input; the time from the start of the process to
its "feature done=1" line is taken each time and the median printed (the machine is
shared, so a median over many starts, never one run).

Memory: one session plays a search to a fixed depth from the start position and
quits; the peak resident set size of the process (from the kernel's accounting at
its exit) is printed next to the size of the transposition table it reports.

  tools/speed/footprint.py [--build DIR] [--starts N] [--depth D]
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def start_latency(binary, workdir):
    start = time.perf_counter()
    proc = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            cwd=workdir, text=True, bufsize=1)
    proc.stdin.write("xboard\nprotover 2\n")
    proc.stdin.flush()
    for line in proc.stdout:
        if line.startswith("feature done=1"):
            elapsed = time.perf_counter() - start
            break
    else:
        raise RuntimeError("no feature done=1 from the engine")
    proc.stdin.write("quit\n")
    proc.stdin.flush()
    proc.communicate(timeout=10)
    return elapsed


def peak_memory(binary, workdir, depth):
    proc = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            cwd=workdir, text=True, bufsize=1)
    proc.stdin.write("xboard\nprotover 2\nnew\nsd %d\ngo\n" % depth)
    proc.stdin.flush()
    table = None
    for line in proc.stdout:
        m = re.search(r"--> (\d+) bytes", line)
        if m:
            table = int(m.group(1))
        if line.startswith("move "):
            break
    proc.stdin.write("quit\n")
    proc.stdin.close()
    proc.stdout.read()
    _, _, usage = os.wait4(proc.pid, 0)
    proc.returncode = 0
    return usage.ru_maxrss * 1024, table


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="build directory")
    ap.add_argument("--starts", type=int, default=30)
    ap.add_argument("--depth", type=int, default=8, help="search depth of the memory session")
    args = ap.parse_args()
    binary = os.path.abspath(os.path.join(args.build, "quorvel"))
    if not os.access(binary, os.X_OK):
        print("missing: " + binary)
        return 2
    with tempfile.TemporaryDirectory() as workdir:
        times = [start_latency(binary, workdir) for _ in range(args.starts)]
        peak, table = peak_memory(binary, workdir, args.depth)
    q = statistics.quantiles(times, n=4)
    print("machine: %d cores, %s" % (os.cpu_count(), os.uname().machine))
    print("start to 'feature done=1': median %.2f ms (quartiles %.2f, %.2f) over %d starts"
          % (statistics.median(times) * 1000, q[0] * 1000, q[2] * 1000, len(times)))
    mib = 1024 * 1024
    if table is None:
        print("peak resident memory after a depth-%d search: %.1f MiB" % (args.depth, peak / mib))
    else:
        print("peak resident memory after a depth-%d search: %.1f MiB (table %.1f MiB, rest %.1f MiB)"
              % (args.depth, peak / mib, table / mib, (peak - table) / mib))
    return 0


if __name__ == "__main__":
    sys.exit(main())
