// Move generation: the order of generation and the edge cases of pins, checks,
// promotions, en passant and castling, the counters, and legality properties over
// the perft positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <tuple>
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

// Checks the move generators on loaded positions: exact lists in generation order, moves that must
// be present or absent, evasions in check, and the counters and list handling. Texts, From and
// Contains turn a LegalMoves result into coordinate strings such as e2e4 and filter or search
// them, so the tables can hold plain text. Position and counters are shared state, so each case
// begins by loading its own position. Tests that call GenerateMoves or GenerateCaptures directly
// release a list they receive with ReleaseMoveList. The last test plays random games and holds the
// generators, HasLegalMove and the attack tests against each other.
void Load(const std::string& fen) {
    CaptureStdout([&] { SetUpPosition(fen); });
}

std::vector<std::string> Texts() {
    return CoordinateTexts(LegalMoves());
}

// Keeps the generation order, and compares only the first two characters, so promotion texts such
// as e2e1q are found too. A piece without moves gives an empty list.
std::vector<std::string> From(const std::vector<std::string>& texts, const std::string& square) {
    std::vector<std::string> out;
    for (const std::string& t : texts)
        if (t.compare(0, 2, square) == 0) out.push_back(t);
    return out;
}

bool Contains(const std::vector<std::string>& texts, const std::string& move) {
    return std::find(texts.begin(), texts.end(), move) != texts.end();
}

TEST(GenerateTest, StartPositionOrder) {
    // The start position as a new game sets it up (the loader places pieces in FEN
    // order, which gives other lists).
    CaptureStdout([] {
        // ClearBoard has to come between the two set-ups: it removes what the first call placed,
        // so that SetupInitialPosition can place the pieces in its own order.
        SetUpPosition();
        ClearBoard();
        SetupInitialPosition();
    });
    const std::vector<std::string> expected
        = { "b1c3", "b1a3", "g1h3", "g1f3", "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
              "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4" };
    EXPECT_EQ(Texts(), expected);
    const std::vector<Move> moves = LegalMoves();
    // The first four moves are the knights'. From index 4 on each pawn gives two moves, the single
    // step at an even index and the double step at an odd one: 4 is a2a3, 5 is a2a4.
    for (int i = 4; i < 20; ++i) EXPECT_EQ(moves[i].flags, i % 2 ? kFlagDoublePush : 0) << i;
}

// Moves of one piece, in generation order.
struct PieceCase {
    const char*              what;
    const char*              fen;
    const char*              square;
    std::vector<std::string> expected;
};

// Several en passant cases turn on the pawn that disappears. With the king on a5, pawns on d5 and
// e5 and a rook on h5, the capture clears both pawns from the rank at once, so the rook attacks
// the king although neither pawn was pinned alone. With the king on b3 and a bishop on f7, the
// pawn taken on d5 was the one closing the diagonal.
TEST(GenerateTest, PinsPromotionsAndPieceOrder) {
    const PieceCase cases[] = {
        { "pinned knight", "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2", {} },
        { "bishop pinned on a diagonal moves along it, capturing the pinner",
            "7k/8/5b2/8/8/2B5/8/K7 w - - 0 1", "c3", { "c3d4", "c3e5", "c3f6", "c3b2" } },
        { "rook pinned on a file", "4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "e2",
            { "e2e3", "e2e4", "e2e5", "e2e6", "e2e7" } },
        { "rook pinned on a diagonal cannot move", "7k/8/5b2/8/8/2R5/8/K7 w - - 0 1", "c3", {} },
        { "pawn pinned on a file pushes", "4k3/4r3/8/8/8/8/4P3/4K3 w - - 0 1", "e2",
            { "e2e3", "e2e4" } },
        { "pawn pinned on a diagonal only takes the pinner", "4k3/8/8/8/8/2b5/3P4/4K3 w - - 0 1",
            "d2", { "d2c3" } },
        { "queen: diagonal moves before orthogonal ones", "k7/8/8/8/8/P1P5/8/QK6 w - - 0 1", "a1",
            { "a1b2", "a1a2" } },
        { "promotions queen, knight, rook, bishop; then captures",
            "3r3k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7",
            { "e7e8q", "e7e8n", "e7e8r", "e7e8b", "e7d8q", "e7d8n", "e7d8r", "e7d8b" } },
        { "black promotions", "k7/8/8/8/8/8/4p3/K7 b - - 0 1", "e2",
            { "e2e1q", "e2e1n", "e2e1r", "e2e1b" } },
        { "blocked pawn on the seventh", "4n2k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7", {} },
        { "knight order", "k7/8/8/8/4N3/8/8/K7 w - - 0 1", "e4",
            { "e4f6", "e4d6", "e4f2", "e4d2", "e4g5", "e4g3", "e4c5", "e4c3" } },
        { "king: lines then diagonals", "k7/8/8/8/4K3/8/8/8 w - - 0 1", "e4",
            { "e4e5", "e4e3", "e4f4", "e4d4", "e4f5", "e4d5", "e4f3", "e4d3" } },
        { "king on the h-file: no step across the edge", "k7/8/8/7K/8/8/8/8 w - - 0 1", "h5",
            { "h5h6", "h5h4", "h5g5", "h5g6", "h5g4" } },
        { "king in the corner", "k7/8/8/8/8/8/8/K7 w - - 0 1", "a1", { "a1a2", "a1b1", "a1b2" } },
        { "en passant with king and rook on the rank: not generated",
            "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", "e5", { "e5e6" } },
        { "en passant with the rook on another rank", "7r/8/8/K2pP3/8/8/8/7k w - d6 0 1", "e5",
            { "e5e6", "e5d6" } },
        { "en passant exposing the king on a diagonal: not generated",
            "8/5bk1/8/2Pp4/8/1K6/8/8 w - d6 0 1", "c5", { "c5c6" } },
        { "pawn pinned on a diagonal takes en passant along the pin",
            "k6b/8/8/4Pp2/8/8/1K6/8 w - f6 0 1", "e5", { "e5f6" } },
        { "black en passant takes the checking pawn", "8/8/8/4k3/2pPp3/8/8/4K3 b - d3 0 1", "c4",
            { "c4d3" } },
        { "black en passant, not in check", "8/8/8/8/2pPp3/8/k7/4K3 b - d3 0 1", "e4",
            { "e4e3", "e4d3" } },
        { "capturing checker en passant would expose the king: not generated",
            "4k3/1b6/8/3pP3/4K3/8/8/8 w - d6 0 1", "e5", {} },
        { "capturing checker en passant", "4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 1", "e5", { "e5d6" } },
        { "interposing double push", "4k3/8/8/8/r3K3/8/3P4/8 w - - 0 1", "d2", { "d2d4" } },
    };
    for (const PieceCase& c : cases) {
        Load(c.fen);
        EXPECT_EQ(From(Texts(), c.square), c.expected) << c.what;
    }
}

TEST(GenerateTest, PromotionAndEnPassantFields) {
    Load("3r3k/4P3/8/8/8/8/8/K7 w - - 0 1");
    for (const Move& m : LegalMoves()) {
        if (m.from != Sq("e7")) continue;
        const bool capture = m.to == Sq("d8");
        // The flags are compared as a whole, so a plain promotion must not carry the capture flag
        // and a capture on d8 must carry both.
        EXPECT_EQ(m.flags, capture ? kFlagCapture | kFlagPromotion : kFlagPromotion);
        EXPECT_EQ(m.captured, capture ? Piece(kRook | kBlack) : kEmpty);
        EXPECT_EQ(m.promotion & kColourBit, kWhite);
    }
    Load("7r/8/8/K2pP3/8/8/8/7k w - d6 0 1");
    // The target d6 is empty, since the taken pawn stands on d5; captured must still name the
    // black pawn.
    const Move ep = FindMove("e5d6");
    EXPECT_EQ(ep.flags, kFlagCapture | kFlagEnPassant);
    EXPECT_EQ(ep.captured, Piece(kPawn | kBlack));
    EXPECT_EQ(ep.promotion, 0);
}

// Where a castling move must be absent, present names a move that must still be there, so that an
// empty move list cannot satisfy the case.
struct MoveSetCase {
    const char* what;
    const char* fen;
    const char* present; // "" when none
    const char* absent;  // "" when none
};

// Squares the king crosses or reaches must be neither occupied nor attacked; for White's long
// castling these are d1 and c1. The b-square is passed only by the rook, so it has to be empty but
// may be attacked. In check neither side is possible, and a missing right rules out its own side
// alone.
TEST(GenerateTest, CastlingConditions) {
    const MoveSetCase cases[] = {
        { "long castling with the b-square attacked", "1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1",
            "" },
        { "c-square attacked", "2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", "e1c1" },
        { "d-square attacked", "3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", "e1c1" },
        { "b-square occupied", "4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "e1g1", "e1c1" },
        { "c-square occupied", "4k3/8/8/8/8/8/8/R1B1K2R w KQ - 0 1", "e1g1", "e1c1" },
        { "f-square attacked", "4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", "e1g1" },
        { "g-square attacked", "4k1r1/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", "e1g1" },
        { "g-square occupied", "4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1", "e1c1", "e1g1" },
        { "in check", "4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1d1", "e1g1" },
        { "in check, long", "4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1f1", "e1c1" },
        { "no right", "4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", "e1c1", "e1g1" },
        { "black long with b8 attacked", "r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1", "e8c8", "" },
        { "black short with f8 attacked", "r3k2r/8/8/8/8/8/8/5RK1 b kq - 0 1", "e8c8", "e8g8" },
    };
    for (const MoveSetCase& c : cases) {
        Load(c.fen);
        const std::vector<std::string> texts = Texts();
        if (*c.present) {
            EXPECT_TRUE(Contains(texts, c.present)) << c.what;
        }
        if (*c.absent) {
            EXPECT_FALSE(Contains(texts, c.absent)) << c.what;
        }
    }
    // Short castling comes before long castling, both after the king's steps.
    Load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    EXPECT_EQ(From(Texts(), "e1"),
        (std::vector<std::string> { "e1e2", "e1f1", "e1d1", "e1f2", "e1d2", "e1g1", "e1c1" }));
}

TEST(GenerateTest, EvasionsInCheck) {
    // Double check: the king moves and nothing else, though the rook could take.
    Load("4r1k1/8/8/8/8/3n4/8/R3K2R w KQ - 0 1");
    for (const std::string& t : Texts()) EXPECT_EQ(t.substr(0, 2), "e1") << t;
    // The loop above also passes on an empty list, so the king must be shown to have moves.
    EXPECT_FALSE(Texts().empty());
    // Knight check: captures of the knight and king moves, no interpositions.
    Load("4k3/8/8/8/8/5n2/4P1B1/R3K2R w KQ - 0 1");
    const std::vector<Move> moves = LegalMoves();
    ASSERT_FALSE(moves.empty());
    std::set<std::string> captures;
    for (const Move& m : moves) {
        EXPECT_TRUE(m.from == Sq("e1") || m.to == Sq("f3")) << CoordinateTexts({ m })[0];
        if (m.to == Sq("f3")) captures.insert(CoordinateTexts({ m })[0]);
    }
    EXPECT_EQ(captures, (std::set<std::string> { "e2f3", "g2f3" }));
    // Sliding check: captures of the checker first, then interpositions, then the king.
    Load("4k3/8/8/8/8/8/1B6/r3K1N1 w - - 0 1");
    // The rook on a1 attacks b1, c1 and d1 and, through the king, f1. The bishop takes on a1 or
    // blocks on c1, and the king has to leave the rank, so e1d1 and e1f1 must not appear.
    EXPECT_EQ(Texts(), (std::vector<std::string> { "b2a1", "b2c1", "e1e2", "e1f2", "e1d2" }));
}

TEST(GenerateTest, NoLegalMovesGivesNoList) {
    // The first position is stalemate, the second mate.
    const char* fens[] = { "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1" };
    for (const char* fen : fens) {
        Load(fen);
        // The number of lists is compared with its value before the call, so a list created for no
        // moves would be noticed even if the pointer stayed null.
        const uint16_t lists = moveListCount;
        Move*          list  = nullptr;
        EXPECT_EQ(GenerateMoves(list), 0) << fen;
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(moveListCount, lists);
        // Refreshes the check and pin records of this position before the capture generator is
        // called. In the other tests GenerateCaptures follows a GenerateMoves or LegalMoves on the
        // same position without this step.
        FindChecksAndPins();
        EXPECT_EQ(GenerateCaptures(list), 0) << fen;
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(moveListCount, lists);
    }
}

TEST(GenerateTest, CountersAndTheLargestPosition) {
    Load("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
    // Both totals run on across calls, so they are reset here to let exact values be expected
    // after one call and after two.
    generatorCalls = movesGenerated = 0;
    const uint16_t lists            = moveListCount;
    Move*          list             = nullptr;
    const uint8_t  count            = GenerateMoves(list);
    EXPECT_EQ(count, 218);
    EXPECT_EQ(moveListCount, lists + 1);
    EXPECT_EQ(generatorCalls, 1u);
    EXPECT_EQ(movesGenerated, 218u);
    std::set<std::tuple<int, int, int>> distinct;
    for (int i = 0; i < count; ++i)
        distinct.insert({ list[i].from, list[i].to, list[i].promotion });
    EXPECT_EQ(distinct.size(), 218u);
    // The caller holds the list until it is released, which brings the count back to its old
    // value.
    ReleaseMoveList(list);
    EXPECT_EQ(moveListCount, lists);
    Move*         captures = nullptr;
    const uint8_t c        = GenerateCaptures(captures);
    EXPECT_EQ(generatorCalls, 2u);
    EXPECT_EQ(movesGenerated, 218u + c);
    ReleaseMoveList(captures);
}

// An edited position can have more moves than any game position: fifteen queens
// give more than 218, and every one is generated once and is legal.
TEST(GenerateTest, DenseEditedPositionBeyond218Moves) {
    Load("knQ2Q2/ppQ4Q/2Q5/Q5Q1/3Q4/1Q4Q1/4Q3/1QQK1Q1Q w - - 0 1");
    const std::vector<Move> moves = LegalMoves();
    EXPECT_GT(moves.size(), 218u);
    // White has no pawns and so no promotions, which lets from and to alone identify a move.
    std::set<std::pair<Square, Square>> distinct;
    for (const Move& m : moves) {
        distinct.insert({ m.from, m.to });
        // Each move is made and taken back before the next, because all of them belong to this one
        // position.
        MakeMove(m);
        EXPECT_FALSE(IsAttacked(kingSquare[kWhite], kBlack)) << CoordinateTexts({ m })[0];
        UnmakeMove();
    }
    EXPECT_EQ(distinct.size(), moves.size());
    EXPECT_TRUE(HasLegalMove());
}

TEST(GenerateTest, ThreeCheckersAreReportedAndGiveNoMoves) {
    // The rook along the first rank and the knights on d3 and f3 all check e1, which no legal game
    // can reach.
    Load("4k3/8/8/8/8/3n1n2/8/r3K3 w - - 0 1");
    Move*       list  = nullptr;
    // Starts at 99 so that the 0 expected below must have come from the call.
    uint8_t     count = 99;
    std::string out   = CaptureStdout([&] { count = GenerateMoves(list); });
    EXPECT_EQ(out, "Error (times in check): 3\n");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
    out = CaptureStdout([&] { count = GenerateCaptures(list); });
    EXPECT_EQ(out, "Error (times in check): 3\n");
    EXPECT_EQ(count, 0);
}

// Properties over every perft position and random playouts from them: no generated
// move leaves the own king attacked, the capture generator gives exactly the
// captures and promotions (all moves in check), and the legal-move test and the
// bitboard attack test agree with the generator and with IsAttacked.
TEST(GenerateTest, LegalityPropertiesOverPlayouts) {
    std::ifstream            in(DataPath("perft.epd"));
    std::vector<std::string> fens;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) fens.push_back(line.substr(0, line.find(';')));
    ASSERT_EQ(fens.size(), 18u);
    std::mt19937 random(77);
    int          checked = 0, inCheck = 0, noMoves = 0, attackMismatches = 0;
    for (const std::string& fen : fens) {
        for (int game = 0; game < 12; ++game) {
            Load(fen);
            for (int ply = 0; ply < 60; ++ply) {
                // The moves, the mover and the check state are taken together, before the calls
                // below can change the shared state. The mover is needed later, because after
                // MakeMove sideToMove is the opponent.
                const std::vector<Move> moves = LegalMoves();
                const uint8_t           mover = sideToMove;
                const bool              check = checkCount != 0;
                // Legal-move test against the generator, leaving the board as it was.
                const std::vector<uint8_t> cells(board, board + kBoardCells);
                // The key at pathLength belongs to the current position. Comparing it and the
                // cells after HasLegalMove shows that the call left the position as it was.
                const HashKey              key = keyHistory[pathLength];
                EXPECT_EQ(HasLegalMove(), !moves.empty()) << CurrentFen();
                EXPECT_EQ(std::vector<uint8_t>(board, board + kBoardCells), cells);
                EXPECT_EQ(keyHistory[pathLength], key);
                EXPECT_TRUE(PositionIsConsistent("after HasLegalMove", false));
                // The bitboard attack test that king moves rest on, against IsAttacked.
                for (int sq = kA1; sq <= kH8; ++sq) {
                    if (!IsPlayingSquare(sq)) continue;
                    // Mismatches are only counted here and expected to be 0 at the end, since 64
                    // squares times two colours at each position could flood the output.
                    for (uint8_t colour : { kBlack, kWhite })
                        if (AttackedByBitboards(Square(sq), colour)
                            != IsAttacked(Square(sq), colour))
                            ++attackMismatches;
                }
                // The capture generator.
                Move*             list  = nullptr;
                const uint8_t     count = GenerateCaptures(list);
                std::vector<Move> captures(list, list + count);
                ReleaseMoveList(list);
                std::vector<Move> wanted;
                // In check quiet moves are wanted as well, because there the capture generator has
                // to give every evasion.
                for (const Move& m : moves)
                    if (check || (m.flags & (kFlagCapture | kFlagPromotion))) wanted.push_back(m);
                if (check) {
                    // In check even the order must be that of LegalMoves; otherwise only the sets
                    // of moves are compared.
                    EXPECT_TRUE(captures == wanted) << "in check: " << CurrentFen();
                } else {
                    auto key3 = [](const Move& m) {
                        return std::tuple(m.from, m.to, m.promotion, m.flags, m.captured);
                    };
                    std::set<std::tuple<Square, Square, Piece, uint8_t, Piece>> a, b;
                    for (const Move& m : captures) a.insert(key3(m));
                    for (const Move& m : wanted) b.insert(key3(m));
                    EXPECT_EQ(a, b) << CurrentFen();
                    // A set hides duplicates, so the sizes are compared as well.
                    EXPECT_EQ(captures.size(), a.size());
                }
                ++checked;
                inCheck += check;
                if (moves.empty()) {
                    ++noMoves;
                    break;
                }
                // Plays each legal move and takes it back; only the one random move after the loop
                // stays on the board and carries the playout on.
                for (const Move& m : moves) {
                    MakeMove(m);
                    EXPECT_FALSE(IsAttacked(kingSquare[mover], sideToMove))
                        << CurrentFen() << " after " << CoordinateTexts({ m })[0];
                    UnmakeMove();
                }
                MakeMove(moves[random() % moves.size()]);
            }
        }
    }
    EXPECT_EQ(attackMismatches, 0);
    // At most 18 times 12 times 60, or 12960, positions can be visited. The limits fail when the
    // playouts end too soon, or when checks and positions without moves are too rare to have
    // tested the rules for them.
    EXPECT_GT(checked, 5000);
    EXPECT_GT(inCheck, 100);
    EXPECT_GT(noMoves, 5);
}

} // namespace
} // namespace quorvel::test
