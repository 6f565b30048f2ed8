// Making and taking back moves: every move kind against the from-scratch key,
// material and positional sums, the rights and en-passant keys, the move texts,
// the replay rule, and random round trips from the perft positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/settings.h"
#include "game/engine_turn.h"
#include "game/fen.h"
#include "game/move_input.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/move.h"
#include "position/pst.h"
#include "position/square_names.h"
#include "support/capture.h"
#include "support/test_support.h"
#include "xboard/command_loop.h"

namespace quorvel::test {
namespace {

// Loads a position with unscaled tables built for the search, so that the running
// positional sums can be compared with sums from scratch.
void Load(const std::string& fen) {
    // Setting up and building tables may print, and the capture keeps that out of the test output.
    // The two flags are reset before the working tables are built, so that state left by an
    // earlier test does not carry over.
    CaptureStdout([&] {
        SetUpPosition(fen);
        endgameReached = 0;
        longCastleFlag = 0;
        RestoreSourceTables();
        BuildWorkingTables();
    });
    // Both settings enter the running positional score but not the sum from scratch, so they must
    // be 0 for the two to agree. A test that wants them has to set them after Load.
    settings.captureBonus      = 0;
    settings.castlingIncentive = 0;
}

// A copy of the position at the current ply, taken before a move and compared after taking it
// back. lastMoveTo and validPlies are not part of it: the tests check them separately, and
// validPlies is meant to survive UnmakeMove.
struct Snapshot {
    std::vector<uint8_t>                  cells;
    std::vector<std::pair<Square, Piece>> lists[2];
    Square                                kings[2];
    int32_t                               material[2];
    int16_t                               positional[2];
    HashKey                               key;
    uint8_t                               side, rights;
    Square                                ep;
    uint16_t                              ply;

    static Snapshot Take() {
        Snapshot s;
        s.cells.assign(board, board + kBoardCells);
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < pieceCount[c]; ++i)
                s.lists[c].push_back({ pieceList[c][i].square, pieceList[c][i].piece });
            // Sorting makes the comparison independent of list order, so a captured piece may
            // return to a different place in its list.
            std::sort(s.lists[c].begin(), s.lists[c].end());
            s.kings[c]      = kingSquare[c];
            s.material[c]   = materialTotal[c];
            s.positional[c] = positionalScore[c];
        }
        // Key, rights and en-passant square are kept per ply, and pathLength selects the current
        // entry. Entries of other plies are not compared.
        s.key    = keyHistory[pathLength];
        s.side   = sideToMove;
        s.rights = castleRights[pathLength];
        s.ep     = epSquare[pathLength];
        s.ply    = pathLength;
        return s;
    }
    bool operator==(const Snapshot& o) const {
        return cells == o.cells && lists[0] == o.lists[0] && lists[1] == o.lists[1]
            && kings[0] == o.kings[0] && kings[1] == o.kings[1] && material[0] == o.material[0]
            && material[1] == o.material[1] && positional[0] == o.positional[0]
            && positional[1] == o.positional[1] && key == o.key && side == o.side
            && rights == o.rights && ep == o.ep && ply == o.ply;
    }
};

// Compares what MakeMove and UnmakeMove update step by step with values computed anew from the
// board. The positional part holds only while the castling incentive and the capture bonus are 0,
// as Load leaves them.
void ExpectMatchesScratch(const std::string& where) {
    EXPECT_EQ(keyHistory[pathLength], ComputeKeyFromScratch()) << where;
    for (uint8_t c : { kBlack, kWhite }) {
        EXPECT_EQ(materialTotal[c], MaterialFromScratch(c)) << where << " colour " << int(c);
        EXPECT_EQ(positionalScore[c], PositionalFromScratch(c)) << where << " colour " << int(c);
    }
    EXPECT_TRUE(PositionIsConsistent(where.c_str(), true)) << where;
}

struct MoveKindCase {
    const char* name;
    const char* fen;
    const char* move;
    uint8_t     flags;
    uint8_t     rightsAfter;
    const char* epAfter; // "" for none
};

// The rights are a bit set: the rows use 1 and 2 for White's short and long castling, 4 and 8 for
// Black's. A rook capturing a rook from corner to corner clears one right on each side, so h1h8
// turns 15 into 15 - 1 - 4 = 10, and a8a1 turns it into 15 - 2 - 8 = 5. The flags must match
// exactly, so a capture-promotion lists both of its bits.
const MoveKindCase kMoveKinds[] = {
    { "quiet", "", "g1f3", 0, 15, "" },
    { "double push", "", "e2e4", kFlagDoublePush, 15, "e3" },
    { "black double push", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "d7d5",
        kFlagDoublePush, 15, "d6" },
    { "white short castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", kFlagShortCastle, 12,
        "" },
    { "white long castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", kFlagLongCastle, 12,
        "" },
    { "black short castling", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", kFlagShortCastle, 3,
        "" },
    { "black long castling", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", kFlagLongCastle, 3,
        "" },
    { "king step clears both rights", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", 0, 12, "" },
    { "rook a1 clears the long right only", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1b1", 0, 13,
        "" },
    { "rook takes rook on h8", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", kFlagCapture, 10,
        "" },
    { "black rook takes a1", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", kFlagCapture, 5, "" },
    { "capture leaving an en-passant square",
        "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "e4d5", kFlagCapture, 15,
        "" },
    { "white en passant", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6",
        kFlagCapture | kFlagEnPassant, 15, "" },
    { "black en passant", "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2", "e4d3",
        kFlagCapture | kFlagEnPassant, 15, "" },
    { "promotion to queen", "n3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", kFlagPromotion, 0, "" },
    { "promotion to knight", "n3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", kFlagPromotion, 0, "" },
    { "promotion to rook", "n3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8r", kFlagPromotion, 0, "" },
    { "promotion to bishop", "n3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8b", kFlagPromotion, 0, "" },
    { "capture-promotion to queen", "n3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q",
        kFlagCapture | kFlagPromotion, 0, "" },
    { "capture-promotion to knight", "n3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8n",
        kFlagCapture | kFlagPromotion, 0, "" },
    { "capture-promotion on h8 ends the black short right",
        "r3k2r/6P1/8/8/8/8/8/R3K2R w KQkq - 0 1", "g7h8q", kFlagCapture | kFlagPromotion, 11, "" },
    { "black promotion", "4k3/8/8/8/8/8/1p6/N3K3 b - - 0 1", "b2b1r", kFlagPromotion, 0, "" },
    { "black capture-promotion", "4k3/8/8/8/8/8/1p6/N3K3 b - - 0 1", "b2a1b",
        kFlagCapture | kFlagPromotion, 0, "" },
};

TEST(MoveTest, EveryMoveKindAgreesWithTheScratchValuesAndUnmakesExactly) {
    for (const MoveKindCase& c : kMoveKinds) {
        SCOPED_TRACE(c.name);
        Load(c.fen);
        ExpectMatchesScratch("before");
        const Snapshot before = Snapshot::Take();
        const Move     m      = FindMove(c.move);
        // ASSERT rather than EXPECT, because the flags choose which of the checks below are run.
        ASSERT_EQ(m.flags, c.flags);
        // Read before MakeMove, which passes the turn to the other side.
        const uint8_t mover = sideToMove;
        MakeMove(m);
        EXPECT_EQ(pathLength, 1);
        EXPECT_EQ(sideToMove, Opponent(mover));
        EXPECT_EQ(castleRights[1], c.rightsAfter);
        // An empty epAfter means that no en-passant square may remain, even if the position had
        // one before the move.
        EXPECT_EQ(epSquare[1], *c.epAfter ? Sq(c.epAfter) : kNoEnPassant);
        EXPECT_EQ(lastMoveTo, m.to);
        ExpectMatchesScratch("after MakeMove");
        // The pieces that must be where the move put them.
        EXPECT_EQ(board[m.from], kEmpty);
        if (m.flags & kFlagPromotion) {
            EXPECT_EQ(board[m.to], m.promotion);
        }
        if (m.flags & kFlagEnPassant) {
            // The captured pawn stands one step beyond the target square, seen in its own
            // direction of travel. After e5f6 that is Black's push from f6, so f5 must be empty.
            EXPECT_EQ(board[pawnPushTargets[Opponent(mover)][m.to][0]], kEmpty);
        }
        if (m.flags & kFlagShortCastle) {
            // Neighbouring files differ by 1 in the square number. With the king on g1 the rook
            // belongs on f1, one below; after long castling it stands one above the king, on d1
            // beside c1.
            EXPECT_EQ(board[m.to - 1], Piece(kRook | mover));
        }
        if (m.flags & kFlagLongCastle) {
            EXPECT_EQ(board[m.to + 1], Piece(kRook | mover));
        }
        if (m.flags & (kFlagShortCastle | kFlagLongCastle)) {
            EXPECT_EQ(kingSquare[mover], m.to);
        }
        UnmakeMove();
        EXPECT_TRUE(Snapshot::Take() == before);
        // Back at ply 0 there is no last move, which is stored as 0.
        EXPECT_EQ(lastMoveTo, 0);
        ExpectMatchesScratch("after UnmakeMove");
    }
}

TEST(MoveTest, DoublePushKeyAndTheEnPassantKeyLeavingAgain) {
    Load("");
    const HashKey start = keyHistory[0];
    MakeMove(FindMove("e2e4"));
    const Square e2 = Sq("e2"), e4 = Sq("e4");
    EXPECT_EQ(epSquare[1], Sq("e3"));
    EXPECT_EQ(castleRights[1], 15);
    // The double push is a pawn move and marks its own ply. The knight moves that follow leave the
    // mark at 1, up to ply 5.
    EXPECT_EQ(lastIrreversible[1], 1);
    // Each part enters and leaves by XOR: the pawn off e2 and onto e4, the en-passant key of file
    // 5 (the e-file), and movedHash for the change of side.
    EXPECT_EQ(keyHistory[1],
        start ^ pawnHashTable[kWhite][e2] ^ pawnHashTable[kWhite][e4] ^ enPassantHashTable[5]
            ^ movedHash);
    MakeMove(FindMove("g8f6"));
    EXPECT_EQ(epSquare[2], kNoEnPassant);
    EXPECT_EQ(lastIrreversible[2], 1);
    // The en-passant key of ply 1 has to be taken out here, although this move has nothing to do
    // with the e-file; XORing the same key again removes it.
    EXPECT_EQ(keyHistory[2],
        keyHistory[1] ^ enPassantHashTable[5] ^ knightHashTable[kBlack][Sq("g8")]
            ^ knightHashTable[kBlack][Sq("f6")] ^ movedHash);
    // Two knight moves back: same board and side, so the same key as the start.
    MakeMove(FindMove("g1f3"));
    MakeMove(FindMove("f6g8"));
    MakeMove(FindMove("f3g1"));
    EXPECT_EQ(lastIrreversible[5], 1);
    // The board and the side of ply 1 again, only without the en-passant key.
    EXPECT_EQ(keyHistory[5] ^ enPassantHashTable[5], keyHistory[1]);
    EXPECT_EQ(keyHistory[5], ComputeKeyFromScratch());
}

TEST(MoveTest, CastlingIncentiveAndCaptureBonusEnterThePositionalScore) {
    struct Case {
        const char* fen;
        const char* move;
        int         incentive, bonus;
        uint8_t     colour; // whose score carries the adjustment
        int         delta;  // running minus scratch after the move
    };
    // Short castling earns the full incentive and long castling half of it, rounded down: 80 gives
    // 40, and so does 81. The capture bonus is taken from the side that lost the piece, hence
    // kBlack and -40 for White's captures. An en-passant capture carries no bonus, while a capture
    // that also promotes does.
    const Case cases[] = {
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 80, 40, kWhite, 80 },
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", 80, 40, kWhite, 40 },
        { "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", 81, 0, kBlack, 40 },
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", 80, 40, kBlack, -40 },
        { "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6", 80, 40, kBlack,
            0 },
        { "n3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8n", 0, 40, kBlack, -40 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        Load(c.fen);
        // Has to follow Load, which sets both to 0.
        settings.castlingIncentive = c.incentive;
        settings.captureBonus      = c.bonus;
        const Snapshot before      = Snapshot::Take();
        MakeMove(FindMove(c.move));
        // The sum from scratch knows neither setting, so the difference is exactly the adjustment
        // made by the move.
        EXPECT_EQ(positionalScore[c.colour] - PositionalFromScratch(c.colour), c.delta);
        EXPECT_EQ(positionalScore[Opponent(c.colour)], PositionalFromScratch(Opponent(c.colour)));
        UnmakeMove();
        // The settings are still in force here, so UnmakeMove has to give back the adjustment as
        // well.
        EXPECT_TRUE(Snapshot::Take() == before);
    }
}

struct TextCase {
    const char* fen;
    const char* move;
    uint8_t     computer;
    int         force;
    const char* text;
};

TEST(MoveTest, MoveTextsByKindSideAndForceMode) {
    const char*    castle   = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char*    castleB  = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
    const char*    capture  = "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2";
    const char*    promote  = "n3k3/1P6/8/8/8/8/8/4K3 w - - 0 1";
    const char*    promoteB = "4k3/8/8/8/8/8/1p6/N3K3 b - - 0 1";
    // A text has seven characters: a space, the from square, a separator, the to square, and a
    // promotion letter or a space. The x of a capture appears only when the mover is the
    // computer's side and force mode is off. Castling is written with zeros whenever the mover is
    // the computer's side, in force mode too; otherwise it reads as a king move such as e1-g1. The
    // promotion letter depends on neither setting.
    const TextCase cases[]  = {
         { "", "e2e4", kBlack, 0, " e2-e4 " },
         { "", "g1f3", kWhite, 0, " g1-f3 " },
         { capture, "e4d5", kWhite, 0, " e4xd5 " },
         { capture, "e4d5", kBlack, 0, " e4-d5 " },
         { capture, "e4d5", kWhite, 1, " e4-d5 " },
         { castle, "e1g1", kWhite, 0, "  0-0  " },
         { castle, "e1c1", kWhite, 0, " 0-0-0 " },
         { castle, "e1g1", kWhite, 1, "  0-0  " },
         { castle, "e1g1", kBlack, 0, " e1-g1 " },
         { castle, "e1c1", kBlack, 0, " e1-c1 " },
         { castleB, "e8g8", kBlack, 0, "  0-0  " },
         { castleB, "e8c8", kBlack, 0, " 0-0-0 " },
         { castleB, "e8g8", kWhite, 0, " e8-g8 " },
         { castleB, "e8c8", kWhite, 0, " e8-c8 " },
         { promote, "b7b8q", kBlack, 0, " b7-b8q" },
         { promote, "b7b8n", kWhite, 0, " b7-b8n" },
         { promote, "b7b8r", kWhite, 1, " b7-b8r" },
         { promote, "b7b8b", kBlack, 1, " b7-b8b" },
         { promote, "b7a8r", kWhite, 0, " b7xa8r" },
         { promote, "b7a8q", kBlack, 0, " b7-a8q" },
         { "3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8n", kWhite, 0, " e7xd8n" },
         { promoteB, "b2b1q", kWhite, 0, " b2-b1q" },
         { promoteB, "b2a1n", kBlack, 0, " b2xa1n" },
         { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", kWhite, 0, " h1xh8 " },
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        Load(c.fen);
        computerSide = c.computer;
        forceMode    = c.force;
        const Move m = FindMove(c.move);
        char       text[kMoveTextSize];
        // Formatted while the piece is still on its from square. The text stored by MakeMove must
        // then be the same.
        FormatMoveText(m, text);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(std::strlen(text), 7u);
        MakeMove(m);
        EXPECT_STREQ(MoveTextAt(0), c.text);
        UnmakeMove();
    }
    // Load does not touch these two globals, so they are put back for the tests that follow.
    forceMode    = 0;
    computerSide = kBlack;
}

TEST(MoveTest, ReplayingTheStoredMoveKeepsItsTextAndValidPlies) {
    Load("rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2");
    // With White as the computer's side, its capture is written with an x and Black's recapture
    // with a dash.
    computerSide = kWhite;
    MakeMove(FindMove("e4d5"));
    MakeMove(FindMove("d8d5"));
    MakeMove(FindMove("b1c3"));
    EXPECT_EQ(validPlies, 3);
    EXPECT_STREQ(MoveTextAt(0), " e4xd5 ");
    UnmakeMove();
    UnmakeMove();
    UnmakeMove();
    EXPECT_EQ(validPlies, 3); // unmaking leaves it
    // The same move again at ply 0 keeps its text although the capture mark changed.
    computerSide = kBlack;
    MakeMove(FindMove("e4d5"));
    EXPECT_STREQ(MoveTextAt(0), " e4xd5 ");
    EXPECT_EQ(validPlies, 3);
    // Only ply 0 has been played again, but because it repeated the stored move, the texts of the
    // later plies stay readable.
    EXPECT_STREQ(MoveTextAt(1), " d8-d5 "); // White was the engine then
    // A different move at ply 1 is formatted anew and cuts validPlies to 2.
    MakeMove(FindMove("c7c6"));
    EXPECT_STREQ(MoveTextAt(1), " c7-c6 ");
    EXPECT_EQ(validPlies, 2);
    UnmakeMove();
    UnmakeMove();
    MakeMove(FindMove("g1f3"));
    // The first move now differs from the stored one, so nothing behind it is valid any more and
    // one ply remains.
    EXPECT_EQ(validPlies, 1);
    EXPECT_STREQ(MoveTextAt(0), " g1-f3 ");
}

// A text read long after its move was made reads as it would have when the move was
// made, although the mover has left its square and the engine's colour and force mode
// have changed since.
TEST(MoveTest, TextsReadLateKeepTheirMomentOfMaking) {
    Load("r3k2r/p7/8/8/8/8/8/R3K2R w KQkq - 0 1");
    computerSide              = kWhite;
    forceMode                 = 0;
    const char* const moves[] = { "e1g1", "e8c8", "a1a7", "d8d1" };
    char              made[4][kMoveTextSize];
    for (int i = 0; i < 4; ++i) {
        const Move m = FindMove(moves[i]);
        FormatMoveText(m, made[i]);
        MakeMove(m);
        // Side and force mode switch together with the turn, so the mover is the computer's side
        // at each of the four moves, with force mode off for White's moves and on for Black's.
        computerSide = Opponent(computerSide);
        forceMode    = !forceMode;
    }
    EXPECT_STREQ(made[0], "  0-0  ");
    EXPECT_STREQ(made[1], " 0-0-0 ");
    EXPECT_STREQ(made[2], " a1xa7 ");
    // Under these settings a text formatted now would differ: ply 0 would read e1-g1 instead of
    // 0-0, and ply 2 would have a dash instead of the x.
    computerSide = kBlack;
    forceMode    = 1;
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(MoveTextAt(uint16_t(i)), made[i]) << moves[i];
    for (int i = 0; i < 4; ++i) UnmakeMove();
    forceMode = 0;
}

// Each line holds a FEN followed by fields that start with a semicolon, and only the part before
// the first semicolon is kept. A file that cannot be opened gives an empty list.
std::vector<std::string> PerftFens() {
    std::ifstream            in(DataPath("perft.epd"));
    std::vector<std::string> fens;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) fens.push_back(line.substr(0, line.find(';')));
    return fens;
}

TEST(MoveTest, RandomMakeUnmakeWalksFromEveryPerftPositionRestoreEverything) {
    const std::vector<std::string> fens = PerftFens();
    // Without this check an unreadable data file would leave the loop with nothing to do, and the
    // test would pass.
    ASSERT_EQ(fens.size(), 18u);
    // A fixed seed gives the same sequence of numbers in every run, so a failing walk can be
    // repeated.
    std::mt19937 random(20261221);
    for (const std::string& fen : fens) {
        SCOPED_TRACE(fen);
        Load(fen);
        const Snapshot start = Snapshot::Take();
        for (int walk = 0; walk < 40; ++walk) {
            // Holds the snapshot taken before each move still on the board, so its size equals the
            // number of plies played and its last entry is what the next UnmakeMove must restore.
            std::vector<Snapshot> path;
            const int             length = 1 + int(random() % 12);
            for (int ply = 0; ply < length; ++ply) {
                const std::vector<Move> moves = LegalMoves();
                // Mate or stalemate ends the walk early; the modulo below would otherwise divide
                // by zero.
                if (moves.empty()) break;
                path.push_back(Snapshot::Take());
                MakeMove(moves[random() % moves.size()]);
                ASSERT_TRUE(PositionIsConsistent("random walk", true));
                // Now and then step back and forth once.
                if (random() % 4 == 0) {
                    UnmakeMove();
                    ASSERT_TRUE(Snapshot::Take() == path.back());
                    // The move has been taken back, so its snapshot goes too. The next pass then
                    // continues from the earlier position, usually with another move.
                    path.pop_back();
                }
            }
            while (!path.empty()) {
                UnmakeMove();
                ASSERT_TRUE(Snapshot::Take() == path.back()) << "ply " << path.size();
                path.pop_back();
            }
            // Each walk ends where it began, which lets the next one start without loading the
            // position again.
            ASSERT_TRUE(Snapshot::Take() == start);
        }
    }
}

// The approximate key of a child, used to fetch its table slots ahead, is the exact key
// for every move that has none of the parts it leaves out; the by-code table gives what
// GetHashTable gives.
TEST(MoveTest, ApproximateChildKeysAreExactForPlainMoves) {
    for (int code = 0; code < kPieceCodeCount; ++code)
        if (code & kKindMask) {
            EXPECT_EQ(hashTableByCode[code], GetHashTable(code & 1, Piece(code)));
        }
    // Plain captures are not in this mask: the approximate key has to account for the captured
    // piece.
    constexpr uint8_t kLeftOut
        = kFlagDoublePush | kFlagShortCastle | kFlagLongCastle | kFlagEnPassant | kFlagPromotion;
    int plain = 0;
    for (const std::string& fen : PerftFens()) {
        Load(fen);
        // Computed once per position and used for all its moves, so it must not depend on any
        // single move.
        const HashKey shared = KeySharedByChildren();
        for (const Move& m : LegalMoves()) {
            const HashKey approximate = ApproximateKeyAfter(m, shared);
            // Read before MakeMove advances pathLength. A move that changes the rights also
            // changes the castling part of the key, which the approximation leaves out, so it is
            // not compared.
            const uint8_t rights      = castleRights[pathLength];
            MakeMove(m);
            const bool exact = !(m.flags & kLeftOut) && castleRights[pathLength] == rights;
            if (exact) {
                EXPECT_EQ(approximate, keyHistory[pathLength])
                    << fen << " " << m.from << "-" << m.to;
                ++plain;
            }
            UnmakeMove();
        }
    }
    // Ensures that the comparison above was really reached many times and not skipped for nearly
    // every move.
    EXPECT_GT(plain, 300);
}

// Walks the whole tree to a small depth and checks the position after every make
// and every unmake.
int64_t ConsistentWalk(int depth) {
    const std::vector<Move> moves = LegalMoves();
    if (depth == 1) return int64_t(moves.size());
    int64_t total = 0;
    for (const Move& m : moves) {
        MakeMove(m);
        // ADD_FAILURE is used because the ASSERT macros return without a value and cannot stand in
        // a function that returns a number.
        if (!PositionIsConsistent("perft walk after MakeMove", true)) ADD_FAILURE();
        total += ConsistentWalk(depth - 1);
        UnmakeMove();
        if (!PositionIsConsistent("perft walk after UnmakeMove", true)) ADD_FAILURE();
    }
    return total;
}

TEST(MoveTest, PositionIsConsistentAfterEveryMoveOfAPerftWalk) {
    std::ifstream in(DataPath("perft.epd"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        const std::string fen = line.substr(0, line.find(';'));
        // The deepest walk whose leaf count stays small.
        int         depth = 1;
        std::string want;
        for (int d = 1; d <= 3; ++d) {
            // The trailing space belongs to the tag, so that D1 does not also match a field such
            // as D10.
            const std::string tag = ";D" + std::to_string(d) + " ";
            const size_t      at  = line.find(tag);
            if (at == std::string::npos) break;
            // The count runs up to the next space. If none follows, find returns npos and substr
            // takes the rest of the line.
            const std::string count
                = line.substr(at + tag.size(), line.find(' ', at + tag.size()) - at - tag.size());
            // Depth 1 is accepted whatever its count, so that want is filled. With counts of 20,
            // 400 and 8902 the walk goes to depth 3; with 48, 2039 and 97862 it stops at depth 2.
            if (d > 1 && std::stoll(count) > 20000) break;
            depth = d;
            want  = count;
        }
        Load(fen);
        EXPECT_EQ(ConsistentWalk(depth), std::stoll(want)) << fen << " depth " << depth;
        // Every MakeMove in the walk must have been matched by an UnmakeMove.
        EXPECT_EQ(pathLength, 0);
    }
}

} // namespace
} // namespace quorvel::test
