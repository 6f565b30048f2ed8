#!/usr/bin/env python3
"""How long the engine's moves take against their budget and hard limit, and what is left on the clock.

Plays games at several time controls side by side and prints per control: the number
of moves, the median and the longest move time, the median and the largest ratio of a
move's time to its budget (the share of the clock that decides whether another
iteration starts) and to its hard limit (where the search stops inside an iteration),
and the clock left at the end of each control (with moves per control: after the
control's last move; otherwise after the game's last move), as its median and its
smallest value, and the time losses.

The xboard controls are matches under xboard with tools/match.py, whose debug logs give
every engine move; a time is what xboard measured, from its last line before the move
to the move, so it includes the GUI's own delays. The UCI control is played here: the
engine against itself, one process a side, with `go wtime .. btime .. movestogo N` and
the clocks kept by this script (a time is from the go to the bestmove line), from the
positions of tools/speed/openings.fen. Not run by CI: it takes many minutes.

  tools/speed/time_use.py [--engine PATH] [--games N] [--opponent NAME] [--out DIR]
                          [--controls NAME,...] [--read NAME=DIR ...]

The controls (all by default): 40in20s, 1min, 2s+0.1s, 1s+1s, 2min+1s, 40in1min (xboard)
and uci-40in1min (UCI movestogo).

Needs xboard, Xvfb and the opponent (hoichess by default) for the xboard controls, as
tools/match.py does.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import match  # noqa: E402  (the log reader and the engine's time rules)

# name: (description, moves per control, arguments of tools/match.py)
XBOARD_CONTROLS = {
    "40in20s": ("40 moves in 20 s", 40, ["--tc", "0:20", "--mps", "40"]),
    "1min": ("1 minute sudden death", 0, ["--tc", "1", "--inc", "0"]),
    "2s+0.1s": ("2 s + 0.1 s", 0, ["--tc", "0:02", "--inc", "0.1"]),
    "1s+1s": ("1 s + 1 s", 0, ["--tc", "0:01", "--inc", "1"]),
    "2min+1s": ("2 min + 1 s", 0, ["--tc", "2", "--inc", "1"]),
    "40in1min": ("40 moves in 1 minute", 40, ["--tc", "1", "--mps", "40"]),
}
# name: (description, base ms, increment ms, moves per control)
UCI_CONTROLS = {
    "uci-40in1min": ("UCI 40 moves in 1 minute (movestogo)", 60000, 0, 40),
}
UCI_MOVE_CAP = 80  # moves a side, two controls of 40
OPENINGS = os.path.join(HERE, "openings.fen")


def ratios(moves, key):
    return [m["ms"] / m[key] for m in moves if m[key]]


def clock_left(moves, per_control):
    """What the clock held after each control's last move (or each game's last move)."""
    left = []
    games = {}
    for m in moves:
        games.setdefault(m["game"], []).append(m)
    for game in games.values():
        ends = [m for m in game if per_control and m["number"] % per_control == 0]
        if not per_control or not ends:
            ends = [game[-1]]
        left += [m["clock"] - m["ms"] for m in ends if m["clock"] is not None]
    return left


def describe(name, moves, per_control, losses=0):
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
    left = clock_left(moves, per_control)
    if left:
        where = "each control" if per_control else "the game"
        lines.append(f"  clock left at the end of {where}: median {statistics.median(left):.0f} ms,"
                     f" smallest {min(left)} ms ({len(left)} ends)")
    zero = sum(1 for m in moves if m["hard_limit"] == 0)
    if zero:
        lines.append(f"  moves with a hard limit of 0 (iteration 1 only): {zero}")
    past = sum(1 for m in moves if m["clock"] and m["ms"] > m["clock"])
    lines.append(f"  moves longer than the clock: {past}; time losses: {losses}; "
                 f"without a thinking line: {sum(1 for m in moves if m['depth'] < 1)}")
    return "\n".join(lines)


class UciEngine:
    """One engine process spoken to over UCI."""

    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1, cwd=tempfile.gettempdir())
        self.send("uci")
        self.wait_for("uciok")

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def wait_for(self, word):
        """Reads lines until one begins with word; returns it and the deepest info depth."""
        depth = 0
        for line in self.process.stdout:
            words = line.split()
            if words[:2] == ["info", "depth"] and len(words) > 2 and words[2].isdigit():
                depth = max(depth, int(words[2]))
            if words and words[0] == word:
                return line, depth
        raise RuntimeError(f"the engine ended before '{word}'")

    def close(self):
        self.send("quit")
        self.process.wait(10)


def uci_game(engine, fen, base_ms, increment_ms, per_control, game):
    """Plays one game of the engine against itself; returns its moves and its time losses."""
    sides = [UciEngine(engine), UciEngine(engine)]
    clocks = [base_ms, base_ms]
    played = [0, 0]
    moves, history, losses = [], [], 0
    for engine_side in sides:
        engine_side.send("ucinewgame")
        engine_side.send("isready")
        engine_side.wait_for("readyok")
    white_first = fen.split()[1] == "w"
    for ply in range(2 * UCI_MOVE_CAP):
        side = ply % 2  # 0 the side to move first
        white = (side == 0) == white_first
        own, other = clocks[side], clocks[1 - side]
        left = per_control - played[side] % per_control if per_control else 0
        words = [f"wtime {own if white else other}", f"btime {other if white else own}"]
        if increment_ms:
            words.append(f"winc {increment_ms} binc {increment_ms}")
        if left:
            words.append(f"movestogo {left}")
        sides[side].send(f"position fen {fen} moves {' '.join(history)}".rstrip())
        started = time.monotonic()
        sides[side].send("go " + " ".join(words))
        line, depth = sides[side].wait_for("bestmove")
        ms = int((time.monotonic() - started) * 1000)
        best = line.split()[1]
        if best in ("0000", "(none)"):
            break
        rules = (own, None, 0, 0, increment_ms, left)
        played[side] += 1
        moves.append({"ms": ms, "clock": own, "depth": depth, "game": (game, side),
                      "number": played[side], "budget": match.budget_ms(*rules),
                      "hard_limit": match.hard_limit_ms(*rules)})
        clocks[side] -= ms
        if clocks[side] < 0:
            losses += 1
            break
        clocks[side] += increment_ms
        if per_control and played[side] % per_control == 0:
            clocks[side] += base_ms
        history.append(best)
    for engine_side in sides:
        engine_side.close()
    return moves, losses


def uci_control(engine, control, games):
    _, base_ms, increment_ms, per_control = control
    fens = [line.strip() for line in open(OPENINGS) if line.strip() and not line.startswith("#")]
    moves, losses = [], 0
    for game in range(games):
        played, lost = uci_game(engine, fens[game % len(fens)], base_ms, increment_ms,
                                per_control, game)
        moves += played
        losses += lost
    return moves, losses


def describe_folder(name, folder):
    """Reads the debug logs and records that tools/match.py left in folder."""
    moves, losses = [], 0
    for base, _, files in sorted(os.walk(folder)):
        for log_name in sorted(files):
            if log_name.startswith("xboard-debug") and log_name.endswith(".log"):
                text = open(os.path.join(base, log_name), errors="replace").read()
                moves += [dict(m, game=(base, log_name, m["game"])) for m in match.time_use(text)]
            if log_name.endswith(".pgn"):
                games = match.parse_pgn(open(os.path.join(base, log_name)).read())
                losses += sum(1 for g in games if match.classify(g) == ("loss", "time forfeit"))
    description, per_control, _ = XBOARD_CONTROLS[name]
    return describe(description, moves, per_control, losses)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "quorvel"))
    parser.add_argument("--games", type=int, default=8, help="games per control")
    parser.add_argument("--opponent", default="hoichess")
    parser.add_argument("--out", help="folder for the matches (default: a new temp folder)")
    parser.add_argument("--controls", default=",".join(list(XBOARD_CONTROLS) + list(UCI_CONTROLS)),
                        help="comma-separated names of the controls to play")
    parser.add_argument("--read", action="append", default=[], metavar="NAME=DIR",
                        help="also describe the finished tools/match.py folder DIR as the "
                        "xboard control NAME (repeatable; --controls '' plays nothing)")
    args = parser.parse_args()
    chosen = [name for name in args.controls.split(",") if name]
    unknown = [n for n in chosen if n not in XBOARD_CONTROLS and n not in UCI_CONTROLS]
    if unknown:
        parser.error(f"unknown controls: {', '.join(unknown)}")
    engine = os.path.abspath(args.engine)
    xboard_chosen = [name for name in chosen if name in XBOARD_CONTROLS]
    out = None
    if xboard_chosen:
        out = os.path.abspath(args.out or tempfile.mkdtemp(prefix="quorvel-time-use-"))
        os.makedirs(out, exist_ok=True)

    runs = []
    for name in chosen:
        if name not in XBOARD_CONTROLS:
            continue
        _, _, control = XBOARD_CONTROLS[name]
        folder = os.path.join(out, name)
        cmd = [sys.executable, os.path.join(ROOT, "tools", "match.py"), "--engine", engine,
               "--games", str(args.games), "--opponent", args.opponent, "--out", folder,
               "--timeout", "3600"] + control
        log = open(os.path.join(out, f"{name}.txt"), "w")
        runs.append((name, folder, subprocess.Popen(cmd, stdout=log, stderr=subprocess.STDOUT)))
    # The UCI games run here meanwhile, one at a time.
    for name in chosen:
        if name in UCI_CONTROLS:
            moves, losses = uci_control(engine, UCI_CONTROLS[name], args.games)
            print(describe(UCI_CONTROLS[name][0], moves, UCI_CONTROLS[name][3], losses))
    for name, folder, process in runs:
        process.wait()
        print(describe_folder(name, folder))
        if process.returncode != 0:
            print(f"  the match reported abnormal games or failures: see {folder}")
    for pair in args.read:
        name, _, folder = pair.partition("=")
        print(describe_folder(name, folder))
    if out:
        print(f"matches in {out}")


if __name__ == "__main__":
    main()
