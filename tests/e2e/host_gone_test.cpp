// A host that goes away in the middle of a search, in every kind of search: it closes
// the engine's input, stops reading its output, or goes altogether (both pipes
// closed, as when the GUI is killed). The engine must notice at its next poll and
// end by itself with status 0 (a write to a closed pipe must not kill it), and with
// only its input closed still announce the move it owes. The bound is generous: the
// searches begun here would otherwise run for more than half a minute, or forever.
#include <gtest/gtest.h>

#include <string>

#include "support/paced_engine.h"

namespace quorvel::test {
namespace {

constexpr double kEndBoundSeconds  = 10;  // far above the poll's few milliseconds
constexpr double kSearchingSeconds = 0.5; // the search is well under way

struct SearchKind {
    const char* name;
    const char* commands;  // the lines that start the search
    const char* started;   // printed once the search is running ("" for none)
    const char* owedReply; // what the end of input still gets ("" for nothing)
};

// Each search would run for 36 s (a hundredth of an hour's clock), or until a line
// comes.
const SearchKind kKinds[] = {
    { "own_move", "xboard\nprotover 2\nnew\nlevel 40 60 0\ntime 360000\notim 360000\ngo\n",
        "feature done=1", "move " },
    { "analysis", "xboard\nprotover 2\nnew\npost\nanalyze\n", "feature done=1", "" },
    { "pondering", "xboard\nprotover 2\nnew\nhard\nst 1\ne2e4\n", "\nmove ", "" },
    { "uci_go", "uci\nposition startpos\ngo wtime 3600000 btime 3600000\n", "uciok", "bestmove " },
    { "uci_go_ponder", "uci\nposition startpos moves e2e4\ngo ponder wtime 3600000 btime 3600000\n",
        "uciok", "bestmove " },
};

enum class Going { kInputClosed, kOutputClosed, kBothClosed };

struct GoneCase {
    SearchKind  kind;
    Going       going;
    std::string name;
};

std::vector<GoneCase> GoneCases() {
    std::vector<GoneCase> cases;
    for (const SearchKind& k : kKinds) {
        cases.push_back({ k, Going::kInputClosed, std::string(k.name) + "_input_closed" });
        cases.push_back({ k, Going::kOutputClosed, std::string(k.name) + "_output_closed" });
        cases.push_back({ k, Going::kBothClosed, std::string(k.name) + "_host_gone" });
    }
    return cases;
}

void PrintTo(const GoneCase& c, std::ostream* os) {
    *os << c.name;
}

class HostGone : public ::testing::TestWithParam<GoneCase> { };

TEST_P(HostGone, TheEngineEndsAtItsNextPoll) {
    const GoneCase& c = GetParam();
    PacedEngine     engine;
    engine.SendLines(c.kind.commands);
    ASSERT_TRUE(engine.WaitFor(c.kind.started, 0));
    engine.Pause(kSearchingSeconds);
    const size_t mark = engine.Mark();
    if (c.going != Going::kOutputClosed) engine.CloseInput();
    if (c.going != Going::kInputClosed) engine.CloseOutput();
    EXPECT_EQ(engine.WaitForExit(kEndBoundSeconds), 0);
    if (c.going == Going::kInputClosed && *c.kind.owedReply) {
        EXPECT_NE(engine.Since(mark).find(c.kind.owedReply), std::string::npos)
            << engine.Since(mark);
    }
}

// Under xboard at most 256 lines wait for the end of the engine's own search, and the
// rest stays unread; a host that stops reading is still heard.
TEST(HostGoneBehindKeptLines, AFullQueueStillHearsTheOutputGo) {
    PacedEngine engine;
    engine.SendLines(kKinds[0].commands);
    ASSERT_TRUE(engine.WaitFor(kKinds[0].started, 0));
    for (int i = 0; i < 300; ++i) engine.Send("ping " + std::to_string(i));
    engine.Pause(kSearchingSeconds);
    engine.CloseOutput();
    EXPECT_EQ(engine.WaitForExit(kEndBoundSeconds), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, HostGone, ::testing::ValuesIn(GoneCases()),
    [](const ::testing::TestParamInfo<GoneCase>& row) { return row.param.name; });

} // namespace
} // namespace quorvel::test
