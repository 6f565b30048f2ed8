// The search on the opponent's time: how it ends, what an open search holds, that
// going on with it keeps its completed iterations and gives what a search of the
// same depth gives, and that dropping it gives everything back.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "base/line_reader.h"
#include "search/search_host.h"
#include "search/search_setup.h"

namespace quorvel::test {
namespace {

const char* const kKiwipete
    = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

int abortAtDepth; // the front end stops the search once it has reached this iteration

void AbortAtDepth() {
    if (searchDepth < abortAtDepth) return; // the line is left waiting
    char line[kInputPiece + 1];
    ReadInputLine(line);
    AbortSearch();
}
constexpr SearchHost kAbortingHost = { AbortAtDepth, nullptr };

std::vector<int> Depths(const std::string& output) {
    const std::regex line(R"((^|\n)([ \d]\d) -?\d+ \d+ \d+ )");
    std::vector<int> depths;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
         it != std::sregex_iterator(); ++it)
        depths.push_back(std::stoi((*it)[2]));
    return depths;
}

void ExpectNothingHeld() {
    EXPECT_FALSE(SearchIsOpen());
    EXPECT_EQ(moveListCount, 0);
    EXPECT_EQ(pathMoveCount, 0);
}

// A ponder search runs without a clock (a budget of a millisecond does not end it).
// One that its own depth limit ends, resumed, hands back exactly what a search of that
// depth gives, at once and without another thinking line; one that the front end stops
// in iteration 3 goes on from iteration 3 (never from 1) to the limit, on the budget
// in force when it resumes.
TEST(PonderSearch, ResumingKeepsTheCompletedIterations) {
    constexpr int kDepth = 5;
    SetUpSearch(kKiwipete);
    const ThinkResult plain = RunThink(kDepth);

    struct Case {
        const char* name;
        int         abortAt; // 0: no front end
        PonderEnd   end;
        int         firstResumedDepth; // 0: no thinking line after resuming
    } cases[] = {
        { "ended by its depth limit", 0, PonderEnd::kFinished, 0 },
        { "stopped by the front end in iteration 3", 3, PonderEnd::kInterrupted, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FILE* input = std::tmpfile();
        ASSERT_NE(input, nullptr);
        std::fputs("e2e4\n", input);
        std::rewind(input);
        SetEngineInput(input);
        SetUpSearch(kKiwipete);
        settings.showThinking = 1;
        abortAtDepth          = c.abortAt;
        SetSearchHost(c.abortAt != 0 ? &kAbortingHost : nullptr);
        pollCountdown = 1;
        ApplyMoveTimeCommand(1);
        PonderEnd         end      = PonderEnd::kNoSearch;
        const std::string pondered = CaptureStdout([&] { end = PonderSearch(kDepth, 0); });
        SetSearchHost(nullptr);
        EXPECT_EQ(end, c.end);
        EXPECT_TRUE(SearchIsOpen());
        EXPECT_EQ(moveListCount, 1); // the root list waits for the turn
        const std::vector<int> before = Depths(pondered);
        ASSERT_FALSE(before.empty()) << pondered;
        // An aborted iteration prints no line: the lines are those of the iterations
        // completed.
        EXPECT_EQ(before.back(), c.abortAt != 0 ? c.abortAt - 1 : kDepth) << pondered;

        ApplyDepthOnlyBudget();
        ThinkResult resumed;
        resumed.output = CaptureStdout([&] { ResumeSearch(resumed.move, resumed.score); });
        const std::vector<int> after = Depths(resumed.output);
        if (c.firstResumedDepth == 0) {
            EXPECT_TRUE(after.empty()) << resumed.output;
            EXPECT_EQ(Coordinates(resumed.move), Coordinates(plain.move));
            EXPECT_EQ(resumed.score, plain.score);
        } else {
            ASSERT_FALSE(after.empty()) << resumed.output;
            EXPECT_EQ(after.front(), c.firstResumedDepth) << resumed.output;
            EXPECT_EQ(after.back(), kDepth) << resumed.output;
            EXPECT_NE(resumed.move.from, kNoSquare);
        }
        ExpectNothingHeld();
        SetEngineInput(stdin);
        std::fclose(input);
    }
}

// What is dropped or never started holds nothing: a dropped open search, a new search
// started over an open one, and a position without a move (which is not announced:
// a ponder search never speaks of the game's end).
TEST(PonderSearch, DroppedOrNotStartedHoldsNothing) {
    struct Case {
        const char* name;
        const char* fen;
        bool        thinkAfter; // a new search instead of DropSearch
        PonderEnd   end;
    } cases[] = {
        { "dropped", kKiwipete, false, PonderEnd::kFinished },
        { "a new search over it", kKiwipete, true, PonderEnd::kFinished },
        { "mated: nothing to search", "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", false,
            PonderEnd::kNoSearch },
        { "stalemate: nothing to search", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false,
            PonderEnd::kNoSearch },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpSearch(c.fen);
        forceMode             = 0;
        PonderEnd         end = PonderEnd::kNoSearch;
        const std::string out = CaptureStdout([&] { end = PonderSearch(3, 0); });
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(out.find("mate"), std::string::npos) << out;
        EXPECT_EQ(out.find("Stalemate"), std::string::npos) << out;
        EXPECT_EQ(forceMode, 0);
        if (c.thinkAfter)
            RunThink(2);
        else
            DropSearch();
        ExpectNothingHeld();
    }
}

} // namespace
} // namespace quorvel::test
