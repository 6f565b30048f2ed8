#!/usr/bin/env python3
"""Node rate of the search against two peer engines on the bench positions.

Runs quorvel-bench (fixed depth, fixed seed) and, in the same run, lets fairymax and
gnuchess search every position of tools/bench_positions.txt in xboard mode for a fixed
time each (or to a fixed depth with --peer-depth), reading the node counts and times
from their thinking output. Each round
runs the three in a rotated order so that load on a shared machine falls on all alike;
the script prints every engine's median node rate over the rounds and the ratios.

gnuchess only answers on a terminal, so both peers run under a pseudo-terminal.

  tools/speed/search_vs_peers.py [--build DIR] [--baseline DIR] [--seconds S] [--rounds N]
                                 [--depth D] [--peer-depth D] [--peers NAME,...] [--cpu N]

With --cpu every program runs on that one core (taskset), which keeps a shared
machine's scheduling out of the comparison; --peers "" compares with the baseline only.

With --baseline, the quorvel-bench of a second build (an older version) runs in the
same rounds, so that an optimisation is measured side by side with what it replaces.

Needs /usr/games/fairymax and /usr/games/gnuchess (Debian packages fairymax and
gnuchess); installs nothing and skips a peer that is missing.
"""
import argparse
import os
import pty
import re
import select
import signal
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
THINKING = re.compile(r"^\s*(\d+)\s+[-+]?\d+\s+(\d+)\s+(\d+)\s")
MOVE = re.compile(r"^(move |My move is)")


def read_positions(path):
    with open(path) as f:
        return [l.strip() for l in f if l.strip() and not l.startswith("#")]


def fen_to_edit(fen):
    """The xboard edit-mode commands for a FEN (castling and en passant implied)."""
    placement, side = fen.split()[:2]
    white, black = [], []
    for r, row in enumerate(placement.split("/")):
        file = 0
        for ch in row:
            if ch.isdigit():
                file += int(ch)
                continue
            square = "abcdefgh"[file] + str(8 - r)
            (white if ch.isupper() else black).append(ch.upper() + square)
            file += 1
    return ["edit", "#"] + white + ["c"] + black + [".", "black" if side == "b" else "white"]


class PtyEngine:
    def __init__(self, argv):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execv(argv[0], argv)
        self.pending = b""

    def send(self, line):
        os.write(self.fd, (line + "\n").encode())

    def lines(self, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            while b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                yield line.decode(errors="replace").rstrip("\r")
            ready, _, _ = select.select([self.fd], [], [], 0.1)
            if ready:
                try:
                    self.pending += os.read(self.fd, 65536)
                except OSError:
                    return

    def drain(self, seconds):
        for _ in self.lines(seconds):
            pass

    def close(self):
        try:
            self.send("quit")
            time.sleep(0.2)
            os.kill(self.pid, signal.SIGKILL)
        except OSError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


FIXED_DEPTH_TIME_LIMIT = 600  # seconds per move allowed to a fixed-depth peer search
FIXED_DEPTH_WAIT = 120        # seconds to wait for its move


def peer_search(engine, setup, seconds, depth):
    """Searches one position for a time, or to a depth when depth is set; gives (nodes,
    seconds) of the deepest thinking line."""
    engine.send("new")
    engine.send("easy")
    engine.send("force")
    for command in setup:
        engine.send(command)
    engine.send("post")
    if depth:
        engine.send("sd %d" % depth)
        engine.send("st %d" % FIXED_DEPTH_TIME_LIMIT)
        wait = FIXED_DEPTH_WAIT
    else:
        engine.send("st %d" % seconds)
        wait = seconds * 3 + 5
    engine.send("go")
    best = (0, 0)
    for line in engine.lines(wait):
        m = THINKING.match(line)
        if m:
            nodes, centis = int(m.group(3)), int(m.group(2))
            if nodes >= best[0]:
                best = (nodes, centis)
        elif MOVE.match(line) or line.startswith(("1-0", "0-1", "1/2")):
            break
    engine.send("force")
    engine.drain(0.2)
    return best[0], best[1] / 100.0


def run_peer(name, binary, fens, seconds, depth):
    engine = PtyEngine(PINNED + [binary])
    engine.send("xboard")
    engine.send("protover 2")
    engine.drain(0.5)
    nodes = secs = 0
    for fen in fens:
        setup = fen_to_edit(fen) if name == "fairymax" else ["setboard " + fen]
        n, s = peer_search(engine, setup, seconds, depth)
        nodes += n
        secs += s
    engine.close()
    return nodes, secs


PINNED = []  # taskset prefix of every program run, set by --cpu


def run_bench(binary, depth):
    out = subprocess.run(PINNED + [binary, str(depth)], capture_output=True, text=True,
                         check=True).stdout
    total = int(re.search(r"total nodes: (\d+)", out).group(1))
    rate = float(re.search(r"nodes per second: ([\d.]+)", out).group(1))
    return total, rate


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="build directory")
    ap.add_argument("--seconds", type=int, default=1, help="peer search time per position")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--depth", type=int, default=6, help="quorvel-bench depth")
    ap.add_argument("--baseline", help="build directory of a version to compare with")
    ap.add_argument("--peer-depth", type=int, default=0,
                    help="peers search every position to this depth instead of for --seconds")
    ap.add_argument("--peers", default="fairymax,gnuchess", help="comma-separated peer names")
    ap.add_argument("--cpu", help="run every program on this core")
    args = ap.parse_args()
    if args.cpu is not None:
        PINNED.extend(["/usr/bin/taskset", "-c", args.cpu])

    bench = os.path.join(args.build, "tools", "quorvel-bench")
    if not os.access(bench, os.X_OK):
        print("missing: " + bench)
        return 2
    fens = read_positions(os.path.join(ROOT, "tools", "bench_positions.txt"))
    peers = []
    for name in [p for p in args.peers.split(",") if p]:
        path = "/usr/games/" + name
        if os.access(path, os.X_OK):
            peers.append((name, path))
        else:
            print("missing: %s (Debian package %s); skipped" % (path, name))

    baseline = os.path.join(args.baseline, "tools", "quorvel-bench") if args.baseline else None
    if baseline and not os.access(baseline, os.X_OK):
        print("missing: " + baseline)
        return 2
    rates = {"quorvel": [], "baseline": []}
    for name, _ in peers:
        rates[name] = []
    signature = None
    runners = ["quorvel"] + (["baseline"] if baseline else []) + [name for name, _ in peers]
    for r in range(args.rounds):
        order = runners[r % len(runners):] + runners[:r % len(runners)]
        for who in order:
            if who in ("quorvel", "baseline"):
                total, rate = run_bench(bench if who == "quorvel" else baseline, args.depth)
                if signature is not None and total != signature:
                    print("bench total changed between rounds: %d, %d" % (signature, total))
                    return 1
                signature = total
                rates[who].append(rate)
            else:
                nodes, secs = run_peer(who, dict(peers)[who], fens, args.seconds, args.peer_depth)
                rates[who].append(nodes / secs if secs > 0 else 0.0)

    peerLimit = ("depth %d" % args.peer_depth) if args.peer_depth else ("%d s" % args.seconds)
    print("machine: %d cores, %s; %d rounds, %d positions, peers %s per position"
          % (os.cpu_count(), os.uname().machine, args.rounds, len(fens), peerLimit))
    print("quorvel-bench depth %d total nodes: %d" % (args.depth, signature))
    q = statistics.median(rates["quorvel"])
    for who in runners:
        m = statistics.median(rates[who])
        line = "%-9s median nodes per second: %10.0f" % (who, m)
        if who != "quorvel" and m > 0:
            paired = statistics.median(a / b for a, b in zip(rates["quorvel"], rates[who]) if b > 0)
            line += "   quorvel/%s: %.2f (median of per-round ratios %.3f)" % (who, q / m, paired)
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
