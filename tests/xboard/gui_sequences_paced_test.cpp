// Command sequences of GNOME Chess 43, ChessX 1.4 and an xboard host that sends no
// clock, written line by line as the GUI sends them, each after the reply it waits
// for: the depth the GUI asked for before its first game is honoured, a move with no
// time at all is searched, and a position the GUI has left gets no move.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/paced_engine.h"

namespace quorvel::test {
namespace {

// The deepest iteration of the thinking lines in a text (0 without any).
int DeepestLine(const std::string& text) {
    const std::regex line(R"((?:^|\n) *(\d+) -?\d+ \d+ \d+ [a-h][1-8][a-h][1-8])");
    int              deepest = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
         it != std::sregex_iterator(); ++it)
        deepest = std::max(deepest, std::stoi((*it)[1]));
    return deepest;
}

// GNOME Chess sets its level with sd before its first move and never sends new: the
// first move initialises the engine, and the depth stays 2 for both searches.
TEST(PacedGuiSequences, GnomeChessDepthBeforeTheFirstMove) {
    PacedEngine engine;
    engine.SendLines("xboard\nrandom\nsd 2\nforce\ne2e4\ngo\n");
    size_t mark = 0;
    ASSERT_TRUE(engine.WaitFor("\nmove ", mark));
    EXPECT_EQ(DeepestLine(engine.Since(mark)), 2) << engine.Output();
    mark = engine.Mark();
    engine.SendLines("force\ng1f3\ngo\n");
    ASSERT_TRUE(engine.WaitFor("\nmove ", mark));
    EXPECT_EQ(DeepestLine(engine.Since(mark)), 2) << engine.Output();
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(), 0);
}

// No time, level, st or sd at all (Knights sends none): the move is searched on the
// default budget, deeper than one ply, not answered at once.
TEST(PacedGuiSequences, NoClockAtAllIsSearched) {
    PacedEngine engine;
    engine.SendLines("xboard\nnew\nd2d4\n");
    ASSERT_TRUE(engine.WaitFor("\nmove ", 0));
    EXPECT_GE(DeepestLine(engine.Output()), 2) << engine.Output();
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(), 0);
}

// ChessX sends setboard, post, st and go for every position, also while the engine
// thinks: the search of the position it has left ends without a move, and the new
// position gets one, its first move a Black one.
TEST(PacedGuiSequences, ChessXNewPositionEndsTheStaleSearch) {
    PacedEngine engine;
    engine.SendLines("xboard\nprotover 2\naccepted setboard\n");
    ASSERT_TRUE(engine.WaitFor("feature done=1\n", 0));
    engine.SendLines("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\npost\n"
                     "st 60\ngo\n");
    ASSERT_TRUE(engine.WaitFor("\n 2 ", 0)); // thinking on White's move
    const size_t mark = engine.Mark();
    engine.SendLines("setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\npost\n"
                     "st 1\ngo\n");
    ASSERT_TRUE(engine.WaitFor("\nmove ", mark));
    const std::regex  move(R"(\nmove ([a-h][1-8])[a-h][1-8])");
    std::smatch       m;
    const std::string all = engine.Output();
    ASSERT_TRUE(std::regex_search(all, m, move)) << all;
    EXPECT_TRUE(m.str(1)[1] == '7' || m.str(1)[1] == '8') << all; // Black's move, the first
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(), 0);
    EXPECT_EQ(engine.Output().find("Illegal"), std::string::npos) << engine.Output();
}

} // namespace
} // namespace quorvel::test
