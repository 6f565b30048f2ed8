// A game longer than the engine's game path: more than 1000 half-moves given in
// force mode, then the engine's own moves, undo, remove and analyze at the end of
// the path. The engine refuses to go beyond the path with its error lines, keeps
// answering, and frees every move list and variation node. Run under the address
// sanitizer (the sanitizer build runs this test too), any write past the per-ply
// stack ends the process with a report instead of the expected output.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "game/engine_turn.h"
#include "movegen/generate.h"
#include "position/board.h"
#include "position/move.h"
#include "support/test_support.h"

namespace quorvel::test {
namespace {

// A random legal game from the start position. Captures are preferred, so that the
// material soon comes off and the rest is a long walk of the two kings; a move that
// would leave the other side without a legal move is avoided, so the game never ends.
std::vector<std::string> RandomGame(int plies, unsigned seed) {
    SetUpPosition();
    std::mt19937             random(seed);
    std::vector<std::string> words;
    for (int ply = 0; ply < plies; ++ply) {
        std::vector<Move> moves = LegalMoves();
        std::shuffle(moves.begin(), moves.end(), random);
        std::stable_partition(
            moves.begin(), moves.end(), [](const Move& m) { return m.captured != kEmpty; });
        const Move* chosen = nullptr;
        for (const Move& m : moves) {
            MakeMove(m);
            const bool replies = !LegalMoves().empty();
            UnmakeMove();
            if (replies) {
                chosen = &m;
                break;
            }
        }
        if (chosen == nullptr) {
            ADD_FAILURE() << "the random game ran into a position without moves at ply " << ply;
            return words;
        }
        char text[kMoveTextSize];
        FormatCoordinateMove(*chosen, text);
        words.emplace_back(text);
        MakeMove(*chosen);
    }
    return words;
}

bool OnlyKingsLeft() {
    return pieceCount[kWhite] == 1 && pieceCount[kBlack] == 1;
}

// The text between the answer to "ping from" and the answer to "ping to".
std::string Between(const std::string& output, int from, int to) {
    const std::string start = "pong " + std::to_string(from) + "\n";
    const std::string end   = "pong " + std::to_string(to) + "\n";
    const size_t      a     = output.find(start);
    const size_t      b     = output.find(end);
    if (a == std::string::npos || b == std::string::npos || b < a) {
        ADD_FAILURE() << "missing " << start << " or " << end;
        return "";
    }
    return output.substr(a + start.size(), b - a - start.size());
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(LongGame, BeyondTheGamePathEverythingIsRefusedAndNothingLeaks) {
    constexpr int                  kGiven = kMaxGamePly + 12;
    const std::vector<std::string> words  = RandomGame(kGiven, 20261221);
    ASSERT_EQ(int(words.size()), kGiven);
    // With only the kings left, every search of the end of the game is short: the
    // engine lowers its depth cap for lone kings.
    ASSERT_TRUE(OnlyKingsLeft()) << "the random game kept material; choose another seed";

    std::string input = "xboard\nnew\nforce\nping 1\n";
    for (int i = 0; i < kMaxGamePly; ++i) input += words[i] + "\n";
    input += "ping 2\n";
    // 1. GUI moves beyond the path, and the engine's turn at its end
    for (int i = kMaxGamePly; i < kGiven; ++i) input += words[i] + "\n";
    input += "ping 3\ngo\nping 4\n";
    // 2. One back, then the engine moves to the last ply and the GUI may not answer
    input += "undo\nsd 3\ngo\nping 5\n" + words[kMaxGamePly] + "\nping 6\n";
    // 3. remove, analyze at the end of the path, then far back and the engine again
    input += "remove\nanalyze\nexit\nping 7\nundo 600\nsd 2\ngo\nping 8\nforce\nundo\nundo\n";
    input += "ping 9\n";

    const RunResult run = RunEngine(input, {}, nullptr, 300);
    EXPECT_EQ(run.exitStatus, 0);
    const std::string& out = run.output;

    // Every one of the first 1000 moves was played.
    EXPECT_EQ(Between(out, 1, 2), "");
    // The moves beyond the path are refused one by one, as typed.
    std::string refused;
    for (int i = kMaxGamePly; i < kGiven; ++i)
        refused += "Error (game too long): " + words[i] + "\n";
    EXPECT_EQ(Between(out, 2, 3), refused);
    EXPECT_EQ(Between(out, 3, 4), "Error (game too long): no more moves\n");
    // After one undo the engine plays the last move the path has room for.
    const std::string lastMove = Between(out, 4, 5);
    EXPECT_EQ(lastMove.rfind("Undoing move 500.", 0), 0u) << lastMove;
    EXPECT_EQ(Count(lastMove, "\nmove "), 1) << lastMove;
    EXPECT_EQ(Between(out, 5, 6), "Error (game too long): " + words[kMaxGamePly] + "\n");
    // remove takes back two half-moves; analyze searches and prints no move.
    const std::string analysed = Between(out, 6, 7);
    EXPECT_EQ(Count(analysed, "Undoing move "), 2) << analysed;
    EXPECT_EQ(Count(analysed, "\nmove "), 0) << analysed;
    EXPECT_EQ(Count(analysed, "Error"), 0) << analysed;
    // Far back in the game the engine plays again.
    const std::string again = Between(out, 7, 8);
    EXPECT_EQ(Count(again, "Undoing move "), 600);
    EXPECT_EQ(Count(again, "\nmove "), 1)
        << again.substr(again.size() > 2000 ? again.size() - 2000 : 0);
    EXPECT_EQ(Count(Between(out, 8, 9), "Undoing move "), 2);
    // The loop ended at the end of input with nothing left allocated.
    const std::string tail = "pong 9\nAllocated move lists: 0\nAllocated path moves: 0\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

} // namespace
} // namespace quorvel::test
