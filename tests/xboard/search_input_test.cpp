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
    engine.SendLines(kStart + kQueenAndPawns + "post\nst 1000\ngo\n");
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

const std::string kCounters = "Allocated move lists: 0\nAllocated path moves: 0\n";

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size()
        && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// How a long search (the engine's own, or analysis) ends when the GUI quits or its
// input ends: quit ends either at once, without a move, once the search has given
// back all it held; the end of input stops the engine's own search as ? does, so that
// the move it has goes out at once, and ends analysis at once.
TEST(SearchInput, QuitAndTheEndOfInputDuringALongSearch) {
    struct Case {
        const char* name;
        const char* search; // the lines that start it
        bool        quit;   // quit, else the end of input
        bool        move;   // a move line comes
        const char* tail;   // the output ends with this
    } cases[] = {
        { "quit during the engine's search", "st 1000\ngo\n", true, false,
            "\nquorvel terminating!\n" },
        { "quit during analysis", "analyze\n", true, false, "\nquorvel terminating!\n" },
        { "end of input during the engine's search", "st 1000\ngo\n", false, true,
            "\nbest move score = " },
        { "end of input during analysis", "analyze\n", false, false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PacedEngine engine;
        engine.SendLines(kStart + "post\n" + c.search);
        const size_t mark = engine.Mark();
        ASSERT_TRUE(engine.WaitFor("\n 3 ", mark));
        if (c.quit)
            engine.Send("quit");
        else
            engine.CloseInput();
        EXPECT_EQ(engine.WaitForExit(), 0);
        const std::string out = engine.Since(mark);
        EXPECT_TRUE(EndsWith(out, kCounters)) << out;
        const std::string before = out.substr(0, out.size() - std::string(kCounters).size());
        EXPECT_NE(before.rfind(c.tail), std::string::npos) << out;
        if (c.quit) {
            EXPECT_TRUE(EndsWith(before, c.tail)) << out;
        }
        EXPECT_EQ(out.find("\nmove ") != std::string::npos, c.move) << out;
    }
}

// A search that only a command could end, begun after the input has ended (a line kept
// from an earlier search, analysis begun again), hears the end as well: analysis and
// pondering end at once, go infinite gives its move, and the process ends.
TEST(SearchInput, OpenSearchesBegunAfterTheEndOfInputEnd) {
    struct Case {
        const char* name;
        const char* input; // all of it, then the end of input
        int         moves; // move lines (xboard) or best moves (UCI)
    } cases[] = {
        { "analysis begun again once the first line set up the board",
            "xboard\nprotover 2\nanalyze\n", 0 },
        { "analyze kept during the engine's search", "xboard\nprotover 2\nnew\nst 1\ngo\nanalyze\n",
            1 },
        { "go infinite kept during a ponder search",
            "uci\nposition startpos\ngo ponder wtime 100 btime 100\ngo infinite\n", 2 },
    };
    const std::regex move("\n(move|bestmove) ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = RunEngine(c.input, {}, nullptr, 20);
        EXPECT_EQ(r.exitStatus, 0) << r.output;
        EXPECT_NE(r.output.find("Allocated move lists: 0\n"), std::string::npos) << r.output;
        const auto found = std::distance(
            std::sregex_iterator(r.output.begin(), r.output.end(), move), std::sregex_iterator());
        EXPECT_EQ(found, c.moves) << r.output;
    }
}

// The status request during the engine's own search is answered at once, and the
// search goes on until the move-now request.
TEST(SearchInput, StatusDuringTheEnginesSearch) {
    PacedEngine engine;
    engine.SendLines(kStart + "st 1000\ngo\n");
    const size_t mark = engine.Mark();
    ASSERT_TRUE(engine.WaitFor("\n 3 ", mark));
    engine.Send(".");
    ASSERT_TRUE(engine.WaitFor("stat01: ", mark));
    ASSERT_TRUE(engine.WaitFor("\n", engine.Output().find("stat01: ", mark))); // the whole line
    const std::regex  status("stat01: [0-9]+ [0-9]+ ([0-9]+) ([0-9]+) 20 [a-h][1-8][a-h][1-8]\n");
    std::smatch       m;
    const std::string out = engine.Since(mark);
    ASSERT_TRUE(std::regex_search(out, m, status)) << out;
    EXPECT_GE(std::stoi(m[1]), 3);
    EXPECT_LT(std::stoi(m[2]), 20);
    EXPECT_EQ(out.find("\nmove "), std::string::npos) << out;
    engine.Send("?");
    ASSERT_TRUE(engine.WaitFor("\nmove ", mark));
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(), 0);
}

// Analysis follows the board: after each line that changes the position it starts
// again from depth 1, and every thinking line from there on begins with a move of the
// side now to move (from the start position and one or two moves in, White's moves
// start on rank 1 or 2, Black's on 7 or 8). It never moves by itself.
TEST(SearchInput, AnalysisFollowsTheBoard) {
    PacedEngine engine;
    engine.SendLines(kStart + "post\nanalyze\n");
    ASSERT_TRUE(engine.WaitFor("\n 3 ", 0));
    struct Step {
        const char* line;
        bool        whiteToMove;
    } steps[] = {
        { "e2e4", false }, { "undo", true }, { "new", true }, { "e2e4", false },
        { "e7e5", true }, // two positions in a row
    };
    const std::regex thinking("\n *[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ +\\.?[a-h]([1-8])");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        const size_t mark = engine.Mark();
        engine.Send(step.line);
        // What the old analysis printed before it heard the line is not looked at: the
        // fresh one begins at depth 1, and three whole lines of it come before depth 4.
        ASSERT_TRUE(engine.WaitFor("\n 1 ", mark));
        const size_t restart = engine.Output().find("\n 1 ", mark);
        ASSERT_TRUE(engine.WaitFor("\n 4 ", restart));
        const std::string fresh = engine.Since(restart);
        int               lines = 0;
        for (auto it = std::sregex_iterator(fresh.begin(), fresh.end(), thinking);
             it != std::sregex_iterator(); ++it, ++lines) {
            const char rank = (*it)[1].str()[0];
            if (step.whiteToMove)
                EXPECT_TRUE(rank == '1' || rank == '2') << (*it)[0].str();
            else
                EXPECT_TRUE(rank == '7' || rank == '8') << (*it)[0].str();
        }
        EXPECT_GE(lines, 3) << fresh;
    }
    // The status request is answered and analysis goes on.
    size_t mark = engine.Mark();
    engine.Send(".");
    ASSERT_TRUE(engine.WaitFor("stat01: ", mark));
    ASSERT_TRUE(engine.WaitFor("\n 6 ", mark));
    // exit leaves analysis: nothing more is searched.
    engine.Send("exit");
    engine.Send("ping 9");
    mark = engine.Mark();
    ASSERT_TRUE(engine.WaitFor("pong 9\n", mark));
    engine.Pause(0.2);
    const std::string after = engine.Since(engine.Output().find("pong 9\n", mark));
    EXPECT_EQ(after, "pong 9\n");
    EXPECT_EQ(engine.Output().find("\nmove "), std::string::npos);
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(), 0);
}

// The status request in analysis before any search has run (the edited position is
// refused): everything is 0, the time too, and no move is named.
TEST(SearchInput, StatusBeforeAnySearch) {
    const RunResult r = RunEngine(kStart + "edit\n#\n.\nanalyze\n.\n");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_NE(r.output.find("playable"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nstat01: 0 0 0 0 0\n"), std::string::npos) << r.output;
}

// A ? that comes when the engine is not thinking does nothing to the next search:
// the same game gives the same move with it and without it.
TEST(SearchInput, MoveNowBetweenSearchesChangesNothing) {
    std::string moves[2];
    for (int withRequest = 0; withRequest < 2; ++withRequest) {
        // The input stays open until the move: its end would stop the search.
        PacedEngine engine;
        engine.SendLines(kStart + kQueenAndPawns + (withRequest ? "?\n" : "") + "sd 5\ngo\n");
        ASSERT_TRUE(engine.WaitFor("\nbest move score", 0));
        engine.CloseInput();
        EXPECT_EQ(engine.WaitForExit(), 0);
        moves[withRequest] = ReadMove(engine.Output()).announced;
        EXPECT_EQ(ReadMove(engine.Output()).lastDepth, 5) << engine.Output();
    }
    EXPECT_EQ(moves[0], moves[1]);
    EXPECT_NE(moves[1], "e2xe5");
}

} // namespace
} // namespace quorvel::test
