// The legal-move existence test: its edge cases, its sub-tests, and its agreement
// with the generator over every perft position and random playouts from them.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "eval/legal.h"
#include "game/fen.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "position/board.h"
#include "position/move.h"
#include "position/square_names.h"
#include "support/capture.h"
#include "support/test_support.h"

namespace quorvel::test {
namespace {

// Whatever the set-up prints is captured and dropped here, so the output of thousands of loads
// stays out of the test log.
void Load(const std::string& fen) {
    CaptureStdout([&] { SetUpPosition(fen); });
}

struct LegalCase {
    // Appears in the failure message, so it names the rule that the position isolates.
    const char* what;
    const char* fen;
    // True when the side to move has a legal move; checkmate and stalemate both give false.
    bool        expected;
};

// Several cases come in near-identical pairs, so that one piece alone flips the answer. With the
// king on a3 and a bishop on d6, d5xc6 en passant removes the pawn on c5 and opens the line
// d6-c5-b4-a3, so it is illegal; with a knight on d6 the same capture is the only move.
TEST(LegalTest, EdgeCases) {
    const LegalCase cases[] = {
        { "start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true },
        { "smothered mate by a knight", "6rk/5Npp/8/8/8/8/8/6K1 b - - 0 1", false },
        { "back-rank mate along the check line", "4k3/8/8/8/8/8/5PPP/r5K1 w - - 0 1", false },
        { "back rank, a bishop blocks", "4k3/8/8/8/8/8/2B2PPP/r5K1 w - - 0 1", true },
        { "back rank, the checker can be taken", "4k3/8/8/8/8/8/R4PPP/r5K1 w - - 0 1", true },
        { "double check, king takes the undefended checker", "k7/8/8/8/b7/8/3r4/2RKR3 w - - 0 1",
            true },
        { "double check, the checker is defended", "k7/8/8/8/b7/5n2/3r4/2RKR3 w - - 0 1", false },
        { "stalemate, lone king", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false },
        { "mate by the queen", "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", false },
        { "stalemate: the only capture en passant would open a diagonal",
            "1r5k/8/3b4/2pP4/7r/K7/7r/8 w - c6 0 1", false },
        { "the same en passant without the bishop", "1r5k/8/8/2pP4/7r/K7/7r/8 w - c6 0 1", true },
        { "stalemate: en passant would open the rank", "1rb5/8/2k5/KpP4r/7r/8/8/8 w - b6 0 1",
            false },
        { "en passant, the rank closed beyond", "1rb5/8/2k5/KpPn3r/7r/8/8/8 w - b6 0 1", true },
        { "a check only a double step can block", "7k/8/8/8/r3K3/3qnn2/3P4/8 w - - 0 1", true },
        { "no double step through an occupied square", "7k/8/8/8/r3K3/3Nqn2/3P4/8 w - - 0 1",
            true },
        { "stalemate: the only piece besides the king is a rook pinned on a diagonal",
            "7k/8/8/8/1n1bb3/8/1R6/K7 w - - 0 1", false },
        { "a bishop pinned on that diagonal moves along it", "7k/8/8/8/1n1bb3/8/1B6/K7 w - - 0 1",
            true },
        { "en passant the only move", "1r5k/8/3n4/2pP4/7r/K7/7r/8 w - c6 0 1", true },
        { "double check: a capture and blocks answer one check only",
            "4r2k/8/8/8/R7/3n4/2BP4/3QKB2 w - - 0 1", false },
        { "a board full of queens, Black mated in the corner",
            "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 b - - 0 1", false },
        { "a board full of queens, 218 moves",
            "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", true },
    };
    for (const LegalCase& c : cases) {
        Load(c.fen);
        // A copy of the whole array, cells outside the playing squares included, so that a stray
        // write there shows up too.
        const std::vector<uint8_t> cells(board, board + kBoardCells);
        // Asked before the generator runs, because the generator refreshes the check and pin state
        // itself and could hide a test that relies on stale values.
        EXPECT_EQ(HasLegalMove(), c.expected) << c.what;
        EXPECT_EQ(LegalMoves().empty(), !c.expected) << c.what << " (generator)";
        EXPECT_EQ(std::vector<uint8_t>(board, board + kBoardCells), cells) << c.what;
    }
}

// Selects which part of the existence test a row calls directly, so that a wrong part cannot be
// masked by another one finding a move.
enum class SubTest { kPawn, kKing, kCapture, kBlock };

struct SubCase {
    const char* what;
    const char* fen;
    SubTest     test;
    // Read for kPawn and kKing only; the other two sub-tests take no square, and their rows leave
    // it empty.
    const char* square;
    bool        expected;
};

// In the blocked-pawn rows a knight stands in front of the pawn, which leaves en passant as its
// only try. With the king on a5 and a rook on h5, e5xd6 clears both d5 and e5, so the rook would
// see the king: false. Without the rook the same capture is legal: true.
TEST(LegalTest, SubTests) {
    const SubCase cases[] = {
        { "pawn pinned on a diagonal takes the pinner", "4k3/8/8/8/8/2b5/3P4/4K3 w - - 0 1",
            SubTest::kPawn, "d2", true },
        { "pawn pinned on a diagonal may not push", "4k3/8/8/8/1b6/8/3P4/4K3 w - - 0 1",
            SubTest::kPawn, "d2", false },
        { "pawn pinned on a diagonal may not take off the line",
            "4k3/8/8/8/1b6/4n3/3P4/4K3 w - - 0 1", SubTest::kPawn, "d2", false },
        { "pawn pinned on a file pushes", "4r1k1/8/8/8/8/8/4P3/4K3 w - - 0 1", SubTest::kPawn, "e2",
            true },
        { "blocked pawn, en passant opening the rank", "8/8/4n3/K2pP2r/8/8/8/7k w - d6 0 1",
            SubTest::kPawn, "e5", false },
        { "blocked pawn, en passant with the rank empty beyond",
            "8/8/4n3/K2pP3/8/8/8/7k w - d6 0 1", SubTest::kPawn, "e5", true },
        { "blocked pawn, en passant opening a diagonal", "8/5bk1/2n5/2Pp4/8/1K6/8/8 w - d6 0 1",
            SubTest::kPawn, "c5", false },
        { "blocked pawn, en passant with the diagonal empty", "8/6k1/2n5/2Pp4/8/1K6/8/8 w - d6 0 1",
            SubTest::kPawn, "c5", true },
        { "king boxed by its own pawns and a rook", "4k3/8/8/8/8/8/5PPP/r5K1 w - - 0 1",
            SubTest::kKing, "g1", false },
        { "checker taken en passant", "4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 1", SubTest::kCapture, "",
            true },
        { "checker en passant would open a diagonal", "4k3/1b6/8/3pP3/4K3/8/8/8 w - d6 0 1",
            SubTest::kCapture, "", false },
        { "checker en passant would open the file", "3rk3/8/8/2pP4/3K4/8/8/8 w - c6 0 1",
            SubTest::kCapture, "", false },
        { "checker taken by a pinned knight: no", "4k3/8/8/8/1b6/8/3N4/r3K3 w - - 0 1",
            SubTest::kCapture, "", false },
        { "a double step blocks the rank", "7k/8/8/8/r3K3/8/3P4/8 w - - 0 1", SubTest::kBlock, "",
            true },
        { "the double step is blocked", "7k/8/8/8/r3K3/3n4/3P4/8 w - - 0 1", SubTest::kBlock, "",
            false },
        { "a black double step blocks", "8/3p4/8/R3k3/8/8/8/7K b - - 0 1", SubTest::kBlock, "",
            true },
    };
    for (const SubCase& c : cases) {
        Load(c.fen);
        const std::vector<uint8_t> cells(board, board + kBoardCells);
        // The sub-tests are called here without HasLegalMove, so the checks and pins of the
        // position just loaded have to be worked out first.
        FindChecksAndPins();
        bool result = false;
        switch (c.test) {
        case SubTest::kPawn:
            result = PawnCanMove(Sq(c.square));
            break;
        case SubTest::kKing:
            result = KingCanMove(Sq(c.square));
            break;
        case SubTest::kCapture:
            result = CanCaptureChecker();
            break;
        case SubTest::kBlock:
            result = CanBlockCheck();
            break;
        }
        EXPECT_EQ(result, c.expected) << c.what;
        // Holds for either answer: a sub-test that tries something on the board has to put every
        // cell back.
        EXPECT_EQ(std::vector<uint8_t>(board, board + kBoardCells), cells) << c.what;
    }
}

// The check and pin state, as FindChecksAndPins leaves it.
struct CheckState {
    // The number of checks found, which can be larger than the number of records kept: three
    // checks give 3 here with only two records.
    uint8_t              count;
    // Two entries per record, so a double check gives four.
    std::vector<int>     records; // square and direction of each record in use
    std::vector<int16_t> pins;    // pinDirection of every playing square
    bool                 operator==(const CheckState&) const = default;
};

CheckState ReadCheckState() {
    CheckState state { checkCount, {}, {} };
    // Both bounds are needed: checkCount keeps unused records out of the comparison, and
    // kCheckRecords stops the loop inside the array when there are more checks than records.
    for (int i = 0; i < checkCount && i < kCheckRecords; ++i) {
        state.records.push_back(checkers[i].square);
        state.records.push_back(checkers[i].direction);
    }
    // The index range from a1 to h8 also contains cells that are no playing squares; their pin
    // entries are left out of the comparison.
    for (int sq = kA1; sq <= kH8; ++sq)
        if (IsPlayingSquare(sq)) state.pins.push_back(pinDirection[sq]);
    return state;
}

// One tally is summed over all the trees; it lets the test prove afterwards that the rare kinds of
// node were really reached.
struct TreeTally {
    int64_t nodes = 0, inCheck = 0, doubleCheck = 0, withoutMoves = 0, pinned = 0;
};

// Walks every node of the tree to depth plies, the leaves included, and compares the
// test's answer with the generator's (a move or none), the check and pin state it
// leaves with the one the generator refreshes, and the board before and after.
void CompareOverTree(int depth, TreeTally& tally, std::vector<std::string>& mismatches) {
    const std::vector<uint8_t> cells(board, board + kBoardCells);
    // The order matters: the answer and the state it leaves are copied before GenerateMoves
    // overwrites that state with its own.
    const bool                 answer = HasLegalMove();
    const CheckState           left   = ReadCheckState();
    Move*                      list   = nullptr;
    // Eight bits are enough for the move count, as no legal chess position has more than 218
    // moves.
    const uint8_t              count  = GenerateMoves(list);
    // A node is reported once, by its FEN, whichever of the three comparisons fails, and the walk
    // goes on below it.
    if (answer != (count > 0) || left != ReadCheckState()
        || std::vector<uint8_t>(board, board + kBoardCells) != cells)
        mismatches.push_back(CurrentFen());
    ++tally.nodes;
    // These counters read the globals as the generator left them for this node, so they must come
    // before the recursion, which overwrites them.
    tally.inCheck += checkCount != 0;
    // A double check is counted under inCheck as well.
    tally.doubleCheck += checkCount > 1;
    tally.withoutMoves += count == 0;
    tally.pinned += pinnedCount != 0;
    // At depth 0 the node has been compared but is not expanded. From the start position a depth
    // of 2 visits 1 + 20 + 400 = 421 nodes.
    if (depth > 0)
        for (int i = 0; i < count; ++i) {
            MakeMove(list[i]);
            CompareOverTree(depth - 1, tally, mismatches);
            UnmakeMove();
        }
    // Released only after the loop, which still reads the list between the children; each child
    // has released its own by then, so the lists nest.
    ReleaseMoveList(list);
}

// The trees of the perft positions, each to the deepest depth of at most this many
// leaves by the file's counts.
constexpr int64_t kTreeLeafLimit = 300000;

TEST(LegalTest, AgreesWithTheGeneratorAtEveryNodeOfThePerftTrees) {
    std::ifstream in(DataPath("perft.epd"));
    TreeTally     tally;
    int           trees = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        // The depth: the last ";Dn count" field within the limit
        int depth = 1;
        // For the start position the fields run 20, 400, 8902, 197281, 4865609: the fourth is the
        // last one within 300000, so depth becomes 4. If no field fits, depth stays 1.
        for (size_t at = line.find(";D"); at != std::string::npos; at = line.find(";D", at + 1)) {
            const int     d      = std::stoi(line.substr(at + 2));
            // The count starts after the first space that follows the field's depth digits.
            const int64_t leaves = std::stoll(line.substr(line.find(' ', at) + 1));
            if (leaves <= kTreeLeafLimit) depth = d;
        }
        Load(line.substr(0, line.find(';')));
        std::vector<std::string> mismatches;
        CompareOverTree(depth, tally, mismatches);
        // The streamed message is evaluated only on failure, so front() is never called on an
        // empty vector.
        EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " mismatches, the first "
                                        << mismatches.front() << " (tree of " << line << ")";
        ++trees;
    }
    // Without this count a missing or shortened file would pass, since the loop would simply
    // compare less.
    EXPECT_EQ(trees, 18);
    // The trees hold every kind of node the test tells apart
    EXPECT_GT(tally.nodes, 1000000);
    EXPECT_GT(tally.inCheck, 50000);
    EXPECT_GT(tally.doubleCheck, 50);
    EXPECT_GT(tally.withoutMoves, 1000);
    EXPECT_GT(tally.pinned, 100000);
}

// Three checks: only the first two are recorded, and the king's test keeps out the
// steps along those two lines alone (the generator refuses such a position).
TEST(LegalTest, ThreeChecksLeaveTheKingTheStepsAwayFromTheTwoRecorded) {
    // Bishop h4 and rook e8 are recorded; the step to f1 along the rook a1's rank counts.
    Load("k3r3/8/8/8/7b/1n6/8/r3K3 w - - 0 1");
    // The squares d1, d2, e2 and f2 are covered by the rook on a1, the knight, the rook on e8 and
    // the bishop, so the answer rests on f1 alone.
    EXPECT_TRUE(HasLegalMove());
    EXPECT_EQ(checkCount, 3);
    // Uses the check state that HasLegalMove has just left for this position.
    EXPECT_TRUE(KingCanMove(Sq("e1")));
    // With f1 held by a white piece nothing is left.
    Load("k3r3/8/8/8/7b/1n6/8/r3KN2 w - - 0 1");
    // The knight on f1 takes away the king's last step and cannot itself answer three checks at
    // once.
    EXPECT_FALSE(HasLegalMove());
}

// Over every perft position and random legal playouts from them, the test agrees
// with the generator and leaves board, lists (in order) and keys as they were.
TEST(LegalTest, AgreesWithTheGeneratorOverPlayouts) {
    std::ifstream            in(DataPath("perft.epd"));
    std::vector<std::string> fens;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) fens.push_back(line.substr(0, line.find(';')));
    ASSERT_EQ(fens.size(), 18u);
    // A fixed seed, and a plain remainder below instead of a library distribution, make the
    // playouts the same on every platform.
    std::mt19937 random(4242);
    int          positions = 0, without = 0;
    for (const std::string& fen : fens) {
        for (int game = 0; game < 30; ++game) {
            Load(fen);
            for (int ply = 0; ply < 80; ++ply) {
                // Here the generator runs first, the reverse of the tree walk, so its check count
                // is the one saved below and compared after HasLegalMove.
                const std::vector<Move>               moves = LegalMoves();
                const std::vector<uint8_t>            cells(board, board + kBoardCells);
                // Kept in list order, so two pieces that merely swap places in the list count as a
                // change.
                std::vector<std::pair<Square, Piece>> lists;
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < pieceCount[c]; ++i)
                        lists.push_back({ pieceList[c][i].square, pieceList[c][i].piece });
                const HashKey key    = keyHistory[pathLength];
                const uint8_t checks = checkCount;
                ASSERT_EQ(HasLegalMove(), !moves.empty()) << CurrentFen();
                EXPECT_EQ(checkCount, checks) << CurrentFen();
                ASSERT_EQ(std::vector<uint8_t>(board, board + kBoardCells), cells) << CurrentFen();
                std::vector<std::pair<Square, Piece>> after;
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < pieceCount[c]; ++i)
                        after.push_back({ pieceList[c][i].square, pieceList[c][i].piece });
                ASSERT_EQ(after, lists) << CurrentFen();
                ASSERT_EQ(keyHistory[pathLength], key);
                // The saved key could be unchanged yet wrong; computing it from the board also
                // checks the key that MakeMove maintains along the playout.
                ASSERT_EQ(ComputeKeyFromScratch(), key);
                ++positions;
                // Besides ending a finished game, this keeps the remainder below from dividing by
                // zero.
                if (moves.empty()) {
                    ++without;
                    break;
                }
                // The move is not taken back; the next game starts again from Load.
                MakeMove(moves[random() % moves.size()]);
            }
        }
    }
    // The most possible is 18 * 30 * 80 = 43200, so the bound allows for many games that end
    // early.
    EXPECT_GT(positions, 10000);
    EXPECT_GT(without, 10);
}

} // namespace
} // namespace quorvel::test
