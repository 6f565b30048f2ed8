// What the engine hears while it thinks, on the real binary driven with pauses: move
// now, quit and the status request during its own search, and a move-now request
// between searches that must change nothing.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/paced_engine.h"
#include "support/test_support.h"

namespace quorvel::test {
namespace {

const std::string kStart = "xboard\nprotover 2\nnew\nforce\n";

// The queen on e2 can take the pawn on e5, which the pawn on d6 defends.
const std::string kQueenAndPawns = "edit\n#\nKg1\nQe2\nc\nKg8\nPd6\nPe5\n.\n";

void SendLines(PacedEngine& engine, const std::string& lines) {
    size_t from = 0;
    for (size_t at = lines.find('\n'); at != std::string::npos; at = lines.find('\n', from)) {
        engine.Send(lines.substr(from, at - from));
        from = at + 1;
    }
}

// The move text announced by the move line, and the first move of the last thinking
// line before it, both without blanks.
struct MoveAndLine {
    std::string announced;
    std::string lastLineHead;
    int         lastDepth = 0;
};

MoveAndLine ReadMove(const std::string& output) {
    MoveAndLine                  r;
    const std::regex             move("\nmove +([^ \n]+)");
    const std::regex             thinking("\n *([0-9]+) -?[0-9]+ [0-9]+ [0-9]+ +\\.?([^ \n]+)");
    std::smatch                  m;
    const std::string::size_type at = output.find("\nmove ");
    if (std::regex_search(output, m, move)) r.announced = m[1];
    const std::string before = output.substr(0, at);
    for (auto it = std::sregex_iterator(before.begin(), before.end(), thinking);
         it != std::sregex_iterator(); ++it) {
        r.lastDepth    = std::stoi((*it)[1]);
        r.lastLineHead = (*it)[2];
    }
    return r;
}

// A ? during a search of 1000 seconds per move: the move comes at once, and it is the
// move of the last thinking line, that is a searched move, not the head of the list.
TEST(SearchInput, MoveNowPlaysTheSearchedBestMove) {
    PacedEngine engine;
    SendLines(engine, kStart + kQueenAndPawns + "post\nst 1000\ngo\n");
    const size_t mark = engine.Mark();
    ASSERT_TRUE(engine.WaitFor("\n 4 ", mark));
    engine.Send("?");
    ASSERT_TRUE(engine.WaitFor("\nmove ", mark));
    const MoveAndLine r = ReadMove(engine.Since(mark));
    EXPECT_GE(r.lastDepth, 4);
    EXPECT_EQ(r.announced, r.lastLineHead) << engine.Since(mark);
    EXPECT_NE(r.announced, "e2xe5") << engine.Since(mark);
    // The engine goes on answering, and the next search is not cut short.
    engine.Send("ping 1");
    ASSERT_TRUE(engine.WaitFor("pong 1\n", mark));
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(), 0);
}

// quit during a long search ends the engine at once, without a move, and the search
// has given back everything it held.
TEST(SearchInput, QuitEndsALongSearch) {
    PacedEngine engine;
    SendLines(engine, kStart + "st 1000\ngo\n");
    const size_t mark = engine.Mark();
    ASSERT_TRUE(engine.WaitFor("\n 3 ", mark));
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(), 0);
    const std::string tail
        = "\nquorvel terminating!\nAllocated move lists: 0\nAllocated path moves: 0\n";
    const std::string out = engine.Since(mark);
    ASSERT_GE(out.size(), tail.size()) << out;
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_EQ(out.find("\nmove "), std::string::npos) << out;
}

// A ? that comes when the engine is not thinking does nothing to the next search:
// the same game gives the same move with it and without it.
TEST(SearchInput, MoveNowBetweenSearchesChangesNothing) {
    std::string moves[2];
    for (int withRequest = 0; withRequest < 2; ++withRequest) {
        const RunResult r
            = RunEngine(kStart + kQueenAndPawns + (withRequest ? "?\n" : "") + "sd 5\ngo\n");
        EXPECT_EQ(r.exitStatus, 0);
        moves[withRequest] = ReadMove(r.output).announced;
        EXPECT_EQ(ReadMove(r.output).lastDepth, 5) << r.output;
    }
    EXPECT_EQ(moves[0], moves[1]);
    EXPECT_NE(moves[1], "e2xe5");
}

} // namespace
} // namespace quorvel::test
