#!/usr/bin/env python3
"""Node rate of the search at each table size, relative to the smallest table.

Runs the engine under UCI with each table-size option of the command line and lets it
search the same positions with `go nodes N` (long enough that the large tables fill:
the default is about a search of a minute's play), timing each search from `go` to
`bestmove`. Every round runs the sizes in a rotated order so that load on a shared
machine falls on all alike; the script prints, per position and size, the median over
the rounds of the rate relative to the smallest table's in the same round.

  tools/speed/table_sizes.py [--build DIR] [--baseline DIR] [--nodes N] [--rounds N]
                             [--positions 6,2] [--cpu N]

--positions names lines of tools/bench_positions.txt (1 is the first position); the
default, 6 and 2, are two middlegames. With --baseline the same runs are made with a
second build (an older version) in the same rounds, and its ratios printed beside.
With --cpu every run is pinned to that core (taskset).
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# The command line's table sizes (entries of 20 bytes), smallest first.
SIZES = [("1.25 MB", "-hash-3"), ("10 MB", "-hash-32"), ("20 MB", "-hash-22"),
         ("80 MB", "-hash-82"), ("160 MB", "-hash-164")]


def bench_positions():
    with open(os.path.join(ROOT, "tools", "bench_positions.txt")) as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def timed_search(engine, option, fen, nodes, cpu):
    """Seconds from `go nodes` to `bestmove`, and the nodes the engine reported."""
    command = ([] if cpu is None else ["taskset", "-c", str(cpu)]) + [engine, option]
    proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def send(line):
        proc.stdin.write(line + "\n")
        proc.stdin.flush()

    def wait_for(word):
        last = ""
        for line in proc.stdout:
            if line.startswith(word):
                return last
            if line.startswith("info depth"):
                last = line
        raise RuntimeError(f"{engine} ended before '{word}'")

    send("uci")
    wait_for("uciok")
    send("ucinewgame")
    send("position fen " + fen)
    send("isready")
    wait_for("readyok")
    start = time.monotonic()
    send(f"go nodes {nodes}")
    info = wait_for("bestmove")
    seconds = time.monotonic() - start
    send("quit")
    proc.wait()
    words = info.split()
    searched = int(words[words.index("nodes") + 1]) if "nodes" in words else nodes
    return seconds, searched


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--baseline")
    parser.add_argument("--nodes", type=int, default=150_000_000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--positions", default="6,2")
    parser.add_argument("--cpu", type=int)
    args = parser.parse_args()

    fens = bench_positions()
    picked = [int(p) for p in args.positions.split(",")]
    builds = [("quorvel", os.path.join(args.build, "quorvel"))]
    if args.baseline:
        builds.append(("baseline", os.path.join(args.baseline, "quorvel")))
    for _, path in builds:
        if not os.access(path, os.X_OK):
            sys.exit(f"missing: {path}")

    # ratios[build][position][size] lists the per-round rate relative to the smallest table.
    ratios = {b: {p: {s: [] for s, _ in SIZES} for p in picked} for b, _ in builds}
    rates = {b: {p: {s: [] for s, _ in SIZES} for p in picked} for b, _ in builds}
    for r in range(args.rounds):
        for p in picked:
            order = SIZES[r % len(SIZES):] + SIZES[:r % len(SIZES)]
            rate = {name: {} for name, _ in builds}
            for size, option in order:
                for name, path in builds[r % len(builds):] + builds[:r % len(builds)]:
                    seconds, searched = timed_search(path, option, fens[p - 1], args.nodes,
                                                     args.cpu)
                    rate[name][size] = searched / seconds
                    rates[name][p][size].append(rate[name][size])
            for name, _ in builds:
                for size, _ in SIZES:
                    ratios[name][p][size].append(rate[name][size] / rate[name][SIZES[0][0]])
        print(f"round {r + 1} of {args.rounds} done", file=sys.stderr)

    print(f"go nodes {args.nodes}, {args.rounds} rounds; rate relative to the "
          f"{SIZES[0][0]} table in the same round (median of rounds)")
    print("position  build     " + "".join(f"{s:>10}" for s, _ in SIZES)
          + f"   {SIZES[0][0]} nodes/s")
    for p in picked:
        for name, _ in builds:
            cells = "".join(f"{statistics.median(ratios[name][p][s]):10.2f}" for s, _ in SIZES)
            base = statistics.median(rates[name][p][SIZES[0][0]])
            print(f"{p:8}  {name:9} {cells}   {base:12.0f}")
    if args.baseline:
        print("quorvel/baseline rate at each size (median of per-round ratios):")
        for p in picked:
            cells = "".join(
                f"{statistics.median(a / b for a, b in zip(rates['quorvel'][p][s], rates['baseline'][p][s])):10.2f}"
                for s, _ in SIZES)
            print(f"{p:8}  {'':9} {cells}")


if __name__ == "__main__":
    main()
