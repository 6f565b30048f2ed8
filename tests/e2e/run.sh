#!/usr/bin/env bash
# Whole games under xboard: Quorvel against Debian's xboard engines (hoichess, fairymax)
# in xboard's match mode (Two Machines) under a virtual X server, in several scenarios:
# both colours at a sudden-death and at an incremental time control, positions with
# Black to move and both sides' castling rights, a position with kings and rooks at
# home but no castling rights and one with an en-passant square (all set up through
# setboard), the opening 1.a3 with the engine as Black, promotion races where an
# under-promotion wins, 40 moves in 3 s, a fixed time per move, a fixed depth,
# coordinate move notation, resignation with draw offers and claims switched on, and
# Quorvel speaking UCI through Debian's polyglot adapter against hoichess and against
# Stockfish (UCI too, at its lowest skill level), and both engines thinking on the
# opponent's time (pondering; every other scenario has it off), and games from Debian's
# opening book (every other scenario plays without a book). The suite fails when any game ends
# by an illegal move, a false claim, a time forfeit, a crash or disconnection, or
# without a proper result. Besides the matches: short human games in Machine White and
# Machine Black mode, from the start and from a set-up position, the human's moves
# typed on xboard's board (tests/e2e/human_game.py); an illegal set-up position, which
# the engine must refuse without playing a move on a board that is not the GUI's; and
# two sessions driven as a user drives xboard (tests/e2e/gui_session.py with xdotool):
# Analysis Mode through a short game with forward, back and a move made on the board,
# and Move Now during a search of an hour. The game records and xboard's debug logs
# stay in the folder printed at the end.
#
# Usage: tests/e2e/run.sh [REPO_ROOT]   (uses $QUORVEL_E2E_ENGINE when set, else
# REPO_ROOT/build/quorvel when it exists, otherwise builds the engine in REPO_ROOT/build-e2e)
set -uo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
here="$root/tests/e2e"
match="$root/tools/match.py"

for program in Xvfb xdotool xboard hoichess fairymax polyglot stockfish python3; do
  if ! command -v "$program" > /dev/null && [ ! -x "/usr/games/$program" ]; then
    echo "e2e: $program is missing (tools/ensure-packages.sh installs it)" >&2
    exit 1
  fi
done

book=/usr/share/games/gnuchess/book.bin
if [ ! -f "$book" ]; then
  echo "e2e: $book is missing (tools/ensure-packages.sh installs gnuchess-book)" >&2
  exit 1
fi

engine="${QUORVEL_E2E_ENGINE:-$root/build/quorvel}"
if [ ! -x "$engine" ]; then
  cmake -S "$root" -B "$root/build-e2e" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUORVEL_BENCHMARKS=OFF > /dev/null || exit 1
  cmake --build "$root/build-e2e" --target quorvel || exit 1
  engine="$root/build-e2e/quorvel"
fi

results="$root/build-e2e/e2e-results"
rm -rf "$results"
mkdir -p "$results"
printf '*coordinate_moves 1\n' > "$results/coordinate.ini"

# Every match, session and human game runs on an X server of its own, on a display
# number the server picks itself.

# name, then the arguments of tools/match.py
scenario() {
  local name=$1
  shift
  python3 "$match" --engine "$engine" --out "$results/$name" --json "$results/$name.json" \
    --timeout 900 "$@" > "$results/$name.txt" 2>&1
  echo $? > "$results/$name.status"
}

# name: a session of tests/e2e/gui_session.py
session() {
  local name=$1
  python3 "$here/gui_session.py" --engine "$engine" --out "$results/$name" --session "$name" \
    > "$results/$name.txt" 2>&1
  echo $? > "$results/$name.status"
}

# Human games, one after another beside the matches (each types into its own X server;
# the peer engine thinks between the engine's moves). The last starts from a set-up
# position with Black to move and all rights, as a human game after an edit does.
human() {
  local name=$1
  shift
  if python3 "$here/human_game.py" --engine "$engine" --out "$results/$name" \
    "$@" > "$results/$name.txt" 2>&1; then
    echo 0 > "$results/$name.status"
  else
    echo 1 > "$results/$name.status"
  fi
}
(
  human human-machine-white --mode MachineWhite --moves 4
  human human-machine-black --mode MachineBlack --moves 4
  human human-set-up --mode MachineBlack --moves 3 \
    --fen "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/2P2N2/PP1P1PPP/RNBQK2R b KQkq - 0 4"
) &

# The matches run side by side, their X servers started a second apart. Fairy-Max
# runs behind a filter that keeps from it the one command it crashes on. Only the
# sudden-death scenario plays without an increment: on a loaded machine a long game
# at a few seconds a side runs either engine's clock down to nothing, so its clock is
# a minute and a game is adjudicated drawn after 120 moves; at 40 moves in 3 s the
# clock fills up again every 40 moves. With a fixed time per move the peers use all of
# it and are flagged for the GUI's own delays, so there the GUI does not call flags and
# the match tool instead fails any move of Quorvel's that took longer than its clock,
# and a median move shorter than half the time per move. In the timed scenarios every
# move of Quorvel's must come within its hard limit (plus a margin for the machine's
# load) and after a thinking line of depth 1 or more.
scenario sudden-death --games 2 --tc 1 --inc 0 --check-thinking --xboard-arg=-adjudicateDrawMoves \
  --xboard-arg=120 &
sleep 1
scenario forty-in-three --games 2 --tc 0:03 --mps 40 --check-thinking --xboard-arg=-adjudicateDrawMoves \
  --xboard-arg=80 &
sleep 1
scenario increment --games 2 --tc 0:15 --inc 0.5 &
sleep 1
scenario black-to-move --games 2 --tc 0:10 --inc 0.3 --positions "$here/black_to_move.fen" &
sleep 1
scenario opening-a3 --games 2 --tc 0:10 --inc 0.3 --opening "$here/opening_a3.pgn" &
sleep 1
scenario promotion --games 2 --tc 0:10 --inc 0.3 --positions "$here/promotion_race.fen" &
sleep 1
scenario time-per-move --games 2 --st 0:01 --min-median-ms 500 --check-thinking --opponent "$here/fairymax.sh" \
  --xboard-arg=-adjudicateDrawMoves --xboard-arg=40 --xboard-arg=-autoCallFlag --xboard-arg=false &
sleep 1
scenario fixed-depth --games 2 --tc 2 --depth 4 &
sleep 1
scenario coordinates --games 2 --tc 0:10 --inc 0.3 --ini "$results/coordinate.ini" &
sleep 1
scenario fairymax --games 2 --tc 0:20 --inc 0.3 --opponent "$here/fairymax.sh" &
sleep 1
scenario resign-and-draws --games 2 --tc 0:10 --inc 0.3 --ini "$here/resign_and_draws.ini" &
sleep 1
scenario set-up-rights --games 2 --tc 0:10 --inc 0.3 --positions "$here/set_up_rights.fen" &
sleep 1
# The illegal position: one game, Quorvel as White; its summary is judged below, since
# the GUI can only end such a game by the clock.
python3 "$match" --engine "$engine" --out "$results/illegal-position" \
  --timeout 120 --games 1 --tc 0:05 --inc 0 --positions "$here/illegal_position.fen" \
  > "$results/illegal-position.log" 2>&1 &
sleep 1
# xboard runs a UCI engine through polyglot, which it starts by name from the PATH
# (match.py adds /usr/games); the Skill Level reaches Stockfish as a polyglot option.
scenario uci --games 2 --tc 0:10 --inc 0.3 --xboard-arg=-fUCI &
sleep 1
scenario uci-stockfish --games 2 --tc 0:10 --inc 0.3 --opponent stockfish --xboard-arg=-fUCI \
  --xboard-arg=-sUCI --xboard-arg=-secondOptions "--xboard-arg=Skill Level=0" &
sleep 1
scenario ponder --games 2 --tc 0:10 --inc 0.3 --opponent "$here/fairymax.sh" --ponder &
sleep 1
# The opening book (every other scenario plays without it): Debian's book from the
# initial position, against Fairy-Max.
scenario book --games 4 --tc 0:10 --inc 0.3 --opponent "$here/fairymax.sh" \
  --book "$book" &
sleep 1
session analysis &
sleep 1
session move-now &
wait

status=0
total=0
for summary in "$results"/*.txt; do
  name=$(basename "$summary" .txt)
  [ -f "$results/$name.status" ] || continue
  echo "---- $name"
  cat "$summary"
  games=$(grep -oE '^games [0-9]+' "$summary" | grep -oE '[0-9]+' || echo 0)
  total=$((total + ${games:-0}))
  [ "$(cat "$results/$name.status")" = 0 ] || status=1
done

# The game that opens 1.a3 with Quorvel as Black must go on past the first move.
if ! python3 - "$results/opening-a3/games.pgn" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
games = re.split(r"\n(?=\[Event )", text.strip())
black = [g for g in games if re.search(r'^\[Black "Quorvel', g, re.M)]
ok = bool(black) and all(re.search(r"\n1\. a3 (\{[^}]*\} )?[A-Za-z]", g) for g in black)
sys.exit(0 if ok else 1)
PY
then
  echo "e2e: no game with Quorvel as Black answered 1.a3"
  status=1
fi

# The book's games: Quorvel played book moves, and the games did not all open alike
# (their first six half-moves).
if ! python3 - "$results/book/games.pgn" "$results/book/xboard-debug.log" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
games = [g for g in re.split(r"\n(?=\[Event )", text.strip()) if g]
def opening(game):
    moves = re.sub(r"\{[^}]*\}|\[[^\]]*\]|\d+\.", " ", game).split()
    return " ".join(moves[:6])
openings = {opening(g) for g in games}
book_moves = len(re.findall(r"<first : .*\(book move, weight", open(sys.argv[2], errors="replace").read()))
print(f"book: {len(games)} games, {len(openings)} distinct openings, {book_moves} book moves")
sys.exit(0 if len(games) >= 2 and len(openings) > 1 and book_moves > 0 else 1)
PY
then
  echo "e2e: the book scenario played no book moves or only one opening"
  status=1
fi

# The illegal position: Quorvel refuses it, plays no move on its own board and stays up.
echo "---- illegal-position"
if ! python3 - "$results/illegal-position/position-1/xboard-debug.log" <<'PY'
import re, sys
log = open(sys.argv[1], errors="replace").read()
refused = re.search(r"<first : tellusererror Illegal position", log)
moved = re.search(r"<first : move ", log)
forfeit = re.search(r"Forfeit due to invalid move", log)
ended = re.search(r"GameEnds\(\d+, [^(]", log)
print(f"refused: {bool(refused)}, moved: {bool(moved)}, forfeit: {bool(forfeit)}, ended: {bool(ended)}")
sys.exit(0 if refused and ended and not moved and not forfeit else 1)
PY
then
  echo "e2e: the illegal position was not refused cleanly"
  status=1
fi

echo "---- $total games under xboard; records and debug logs in $results"
if [ $status -ne 0 ]; then
  echo "e2e: FAILED"
else
  echo "e2e: all games ended normally"
fi
exit $status
