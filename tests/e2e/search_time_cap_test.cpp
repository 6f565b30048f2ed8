// The cap on a timed search's overrun works through the node budget: it must leave
// no node budget behind once the search ends, must not replace a node budget that was
// set for the search, and must never shorten a search that is limited by depth only.
// (How long a search takes is not asserted here: that depends on the machine.)
#include <algorithm>
#include <regex>
#include <vector>

#include "search/search_setup.h"

namespace quorvel::test {
namespace {

const char* const kPositions[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/2P2N2/PP1P1PPP/RNBQK2R b KQkq - 0 4",
};

int LastDepth(const std::string& output) {
    const std::regex line(R"((^|\n)([ \d]\d) -?\d+ \d+ \d+ )");
    int              depth = 0;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
         it != std::sregex_iterator(); ++it)
        depth = std::stoi((*it)[2]);
    return depth;
}

bool IsLegal(const Move& m) {
    const auto moves = CoordinateTexts(LegalMoves());
    return std::find(moves.begin(), moves.end(), CoordinateTexts({ m }).front()) != moves.end();
}

TEST(SearchTimeCap, TimedSearchesLeaveNoNodeBudgetBehind) {
    for (const char* fen : kPositions) {
        for (const int32_t budget : { 1, 20, 60 }) {
            SCOPED_TRACE(std::string(fen) + " budget " + std::to_string(budget));
            SetUpSearch(fen);
            moveTimeBudget      = budget;
            const ThinkResult r = RunThink(40);
            EXPECT_EQ(nodeLimit, kNoNodeLimit);
            EXPECT_TRUE(IsLegal(r.move));
        }
    }
}

TEST(SearchTimeCap, NodeBudgetSetForTheSearchStays) {
    for (const char* fen : kPositions) {
        for (const uint32_t limit : { 500u, 5000u }) {
            SCOPED_TRACE(std::string(fen) + " limit " + std::to_string(limit));
            SetUpSearch(fen);
            moveTimeBudget      = 60000;
            nodeLimit           = limit;
            const ThinkResult r = RunThink(40);
            EXPECT_EQ(nodeLimit, limit);
            nodeLimit = kNoNodeLimit;
            EXPECT_TRUE(IsLegal(r.move));
        }
    }
}

TEST(SearchTimeCap, DepthOnlySearchesReachTheirDepth) {
    for (const char* fen : kPositions) {
        for (const int depth : { 3, 5 }) {
            SCOPED_TRACE(std::string(fen) + " depth " + std::to_string(depth));
            SetUpSearch(fen);
            settings.showThinking = 1;
            const ThinkResult r   = RunThink(depth);
            EXPECT_EQ(LastDepth(r.output), depth) << r.output;
            EXPECT_EQ(nodeLimit, kNoNodeLimit);
        }
    }
}

} // namespace
} // namespace quorvel::test
