#!/usr/bin/env python3
"""A human's game against Quorvel under xboard, the human's moves typed on the board.

xboard runs in Machine White or Machine Black mode (-initialMode) on a virtual X server,
optionally from a set-up position (-lpf). The "human" is this script: whenever it is
the human's turn it asks a peer engine (hoichess by default, started afresh for each
move with the game so far) for a move and types it into xboard's board window with
xdotool, as a person types a move; xboard then relays it to Quorvel as it relays a
click. After the given number of human moves xboard is closed.

The game fails when Quorvel makes a move out of turn (more than one move per turn, or
a move before the human's when the human is to move), when a typed move does not reach
Quorvel (xboard refused it: the boards differ), when Quorvel answers a move with an
error, when xboard calls a move of Quorvel's illegal, or when Quorvel stops answering.

  tests/e2e/human_game.py --mode MachineWhite --moves 6 --out DIR [--fen FEN]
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

ENGINE_LINE = re.compile(r"^\d+ <first\s?: ?(.*)$")
GUI_LINE = re.compile(r"^\d+ >first\s?: ?(.*)$")
COORDINATE = re.compile(r"^[a-h][1-8][a-h][1-8][qrbn]?$")
WAIT_SECONDS = 60  # for a move from either side; generous for a loaded machine


def find_program(name):
    return shutil.which(name) or shutil.which(name, path="/usr/games") or name


def coordinates(text, white_moves):
    """Quorvel's move text (" e2-e4 ", "  0-0  ", " e7-e8 ") as a coordinate move."""
    word = text.strip()
    if word in ("0-0", "0-0-0"):
        rank = "1" if white_moves else "8"
        return "e" + rank + ("g" if word == "0-0" else "c") + rank
    # A promotion's text shows no piece letter: xboard takes it as a queen, and so
    # does the peer, given the bare four characters.
    return word.replace("-", "").replace("x", "")


class Log:
    """xboard's debug log, read as it grows."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.lines = []

    def poll(self):
        if not os.path.exists(self.path):
            return []
        with open(self.path, "rb") as handle:
            handle.seek(self.offset)
            data = handle.read()
        cut = data.rfind(b"\n") + 1  # a partial last line waits for the next poll
        self.offset += cut
        new = data[:cut].decode(errors="replace").splitlines()
        self.lines += new
        return new


def peer_move(peer, fen, moves):
    """The peer engine's move after the game so far (coordinate notation)."""
    script = "xboard\nprotover 2\nnew\nforce\n"
    if fen:
        script += f"setboard {fen}\n"
    script += "".join(m + "\n" for m in moves) + "sd 2\ngo\n"
    proc = subprocess.Popen([peer], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    proc.stdin.write(script)
    proc.stdin.flush()
    move = None
    deadline = time.time() + WAIT_SECONDS
    for line in proc.stdout:
        found = re.match(r"^move\s+(\S+)", line)
        if found:
            move = found.group(1)
            break
        if time.time() > deadline:
            break
    proc.kill()
    proc.wait()
    return move


def type_move(display_env, move):
    """Types a move on xboard's board, as a person does: a key on the board opens the
    move type-in, Return enters it."""
    run = lambda *a: subprocess.run(["xdotool", *a], env=display_env, check=False,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run("mousemove", "200", "250")
    time.sleep(0.3)
    run("type", "--delay", "80", move)
    time.sleep(0.5)
    run("key", "Return")


def play(args):
    out = os.path.abspath(args.out)
    for folder in ("engine", "home"):
        os.makedirs(os.path.join(out, folder), exist_ok=True)
    log_path = os.path.join(out, "xboard-debug.log")
    if os.path.exists(log_path):
        os.remove(log_path)
    screen = VirtualDisplay(errors=os.path.join(out, "xvfb-errors.txt"))
    env = dict(os.environ, DISPLAY=screen.start(), HOME=os.path.join(out, "home"))
    env["PATH"] = env.get("PATH", "") + ":/usr/games"
    # without the opening book, so that every move of the engine's is a searched one
    cmd = [find_program("xboard"), "-fcp", os.path.abspath(args.engine) + " -nobook",
           "-fd", os.path.join(out, "engine"), "-initialMode", args.mode,
           "-tc", "1", "-inc", "1", "-saveSettingsOnExit", "false", "-autoInstall", "",
           "-popupMoveErrors", "false", "-debug", "-nameOfDebugFile", log_path]
    if args.fen:
        fen_file = os.path.join(out, "position.fen")
        with open(fen_file, "w") as handle:
            handle.write(args.fen + "\n")
        cmd += ["-lpf", fen_file, "-lpi", "1"]
    xboard = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.STDOUT, cwd=out)
    failures = []
    try:
        failures = drive(args, env, Log(log_path))
    finally:
        xboard.terminate()
        try:
            xboard.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xboard.kill()
        screen.stop()
    return failures


def drive(args, env, log):
    engine_is_white = args.mode == "MachineWhite"
    white_to_move = not args.fen or args.fen.split()[1] == "w"
    moves = []          # the game so far, coordinates
    failures = []
    human_moves = 0
    engine_moves = 0
    pending = None      # the move typed and not yet relayed to the engine

    def engine_to_move():
        return white_to_move == engine_is_white

    deadline = time.time() + WAIT_SECONDS
    while human_moves < args.moves or pending is not None or engine_to_move():
        for line in log.poll():
            gui = GUI_LINE.match(line)
            if gui:
                word = gui.group(1).strip()
                if COORDINATE.match(word):
                    if engine_to_move() or word[:4] != (pending or "")[:4]:
                        failures.append(f"xboard relayed {word} out of the human's turn")
                    moves.append(word)
                    white_to_move = not white_to_move
                    pending = None
                    deadline = time.time() + WAIT_SECONDS
                continue
            engine = ENGINE_LINE.match(line)
            if not engine:
                if re.search(r"illegal|forfeit", line, re.I):
                    failures.append(f"xboard: {line.strip()}")
                continue
            text = engine.group(1)
            if text.startswith("move "):
                engine_moves += 1
                if not engine_to_move():
                    failures.append(f"Quorvel moved out of turn: {text.strip()}")
                moves.append(coordinates(text[5:], white_to_move))
                white_to_move = not white_to_move
                deadline = time.time() + WAIT_SECONDS
            elif re.match(r"(Error|Illegal|tellusererror)", text):
                failures.append(f"Quorvel: {text.strip()}")
        if failures:
            return failures
        if not engine_to_move() and pending is None and human_moves < args.moves:
            time.sleep(1)  # let xboard settle after the engine's move
            move = peer_move(args.peer, args.fen, moves)
            if move is None:
                return [f"the peer gave no move after {' '.join(moves)}"]
            type_move(env, move)
            pending = move
            human_moves += 1
            deadline = time.time() + WAIT_SECONDS
        if time.time() > deadline:
            what = f"xboard to relay {pending}" if pending else "Quorvel's move"
            return [f"waited {WAIT_SECONDS} s for {what} after {' '.join(moves)}"]
        time.sleep(0.2)
    # The last reply is in; a move out of turn after it would still show within a second.
    time.sleep(2)
    for line in log.poll():
        engine = ENGINE_LINE.match(line)
        if engine and engine.group(1).startswith("move "):
            failures.append(f"Quorvel moved out of turn: {engine.group(1).strip()}")
    print(f"{args.mode}: {human_moves} human moves, {engine_moves} engine moves: "
          f"{' '.join(moves)}")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", required=True)
    parser.add_argument("--mode", choices=["MachineWhite", "MachineBlack"], required=True)
    parser.add_argument("--moves", type=int, default=6, help="moves the human makes")
    parser.add_argument("--fen", help="the position to start from (-lpf)")
    parser.add_argument("--peer", default=find_program("hoichess"),
                        help="the engine that chooses the human's moves")
    parser.add_argument("--out", required=True, help="folder for the debug log")
    args = parser.parse_args()
    failures = play(args)
    for failure in failures:
        print("  " + failure)
    print(f"abnormal endings: {1 if failures else 0}; debug log in {args.out}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
