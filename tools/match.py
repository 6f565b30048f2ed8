#!/usr/bin/env python3
"""Plays Quorvel against another xboard engine under xboard itself and sums up the games.

xboard runs in match mode under a virtual X server of its own, with HOME pointed at a
scratch folder so that its settings file never lands in the real home. Quorvel is always
xboard's first engine; xboard alternates the colours from game to game, so odd games have
Quorvel as White and even games as Black. Every game of the PGN record is classified:
a normal ending (mate, resignation, agreed or claimed draw, an adjudication by the GUI)
or an abnormal one (illegal move, false claim, time forfeit, crash or disconnection,
no proper result). The debug log gives the engine's time use per move: the time between
the last line the GUI sent before the engine's move and the move itself, against the
clock the GUI last reported to the engine with "time", and against the engine's hard
limit for the move (worked out from the GUI's time, st and level commands as the engine
does); with --check-thinking every move must follow a thinking line of depth 1 or more,
and --min-median-ms fails a match whose median move is shorter.

A peer may end by itself between two games (hoichess exits when a move reaches it after
it has seen the game end), and xboard then waits for it without end. When the debug log
stands still while xboard runs Quorvel and no other engine, xboard is ended and the
match is played once more; the first attempt's finished games and moves still count.

Examples:
  tools/match.py --games 10 --tc 0:30 --inc 1
  tools/match.py --games 4 --opponent /usr/games/fairymax --positions tests/e2e/black_to_move.fen
  tools/match.py --games 2 --st 1 --out /tmp/m1 --json /tmp/m1/summary.json
  tools/match.py --games 2 --tc 0:03 --mps 40 --check-thinking
  tools/match.py --games 2 --tc 1 --mps 40 --opponent $PWD/tests/e2e/fairymax.sh --ponder
  tools/match.py --games 4 --tc 1 --mps 40 --book /usr/share/games/gnuchess/book.bin

Quorvel plays without an opening book unless --book names one.

The exit status is 0 when every game ended normally, 1 when any ended abnormally,
2 when the match could not be run at all.
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from virtual_display import DisplayError, VirtualDisplay

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENGINE_NAME = "Quorvel"

# The order matters: the first category whose pattern is found in a game's closing
# comment names the ending. A false claim is tested before an illegal move, because
# xboard's text for a false illegal-move claim contains both words.
ABNORMAL = [
    ("false claim", re.compile(r"false", re.I)),
    ("illegal move", re.compile(r"illegal|forfeit due", re.I)),
    ("time forfeit", re.compile(r"on time|flag fell|time forfeit", re.I)),
    ("crash or disconnection", re.compile(r"exit|disconnect|crash|terminat|abort|killed", re.I)),
]
ABNORMAL_KINDS = [kind for kind, _ in ABNORMAL] + ["no result"]

# Move animation is off: while xboard animates a move it reads no engine output, and
# each such delay (about 75 ms a move) runs on the clock of the engine to move, which
# at 40 moves in 3 s alone uses up the clock.
XBOARD_FIXED = [
    "-xexit",
    "-animateMoving", "false",
    "-saveSettingsOnExit", "false",
    "-autoInstall", "",
    "-popupMoveErrors", "false",
    "-autoCallFlag", "true",
    "-debug",
]


def find_program(name):
    """Debian installs xboard and its engines in /usr/games, which is not on root's PATH."""
    if os.path.sep in name:
        return name
    found = shutil.which(name) or shutil.which(name, path="/usr/games")
    return found or name


def parse_pgn(text):
    """Returns the games of a PGN text as dictionaries of headers, moves text and result."""
    games = []
    for chunk in re.split(r"\n(?=\[Event )", text.strip()):
        if not chunk.strip():
            continue
        headers = dict(re.findall(r'^\[(\w+) "(.*)"\]\s*$', chunk, re.M))
        body = "\n".join(line for line in chunk.splitlines() if not line.startswith("["))
        body = body.strip()
        ending = re.search(r"(?:\{([^{}]*)\}\s*)?(1-0|0-1|1/2-1/2|\*)\s*$", body)
        games.append({
            "headers": headers,
            "body": body,
            "result_token": ending.group(2) if ending else None,
            "comment": (ending.group(1) or "").strip() if ending else "",
        })
    return games


def classify(game):
    """Returns (outcome for Quorvel as 'win'/'draw'/'loss' or None, abnormal kind or None)."""
    headers = game["headers"]
    result = headers.get("Result")
    token = game["result_token"]
    if result not in ("1-0", "0-1", "1/2-1/2") or token != result:
        return None, "no result"
    for kind, pattern in ABNORMAL:
        if pattern.search(game["comment"]):
            abnormal = kind
            break
    else:
        abnormal = "no result" if not game["comment"] else None
    quorvel_white = headers.get("White", "").startswith(ENGINE_NAME)
    if result == "1/2-1/2":
        outcome = "draw"
    elif (result == "1-0") == quorvel_white:
        outcome = "win"
    else:
        outcome = "loss"
    return outcome, abnormal


LOG_LINE = re.compile(r"^(\d+) ([<>])(first|second)\s?: ?(.*)$")
COORDINATE_WORD = re.compile(r"^(usermove )?[a-h][1-8][a-h][1-8][qrbnk]?$")
THINKING_LINE = re.compile(r"^\s*(\d+)\s+-?\d+\s+\d+\s+\d+\s")

# The engine's time rules, restated here to check its moves against them. With a
# clock ("time"): a share of (clock div (100 - time_adjust)) * 10 ms, which "go" may
# raise by at most twice the moves of the control, raised to at least the clock over
# the moves left in the control plus 2 when "level" gives moves per control, plus three
# quarters of the increment; a hard limit of the smaller of three times that, a third
# of the clock (with moves per control: three times the clock over the moves left plus
# 2) plus the increment less 50 ms, and four fifths of the clock less 50 ms; the budget
# never beyond the hard limit. With a time per move ("st", until "level" or
# "new"): that time less a tenth of it, at most 100 ms, and less than the clock less 50 ms.
CLOCK_SHARE_DIVISOR = 3
LATENCY_MARGIN_MS = 50
OVERRUN_FACTOR = 3
MOVE_TIME_MARGIN_MS = 100
MOVES_TO_GO_MARGIN = 2
INCREMENT_USE = 0.75
CLOCK_USE = 0.8


def clock_share_ms(clock_ms, time_adjust, go_bonus_ms, increment_ms, moves_left):
    """The share of the clock before the hard limit bounds it."""
    share = (clock_ms // 10) // (100 - time_adjust) * 10 + go_bonus_ms
    if moves_left and clock_ms > 0:
        share = max(share, clock_ms // (moves_left + MOVES_TO_GO_MARGIN))
    return share + int(increment_ms * INCREMENT_USE)


def hard_limit_ms(clock_ms, st_ms, time_adjust, go_bonus_ms, increment_ms=0, moves_left=0):
    """The engine's hard limit for one move, or None when no clock or time per move rules it."""
    if st_ms:
        limit = st_ms - min(MOVE_TIME_MARGIN_MS, st_ms // 10)
        if clock_ms is not None:
            limit = min(limit, clock_ms - LATENCY_MARGIN_MS)
        return max(limit, 0)
    if clock_ms is None:
        return None
    share = clock_share_ms(clock_ms, time_adjust, go_bonus_ms, increment_ms, moves_left)
    spare = (OVERRUN_FACTOR * (clock_ms // (moves_left + MOVES_TO_GO_MARGIN)) if moves_left
             else clock_ms // CLOCK_SHARE_DIVISOR)
    return max(min(OVERRUN_FACTOR * share, spare + increment_ms - LATENCY_MARGIN_MS,
                   int(clock_ms * CLOCK_USE) - LATENCY_MARGIN_MS), 0)


def budget_ms(clock_ms, st_ms, time_adjust, go_bonus_ms, increment_ms=0, moves_left=0):
    """The engine's budget (soft deadline) for one move, or None when nothing sets one."""
    if st_ms:
        return st_ms
    if clock_ms is None:
        return None
    share = clock_share_ms(clock_ms, time_adjust, go_bonus_ms, increment_ms, moves_left)
    return min(share, hard_limit_ms(clock_ms, None, time_adjust, go_bonus_ms, increment_ms,
                                    moves_left))


def level_increment_ms(words):
    """The increment of a level command in milliseconds (xboard writes seconds, 0.1 too)."""
    try:
        return max(int(float(words[3]) * 1000), 0)
    except (IndexError, ValueError):
        return None


def time_use(log_text, label="first", time_adjust=0):
    """Reads the engine's moves from xboard's debug log.

    Returns one dictionary per move: "ms", the time between the last line the GUI sent
    before the move and the move; "clock", the clock in milliseconds that the GUI last
    reported with "time" (None before any); "budget" and "hard_limit", the engine's
    budget and hard limit for the move in milliseconds (None when nothing sets them;
    after "go" both are the largest the go adjustment can make them); "depth", the deepest
    iteration of the thinking lines the engine sent for the move (0 without any)."""
    moves = []
    clock_ms = st_ms = asked_at = None
    moves_per_control = 40
    level_moves = 0  # the moves per control that the level gives, 0 without one
    increment_ms = 0
    go_bonus_ms = 0
    depth = 0
    game = 0
    played = 0  # the engine's moves in this game
    plies = 0  # both sides' moves since the game's first position
    black_first = False  # that position has Black to move
    for raw in log_text.splitlines():
        m = LOG_LINE.match(raw)
        if not m or m.group(3) != label:
            continue
        stamp, direction, text = int(m.group(1)), m.group(2), m.group(4).strip()
        words = text.split()
        if direction == ">":
            if text == "new":
                clock_ms, st_ms, asked_at, go_bonus_ms = None, None, None, 0
                game, played, plies, black_first = game + 1, 0, 0, False
            elif words[0] == "setboard":
                plies, black_first = 0, len(words) > 2 and words[2] == "b"
            elif words[0] == "time":
                go_bonus_ms = 0  # a new share replaces what go added to the last one
                try:
                    clock_ms = int(words[1]) * 10
                except (IndexError, ValueError):
                    clock_ms = None
            elif words[0] == "st" and len(words) > 1 and words[1].isdigit():
                st_ms = int(words[1]) * 1000 or None
            elif words[0] == "level":
                st_ms, clock_ms = None, None
                if len(words) > 1 and words[1].isdigit():
                    moves_per_control = level_moves = int(words[1])
                    increment = level_increment_ms(words)
                    if increment is not None:
                        increment_ms = increment
            elif text == "go" or COORDINATE_WORD.match(text) or words[0] == "usermove":
                # (through polyglot the GUI's moves come as usermove lines)
                if text == "go":
                    go_bonus_ms = 2 * moves_per_control
                else:
                    plies += 1
                asked_at, depth = stamp, 0
            elif text == "force":
                asked_at = None
        elif asked_at is not None:
            thinking = THINKING_LINE.match(text)
            if thinking:
                depth = max(depth, int(thinking.group(1)))
            elif text.startswith("move "):
                # xboard counts a game begun by Black as if White had moved before it.
                counted = plies // 2 + (1 if black_first and plies % 2 == 1 else 0)
                left = level_moves - counted % level_moves if level_moves else 0
                plies += 1
                rules = (clock_ms, st_ms, time_adjust, go_bonus_ms, increment_ms, left)
                played += 1
                moves.append({"ms": stamp - asked_at, "clock": clock_ms, "depth": depth,
                              "budget": budget_ms(*rules), "hard_limit": hard_limit_ms(*rules),
                              "game": game, "number": played, "moves_left": left,
                              "increment": increment_ms})
                asked_at = None
    return moves


def ini_time_adjust(path):
    """The time_adjust of a quorvel.ini (0, as the engine's reading gives, without one)."""
    if not path:
        return 0
    found = re.findall(r"\*\s*time_adjust\s+(-?\d+)", open(path).read())
    return int(found[-1]) if found and int(found[-1]) != 0 else 0


def engine_command(args):
    """Quorvel's command: with the opening book of --book, otherwise with none (the
    engine's own default would be Debian's book when it is installed)."""
    book = f"-book {os.path.abspath(args.book)}" if args.book else "-nobook"
    return f"{os.path.abspath(args.engine)} {book}"


def build_command(args, run_dir, out_dir, index):
    """The xboard command line of one match; the records go to run_dir."""
    pgn = os.path.join(run_dir, "games.pgn")
    log = os.path.join(run_dir, "xboard-debug.log")
    engine_dir = os.path.join(out_dir, "engine")
    opponent_dir = os.path.join(out_dir, "opponent")
    cmd = [find_program("xboard"),
            "-fcp", engine_command(args), "-fd", engine_dir,
            "-scp", find_program(args.opponent), "-sd", opponent_dir,
            "-mg", str(args.games),
            "-sgf", pgn, "-nameOfDebugFile", log] + XBOARD_FIXED
    if args.st is not None:
        cmd += ["-st", str(args.st)]
    else:
        cmd += ["-tc", args.tc]
        if args.inc is not None:
            cmd += ["-inc", str(args.inc)]
        if args.mps is not None:
            cmd += ["-mps", str(args.mps)]
    if args.depth is not None:
        cmd += ["-depth", str(args.depth)]
    # Pondering is xboard's switch for both engines: it sends hard to each (easy without).
    cmd += ["-ponderNextMove", "true" if args.ponder else "false"]
    if args.positions:
        cmd += ["-lpf", os.path.abspath(args.positions), "-lpi", str(index)]
    if args.opening:
        cmd += ["-lgf", os.path.abspath(args.opening), "-lgi", "1"]
    cmd += args.xboard_arg
    return cmd, pgn, log


# A match whose debug log has not grown for this long may be stuck: xboard waits
# without end for an engine that has ended (it polls the closed pipe and never reads it).
STALL_SECONDS = 90
WATCH_SECONDS = 5
OPPONENT_VANISHED = "opponent vanished"


def live_children(pid):
    """The processes (not zombies) whose parent is pid, as (pid, argv[0]) pairs."""
    children = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                program = cmdline.read().split(b"\0")[0].decode(errors="replace")
        except (OSError, IndexError):
            continue
        if int(fields[1]) == pid and fields[0] != "Z":
            children.append((int(entry), program))
    return children


def runs_engine(pid, program, engine):
    """Whether this process is Quorvel, or runs it below itself (polyglot does)."""
    return program == engine or any(runs_engine(child, name, engine)
                                    for child, name in live_children(pid))


def opponent_vanished(xboard_pid, engine):
    """xboard still runs Quorvel but no other engine: the opponent has ended by itself."""
    children = live_children(xboard_pid)
    ours = [child for child in children if runs_engine(*child, engine)]
    return bool(ours) and len(children) == len(ours)


def run_xboard(args, run_dir, out_dir, index, env):
    """Runs one xboard match on a virtual X server of its own; returns xboard's exit
    status, "timeout", "no X server", or OPPONENT_VANISHED when the opponent ended by
    itself and left xboard stuck (xboard is then ended)."""
    cmd, pgn, log = build_command(args, run_dir, out_dir, index)
    for stale in (pgn, log):  # xboard appends to an existing record
        if os.path.exists(stale):
            os.remove(stale)
    engine = os.path.abspath(args.engine)
    try:
        with VirtualDisplay(errors=os.path.join(run_dir, "xvfb-errors.txt")) as screen, \
                open(os.path.join(run_dir, "xboard-output.txt"), "w") as output:
            xboard = subprocess.Popen(cmd, env=dict(env, DISPLAY=screen.display), stdout=output,
                                      stderr=subprocess.STDOUT, cwd=run_dir)
            started = last_change = time.monotonic()
            last_size = -1
            while True:
                try:
                    return xboard.wait(WATCH_SECONDS)
                except subprocess.TimeoutExpired:
                    pass
                now = time.monotonic()
                size = os.path.getsize(log) if os.path.exists(log) else 0
                verdict = None
                if size != last_size:
                    last_size, last_change = size, now
                elif now - last_change > STALL_SECONDS and opponent_vanished(xboard.pid, engine):
                    verdict = OPPONENT_VANISHED
                if now - started > args.timeout:
                    verdict = "timeout"
                if verdict:
                    xboard.kill()
                    xboard.wait()
                    return verdict
    except DisplayError as error:
        print(error, file=sys.stderr)
        return "no X server"


def run_match(args):
    out_dir = os.path.abspath(args.out or tempfile.mkdtemp(prefix="quorvel-match-"))
    os.makedirs(out_dir, exist_ok=True)
    home = os.path.join(out_dir, "home")
    for folder in ("engine", "opponent", home):
        os.makedirs(os.path.join(out_dir, folder), exist_ok=True)
    ini = os.path.join(out_dir, "engine", "quorvel.ini")
    if args.ini:
        shutil.copyfile(args.ini, ini)
    elif os.path.exists(ini):
        os.remove(ini)
    env = dict(os.environ, HOME=home)
    env["PATH"] = env.get("PATH", "") + ":/usr/games"

    # With a position file every position is played as a pair of games, once with each
    # colour, so that the engine meets every position from both sides.
    runs = []
    if args.positions:
        count = sum(1 for line in open(args.positions) if line.strip() and not line.startswith("#"))
        runs = [(i + 1, os.path.join(out_dir, f"position-{i + 1}")) for i in range(count)]
    else:
        runs = [(None, out_dir)]

    games, moves, failures = [], [], []
    for index, run_dir in runs:
        os.makedirs(run_dir, exist_ok=True)
        pgn = os.path.join(run_dir, "games.pgn")
        log = os.path.join(run_dir, "xboard-debug.log")
        status = run_xboard(args, run_dir, out_dir, index, env)
        if status == OPPONENT_VANISHED:
            # The peer's own fault: its finished games count, and the match is played
            # once more beside the first attempt's record and log.
            print(f"note: in {run_dir} the opponent ended by itself and left xboard waiting; "
                  "the match is played again")
            for name in (pgn, log):
                if os.path.exists(name):
                    base, ext = os.path.splitext(name)
                    os.replace(name, f"{base}-first-attempt{ext}")
            first_pgn = os.path.join(run_dir, "games-first-attempt.pgn")
            first = parse_pgn(open(first_pgn).read()) if os.path.exists(first_pgn) else []
            for game in first:
                game["record"] = first_pgn
            games += first
            first_log = os.path.join(run_dir, "xboard-debug-first-attempt.log")
            if os.path.exists(first_log):
                moves += time_use(open(first_log, errors="replace").read(),
                                  time_adjust=ini_time_adjust(args.ini))
            status = run_xboard(args, run_dir, out_dir, index, env)
        if status != 0:
            failures.append(f"xboard in {run_dir} ended with status {status}")
        text = open(pgn).read() if os.path.exists(pgn) else ""
        played = parse_pgn(text)
        if len(played) != args.games:
            failures.append(f"{run_dir}: {len(played)} of {args.games} games in the record")
        for game in played:
            game["record"] = pgn
        games += played
        if os.path.exists(log):
            log_text = open(log, errors="replace").read()
            moves += time_use(log_text, time_adjust=ini_time_adjust(args.ini))
            for line in log_text.splitlines():
                if "exited unexpectedly" in line:
                    failures.append(f"{run_dir}: {line.strip()}")
    return out_dir, games, moves, failures


def summarise(args, out_dir, games, moves, failures):
    tally = {"win": 0, "draw": 0, "loss": 0}
    abnormal = {kind: 0 for kind in ABNORMAL_KINDS}
    details = []
    for number, game in enumerate(games, 1):
        outcome, kind = classify(game)
        if outcome:
            tally[outcome] += 1
        if kind:
            abnormal[kind] += 1
            headers = game["headers"]
            details.append(f"game {number} ({headers.get('White')} - {headers.get('Black')}, "
                           f"{game['record']}): {kind}: {game['comment'] or game['result_token']}")
    used = [move["ms"] for move in moves]
    # A move that took longer than the engine's whole clock is a time forfeit even
    # when the GUI does not call the flag (as with --xboard-arg=-autoCallFlag false).
    past_clock = sum(1 for move in moves if move["clock"] and move["ms"] > move["clock"])
    # Past the engine's hard limit, with a margin for the GUI's and the machine's delays.
    past_limit = [move for move in moves if move["hard_limit"] is not None
                  and move["ms"] > move["hard_limit"] + args.limit_margin_ms
                  + move["hard_limit"] // 4]
    # A move without a thinking line of iteration 1 or deeper before it was not searched
    # (the engine thinks aloud unless told "nopost").
    unsearched = sum(1 for move in moves if move["depth"] < 1) if args.check_thinking else 0
    shares = [move["ms"] / move["clock"] for move in moves if move["clock"]]
    summary = {
        "games": len(games),
        "wins": tally["win"], "draws": tally["draw"], "losses": tally["loss"],
        "abnormal": abnormal,
        "abnormal_games": details,
        "failures": failures,
        "engine_moves": len(used),
        "moves_past_clock": past_clock,
        "moves_past_hard_limit": len(past_limit),
        "worst_past_hard_limit": max(((m["ms"], m["hard_limit"]) for m in past_limit),
                                     default=None),
        "unsearched_moves": unsearched,
        "median_too_short": bool(used) and statistics.median(used) < args.min_median_ms,
        "ms_per_move_median": statistics.median(used) if used else None,
        "ms_per_move_max": max(used) if used else None,
        "clock_share_median": statistics.median(shares) if shares else None,
        "clock_share_p90": sorted(shares)[int(0.9 * (len(shares) - 1))] if shares else None,
        "clock_share_max": max(shares) if shares else None,
        "output": out_dir,
    }
    return summary


def print_summary(args, summary):
    print(f"games {summary['games']}: {summary['wins']} wins, {summary['draws']} draws, "
          f"{summary['losses']} losses for {ENGINE_NAME}")
    print("abnormal endings: " + ", ".join(f"{k} {v}" for k, v in summary["abnormal"].items()))
    for line in summary["abnormal_games"] + summary["failures"]:
        print("  " + line)
    if summary["engine_moves"]:
        line = (f"engine moves {summary['engine_moves']}: median {summary['ms_per_move_median']} ms,"
                f" longest {summary['ms_per_move_max']} ms")
        if summary["clock_share_median"] is not None:
            line += (f"; share of the remaining clock per move: median "
                     f"{summary['clock_share_median']:.3f}, 90th percentile "
                     f"{summary['clock_share_p90']:.3f}, largest {summary['clock_share_max']:.3f}")
        print(line)
    if summary["moves_past_clock"]:
        print(f"engine moves that took longer than the engine's clock: "
              f"{summary['moves_past_clock']}")
    if summary["moves_past_hard_limit"]:
        ms, limit = summary["worst_past_hard_limit"]
        print(f"engine moves past the hard limit and margin: {summary['moves_past_hard_limit']}"
              f" (worst {ms} ms against {limit} ms)")
    if summary["unsearched_moves"]:
        print(f"engine moves without a thinking line of depth 1 or more: "
              f"{summary['unsearched_moves']}")
    if summary["median_too_short"]:
        print(f"median engine move {summary['ms_per_move_median']} ms is below the "
              f"{args.min_median_ms} ms asked for")
    print(f"records and debug logs: {summary['output']}")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "quorvel"))
    parser.add_argument("--opponent", default="hoichess",
                        help="opponent engine command (hoichess, fairymax, gnuchessx ...)")
    parser.add_argument("--games", type=int, default=2,
                        help="games per match (per position with --positions)")
    parser.add_argument("--tc", default="1:00", help="xboard time control, minutes[:seconds]")
    parser.add_argument("--inc", type=float, help="increment in seconds (with --tc)")
    parser.add_argument("--mps", type=int, help="moves per time control (with --tc)")
    parser.add_argument("--st", help="fixed time per move instead of --tc, as xboard takes it: "
                        "minutes[:seconds]")
    parser.add_argument("--depth", type=int, help="fixed search depth for both engines")
    parser.add_argument("--ponder", action="store_true",
                        help="both engines think on the opponent's time (xboard's -ponderNextMove)")
    parser.add_argument("--positions", help="FEN file; each position is played --games times")
    parser.add_argument("--opening", help="PGN file whose first game gives the opening moves")
    parser.add_argument("--ini", help="quorvel.ini to place in the engine's working folder")
    parser.add_argument("--book", help="opening book (Polyglot) for Quorvel; without it, no book")
    parser.add_argument("--out", help="folder for the records and logs (default: a new temp folder)")
    parser.add_argument("--timeout", type=int, default=3600, help="seconds before xboard is killed")
    parser.add_argument("--json", help="also write the summary as JSON to this file")
    parser.add_argument("--limit-margin-ms", type=int, default=250,
                        help="delay allowed past the engine's hard limit (plus a quarter of it)")
    parser.add_argument("--min-median-ms", type=int, default=0,
                        help="fail when the median engine move takes less (a time per move "
                        "that the engine leaves unused)")
    parser.add_argument("--check-thinking", action="store_true",
                        help="fail moves that no thinking line of depth 1 or more came before "
                        "(xboard sends post with -showThinking true)")
    parser.add_argument("--xboard-arg", action="append", default=[],
                        help="extra argument handed to xboard (repeatable)")
    args = parser.parse_args()

    if not os.access(args.engine, os.X_OK):
        print(f"engine not found: {args.engine}", file=sys.stderr)
        return 2
    for program in ("Xvfb", "xboard", args.opponent):
        if not os.access(find_program(program), os.X_OK):
            print(f"program not found: {program}", file=sys.stderr)
            return 2

    out_dir, games, moves, failures = run_match(args)
    summary = summarise(args, out_dir, games, moves, failures)
    print_summary(args, summary)
    if args.json:
        with open(args.json, "w") as handle:
            json.dump(summary, handle, indent=1)
    bad = (any(summary["abnormal"].values()) or summary["failures"] or summary["moves_past_clock"]
           or summary["moves_past_hard_limit"] or summary["unsearched_moves"]
           or summary["median_too_short"])
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
