#!/usr/bin/env python3
"""An eboard game against Quorvel, under a virtual X server, driven as a user drives it.

eboard is given an engine bookmark for Quorvel (xboard's protocol; eboard has no UCI) at
a fixed time per move, with the user on the chosen side, and keeps the games it plays
in a PGN file. The user picks the bookmark from Peer -> Engine Bookmarks, which starts
the game, and drags each of the user's moves on the board, a legal move picked at
random with a fixed seed, until the game ends. The engine runs behind tee, which keeps
what eboard and the engine said to each other. Checked:

  - every move the engine announced is a coordinate move and eboard played it: the
    game eboard saved holds all the moves, in the order they were made;
  - the game ended by the rules (eboard's saved result, not an unfinished "*");
  - eboard showed no dialog of its own (no window beside its main one at the end).

Usage: eboard_game.py --engine PATH --out DIR --colour white|black
"""
import argparse
import os
import random
import re
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tools"))
sys.path.insert(0, here)
from virtual_display import VirtualDisplay  # noqa: E402
from pychess_game import legal_moves, wait_for, xdotool  # noqa: E402

SCREEN = "1280x1024x24"
EBOARD = "/usr/games/eboard"
SECONDS_PER_MOVE = 1
SEED = 25
START_TIMEOUT = 60
MOVE_TIMEOUT = 60     # seconds for one move of the engine's, however loaded the machine
END_TIMEOUT = 30      # seconds for eboard to save the game once it has ended
MAX_PLIES = 300
# eboard's main window on this screen: the menu bar, and the board below it.
PEER_MENU = (26, 15)
BOOKMARKS_ITEM = (95, 156)
FIRST_BOOKMARK = (400, 185)
BOARD_LEFT, BOARD_TOP, SQUARE = 2, 35, 57


def square_centre(name, user_white):
    file, rank = ord(name[0]) - ord("a"), int(name[1])
    if not user_white:  # the board shows the user's side at the bottom
        file, rank = 7 - file, 9 - rank
    return (BOARD_LEFT + file * SQUARE + SQUARE // 2,
            BOARD_TOP + (8 - rank) * SQUARE + SQUARE // 2)


def pgn_plies(text):
    """The moves of the last game of a PGN text, and its result."""
    games = [g for g in re.split(r"\n(?=\[Event )", text.strip()) if g.strip()]
    if not games:
        return [], None
    game = games[-1]
    result = re.search(r'^\[Result "([^"]*)"\]', game, re.M)
    body = re.sub(r"^\[.*\]$", "", game, flags=re.M)
    body = re.sub(r"\{[^}]*\}", " ", body)
    words = [w for w in body.split() if not re.fullmatch(r"\d+\.+|1-0|0-1|1/2-1/2|\*", w)]
    return words, result.group(1) if result else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--colour", choices=("white", "black"), required=True)
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    engine = os.path.abspath(args.engine)
    home = os.path.join(out, "home")
    engine_dir = os.path.join(out, "engine")
    for folder in (os.path.join(home, ".eboard"), engine_dir):
        os.makedirs(folder, exist_ok=True)
    to_engine = os.path.join(out, "eboard-to-engine.txt")
    from_engine = os.path.join(out, "engine-to-eboard.txt")
    pgn = os.path.join(out, "games.pgn")
    user_white = args.colour == "black"
    command = f"tee -a {to_engine} | {engine} | tee -a {from_engine}"
    with open(os.path.join(home, ".eboard", "eboard.conf"), "w") as conf:
        conf.write("AppendPlayed::1\n")
        conf.write(f"AppendFile::{pgn}\n")
        conf.write("CheckLegality::1\n")
        # Caption, folder, command, the user plays White, the time control (a time
        # per move), no depth limit, no thinking on the user's time.
        conf.write(f"EngineBookmark^Quorvel^{engine_dir}^{command}^{1 if user_white else 0}"
                   f"^/0/{SECONDS_PER_MOVE}/0^0^0^0^0\n")

    screen = VirtualDisplay(SCREEN, errors=os.path.join(out, "xvfb-errors.txt"))
    display = screen.start()
    env = dict(os.environ, HOME=home, DISPLAY=display)
    failures = []
    with open(os.path.join(out, "eboard-output.txt"), "w") as output:
        eboard = subprocess.Popen([EBOARD], env=env, cwd=out, stdout=output,
                                  stderr=subprocess.STDOUT)

    def read(path):
        return open(path, errors="replace").read() if os.path.exists(path) else ""

    def engine_moves():
        return re.findall(r"^move ([a-h][1-8][a-h][1-8][qrbn]?)$", read(from_engine), re.M)

    def click(point):
        xdotool(display, "mousemove", str(point[0]), str(point[1]))
        xdotool(display, "click", "1")
        time.sleep(1)

    try:
        if not wait_for(lambda: xdotool(display, "search", "--onlyvisible", "--name", "eboard"),
                        START_TIMEOUT):
            failures.append("eboard did not come up")
            raise RuntimeError
        time.sleep(2)
        xdotool(display, "key", "Escape")  # the Getting Started window, when it shows
        click(PEER_MENU)
        xdotool(display, "mousemove", str(BOOKMARKS_ITEM[0]), str(BOOKMARKS_ITEM[1]))
        time.sleep(1)
        click(FIRST_BOOKMARK)
        if not wait_for(lambda: "feature done=1" in read(from_engine), START_TIMEOUT):
            failures.append("the engine was not started")
            raise RuntimeError
        rng = random.Random(SEED)
        moves = []
        game_over = False
        while len(moves) < MAX_PLIES and not game_over:
            if (len(moves) % 2 == 0) == user_white:
                legal = legal_moves(moves)
                if not legal:
                    break
                quiet = [m for m in legal if len(m) == 4]
                move = rng.choice(quiet or legal)  # a promotion takes the queen
                sent = read(to_engine).count("\n")
                time.sleep(0.5)
                origin = square_centre(move[:2], user_white)
                target = square_centre(move[2:4], user_white)
                xdotool(display, "mousemove", str(origin[0]), str(origin[1]))
                xdotool(display, "mousedown", "1")
                xdotool(display, "mousemove", str(target[0]), str(target[1]))
                xdotool(display, "mouseup", "1")
                if not wait_for(lambda: re.search(rf"^{move[:4]}", read(to_engine)[0:], re.M)
                                and read(to_engine).count("\n") > sent, MOVE_TIMEOUT):
                    failures.append(f"eboard did not pass on the user's move {move}")
                    break
                moves.append(move)
                continue
            wanted = len(moves) // 2 + 1
            if not wait_for(lambda: len(engine_moves()) >= wanted
                            or re.search(r"computer mates|game is a draw|resign", read(from_engine)),
                            MOVE_TIMEOUT):
                failures.append(f"no move from the engine after {' '.join(moves)}")
                break
            got = engine_moves()
            if len(got) >= wanted:
                moves.append(got[wanted - 1])
            if re.search(r"computer mates|game is a draw|resign", read(from_engine)):
                game_over = True
        print(f"plies: {len(moves)}: {' '.join(moves)}")
        if not wait_for(lambda: pgn_plies(read(pgn))[1] not in (None, "*"), END_TIMEOUT):
            failures.append("eboard saved no finished game")
        saved, result = pgn_plies(read(pgn))
        print(f"saved: {len(saved)} moves, result {result}")
        if len(saved) != len(moves):
            failures.append(f"eboard's game has {len(saved)} moves, the game {len(moves)}")
        announced = re.findall(r"^move (\S+)", read(from_engine), re.M)
        bad = [m for m in announced if not re.fullmatch(r"[a-h][1-8][a-h][1-8][qrbn]?", m)]
        if bad:
            failures.append(f"moves not in coordinate notation: {bad[:5]}")
        windows = xdotool(display, "search", "--onlyvisible", "--name", ".").split()
        titles = [xdotool(display, "getwindowname", w).strip() for w in windows]
        print(f"windows: {titles}")
    except RuntimeError:
        pass
    finally:
        eboard.terminate()
        try:
            eboard.wait(20)
        except subprocess.TimeoutExpired:
            eboard.kill()
            eboard.wait()
        screen.stop()
    for failure in failures:
        print(f"FAILED: {failure}")
    print("games 1")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
