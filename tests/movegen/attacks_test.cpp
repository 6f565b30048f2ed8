// Attack, check and pin detection.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "game/fen.h"
#include "movegen/attacks.h"
#include "position/board.h"
#include "position/move.h"
#include "position/square_names.h"
#include "support/capture.h"
#include "support/test_support.h"

namespace quorvel::test {
namespace {

// Tests attack, check and pin detection first on hand-written positions with known answers, then
// against plain walks over the mailbox. The position and the results (checkCount, checkers,
// pinnedCount, pinDirection) are shared state, so a test loads a position, calls FindChecksAndPins
// and only then reads the records. The Walked functions work the answers out again from board,
// sideToMove, kingSquare and the direction tables, and the Expect functions compare the two.
// Random playouts and set-up boards with three or more checkers feed that comparison.
void Load(const std::string& fen) {
    CaptureStdout([&] { SetUpPosition(fen); });
}

struct AttackCase {
    const char* fen;
    const char* square;
    uint8_t     colour;
    bool        attacked;
    const char* why;
};

// Many cases come in pairs that differ in one thing: the rook on h1 attacks h8, but not once a
// pawn stands on h2. White is to move in all of them, including those that ask about black, so the
// answer has to follow the colour argument and not the side to move.
TEST(AttacksTest, IsAttackedByEachKindAndNeverThroughPieces) {
    const char*      start   = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const AttackCase cases[] = {
        { start, "e3", kWhite, true, "pawns d2 and f2" },
        { start, "e4", kWhite, false, "nothing reaches e4" },
        { start, "f3", kWhite, true, "knight g1 and pawns" },
        { start, "d1", kWhite, true, "own pieces count as attacked" },
        { start, "e6", kBlack, true, "black pawns" },
        { start, "e5", kBlack, false, "" },
        { "4k3/8/8/8/8/8/8/4K2R w - - 0 1", "h8", kWhite, true, "rook along the file" },
        { "4k3/8/8/8/8/8/7P/4K2R w - - 0 1", "h8", kWhite, false, "rook behind an own pawn" },
        { "4k3/8/8/8/8/8/8/B3K3 w - - 0 1", "h8", kWhite, true, "bishop along the long diagonal" },
        { "4k3/8/8/8/3p4/8/8/B3K3 w - - 0 1", "h8", kWhite, false, "bishop behind a pawn" },
        { "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "a8", kWhite, true, "queen on a file" },
        { "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "h8", kWhite, true, "queen on a diagonal" },
        { "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "b3", kWhite, false, "a knight's jump from the queen" },
        { "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "b2", kWhite, false, "rooks do not move diagonally" },
        { "4k3/8/8/8/8/8/8/B3K3 w - - 0 1", "a2", kWhite, false, "bishops do not move on files" },
        { "4k3/8/8/8/8/8/8/N3K3 w - - 0 1", "b3", kWhite, true, "knight a1" },
        { "4k3/8/8/8/8/8/8/N3K3 w - - 0 1", "c2", kWhite, true, "knight a1" },
        { "4k3/8/8/8/8/8/8/N3K3 w - - 0 1", "b2", kWhite, false, "" },
        { "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "f2", kWhite, true, "king" },
        { "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e3", kWhite, false, "two steps from the king" },
        { "4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "b3", kWhite, true, "pawn a2 attacks b3 only" },
        { "4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "a3", kWhite, false, "a pawn does not attack ahead" },
        { "4k3/p7/8/8/8/8/8/4K3 w - - 0 1", "b6", kBlack, true, "black pawn a7" },
        { "4k3/p7/8/8/8/8/8/4K3 w - - 0 1", "b8", kBlack, false, "black pawns attack downwards" },
        { "4k3/8/8/8/8/8/8/4K2R w - - 0 1", "h8", kBlack, false, "the other colour" },
        { "4r1k1/8/8/8/8/8/4K3/8 w - - 0 1", "e1", kBlack, false,
            "the square behind the king on the checking line" },
    };
    for (const AttackCase& c : cases) {
        Load(c.fen);
        EXPECT_EQ(IsAttacked(Sq(c.square), c.colour), c.attacked)
            << c.fen << " " << c.square << " " << c.why;
    }
    // Lifting the king shows the attack through its square.
    Load("4r1k1/8/8/8/8/8/4K3/8 w - - 0 1");
    // With the king on e2 the line from e1 up the file is closed, as the last case above expects.
    // Emptying the cell lets the rook on e8 reach e1. Only board changes here, so the expectation
    // needs IsAttacked to read occupancy from it.
    board[Sq("e2")] = kEmpty;
    EXPECT_TRUE(IsAttacked(Sq("e1"), kBlack));
    board[Sq("e2")] = Piece(kKing | kWhite);
}

// records lists the checkers in the order they must be stored, each with the step from the king
// towards it, or 0 for a knight or pawn. A bishop on b4 checking a king on e1 has 15: one rank up
// is 16, one file left is -1. pins names the pinned piece's square, not the pinner's.
struct CheckCase {
    const char*                                  what;
    const char*                                  fen;
    std::vector<std::pair<const char*, int16_t>> records;
    std::vector<std::pair<const char*, int16_t>> pins;
};

// White pieces pinned on d5 (file), e5 (diagonal), c4 (rank) and c3 (diagonal).
constexpr const char* kManyPins = "3r4/6b1/8/3PN3/r1BK4/2R5/8/b6k w - - 0 1";

TEST(AttacksTest, ChecksAndPinsWithTheirRecordOrder) {
    const CheckCase cases[] = {
        { "start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {}, {} },
        { "knight pinned on the file", "4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", {}, { { "e2", 16 } } },
        { "rook check on the file", "4r1k1/8/8/8/8/8/8/4K3 w - - 0 1", { { "e8", 16 } }, {} },
        { "bishop before knight", "4k3/8/8/8/1b6/3n4/8/4K3 w - - 0 1",
            { { "b4", 15 }, { "d3", 0 } }, {} },
        { "rook before pawn", "4r1k1/8/8/3p4/4K3/8/8/8 w - - 0 1", { { "e8", 16 }, { "d5", 0 } },
            {} },
        { "knight before pawn", "6k1/8/8/3p4/4K3/2n5/8/8 w - - 0 1", { { "c3", 0 }, { "d5", 0 } },
            {} },
        { "pinned on a diagonal and on a rank", "k7/8/8/8/1b6/8/3N4/r1B1K3 w - - 0 1", {},
            { { "d2", 15 }, { "c1", -1 } } },
        { "black king checked up the file", "q3k3/8/8/8/4R3/8/8/4K3 b - - 0 1", { { "e4", -16 } },
            {} },
        { "black pawn pinned", "4k3/4p3/8/8/4R3/8/8/4K3 b - - 0 1", {}, { { "e7", -16 } } },
        { "own piece in front of an own rook is no pin", "4k3/8/8/8/8/8/4N3/4KR2 w - - 0 1", {},
            {} },
        { "two own pieces on the line: no pin", "4r1k1/8/8/8/8/4B3/4N3/4K3 w - - 0 1", {}, {} },
        { "enemy piece between king and enemy slider: neither", "4r1k1/8/8/8/8/8/4n3/4K3 w - - 0 1",
            {}, {} },
        { "two sliders: direction 0 of both kinds (file) before direction 1 (diagonal)",
            "4r1k1/8/8/8/8/2b5/8/4K3 w - - 0 1", { { "e8", 16 }, { "c3", 15 } }, {} },
    };
    for (const CheckCase& c : cases) {
        // Pins of an earlier call, on squares the case leaves empty or fills with either
        // colour, must all be gone afterwards.
        Load(kManyPins);
        // Fills pinDirection with four entries, so that one the next call fails to clear shows up
        // in the square loop below.
        FindChecksAndPins();
        ASSERT_EQ(pinnedCount, 4);
        Load(c.fen);
        FindChecksAndPins();
        ASSERT_EQ(checkCount, c.records.size()) << c.what;
        for (size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ(checkers[i].square, Sq(c.records[i].first)) << c.what << " record " << i;
            EXPECT_EQ(checkers[i].direction, c.records[i].second) << c.what << " record " << i;
        }
        for (size_t i = c.records.size(); i < kCheckRecords; ++i)
            EXPECT_EQ(checkers[i].direction, 0) << c.what << " unused record " << i;
        for (int sq = kA1; sq <= kH8; ++sq) {
            if (!IsPlayingSquare(sq)) continue;
            // Squares not named in the case must hold 0, which is what exposes pins left over from
            // kManyPins.
            int16_t want = 0;
            for (const auto& [name, dir] : c.pins)
                if (Sq(name) == sq) want = dir;
            EXPECT_EQ(pinDirection[sq], want) << c.what << " square " << sq;
        }
    }
}

// In orthogonalRays index 0 runs up the file, 2 towards the h-file and 3 towards the a-file. The
// limit counts squares from the one next to the start: from a1 a limit of 3 covers b1, c1 and d1,
// so the king on e1, the fourth, is not found.
TEST(AttacksTest, FirstPieceOnRayStopsAtTheFirstPieceOrTheLimit) {
    Load("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    RayHit hit {};
    ASSERT_TRUE(FirstPieceOnRay(kRayWalkLimit, orthogonalRays[Sq("a1")][2], hit));
    EXPECT_EQ(hit.square, Sq("e1"));
    EXPECT_EQ(hit.piece, Piece(kKing | kWhite));
    EXPECT_FALSE(FirstPieceOnRay(3, orthogonalRays[Sq("a1")][2], hit));             // b1..d1 only
    EXPECT_FALSE(FirstPieceOnRay(kRayWalkLimit, orthogonalRays[Sq("a1")][3], hit)); // off the edge
    EXPECT_FALSE(FirstPieceOnRay(kRayWalkLimit, orthogonalRays[Sq("h1")][0], hit)); // empty file
    ASSERT_TRUE(FirstPieceOnRay(kRayWalkLimit, orthogonalRays[Sq("e1")][0], hit));
    EXPECT_EQ(hit.square, Sq("e8"));
}

// Reference answers from walks over board[] alone, one square at a time, in the
// order the records are kept: the diagonal then the orthogonal line of each direction
// number, then knights in the order of knightDirections, then pawns.
bool WalkedIsAttacked(Square q, uint8_t c) {
    // Slides from q along each direction to the first cell that is not empty. No bounds test is
    // needed, because off-board cells are not kEmpty and so end the loop. mover is tested as a
    // bit, which accepts every piece of the colour that carries it.
    const auto reaches = [&](const int16_t(&dirs)[kRayDirections], Piece mover) {
        for (const int16_t d : dirs) {
            int t = q + d;
            while (board[t] == kEmpty) t += d;
            if (IsPieceOf(board[t], c) && (board[t] & mover)) return true;
        }
        return false;
    };
    if (reaches(diagonalDirections, kDiagonalMover)
        || reaches(orthogonalDirections, kOrthogonalMover))
        return true;
    for (const int16_t d : knightDirections)
        if (board[q + d] == Piece(kKnight | c)) return true;
    for (int i = 0; i < kRayDirections; ++i)
        if (board[q + diagonalDirections[i]] == Piece(kKing | c)
            || board[q + orthogonalDirections[i]] == Piece(kKing | c))
            return true;
    // Works backwards from the target: a pawn attacks q when it stands one capture step before it.
    // A white pawn on a2 attacks b3 because b3 minus 17 is a2.
    for (const int16_t d : pawnCaptureDirections[c])
        if (board[q - d] == Piece(kPawn | c)) return true;
    return false;
}

// records has no upper limit, unlike checkers, so its size is the full number of checkers. pins is
// indexed by board square like pinDirection, with 0 for no pin.
struct WalkedChecks {
    std::vector<CheckRecord> records;
    int16_t                  pins[kSquareSlots] = {};
};

// Walks outwards from the king of the side to move. On each line the first piece decides: an enemy
// slider of the fitting kind gives check, an own piece may be pinned, and an enemy piece of
// another kind closes the line with neither.
WalkedChecks WalkChecksAndPins() {
    const uint8_t s = sideToMove, o = Opponent(s);
    const Square  k = kingSquare[s];
    WalkedChecks  w;
    for (int i = 0; i < kRayDirections; ++i) {
        // The direction number comes first in the record order and the kind second. Against a king
        // on e1, a rook on e8 (orthogonal 0) is therefore recorded before a bishop on c3 (diagonal
        // 1).
        const int16_t dirs[2]   = { diagonalDirections[i], orthogonalDirections[i] };
        const Piece   movers[2] = { kDiagonalMover, kOrthogonalMover };
        for (int kind = 0; kind < 2; ++kind) {
            const int16_t d = dirs[kind];
            int           t = k + d;
            while (board[t] == kEmpty) t += d;
            if (IsPieceOf(board[t], o) && (board[t] & movers[kind])) {
                w.records.push_back({ Square(t), d });
            } else if (IsPieceOf(board[t], s)) {
                int behind = t + d;
                while (board[behind] == kEmpty) behind += d;
                // The pin is stored under the pinned piece's square. Each square lies on at most
                // one line from the king, so no entry is written twice.
                if (IsPieceOf(board[behind], o) && (board[behind] & movers[kind])) w.pins[t] = d;
            }
        }
    }
    for (const int16_t d : knightDirections)
        if (board[k + d] == Piece(kKnight | o)) w.records.push_back({ Square(k + d), 0 });
    // Uses the king's own colour: an enemy pawn checks from exactly the squares where an own pawn
    // on the king's square could capture. For a white king on e4 those are d5 and f5. The
    // direction is 0 because there is no line to block.
    for (const int16_t d : pawnCaptureDirections[s])
        if (board[k + d] == Piece(kPawn | o)) w.records.push_back({ Square(k + d), 0 });
    return w;
}

// Compares the records, the count and every pin direction with the walked ones.
void ExpectChecksAndPinsAsWalked(const std::string& where) {
    const WalkedChecks w = WalkChecksAndPins();
    FindChecksAndPins();
    ASSERT_EQ(checkCount, w.records.size()) << where;
    // Runs over the fixed number of records, not over the walked ones: walked checkers beyond it
    // are left out, and unused records must read 0.
    for (size_t i = 0; i < size_t(kCheckRecords); ++i) {
        if (i < w.records.size()) {
            EXPECT_EQ(checkers[i].square, w.records[i].square) << where << " record " << i;
            EXPECT_EQ(checkers[i].direction, w.records[i].direction) << where << " record " << i;
        } else {
            EXPECT_EQ(checkers[i].direction, 0) << where << " unused record " << i;
        }
    }
    for (int sq = kA1; sq <= kH8; ++sq) {
        if (!IsPlayingSquare(sq)) continue;
        ASSERT_EQ(pinDirection[sq], w.pins[sq]) << where << " square " << sq;
    }
}

// Every square for both colours, and the neighbours of the side to move's king with the
// king lifted off the board as the generator's king captures do.
void ExpectAttacksAsWalked(const std::string& where) {
    for (int sq = kA1; sq <= kH8; ++sq) {
        if (!IsPlayingSquare(sq)) continue;
        for (const uint8_t c : { kBlack, kWhite })
            ASSERT_EQ(IsAttacked(Square(sq), c), WalkedIsAttacked(Square(sq), c))
                << where << " square " << sq << " colour " << int(c);
    }
    const Square k    = kingSquare[sideToMove];
    const Piece  king = board[k];
    // A king left on its square would hide the squares behind it from a slider, yet a king
    // stepping back along that line is still attacked there.
    board[k]          = kEmpty;
    for (const int16_t d : { 15, 16, 17, 1, -1, -15, -16, -17 }) {
        const Square t = Square(k + d);
        if (board[t] == kOffBoard) continue;
        // EXPECT and not ASSERT: a return from here would leave the board without its king.
        EXPECT_EQ(IsAttacked(t, Opponent(sideToMove)), WalkedIsAttacked(t, Opponent(sideToMove)))
            << where << " lifted king, square " << t;
    }
    board[k] = king;
}

// Over every perft position and random playouts from them (checks, pins, discovered
// and double checks, en passant and promotions all occur), the attack, check and pin
// answers are those of plain walks over the mailbox.
TEST(AttacksTest, AgreeWithMailboxWalksOverPlayouts) {
    std::ifstream            in(DataPath("perft.epd"));
    std::vector<std::string> fens;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) fens.push_back(line.substr(0, line.find(';')));
    // An unreadable file would leave fens empty, and the loops below would pass without testing
    // anything.
    ASSERT_EQ(fens.size(), 18u);
    std::mt19937 random(4243);
    int          positions = 0, checked = 0, pinned = 0;
    for (const std::string& fen : fens) {
        for (int game = 0; game < 12; ++game) {
            Load(fen);
            for (int ply = 0; ply < 80; ++ply) {
                const std::string where = CurrentFen();
                ExpectAttacksAsWalked(where);
                ExpectChecksAndPinsAsWalked(where);
                // ASSERT leaves only the helper it stands in, so the test has to stop itself here;
                // otherwise one fault could be reported again at each later ply.
                if (HasFailure()) return;
                ++positions;
                checked += checkCount != 0;
                pinned += pinnedCount != 0;
                const std::vector<Move> moves = LegalMoves();
                if (moves.empty()) break;
                MakeMove(moves[random() % moves.size()]);
            }
        }
    }
    // 18 positions times 12 games times 80 plies allow at most 17280 positions. The lower limits
    // make sure that the playouts did not end too early and that checks and pins were really met.
    EXPECT_GT(positions, 5000);
    EXPECT_GT(checked, 200);
    EXPECT_GT(pinned, 200);
}

// Set-up boards with more checkers than any game reaches: the first two in record
// order are kept and every one is counted.
TEST(AttacksTest, ManyCheckersKeepTheirRecordOrder) {
    struct Placement {
        Piece       piece;
        const char* square;
    };
    // The boards give three, four and three checkers. In the last one the white bishop on f5
    // stands between the king on e4 and the queen on h7, so a pin has to be found beside the
    // checks.
    const std::vector<std::vector<Placement>> boards = {
        // queen on the file, bishop on a diagonal, rook on the rank
        { { kKing | kWhite, "e4" }, { kKing | kBlack, "a8" }, { kQueen | kBlack, "e8" },
            { kBishop | kBlack, "b1" }, { kRook | kBlack, "h4" } },
        // two knights and two pawns
        { { kKing | kWhite, "e4" }, { kKing | kBlack, "a8" }, { kKnight | kBlack, "d6" },
            { kKnight | kBlack, "c3" }, { kPawn | kBlack, "d5" }, { kPawn | kBlack, "f5" } },
        // two knights behind a slider check, a pin beside them
        { { kKing | kWhite, "e4" }, { kKing | kBlack, "a8" }, { kKnight | kBlack, "g5" },
            { kKnight | kBlack, "f2" }, { kRook | kBlack, "e1" }, { kBishop | kWhite, "f5" },
            { kQueen | kBlack, "h7" } },
    };
    for (size_t b = 0; b < boards.size(); ++b) {
        Load("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
        CaptureStdout([] { ClearBoard(); });
        for (const Placement& p : boards[b]) ASSERT_TRUE(PlacePiece(p.piece, Sq(p.square)));
        sideToMove = kWhite;
        ExpectChecksAndPinsAsWalked("board " + std::to_string(b));
        EXPECT_GE(checkCount, 3) << "board " << b;
    }
}

} // namespace
} // namespace quorvel::test
