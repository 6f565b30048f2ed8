#!/usr/bin/env python3
"""How long the engine's moves take against their budget and hard limit, in games under xboard.

Plays matches with tools/match.py at three time controls side by side (40 moves in
20 s, 1 minute sudden death, 2 s + 0.1 s a move), reads every engine move from
xboard's debug logs, and prints per control: the number of moves, the median and the
longest move time, and the median and the largest ratio of a move's time to its
budget (the share of the clock that decides whether another iteration starts) and to
its hard limit (where the search stops inside an iteration). A time is what xboard
measured, from its last line before the move to the move, so it includes the GUI's
own delays. Not run by CI: it takes several minutes.

  tools/speed/time_use.py [--engine PATH] [--games N] [--opponent NAME] [--out DIR]

Needs xboard, Xvfb and the opponent (hoichess by default), as tools/match.py does.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import match  # noqa: E402  (the log reader and the engine's time rules)

CONTROLS = [
    ("40 moves in 20 s", ["--tc", "0:20", "--mps", "40"]),
    ("1 minute sudden death", ["--tc", "1", "--inc", "0"]),
    ("2 s + 0.1 s", ["--tc", "0:02", "--inc", "0.1"]),
]


def ratios(moves, key):
    return [m["ms"] / m[key] for m in moves if m[key]]


def describe(name, moves):
    used = [m["ms"] for m in moves]
    if not used:
        return f"{name}: no engine moves"
    lines = [f"{name}: {len(used)} moves, move time median {statistics.median(used):.0f} ms, "
             f"longest {max(used)} ms"]
    for key, label in (("budget", "budget"), ("hard_limit", "hard limit")):
        r = ratios(moves, key)
        if r:
            worst = max(moves, key=lambda m: m["ms"] / m[key] if m[key] else 0)
            lines.append(f"  against its {label}: median {statistics.median(r):.2f}, "
                         f"largest {max(r):.2f} ({worst['ms']} ms against {worst[key]} ms)")
    zero = sum(1 for m in moves if m["hard_limit"] == 0)
    if zero:
        lines.append(f"  moves with a hard limit of 0 (iteration 1 only): {zero}")
    past = sum(1 for m in moves if m["clock"] and m["ms"] > m["clock"])
    lines.append(f"  moves longer than the clock: {past}; "
                 f"without a thinking line: {sum(1 for m in moves if m['depth'] < 1)}")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "quorvel"))
    parser.add_argument("--games", type=int, default=8, help="games per control")
    parser.add_argument("--opponent", default="hoichess")
    parser.add_argument("--out", help="folder for the matches (default: a new temp folder)")
    args = parser.parse_args()
    out = os.path.abspath(args.out or tempfile.mkdtemp(prefix="quorvel-time-use-"))
    os.makedirs(out, exist_ok=True)

    runs = []
    for number, (name, control) in enumerate(CONTROLS):
        folder = os.path.join(out, f"control-{number + 1}")
        cmd = [sys.executable, os.path.join(ROOT, "tools", "match.py"), "--engine", args.engine,
               "--games", str(args.games), "--opponent", args.opponent, "--out", folder,
               "--timeout", "3600"] + control
        log = open(os.path.join(out, f"control-{number + 1}.txt"), "w")
        runs.append((name, folder, subprocess.Popen(cmd, stdout=log, stderr=subprocess.STDOUT)))
    for name, folder, process in runs:
        process.wait()
        moves = []
        for base, _, files in os.walk(folder):
            if "xboard-debug.log" in files:
                text = open(os.path.join(base, "xboard-debug.log"), errors="replace").read()
                moves += match.time_use(text)
        print(describe(name, moves))
        if process.returncode != 0:
            print(f"  the match reported abnormal games or failures: see {folder}")
    print(f"matches in {out}")


if __name__ == "__main__":
    main()
