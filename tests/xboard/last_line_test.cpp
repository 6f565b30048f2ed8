// The move played heads the last line the GUI was given, under both protocols, however
// the search ended: at an iteration's end, cut inside an iteration by the clock (a
// root move may have taken the lead there, its re-search cut), or by a mate found.
// The clocks vary the place of the cut; whatever the machine's speed, the rule holds.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace quorvel::test {
namespace {

// Middle-game positions with several good moves (the lead changes often), and a mate.
const char* const kFens[] = {
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2",
    "6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1",
};
// xboard's clock in centiseconds (a hundredth of it for the move), UCI's movetime in ms.
const char* const kClocks[] = { "20", "50", "150" };

// The first move of the last line matching the pattern before the position given.
std::string LastHead(const std::string& text, size_t end, const std::regex& line) {
    const std::string before = text.substr(0, end);
    std::string       head;
    for (auto it = std::sregex_iterator(before.begin(), before.end(), line);
         it != std::sregex_iterator(); ++it)
        head = (*it)[1];
    return head;
}

TEST(LastLine, XboardMoveHeadsTheLastThinkingLine) {
    const std::regex thinking(R"((?:^|\n) *\d+ -?\d+ \d+ \d+ ([a-h][1-8][a-h][1-8][nbrq]?))");
    const std::regex moveLine(R"(\nmove ([a-h][1-8][a-h][1-8][nbrq]?)\n)");
    for (const char* fen : kFens) {
        for (const char* clock : kClocks) {
            SCOPED_TRACE(std::string(fen) + " time " + clock);
            const RunResult run = RunEngine(std::string("xboard\nprotover 2\nnew\nforce\nsetboard ")
                + fen + "\npost\ntime " + clock + "\notim 100\ngo\n");
            std::smatch     move;
            ASSERT_TRUE(std::regex_search(run.output, move, moveLine)) << run.output;
            EXPECT_EQ(LastHead(run.output, size_t(move.position(0)), thinking), move.str(1))
                << run.output;
        }
    }
}

TEST(LastLine, UciBestmoveIsTheHeadOfTheLastPv) {
    const std::regex info(R"((?:^|\n)info depth \d+ [^\n]* pv ([a-h][1-8][a-h][1-8][nbrq]?))");
    const std::regex best(R"(\nbestmove ([a-h][1-8][a-h][1-8][nbrq]?))");
    for (const char* fen : kFens) {
        for (const char* clock : kClocks) {
            SCOPED_TRACE(std::string(fen) + " movetime " + clock + "0");
            const RunResult run = RunEngine(
                std::string("uci\nposition fen ") + fen + "\ngo movetime " + clock + "0\n");
            std::smatch move;
            ASSERT_TRUE(std::regex_search(run.output, move, best)) << run.output;
            EXPECT_EQ(LastHead(run.output, size_t(move.position(0)), info), move.str(1))
                << run.output;
        }
    }
}

} // namespace
} // namespace quorvel::test
