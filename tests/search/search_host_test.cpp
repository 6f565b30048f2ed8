// The search's poll point with a front end standing in for a protocol: what a stop
// request and an abort do to the search, and that without a front end waiting input
// changes nothing and is left unread.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>

#include "base/line_reader.h"
#include "search/ordering.h"
#include "search/root_order.h"
#include "search/search_host.h"
#include "search/search_setup.h"

namespace quorvel::test {
namespace {

const char* const kKiwipete
    = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

enum class Act { kRequestStop, kAbort };
Act act;
int heardAtDepth;
int heardTimes;

// Reads the waiting line and asks for the test's stop.
void Hear() {
    char line[kInputPiece + 1];
    if (!ReadInputLine(line)) return;
    ++heardTimes;
    heardAtDepth = searchDepth;
    if (act == Act::kRequestStop)
        RequestSearchStop();
    else
        AbortSearch();
}
constexpr SearchHost kTestHost = { Hear, nullptr };

int LastDepth(const std::string& output) {
    const std::regex line(R"((^|\n)([ \d]\d) -?\d+ \d+ \d+ )");
    int              depth = 0;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
         it != std::sregex_iterator(); ++it)
        depth = std::stoi((*it)[2]);
    return depth;
}

Move OrderedHead() {
    std::memset(historyTable, 0, sizeof historyTable);
    std::vector<Move> moves = LegalMoves();
    SortRootMoves(moves.data(), int(moves.size()));
    CaptureStdout([&] { FetchTableMove(moves.data(), int(moves.size())); });
    return moves.front();
}

TEST(SearchHost, StopRequestsTakeEffectAsTheyPromise) {
    // The result of iteration 1 alone, for the request that waits for it.
    SetUpSearch(kKiwipete);
    const ThinkResult first = RunThink(1);
    SetUpSearch(kKiwipete);
    const Move head = OrderedHead();

    struct Case {
        const char* name;
        bool        host;
        Act         act;
        int         lastDepth; // of the thinking lines
        Move        move;
        int16_t     score;
    } cases[] = {
        { "a stop request heard in iteration 1 waits for its end", true, Act::kRequestStop, 1,
            first.move, first.score },
        { "an abort stops at once with the head of the list, and prints no line", true, Act::kAbort,
            0, head, 0 },
        { "without a front end the input is neither read nor obeyed", false, Act::kAbort, 4,
            Move {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FILE* input = std::tmpfile();
        ASSERT_NE(input, nullptr);
        std::fputs("stop\n", input);
        std::rewind(input);
        SetEngineInput(input);
        SetUpSearch(kKiwipete);
        settings.showThinking = 1;
        act                   = c.act;
        heardTimes = heardAtDepth = 0;
        SetSearchHost(c.host ? &kTestHost : nullptr);
        pollCountdown       = 1; // the first counted node polls, deep inside iteration 1
        const ThinkResult r = RunThink(4, 55);
        SetSearchHost(nullptr);
        EXPECT_EQ(LastDepth(r.output), c.lastDepth) << r.output;
        if (c.host) {
            EXPECT_EQ(heardTimes, 1);
            EXPECT_EQ(heardAtDepth, 1);
            EXPECT_EQ(Coordinates(r.move), Coordinates(c.move));
            EXPECT_EQ(r.score, c.score);
        } else {
            EXPECT_EQ(heardTimes, 0);
            char line[kInputPiece + 1];
            ASSERT_TRUE(ReadInputLine(line));
            EXPECT_STREQ(line, "stop\n");
        }
        SetEngineInput(stdin);
        std::fclose(input);
    }
}

// Every pawn promoted: the first iteration alone would run for minutes. A stop request
// heard at its first node waits only until the search has counted kFirstIterationNodes,
// then acts at the next poll, inside the capture search; the move is the first root
// move searched, and everything the search held is given back.
TEST(SearchHost, AStopRequestEndsALongFirstIterationOnceItsNodesAreSpent) {
    FILE* input = std::tmpfile();
    ASSERT_NE(input, nullptr);
    std::fputs("stop\n", input);
    std::rewind(input);
    SetEngineInput(input);
    SetUpSearch("rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w - - 0 1");
    const Move head = OrderedHead();
    act             = Act::kRequestStop;
    heardTimes = heardAtDepth = 0;
    SetSearchHost(&kTestHost);
    pollCountdown       = 1;
    const ThinkResult r = RunThink(4);
    SetSearchHost(nullptr);
    EXPECT_EQ(heardTimes, 1);
    EXPECT_EQ(heardAtDepth, 1);
    EXPECT_GE(stats.nodes, kFirstIterationNodes);
    EXPECT_LT(stats.nodes, kFirstIterationNodes + 2 * kPollInterval);
    EXPECT_EQ(Coordinates(r.move), Coordinates(head));
    EXPECT_EQ(moveListCount, 0U);
    EXPECT_EQ(pathMoveCount, 0U);
    SetEngineInput(stdin);
    std::fclose(input);
}

} // namespace
} // namespace quorvel::test
