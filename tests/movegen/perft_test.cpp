// Perft: leaf counts of the legal-move tree against the reference counts of the
// standard positions, and the perft tool's output.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/fen.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "position/board.h"
#include "position/move.h"
#include "support/capture.h"
#include "support/test_support.h"

namespace quorvel::test {
namespace {

// Counts legal move sequences by recursion and compares them with counts read from a data file,
// then runs the perft tool as a process and checks its text and exit status. ReadPerftFile turns
// the data file into records, and two tests load each record's position and pass its depths to
// Perft. Perft works on the global position, so a position must be set up first, and each move
// made is taken back before the next. The divide test uses Perft one ply down as the reference for
// the tool's lines.
struct PerftLine {
    std::string          fen;
    std::vector<int64_t> counts; // counts[d - 1] for depth d
};

// Turns a line such as "fen ;D1 20 ;D2 400" into the position text and the counts {20, 400}. A
// non-empty line needs at least one ';', because substr throws when find returns npos. A file that
// cannot be opened gives an empty list.
std::vector<PerftLine> ReadPerftFile() {
    std::ifstream          in(DataPath("perft.epd"));
    std::vector<PerftLine> lines;
    for (std::string text; std::getline(in, text);) {
        if (text.empty()) continue;
        PerftLine line;
        line.fen = text.substr(0, text.find(';'));
        while (!line.fen.empty() && line.fen.back() == ' ') line.fen.pop_back();
        std::istringstream fields(text.substr(text.find(';')));
        for (std::string field; std::getline(fields, field, ';');) {
            // The text cut at the first ';' begins with that ';', so the first field is empty and
            // is passed over here.
            if (field.size() < 2 || field[0] != 'D') continue;
            std::istringstream f(field.substr(1));
            int                depth;
            int64_t            count;
            f >> depth >> count;
            // Depths must run 1, 2, 3 without a gap, since the index into counts stands for the
            // depth; D3 straight after D1 fails here.
            EXPECT_EQ(depth, int(line.counts.size()) + 1) << text;
            line.counts.push_back(count);
        }
        lines.push_back(line);
    }
    return lines;
}

// The leaves of the tree of depth plies. The last ply is counted from the generator's
// list or, when counted is set, without forming the list (CountLegalMoves), as
// quorvel-perft does.
int64_t Perft(int depth, bool counted = false) {
    if (counted && depth == 1) return CountLegalMoves();
    Move*         list  = nullptr;
    const uint8_t count = GenerateMoves(list);
    int64_t       total = count;
    if (depth > 1) {
        total = 0;
        for (int i = 0; i < count; ++i) {
            MakeMove(list[i]);
            total += Perft(depth - 1, counted);
            UnmakeMove();
        }
    }
    ReleaseMoveList(list);
    return total;
}

// The everyday table stops at the deepest count of at most this many leaves per
// position; the deep test takes every depth of the file.
constexpr int64_t kEverydayLeafLimit = 1000000;

TEST(PerftTest, EveryPositionToAModestDepth) {
    const std::vector<PerftLine> lines = ReadPerftFile();
    ASSERT_EQ(lines.size(), 18u);
    const uint16_t lists = moveListCount;
    for (const PerftLine& line : lines) {
        CaptureStdout([&] { SetUpPosition(line.fen); });
        for (size_t d = 1; d <= line.counts.size(); ++d) {
            // Depth 1 runs whatever its count. With counts 20, 400, 8902, 197281 and 4865609 the
            // loop runs depths 1 to 4 and stops at 5.
            if (d > 1 && line.counts[d - 1] > kEverydayLeafLimit) break;
            EXPECT_EQ(Perft(int(d)), line.counts[d - 1]) << line.fen << " depth " << d;
        }
        EXPECT_EQ(pathLength, 0);
    }
    // Equal counts before and after show that each list taken during the recursion was given back.
    EXPECT_EQ(moveListCount, lists);
}

TEST(PerftTest, DeepEveryPositionToItsDeepestCount) {
    if (!DeepTestsEnabled()) GTEST_SKIP() << "set QUORVEL_DEEP=1";
    for (const PerftLine& line : ReadPerftFile()) {
        CaptureStdout([&] { SetUpPosition(line.fen); });
        const int d = int(line.counts.size());
        EXPECT_EQ(Perft(d), line.counts[d - 1]) << line.fen << " depth " << d;
        EXPECT_EQ(Perft(d, true), line.counts[d - 1]) << line.fen << " depth " << d << ", counted";
    }
}

// Walks the tree to depth plies and compares the count without a list with the
// generator's at every node, the last ply's included; returns the nodes compared and
// collects the positions where the two differ.
int64_t CompareCounts(int depth, std::vector<std::string>& mismatches) {
    const uint8_t counted = CountLegalMoves();
    Move*         list    = nullptr;
    const uint8_t count   = GenerateMoves(list);
    if (counted != count)
        mismatches.push_back(CurrentFen() + ": " + std::to_string(counted) + " counted, "
            + std::to_string(count) + " generated");
    int64_t nodes = 1;
    for (int i = 0; depth > 0 && i < count; ++i) {
        MakeMove(list[i]);
        nodes += CompareCounts(depth - 1, mismatches);
        UnmakeMove();
    }
    ReleaseMoveList(list);
    return nodes;
}

// The everyday comparison stops at the deepest level of at most this many nodes.
constexpr int64_t kComparedLevelLimit = 200000;

// The last ply of perft is counted without forming the list: at every node of every
// perft position's tree, and in edited positions beyond the generator's limits (more
// than kMaxGeneratedMoves moves, three checkers, no king), the count is the generator's.
TEST(PerftTest, CountWithoutAListIsTheGeneratorsCountAtEveryNode) {
    std::vector<std::string> mismatches;
    int64_t                  nodes = 0;
    const uint16_t           lists = moveListCount;
    for (const PerftLine& line : ReadPerftFile()) {
        CaptureStdout([&] { SetUpPosition(line.fen); });
        int depth = 0;
        while (depth < int(line.counts.size()) && line.counts[depth] <= kComparedLevelLimit)
            ++depth;
        nodes += CompareCounts(depth, mismatches);
    }
    for (const char* fen : { "knQ2Q2/ppQ4Q/2Q5/Q5Q1/3Q4/1Q4Q1/4Q3/1QQK1Q1Q w - - 0 1",
             "4k3/8/8/8/8/3n1n2/8/r3K3 w - - 0 1" }) {
        CaptureStdout([&] {
            SetUpPosition(fen);
            nodes += CompareCounts(0, mismatches);
        });
    }
    // An edited board may lack the king of the side to move
    CaptureStdout([&] {
        SetUpPosition();
        ClearBoard();
        ASSERT_TRUE(PlacePiece(kRook | kWhite, kA1) && PlacePiece(kPawn | kWhite, kE1 + kUp)
            && PlacePiece(kKing | kBlack, kE8));
        nodes += CompareCounts(2, mismatches);
    });
    EXPECT_EQ(mismatches, std::vector<std::string> {});
    EXPECT_GT(nodes, 1000000);
    EXPECT_EQ(pathLength, 0);
    EXPECT_EQ(moveListCount, lists);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream       in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(PerftTest, DivideListsEachRootMoveInCoordinatesWithItsCount) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "8/8/8/4k3/2pPp3/8/8/4K3 b - d3 0 1",
    };
    const std::regex moveLine("([a-h][1-8][a-h][1-8][qnrb]?) ([0-9]+)");
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        const RunResult result = RunTool(QUORVEL_PERFT_BINARY, { "--divide", fen, "2" });
        ASSERT_EQ(result.exitStatus, 0);
        const std::vector<std::string> lines = Lines(result.output);
        ASSERT_GE(lines.size(), 3u);
        // In-process reference: each root move's count one ply down.
        std::map<std::string, int64_t> expected;
        CaptureStdout([&] { SetUpPosition(fen); });
        const std::vector<Move>        moves = LegalMoves();
        const std::vector<std::string> texts = CoordinateTexts(moves);
        for (size_t i = 0; i < moves.size(); ++i) {
            MakeMove(moves[i]);
            // Promotions to different pieces share both squares, so the suffix letter keeps their
            // map keys apart.
            expected[texts[i]] = Perft(1);
            UnmakeMove();
        }
        // The two extra lines are the speed line and, last, the total.
        ASSERT_EQ(lines.size(), moves.size() + 2);
        int64_t sum = 0;
        for (size_t i = 0; i < moves.size(); ++i) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(lines[i], m, moveLine)) << lines[i];
            EXPECT_EQ(m[1].str(), texts[i]) << "generation order";
            EXPECT_EQ(std::stoll(m[2].str()), expected[texts[i]]) << lines[i];
            sum += std::stoll(m[2].str());
        }
        EXPECT_TRUE(std::regex_match(lines[moves.size()], std::regex("nodes per second: [0-9]+")))
            << lines[moves.size()];
        EXPECT_EQ(lines.back(), std::to_string(sum));
    }
}

TEST(PerftTest, ToolCountsWithoutDivideAndRefusesBadInput) {
    // Counting the last ply in bulk or by making each of its moves gives the same count.
    for (const std::vector<std::string>& args :
        { std::vector<std::string> { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "3" },
            { "--every-leaf", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "3" } }) {
        const RunResult plain = RunTool(QUORVEL_PERFT_BINARY, args);
        EXPECT_EQ(plain.exitStatus, 0);
        const std::vector<std::string> lines = Lines(plain.output);
        ASSERT_EQ(lines.size(), 2u) << plain.output;
        EXPECT_EQ(lines[1], "13744") << args[0];
    }

    struct Bad {
        std::vector<std::string> args;
        int                      status;
    };
    // Status 1 goes with a position that is refused, status 2 with a depth of 0, a depth that is
    // no number, or a missing depth.
    const Bad bad[] = {
        { { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", "2" }, 1 },
        { { "4k3/8/8/8/8/8/8/r3K3 b - - 0 1", "2" }, 1 },
        { { "not a fen", "1" }, 1 },
        { { "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "0" }, 2 },
        { { "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "x" }, 2 },
        { { "4k3/8/8/8/8/8/8/4K3 w - - 0 1" }, 2 },
    };
    for (const Bad& b : bad) {
        const RunResult r = RunTool(QUORVEL_PERFT_BINARY, b.args);
        EXPECT_EQ(r.exitStatus, b.status) << b.args[0];
        EXPECT_EQ(r.output, "") << b.args[0];
    }
}

} // namespace
} // namespace quorvel::test
