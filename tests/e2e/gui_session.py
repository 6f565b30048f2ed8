#!/usr/bin/env python3
"""xboard driven as a user drives it, under a virtual X server, with xdotool.

Two sessions:
  analysis  Analysis Mode on a loaded game: forward twice, back once, then a move made on
            the board. The engine must analyse every position it is given (a fresh
            search from depth 1 with variations for the side to move after each move or
            undo) and never move by itself.
  move-now  The engine plays White at an hour a move (xboard's -st 60); Move Now is pressed during its
            search, and the move must come at the press (within MOVE_NOW_BOUND, far
            below the hour).
Either session ends with Quit; it fails on an engine error, an illegal move, or an
abnormal ending. xboard's debug log stays in the output folder.

Usage: gui_session.py --engine PATH --out DIR --session analysis|move-now
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from virtual_display import VirtualDisplay  # noqa: E402

SCREEN = "1024x768x24"
SQUARE = 50          # xboard's square on this screen, 49 pixels and a line of 1
BOARD_LINE = 1
SETTLE = 2.5         # seconds the engine is given to think after each action
START_TIMEOUT = 60   # seconds for xboard and the engine to come up
END_TIMEOUT = 60     # seconds for everything to end after Quit
MOVE_NOW_BOUND = 20000  # milliseconds from Move Now to the move, however loaded the machine

GAME = '[Event "analysis"]\n[White "w"]\n[Black "b"]\n[Result "*"]\n\n1. e4 e5 2. Nf3 Nc6 *\n'

XBOARD_FIXED = ["-xexit", "-saveSettingsOnExit", "false", "-autoInstall", "",
                "-popupMoveErrors", "false", "-debug"]


def xdotool(display, *args):
    return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True).stdout


def wait_for(predicate, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.2)
    return False


def read(path):
    return open(path, errors="replace").read() if os.path.exists(path) else ""


class Session:
    def __init__(self, args):
        self.args = args
        self.out = os.path.abspath(args.out)
        for folder in ("home", "engine"):
            os.makedirs(os.path.join(self.out, folder), exist_ok=True)
        self.log = os.path.join(self.out, "xboard-debug.log")
        if os.path.exists(self.log):
            os.remove(self.log)
        self.screen = VirtualDisplay(SCREEN, errors=os.path.join(self.out, "xvfb-errors.txt"))
        self.display = self.screen.start()
        self.xboard = None
        self.window = None

    def start(self, extra):
        xboard = shutil.which("xboard") or "/usr/games/xboard"
        # without the opening book: the sessions drive the engine's searches
        cmd = [xboard, "-fcp", os.path.abspath(self.args.engine) + " -nobook",
               "-fd", os.path.join(self.out, "engine"), "-nameOfDebugFile", self.log]
        cmd += XBOARD_FIXED + extra
        env = dict(os.environ, HOME=os.path.join(self.out, "home"), DISPLAY=self.display)
        env["PATH"] = env.get("PATH", "") + ":/usr/games"
        with open(os.path.join(self.out, "xboard-output.txt"), "w") as output:
            self.xboard = subprocess.Popen(cmd, env=env, cwd=self.out, stdout=output,
                                           stderr=subprocess.STDOUT)

        def found():
            # The main window is the first of xboard's visible windows.
            ids = xdotool(self.display, "search", "--onlyvisible", "--class", "xboard").split()
            self.window = min(ids, key=int) if ids else None
            return self.window is not None and "feature done=1" in read(self.log)
        return wait_for(found, START_TIMEOUT)

    def output_tail(self):
        """xboard's last words on its output, for a start that failed."""
        text = read(os.path.join(self.out, "xboard-output.txt")).strip().splitlines()[-3:]
        return "".join(f"\n  xboard: {line}" for line in text)

    def key(self, keys):
        # Without a window manager the keys go to the window under the pointer.
        x, y = self.square("e4")
        self.point(x, y)
        xdotool(self.display, "key", keys)

    def point(self, x, y):
        xdotool(self.display, "mousemove", "--window", self.window, str(x), str(y))

    def square(self, name):
        geometry = dict(line.split("=") for line in
                        xdotool(self.display, "getwindowgeometry", "--shell", self.window).split())
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        board = 8 * SQUARE + BOARD_LINE
        left, top = (width - board) // 2, height - board
        file, rank = ord(name[0]) - ord("a"), int(name[1])
        return (left + BOARD_LINE + file * SQUARE + SQUARE // 2,
                top + BOARD_LINE + (8 - rank) * SQUARE + SQUARE // 2)

    def move(self, origin, target):
        for name in (origin, target):
            x, y = self.square(name)
            self.point(x, y)
            xdotool(self.display, "click", "1")
            time.sleep(0.3)

    def finish(self):
        status = None
        if self.xboard is not None:
            if self.window is not None:
                self.key("ctrl+q")
            try:
                status = self.xboard.wait(END_TIMEOUT)
            except subprocess.TimeoutExpired:
                self.xboard.kill()
                status = "timeout"
        self.screen.stop()
        return status


def sent_and_received(log):
    """The engine's side of the debug log: ('>', line, ms) sent to it, ('<', line, ms) from
    it, with xboard's milliseconds."""
    lines = []
    for raw in read(log).splitlines():
        m = re.match(r"(\d+) ([<>])first : ?(.*)$", raw)
        if m:
            lines.append((m.group(2), m.group(3), int(m.group(1))))
    return lines


THINKING = re.compile(r"^ *(\d+) -?\d+ \d+ \d+ +\.?([a-h])([1-8])")
POSITION = re.compile(r"^([a-h][1-8][a-h][1-8][qrbn]?|undo|remove|new|setboard.*)$")


def check_analysis(lines, failures):
    """After analyze, every command that changes the position must be followed by a
    search from depth 1 whose variations start with a piece of the side to move (in this
    short game White's pieces stand on ranks 1 to 4 and Black's on 5 to 8)."""
    start = next((i for i, (d, t, _) in enumerate(lines) if d == ">" and t == "analyze"), None)
    if start is None:
        failures.append("xboard never sent analyze")
        return
    moves_before = [t for d, t, _ in lines[:start] if d == ">" and POSITION.match(t)]
    white = len(moves_before) % 2 == 0
    segments = [("analyze", white, [])]
    for d, t, _ in lines[start + 1:]:
        if d == ">" and POSITION.match(t):
            white = not white
            segments.append((t, white, []))
        elif d == "<":
            segments[-1][2].append(t)
    if len(segments) < 5:
        failures.append(f"only {len(segments) - 1} position changes reached the engine")
    for command, white_to_move, received in segments:
        # A line may cross the command on its way; the fresh search begins at depth 1.
        heads = [m for m in (THINKING.match(t) for t in received) if m]
        fresh = next((i for i, m in enumerate(heads) if m.group(1) == "1"), None)
        if fresh is None:
            failures.append(f"no fresh analysis after {command}")
            continue
        for m in heads[fresh:]:
            rank = int(m.group(3))
            if (rank <= 4) != white_to_move:
                failures.append(f"after {command} a variation of the wrong side: {m.group(0)}")
                break
    if any(d == "<" and t.startswith("move ") for d, t, _ in lines):
        failures.append("the engine moved in analysis mode")


def check_move_now(lines, failures):
    """The move-now request must be answered by a move, within the bound."""
    presses = [(i, ms) for i, (d, t, ms) in enumerate(lines) if d == ">" and t == "?"]
    if not presses:
        failures.append("xboard sent no move-now request")
    for i, pressed in presses:
        moved = next((ms for d, t, ms in lines[i + 1:] if d == "<" and t.startswith("move ")), None)
        if moved is None:
            failures.append(f"no move after the move-now request at {pressed} ms")
        elif moved - pressed > MOVE_NOW_BOUND:
            failures.append(f"the move came {moved - pressed} ms after the move-now request")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--session", choices=["analysis", "move-now"], required=True)
    args = parser.parse_args()
    session = Session(args)
    failures = []
    try:
        if args.session == "analysis":
            game = os.path.join(session.out, "game.pgn")
            with open(game, "w") as f:
                f.write(GAME)
            if not session.start(["-lgf", game, "-lgi", "1", "-initialMode", "Analysis"]):
                failures.append("xboard or the engine did not come up" + session.output_tail())
            else:
                time.sleep(SETTLE)
                for keys in ("alt+Right", "alt+Right", "alt+Left"):
                    session.key(keys)
                    time.sleep(SETTLE)
                session.move("d2", "d4")
                time.sleep(SETTLE)
        else:
            if not session.start(["-st", "60", "-initialMode", "MachineWhite"]):
                failures.append("xboard or the engine did not come up" + session.output_tail())
            else:
                time.sleep(SETTLE)
                session.key("ctrl+m")
                time.sleep(SETTLE)
    finally:
        status = session.finish()
    lines = sent_and_received(session.log)
    if status != 0:
        failures.append(f"xboard ended with {status}")
    for d, t, _ in lines:
        if d == "<" and (t.startswith("Error") or t.startswith("Illegal move")):
            failures.append(f"engine said: {t}")
    if args.session == "analysis":
        check_analysis(lines, failures)
    else:
        check_move_now(lines, failures)
    commands = [t for d, t, _ in lines if d == ">"]
    if "quit" not in commands:
        failures.append("xboard never sent quit")
    print(f"session {args.session}: {len(lines)} lines with the engine in {session.log}")
    for f in failures:
        print("FAIL:", f)
    print("result:", "failed" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
