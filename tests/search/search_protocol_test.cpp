// The search seen from the protocol: analyze after moves played in force mode, and
// exit leaving analysis, run on the real binary.
#include <string>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace quorvel::test {
namespace {

// Analysis of positions without a legal move ends at once, so these cases cannot
// hang; the timeout guards against a regression that would make them search.
constexpr double kTimeout = 30;

struct AnalyzeCase {
    const char* name;
    const char* moves;
    const char* announcement;
};

TEST(SearchProtocol, AnalyzeAfterForcedMovesAnnouncesTheEnd) {
    const AnalyzeCase cases[] = {
        { "fool's mate", "f2f3\ne7e5\ng2g4\nd8h4\n", "[Quorvel] Mate\ncomputer mates\n" },
        { "ten-move stalemate",
            "e2e3\na7a5\nd1h5\na8a6\nh5a5\nh7h5\nh2h4\na6h6\na5c7\nf7f6\nc7d7\ne8f7\nd7b7\nd8d3\n"
            "b7b8\nd3h7\nb8c8\nf7g6\nc8e6\n",
            "[Quorvel] Stalemate\ngame is a draw\n" },
    };
    for (const AnalyzeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input
            = std::string("xboard\nprotover 2\nnew\nforce\n") + c.moves + "analyze\nexit\nquit\n";
        const RunResult r = RunEngine(input, {}, nullptr, kTimeout);
        EXPECT_EQ(r.exitStatus, 0);
        EXPECT_NE(r.output.find(c.announcement), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Illegal move"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Error"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("quorvel terminating!"), std::string::npos) << r.output;
    }
}

TEST(SearchProtocol, ExitLeavesAnalysisOnlyOnce) {
    // The first exit ends analysis; a second one is no command any more.
    const std::string input
        = "xboard\nprotover 2\nnew\nforce\nf2f3\ne7e5\ng2g4\nd8h4\nanalyze\nexit\nexit\nquit\n";
    const RunResult r = RunEngine(input, {}, nullptr, kTimeout);
    EXPECT_EQ(r.exitStatus, 0);
    const size_t mate = r.output.find("computer mates\n");
    ASSERT_NE(mate, std::string::npos) << r.output;
    const std::string after = r.output.substr(mate);
    EXPECT_EQ(after.find("Error (unknown command): exit\n"),
        after.rfind("Error (unknown command): exit\n"))
        << "exactly one of the two exits is refused:\n"
        << r.output;
    EXPECT_NE(after.find("Error (unknown command): exit\n"), std::string::npos) << r.output;
    // Without analysis, exit is refused at once.
    const RunResult plain
        = RunEngine("xboard\nnew\nforce\ne2e4\nexit\nquit\n", {}, nullptr, kTimeout);
    EXPECT_NE(plain.output.find("Error (unknown command): exit\n"), std::string::npos)
        << plain.output;
}

} // namespace
} // namespace quorvel::test
