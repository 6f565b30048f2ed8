#!/usr/bin/env python3
"""Time to depth of quorvel against fairymax on the bench's middlegames.

Both engines search every position of the list to the same fixed depth in xboard mode
(`sd`), from a new game each, and the wall time from `go` to the move is taken. The
node rate alone does not tell who is faster to a depth: the size of the tree does too,
so this is the figure a user sees. Each round runs the engines in a rotated order so
that load on a shared machine falls on both alike; the script prints each engine's
median total time per depth and the median of the per-round ratios.

  tools/speed/time_to_depth.py [--build DIR] [--baseline DIR] [--depths 8,9] [--rounds N]
                               [--positions 2,4,5,6,7,8] [--cpu N]

--positions names lines of tools/bench_positions.txt (1 is the first position); the
default is the bench's middlegames. With --baseline a second build of quorvel (an
older version) runs in the same rounds.

Needs /usr/games/fairymax (Debian package fairymax); installs nothing.
"""
import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import search_vs_peers as peers  # noqa: E402  (the xboard driver and the bench positions)

FAIRYMAX = "/usr/games/fairymax"
TIME_LIMIT = 600  # seconds per move given to both, far above any search here
WAIT = 300        # seconds to wait for a move before the run counts as failed


def time_to_depth(engine, setup, depth):
    """Wall seconds from `go` to the move of a search to the depth."""
    engine.send("new")
    engine.send("force")
    for command in setup:
        engine.send(command)
    engine.send("sd %d" % depth)
    engine.send("st %d" % TIME_LIMIT)
    engine.drain(0.2)
    start = time.monotonic()
    engine.send("go")
    for line in engine.lines(WAIT):
        if peers.MOVE.match(line):
            seconds = time.monotonic() - start
            engine.send("force")
            engine.drain(0.2)
            return seconds
    raise RuntimeError("no move within %d s" % WAIT)


def run(name, binary, fens, depth):
    engine = peers.PtyEngine(peers.PINNED + [binary])
    engine.send("xboard")
    engine.send("protover 2")
    engine.drain(0.5)
    total = 0.0
    for fen in fens:
        setup = peers.fen_to_edit(fen) if name == "fairymax" else ["setboard " + fen]
        total += time_to_depth(engine, setup, depth)
    engine.close()
    return total


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--build", default=os.path.join(peers.ROOT, "build"), help="build directory")
    ap.add_argument("--baseline", help="build directory of a version to compare with")
    ap.add_argument("--depths", default="8,9")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--positions", default="2,4,5,6,7,8")
    ap.add_argument("--cpu", help="run every program on this core")
    args = ap.parse_args()
    if args.cpu is not None:
        peers.PINNED.extend(["/usr/bin/taskset", "-c", args.cpu])

    engines = [("quorvel", os.path.join(args.build, "quorvel"))]
    if args.baseline:
        engines.append(("baseline", os.path.join(args.baseline, "quorvel")))
    engines.append(("fairymax", FAIRYMAX))
    for name, path in engines:
        if not os.access(path, os.X_OK):
            print("missing: %s" % path)
            return 2
    every = peers.read_positions(os.path.join(peers.ROOT, "tools", "bench_positions.txt"))
    fens = [every[int(p) - 1] for p in args.positions.split(",")]
    depths = [int(d) for d in args.depths.split(",")]

    times = {(name, d): [] for name, _ in engines for d in depths}
    for r in range(args.rounds):
        for d in depths:
            for name, path in engines[r % len(engines):] + engines[:r % len(engines)]:
                times[(name, d)].append(run(name, path, fens, d))

    print("machine: %d cores, %s; %d rounds; positions %s of the bench"
          % (os.cpu_count(), os.uname().machine, args.rounds, args.positions))
    for d in depths:
        fm = times[("fairymax", d)]
        for name, _ in engines:
            own = times[(name, d)]
            line = "depth %2d  %-9s median total %7.2f s" % (d, name, statistics.median(own))
            if name != "fairymax":
                ratio = statistics.median(a / b for a, b in zip(own, fm))
                line += "   time / fairymax's: %.2f" % ratio
            print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
