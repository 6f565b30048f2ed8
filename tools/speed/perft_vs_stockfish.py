#!/usr/bin/env python3
"""Times quorvel-perft against Stockfish's own perft on the same positions.

Both programs count the last ply in bulk (Stockfish from the size of its legal move
list, quorvel-perft without forming the list), so the node rates compare move
generation and move making. With --every-leaf quorvel-perft makes and takes back
every move of the last ply instead (Stockfish still counts in bulk), which weighs move
making as a search does. The two are run alternately,
position by position and round by round, so that load on a shared machine falls on
both alike; the script prints the median of the per-run rate ratios.

  tools/speed/perft_vs_stockfish.py [--build DIR] [--baseline DIR] [--rounds N] [--all]
                                    [--max-nodes N] [--every-leaf]

With --baseline, a second build of quorvel-perft (an older version) runs in the same
rounds, so that an optimisation is measured side by side with what it replaces.

The default table's depths give runs of a few hundredths of a second; for runs of at
least half a second each, take tools/speed/perft_long.epd (several minutes a round):

  tools/speed/perft_vs_stockfish.py --table tools/speed/perft_long.epd --max-nodes 10000000000

Needs /usr/games/stockfish (Debian package stockfish); installs nothing.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
STANDARD_POSITIONS = 6  # the first lines of the table are the usual standard positions


def read_table(path):
    rows = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = [x.strip() for x in line.split(";")]
            counts = {}
            for field in fields[1:]:
                tag, value = field.split()
                counts[int(tag[1:])] = int(value)
            rows.append((fields[0], counts))
    return rows


def pick_depth(counts, max_nodes):
    best = None
    for depth in sorted(counts):
        if counts[depth] <= max_nodes:
            best = depth
    return best


class Stockfish:
    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)
        self.send("uci")
        self.wait_for("uciok")
        self.send("setoption name Threads value 1")
        self.send("isready")
        self.wait_for("readyok")

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def wait_for(self, prefix):
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended unexpectedly")
            if line.startswith(prefix):
                return line

    def perft(self, fen, depth):
        self.send("position fen " + fen)
        self.send("isready")
        self.wait_for("readyok")
        start = time.perf_counter()
        self.send("go perft %d" % depth)
        line = self.wait_for("Nodes searched:")
        seconds = time.perf_counter() - start
        return int(line.split(":")[1]), seconds

    def close(self):
        self.send("quit")
        self.proc.wait(timeout=10)


def quorvel_perft(binary, fen, depth, every_leaf=False):
    argv = [binary] + (["--every-leaf"] if every_leaf else []) + [fen, str(depth)]
    out = subprocess.run(argv, capture_output=True, text=True, check=True).stdout.split("\n")
    rate = float(out[0].split(":")[1])
    return int(out[1]), rate


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="build directory")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--all", action="store_true", help="every position of the table")
    ap.add_argument("--max-nodes", type=int, default=40_000_000,
                    help="deepest listed depth with at most this many leaves")
    ap.add_argument("--table", default=os.path.join(ROOT, "tests", "data", "perft.epd"))
    ap.add_argument("--baseline", help="build directory of a version to compare with "
                    "(with --every-leaf it must know that option too)")
    ap.add_argument("--every-leaf", action="store_true",
                    help="quorvel makes every move of the last ply instead of counting in bulk")
    args = ap.parse_args()

    binary = os.path.join(args.build, "tools", "quorvel-perft")
    stockfish = shutil.which("stockfish") or "/usr/games/stockfish"
    baseline = os.path.join(args.baseline, "tools", "quorvel-perft") if args.baseline else None
    missing = [p for p in (binary, stockfish, baseline) if p and not os.access(p, os.X_OK)]
    if missing:
        print("missing: " + ", ".join(missing))
        if stockfish in missing:
            print("install the Debian package stockfish (apt-get install stockfish)")
        return 2

    rows = read_table(args.table)
    if not args.all:
        rows = rows[:STANDARD_POSITIONS]
    jobs = []
    for fen, counts in rows:
        depth = pick_depth(counts, args.max_nodes)
        if depth is not None and counts[depth] >= 100_000:
            jobs.append((fen, depth, counts[depth]))

    sf = Stockfish(stockfish)
    ratios = {i: [] for i in range(len(jobs))}
    q_rates = {i: [] for i in range(len(jobs))}
    s_rates = {i: [] for i in range(len(jobs))}
    b_ratios = {i: [] for i in range(len(jobs))}
    for r in range(args.rounds):
        for i, (fen, depth, expected) in enumerate(jobs):
            order = (0, 1, 2) if (r + i) % 2 == 0 else (2, 1, 0)
            q_rate = s_rate = b_rate = None
            for who in order:
                if who == 2:
                    if baseline is None:
                        continue
                    nodes, b_rate = quorvel_perft(baseline, fen, depth, args.every_leaf)
                elif who == 0:
                    nodes, q_rate = quorvel_perft(binary, fen, depth, args.every_leaf)
                else:
                    nodes, seconds = sf.perft(fen, depth)
                    s_rate = nodes / seconds
                if nodes != expected:
                    print("count mismatch (%s) on %s depth %d: %d, expected %d"
                          % (("quorvel", "stockfish", "baseline")[who], fen, depth, nodes,
                             expected))
                    return 1
            q_rates[i].append(q_rate)
            s_rates[i].append(s_rate)
            ratios[i].append(q_rate / s_rate)
            if b_rate is not None:
                b_ratios[i].append(q_rate / b_rate)
    sf.close()

    print("machine: %d cores, %s; quorvel counts the last ply %s"
          % (os.cpu_count(), os.uname().machine,
             "by making every move" if args.every_leaf else "in bulk"))
    print("%-4s %-5s %12s %14s %14s %8s%s" % ("pos", "depth", "leaves", "quorvel n/s",
                                               "stockfish n/s", "ratio",
                                               " vs baseline" if baseline else ""))
    all_ratios = []
    all_b_ratios = []
    for i, (fen, depth, expected) in enumerate(jobs):
        all_ratios.extend(ratios[i])
        all_b_ratios.extend(b_ratios[i])
        print("%-4d %-5d %12d %14.0f %14.0f %8.3f%s" % (
            i + 1, depth, expected, statistics.median(q_rates[i]), statistics.median(s_rates[i]),
            statistics.median(ratios[i]),
            " %12.3f" % statistics.median(b_ratios[i]) if b_ratios[i] else ""))
    print("median ratio quorvel/stockfish over %d runs: %.3f"
          % (len(all_ratios), statistics.median(all_ratios)))
    if all_b_ratios:
        print("median ratio quorvel/baseline over %d runs: %.3f"
              % (len(all_b_ratios), statistics.median(all_b_ratios)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
