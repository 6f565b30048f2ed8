#!/usr/bin/env python3
"""A PyChess game with Quorvel, under a virtual X server, driven as a user drives it.

PyChess is given Quorvel (over xboard's protocol or UCI) as its engine, the hint panel
on with Quorvel as the analyser (PyChess runs its analysers only in games with a
person), and a clock of one minute and one second a move. The user opens Game -> New
Game (Ctrl+N), where Quorvel plays the chosen colour and the user the other, starts
the game (Return), and types each of the user's moves on the board as PyChess allows
(the move's squares, then Return), a legal move picked at random with a fixed seed,
until the game ends. It must end by the rules of chess (mate, stalemate, a draw by
rule): not by an adjudication (PyChess adjudicates a move it finds illegal), not on
time, not by an engine's death. Checked from PyChess's own debug log:

  - how the game ended (GameModel.end), with Quorvel on the side asked for;
  - every move Quorvel announced was a coordinate move that PyChess played;
  - the hint analyser (another Quorvel) was sent positions and printed variations
    in coordinate notation, which PyChess takes;
  - no tellusererror came that PyChess would show as a dialog (every one but the
    refusal of its own empty board), and no dialog window is open at the end.

Usage: pychess_game.py --engine PATH --out DIR --colour white|black --protocol xboard|uci
"""
import argparse
import hashlib
import json
import os
import random
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from virtual_display import VirtualDisplay  # noqa: E402
from gui_session import wait_for, xdotool  # noqa: E402  (the X helpers of the xboard sessions)

SCREEN = "1280x1024x24"
START_TIMEOUT = 90    # seconds for PyChess to come up and probe its engines
GAME_TIMEOUT = 900    # seconds for the game: two minutes of clocks, and a loaded machine
PYCHESS = "/usr/games/pychess"
# PyChess lists its engines sorted by name after "Human Being": its own PyChess.py, then
# quorvel (the PATH it is given holds no other engine).
HUMAN_INDEX, QUORVEL_INDEX = 0, 2
SEED = 25            # the user's moves: random, the same in every run
BOARD_POINT = ("540", "320")  # inside the board of PyChess's window on this screen
TYPING_ATTEMPTS = 5  # times a move is typed before the test gives up
TYPING_PAUSE = 0.5   # seconds before a move is typed
TYPING_WAIT = 5      # seconds PyChess is given to take a typed move
MOVE_TIMEOUT = 120   # seconds for one move of Quorvel's, however loaded the machine
MAX_PLIES = 400      # a game that goes on longer has gone wrong
# The legal moves of the position after a list of coordinate moves, by PyChess's own
# move generator (a library of the GUI under test, run with the Python it ships for).
LEGAL_MOVES = """
import json, sys
from pychess.Utils.const import FEN_START
from pychess.Utils.lutils.LBoard import LBoard
from pychess.Utils.lutils.lmove import parseAN, toAN
from pychess.Utils.lutils.lmovegen import genAllMoves
board = LBoard()
board.applyFen(FEN_START)
for word in sys.argv[1:]:
    board.applyMove(parseAN(board, word))
legal = []
for move in genAllMoves(board):
    text = toAN(board, move)
    board.applyMove(move)
    if not board.opIsChecked():
        legal.append(text)
    board.popMove()
print(json.dumps(legal))
"""
# GameModel.end's reasons that are no ending by the rules (pychess.Utils.const):
# adjudications, a flag fallen, an engine that died or went away, an abort.
BAD_REASONS = ("WON_ADJUDICATION", "DRAW_ADJUDICATION", "WON_CALLFLAG", "DRAW_CALLFLAG",
               "WHITE_ENGINE_DIED", "BLACK_ENGINE_DIED", "WON_DISCONNECTION",
               "DRAW_BLACKINSUFFICIENTANDWHITETIME", "DRAW_WHITEINSUFFICIENTANDBLACKTIME",
               "UNKNOWN_REASON", "ABORTED_ADJUDICATION", "ABORTED_DISCONNECTION")
EMPTY_BOARD = "8/8/8/8/8/8/8/8"


def md5_sum(path):
    with open(path, "rb") as handle:
        return hashlib.md5(handle.read()).hexdigest()


def reason_names():
    """PyChess's own names of its end reasons, by number."""
    script = ("import json, pychess.Utils.const as c; print(json.dumps({getattr(c, n): n "
              "for n in dir(c) if n.isupper() and (n.startswith(('WON_', 'DRAW_', 'ABORTED_', "
              "'ADJOURNED_', 'WHITE_', 'BLACK_')) or n in ('UNKNOWN_REASON', 'DISCONNECTED')) "
              "and isinstance(getattr(c, n), int)}))")
    out = subprocess.run(["/usr/bin/python3", "-c", script], capture_output=True, text=True)
    return {int(k): v for k, v in json.loads(out.stdout or "{}").items()}


def prepare_home(home, engine, protocol):
    config = os.path.join(home, ".config", "pychess")
    os.makedirs(config, exist_ok=True)
    engines = [
        {"name": "quorvel", "protocol": protocol, "command": engine, "comment": "", "level": 20},
    ]
    with open(os.path.join(config, "engines.json"), "w") as handle:
        json.dump(engines, handle)
    return config


def write_config(config, colour, analyser_md5):
    white, black = ((QUORVEL_INDEX, HUMAN_INDEX) if colour == "white"
                    else (HUMAN_INDEX, QUORVEL_INDEX))
    settings = {
        "show_tip_at_startup": False, "dont_show_externals_at_startup": True,
        # The hint panel on, with Quorvel as the analyser.
        "hint_mode": True, "analyzer_check": True, "ana_combobox": analyser_md5,
        "spy_mode": False, "inv_analyzer_check": False,
        "whiteplayercombobox": white, "blackplayercombobox": black,
        "skillslider1": 20, "skillslider2": 20,
        "notimeradio": False, "blitzradio": True, "ngblitz min": 1, "ngblitz gain": 1,
        "autocallflag": True, "firstname": "tester",
    }
    with open(os.path.join(config, "config"), "w") as handle:
        handle.write("[General]\n")
        for key, value in settings.items():
            handle.write(f"{key} = {value}\n")


def legal_moves(moves):
    out = subprocess.run(["/usr/bin/python3", "-c", LEGAL_MOVES, *moves], capture_output=True,
                         text=True)
    if out.returncode != 0:
        return None
    return [m.replace("=", "").lower() for m in json.loads(out.stdout)]  # b7b8=Q: b7b8q


def descendants(pid):
    """The processes below one, children first."""
    found = []
    children = subprocess.run(["ps", "-o", "pid=", "--ppid", str(pid)], capture_output=True,
                              text=True).stdout.split()
    for child in map(int, children):
        found.append(child)
        found.extend(descendants(child))
    return found


def engine_instances(log):
    """The lines PyChess logged of each Quorvel process, sent and received, by the
    process's start time."""
    instances = {}
    for started, line in re.findall(r"\('Quorvel[^']*', '([^']+)'\) DEBUG: ([^\n]*)", log):
        instances.setdefault(started, []).append(line)
    return instances


def game_moves(log):
    """The moves of the game as PyChess played them, from the user, from Quorvel, or
    from PyChess's own opening book (which it plays for an engine in the opening)."""
    # The book answers None when it has no move for the position: the engine is asked.
    # A promotion reads b2b1=Q there.
    return [m.replace("=", "").lower()
            for m in re.findall(r"GameModel\.run: .*: got move=(\S+) from \S+", log)
            if m != "None"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--colour", choices=("white", "black"), required=True)
    parser.add_argument("--protocol", choices=("xboard", "uci"), default="xboard")
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    engine = os.path.abspath(args.engine)
    home = os.path.join(out, "home")
    os.makedirs(home, exist_ok=True)
    config = prepare_home(home, engine, args.protocol)
    write_config(config, args.colour, md5_sum(engine))
    logs = os.path.join(home, ".local", "share", "pychess")

    screen = VirtualDisplay(SCREEN, errors=os.path.join(out, "xvfb-errors.txt"))
    display = screen.start()
    # Only the engines it is given: no /usr/games on the PATH, where PyChess would
    # find and list others.
    path = ":".join(p for p in os.environ.get("PATH", "").split(":") if "games" not in p)
    env = dict(os.environ, HOME=home, DISPLAY=display, PATH=path)
    env.pop("XDG_CONFIG_HOME", None)
    env.pop("XDG_DATA_HOME", None)
    failures = []
    with open(os.path.join(out, "pychess-output.txt"), "w") as output:
        pychess = subprocess.Popen(["/usr/bin/python3", PYCHESS, "--no-version-check",
                                    "--log-debug"], env=env, cwd=out, stdout=output,
                                   stderr=subprocess.STDOUT)

    def log_text():
        texts = []
        if os.path.isdir(logs):
            for name in sorted(os.listdir(logs)):
                if name.endswith(".log"):
                    texts.append(open(os.path.join(logs, name), errors="replace").read())
        return "\n".join(texts)

    def windows():
        return xdotool(display, "search", "--onlyvisible", "--name", ".").split()

    try:
        # Up and its engines probed: the main window shows, and the probe of both
        # engines has ended.
        if not wait_for(lambda: xdotool(display, "search", "--onlyvisible", "--name", "PyChess")
                        and ("feature done=1" in log_text() or "uciok" in log_text()),
                        START_TIMEOUT):
            failures.append("PyChess did not come up with its engines")
            raise RuntimeError
        time.sleep(5)  # the engine list fills once every probe is answered
        # Game -> New Game, with the players and the clock set up; Return starts it.
        xdotool(display, "mousemove", "640", "600")
        xdotool(display, "key", "ctrl+n")
        time.sleep(3)
        xdotool(display, "key", "Return")

        def ended():
            return re.search(r"GameModel\.end: .*Ending a game with status (\d+) for reason (\d+)",
                             log_text())
        rng = random.Random(SEED)
        user_white = args.colour == "black"
        moves = []
        while not ended() and len(moves) < MAX_PLIES:
            moves = game_moves(log_text())
            if (len(moves) % 2 == 0) == user_white:
                legal = legal_moves(moves)
                if not legal:
                    break
                quiet = [m for m in legal if len(m) == 4]
                move = rng.choice(quiet or legal)
                # The board takes typed moves: the squares, a promotion as =Q. A move
                # typed before the board is the user's again is dropped: type it
                # again until PyChess takes it.
                typed = move[:4] + ("=" + move[4].upper() if len(move) > 4 else "")
                for _ in range(TYPING_ATTEMPTS):
                    time.sleep(TYPING_PAUSE)
                    xdotool(display, "mousemove", *BOARD_POINT)
                    xdotool(display, "key", *["BackSpace"] * len(typed))
                    xdotool(display, "type", "--delay", "60", typed)
                    xdotool(display, "key", "Return")
                    if wait_for(lambda: len(game_moves(log_text())) > len(moves) or ended(),
                                TYPING_WAIT):
                        break
                else:
                    failures.append(f"PyChess did not take the typed move {move}")
                    break
                continue
            if not wait_for(lambda: len(game_moves(log_text())) > len(moves) or ended(),
                            MOVE_TIMEOUT):
                failures.append(f"no move from Quorvel after {' '.join(moves)}")
                break
        if not wait_for(ended, MOVE_TIMEOUT):
            failures.append("the game did not end")
        moves = game_moves(log_text())
        print(f"plies: {len(moves)}: {' '.join(moves)}")
        log = log_text()
        end = ended()
        names = reason_names()
        if end:
            reason = names.get(int(end.group(2)), end.group(2))
            print(f"ended: status {end.group(1)}, reason {reason}")
            if reason in BAD_REASONS:
                failures.append(f"the game ended by {reason}")
        players = re.search(r"GameModel\.end: players=\[([^\]]*)\]", log)
        if players:
            print(f"players: {players.group(1)}")
            order = players.group(1).lower()
            first_quorvel = order.find("quorvel") < order.find("tester")
            if first_quorvel != (args.colour == "white"):
                failures.append(f"Quorvel did not play {args.colour}: {players.group(1)}")
        # Quorvel's own moves: coordinate words, none of them refused.
        # PyChess logs each engine process's lines under its name and start time: the
        # player is the Quorvel that is sent the clock, the analyser the one asked to
        # analyse.
        instances = engine_instances(log)
        clock = "time " if args.protocol == "xboard" else "go wtime "
        player = [lines for lines in instances.values()
                  if any(line.startswith(clock) for line in lines)]
        analyser_starts = ("analyze",) if args.protocol == "xboard" else ("go movetime", "go infinite")
        analyser = [lines for lines in instances.values()
                    if lines not in player and any(line.startswith(analyser_starts) for line in lines)]
        word = "move" if args.protocol == "xboard" else "bestmove"
        announced = [line.split()[1] for lines in player for line in lines
                     if line.startswith(word + " ") and len(line.split()) > 1]
        bad = [m for m in announced if not re.fullmatch(r"[a-h][1-8][a-h][1-8][qrbn]?", m)]
        print(f"moves announced by Quorvel: {len(announced)}")
        # PyChess writes a promotion as b2b1=Q.
        played = [m.replace("=", "").lower() for m, name in
                  re.findall(r"GameModel\.run: .*: got move=(\S+) from ([^\n]+)", log)
                  if name not in ("tester", "book") and m != "None"]
        print(f"moves played by Quorvel: {len(played)}")
        if not announced:
            failures.append("Quorvel announced no move")
        # Every move played came from a move announced, in order (a UCI player also
        # answers a stopped ponder search with a move that is not played); under
        # xboard's protocol every move announced was played, the last perhaps after
        # the game ended.
        rest = iter(announced)
        if not all(any(m == a for a in rest) for m in played):
            failures.append(f"moves played that were not announced: {played} / {announced}")
        if args.protocol == "xboard" and len(announced) - len(played) > 1:
            failures.append(f"moves announced and not played: {announced} / {played}")
        if bad:
            failures.append(f"moves not in coordinate notation: {bad[:5]}")
        if re.search(r"illegal move", log, re.I):
            failures.append("PyChess logged an illegal move")
        if "InvalidMove" in log:
            failures.append("PyChess found a move invalid")
        # The hint analyser: Quorvel analysed and PyChess read its variations.
        analysed = bool(analyser)
        if args.protocol == "xboard":
            pattern = r" *\d+ -?\d+ \d+ \d+ [a-h][1-8][a-h][1-8]"
        else:
            pattern = r"info depth .* pv [a-h][1-8][a-h][1-8]"
        lines = [line for lines in analyser for line in lines if re.match(pattern, line)]
        # A line printed for the position the panel has just left is ignored, as it
        # should be; every other line is shown.
        ignored = re.findall(r"EngineAdvisor\.on_analyze\(\): Ignored", log)
        print(f"analysis: {'started' if analysed else 'never started'}, "
              f"{len(lines)} thinking lines in coordinates, {len(ignored)} for a position left")
        if not analysed or len(lines) <= len(ignored):
            failures.append("the hint panel got no analysis from Quorvel")
        # Dialogs: a tellusererror other than the refusal of the empty board.
        errors = [l for l in re.findall(r"DEBUG: (tellusererror[^\n]*)", log) if EMPTY_BOARD not in l]
        if errors:
            failures.append(f"tellusererror lines PyChess shows as dialogs: {errors[:3]}")
        refused = re.findall(r"DEBUG: (tellusererror[^\n]*)", log)
        print(f"refusals of the empty board: {len(refused) - len(errors)}")
        dialogs = [w for w in windows()
                   if "warning" in xdotool(display, "getwindowname", w).lower()]
        if dialogs:
            failures.append("a warning dialog is open")
    except RuntimeError:
        pass
    finally:
        # PyChess pauses its engines with SIGSTOP and leaves them stopped when it ends:
        # its engine processes are woken and ended with it.
        engines = descendants(pychess.pid)
        pychess.terminate()
        try:
            pychess.wait(20)
        except subprocess.TimeoutExpired:
            pychess.kill()
            pychess.wait()
        for pid in engines:
            for signal_number in (signal.SIGTERM, signal.SIGCONT):
                try:
                    os.kill(pid, signal_number)
                except ProcessLookupError:
                    pass
        screen.stop()
        with open(os.path.join(out, "pychess-debug.log"), "w") as handle:
            handle.write(log_text())
    for failure in failures:
        print(f"FAILED: {failure}")
    print("games 1")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
