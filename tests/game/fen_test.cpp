// The position loader: what it accepts, what it refuses, and the key it builds.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "game/fen.h"
#include "movegen/attacks.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/move.h"
#include "position/square_names.h"
#include "support/capture.h"
#include "support/test_support.h"

namespace quorvel::test {
namespace {

// These tests set up a known position, hand a text to the loader with its printed output captured,
// and then read the engine's global state: the FEN written back, the key history, the piece counts
// and the consistency check. A refused text must leave that state as it was. An accepted one must
// give a key that agrees with one worked out another way. The state is shared by the tests, so
// each of them sets up its own position before it reads anything.
const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct Refused {
    const char* why;
    const char* fen;
};

TEST(FenTest, MalformedAndImpossiblePositionsAreRefusedAndChangeNothing) {
    // Text errors come first, then positions that parse but cannot occur. In the last row, for
    // example, the white pawn on d7 attacks e8 while White is to move, so Black would have left
    // the king in check.
    const Refused cases[] = {
        { "empty", "" },
        { "board only", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR" },
        { "seven ranks", "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" },
        { "nine ranks", "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" },
        { "rank of nine squares", "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" },
        { "digit 9", "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" },
        { "rank of seven squares", "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" },
        { "unknown letter", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1" },
        { "two white kings", "4k3/8/8/8/8/8/8/3KK3 w - - 0 1" },
        { "no black king", "8/8/8/8/8/8/8/4K3 w - - 0 1" },
        { "seventeen white pieces", "4k3/8/8/NNNNNNNN/NNNNNNNN/8/N7/4K3 w - - 0 1" },
        { "pawn on rank 1", "4k3/8/8/8/8/8/8/P3K3 w - - 0 1" },
        { "pawn on rank 8", "p3k3/8/8/8/8/8/8/4K3 w - - 0 1" },
        { "side letter", "4k3/8/8/8/8/8/8/4K3 x - - 0 1" },
        { "short right without the rook", "r3k3/8/8/8/8/8/8/R3K2R w KQkq - 0 1" },
        { "long right without the rook", "4k2r/8/8/8/8/8/8/4K2R w Kq - 0 1" },
        { "right without the king at home", "r3k2r/8/8/8/8/8/8/R4K1R w KQ - 0 1" },
        { "unknown castling letter", "r3k2r/8/8/8/8/8/8/R3K2R w KX - 0 1" },
        { "en-passant square off the board", "4k3/8/8/8/4Pp2/8/8/4K3 b - e9 0 1" },
        { "en-passant square on the wrong rank", "4k3/8/8/3pP3/8/8/8/4K3 w - d3 0 1" },
        { "en-passant square without the pawn", "4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1" },
        { "en-passant square of the side to move", "4k3/8/8/8/3Pp3/8/8/4K3 w - d3 0 1" },
        { "side not to move in check", "4k3/8/8/8/8/8/8/r3K3 b - - 0 1" },
        { "side not to move in check by a pawn", "4k3/3P4/8/8/8/8/8/4K3 w - - 0 1" },
    };
    for (const Refused& c : cases) {
        // Every row starts again from a position with Black to move, all four castling rights and
        // an en-passant square, so a loader that resets any of these before it refuses shows up in
        // the comparison below.
        CaptureStdout([] { SetUpPosition("r3k2r/8/8/8/4Pp2/8/8/R3K2R b KQkq e3 0 1"); });
        const std::string fen   = CurrentFen();
        const HashKey     key   = keyHistory[pathLength];
        const uint8_t     white = pieceCount[kWhite];
        std::string       error;
        // Starts as true, so only a value returned by LoadFen can satisfy the check for refusal.
        bool              loaded = true;
        CaptureStdout([&] { loaded = LoadFen(c.fen, error); });
        EXPECT_FALSE(loaded) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
        EXPECT_EQ(CurrentFen(), fen) << c.why;
        EXPECT_EQ(keyHistory[pathLength], key) << c.why;
        EXPECT_EQ(pieceCount[kWhite], white) << c.why;
        EXPECT_TRUE(PositionIsConsistent(c.why, false)) << c.why;
    }
}

TEST(FenTest, PerftPositionsRoundTripAndTheirKeysFollowTheInvariant) {
    std::ifstream in(DataPath("perft.epd"));
    int           loaded = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        // The FEN is the text before the first semicolon. Trailing spaces must go, because the cut
        // below counts spaces from the end.
        std::string fen = line.substr(0, line.find(';'));
        while (!fen.empty() && fen.back() == ' ') fen.pop_back();
        CaptureStdout([&] { SetUpPosition(fen); });
        ++loaded;
        EXPECT_EQ(keyHistory[0], ComputeKeyFromScratch()) << fen;
        EXPECT_TRUE(PositionIsConsistent("loaded", false)) << fen;
        // The counters are written as 0 1; everything before them must come back.
        const std::string back = CurrentFen();
        const auto        cut  = [](const std::string& f) {
            size_t at = f.size();
            // Steps back over two spaces: "w KQkq - 0 1" is cut first before the 1, then before
            // the 0, leaving "w KQkq -".
            for (int spaces = 0; spaces < 2; ++spaces) at = f.rfind(' ', at - 1);
            return f.substr(0, at);
        };
        EXPECT_EQ(cut(back), cut(fen));
    }
    // A file that cannot be opened gives no lines and would pass the loop unchecked; the exact
    // count catches that.
    EXPECT_EQ(loaded, 18);
}

TEST(FenTest, BlackToMoveCarriesMovedHashAndTheEnPassantKey) {
    struct Case {
        const char* white;
        const char* black;
        const char* ep; // en-passant square of the black FEN, "" for none
    };
    // The two FENs of a row have the same board and castling rights, so their keys may differ only
    // by the side to move and the en-passant square.
    const Case cases[] = {
        { kStart, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "" },
        { "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1",
            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e3" },
        { "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 b - - 0 1", "" },
    };
    for (const Case& c : cases) {
        CaptureStdout([&] { SetUpPosition(c.white); });
        const HashKey white = keyHistory[0];
        CaptureStdout([&] { SetUpPosition(c.black); });
        HashKey expected = white ^ movedHash;
        // The en-passant key depends on the file alone. It is expected after e2-e4 even though no
        // black pawn stands where it could capture on e3.
        if (*c.ep) expected ^= enPassantHashTable[FileOf(Sq(c.ep))];
        EXPECT_EQ(keyHistory[0], expected) << c.black;
        EXPECT_EQ(sideToMove, kBlack);
        EXPECT_EQ(epSquare[0], *c.ep ? Sq(c.ep) : kNoEnPassant);
    }
    // The start position loaded from text has the key SetupInitialPosition builds.
    CaptureStdout([] { SetUpPosition(kStart); });
    // Kept in a local because setting up the board again overwrites keyHistory[0].
    const HashKey loaded = keyHistory[0];
    CaptureStdout([] {
        ClearBoard();
        SetupInitialPosition();
    });
    EXPECT_EQ(keyHistory[0], loaded);
}

TEST(FenTest, SixteenPiecesOfAColourAreAccepted) {
    std::string error;
    bool        ok = false;
    CaptureStdout([&] {
        SetUpPosition();
        // The upper limit exactly: 8 + 7 knights and the king make 16. No knight attacks e8, so
        // the text is not refused for check.
        ok = LoadFen("4k3/8/8/NNNNNNNN/NNNNNNN1/8/8/4K3 w - - 0 1", error);
    });
    EXPECT_TRUE(ok) << error;
    EXPECT_EQ(pieceCount[kWhite], 16);
}

// Random positions written as FEN, some of them with one character changed: the
// loader either refuses them and leaves the position, or loads a position that
// keeps every invariant, never anything in between.
TEST(FenTest, RandomTextsAreRefusedOrLoadedWhole) {
    // The fixed seed repeats the same sequence of numbers, so a failing text can be produced
    // again.
    std::mt19937      random(1221);
    const std::string pieces   = "pnbrqPNBRQ";
    const std::string noise    = "pnbrqkPNBRQK123456789/ wb-KQkqaeh3600";
    int               accepted = 0, refused = 0;
    CaptureStdout([] { SetUpPosition(); });
    for (int i = 0; i < 2000; ++i) {
        char cells[64];
        // A quarter of the squares are filled, about 16 pieces on average. Pawns may land on ranks
        // 1 and 8, which the loader has to refuse.
        for (char& c : cells) c = random() % 4 ? '.' : pieces[random() % pieces.size()];
        // One board in ten gets no white king here, and likewise no black one below. The black
        // king may also overwrite the white one.
        if (random() % 10) cells[random() % 64] = 'K';
        if (random() % 10) cells[random() % 64] = 'k';
        std::string fen;
        // Index 0 is a1, while FEN begins with rank 8, so the ranks run downwards. Runs of empty
        // squares become digits: a knight alone on the c-file gives "2N5".
        for (int rank = 7; rank >= 0; --rank) {
            int empty = 0;
            for (int file = 0; file < 8; ++file) {
                const char c = cells[rank * 8 + file];
                if (c == '.') {
                    ++empty;
                    continue;
                }
                if (empty) fen += char('0' + empty);
                empty = 0;
                fen += c;
            }
            // Writes the run that reaches the h-file, which no piece has closed.
            if (empty) fen += char('0' + empty);
            if (rank) fen += '/';
        }
        // The last two tails stop early, one before the counters and one after the side letter.
        // Rights and en-passant squares often do not fit the random board.
        const char* tails[] = { " w - - 0 1", " b - - 0 1", " w KQkq - 0 1", " b - e3 0 1",
            " w - d6 0 1", " w Kq -", " b" };
        fen += tails[random() % 7];
        // One text in five has a character replaced, possibly by the same one, so either outcome
        // is allowed.
        if (random() % 5 == 0) fen[random() % fen.size()] = noise[random() % noise.size()];
        // The position carries over from one round to the next, so a refusal is checked against
        // whatever was loaded last.
        const std::string before = CurrentFen();
        std::string       error;
        bool              ok = false;
        CaptureStdout([&] { ok = LoadFen(fen, error); });
        if (!ok) {
            ++refused;
            EXPECT_FALSE(error.empty()) << fen;
            EXPECT_EQ(CurrentFen(), before) << fen;
            continue;
        }
        ++accepted;
        EXPECT_TRUE(PositionIsConsistent("random text", false)) << fen;
        EXPECT_EQ(keyHistory[0], ComputeKeyFromScratch()) << fen;
        // The king of the side that has just moved must not be open to capture.
        EXPECT_FALSE(IsAttacked(kingSquare[Opponent(sideToMove)], sideToMove)) << fen;
        for (int file = 1; file <= 8; ++file) {
            EXPECT_EQ(board[MakeSquare(file, 1)] & kPawn, 0) << fen;
            EXPECT_EQ(board[MakeSquare(file, 8)] & kPawn, 0) << fen;
        }
    }
    // Without these floors, a loader that refused or accepted everything could pass with one
    // branch never checked.
    EXPECT_GT(accepted, 50);
    EXPECT_GT(refused, 50);
}

} // namespace
} // namespace quorvel::test
