// Move input in-process: words typed by the GUI, rewritten and matched against the
// generated moves, with the protocol state set directly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine_turn.h"
#include "game/fen.h"
#include "game/move_input.h"
#include "position/move.h"
#include "support/capture.h"
#include "support/test_support.h"
#include "xboard/command_loop.h"

namespace quorvel::test {
namespace {

// Sets up a position and the protocol globals by hand, passes one typed word to ParseMove or a
// whole line to HandleLine, and reads the result back from the same globals and the captured
// output. In the table tests a played move shows as pathLength 1 with the move in moveStack[0],
// while a word that plays nothing leaves pathLength at 0. The globals outlive a test, so the order
// is position first, then the state under test, then the call, and modes switched for a test are
// put back at its end.
const char* kStart   = "";
const char* kCastleW = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
const char* kCastleB = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
// The b7 pawn can step to b8 or take the knight on a8, so one position covers promotion by push
// and by capture. kPromoB mirrors it for Black with b1 and a1.
const char* kPromoW  = "n3k3/1P6/8/8/8/8/8/4K3 w - - 0 1";
const char* kPromoB  = "4k3/8/8/8/8/8/1p6/N3K3 b - - 0 1";
// White can take on d5 from e4. The en passant square d6 is set as well, but no white pawn stands
// where it could use it.
const char* kCapture = "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2";

struct InputCase {
    const char* fen;
    // The side the engine plays. Whether it is also the side to move changes how a word is
    // rewritten and which move text it has to match.
    uint8_t     computer;
    int         force;
    const char* word;
    const char* played; // coordinates of the move played, "" when none
    const char* output;
    int         longCastle; // longCastleFlag afterwards
};

// The result of handing one word to move input.
struct Outcome {
    std::string played;
    std::string output;
    // Feed starts the count at 3, so 4 means the word was counted as a move and 3 that it was not.
    int         received;
};

// Runs one word through ParseMove from a fresh position. The output of the set-up is captured and
// dropped, so that Outcome::output holds only what ParseMove printed. longCastleFlag, commandWord
// and pathLength are left as they are afterwards, because the callers check them too.
Outcome Feed(const char* fen, uint8_t computer, int force, const std::string& word) {
    CaptureStdout([&] { SetUpPosition(fen); });
    // Written after the set-up, so that these are the values ParseMove sees whatever the set-up
    // does with them.
    computerSide      = computer;
    forceMode         = force;
    receivedMoveCount = 3;
    skipEmptyMove     = 0;
    longCastleFlag    = 0;
    std::memset(commandWord, 0, sizeof commandWord);
    // strncpy adds no terminator when the word fills the buffer. The zeroed last byte supplies it,
    // and a longer word is cut to fit.
    std::strncpy(commandWord, word.c_str(), sizeof commandWord - 1);
    Outcome out;
    out.output   = CaptureStdout([] { ParseMove(); });
    out.received = receivedMoveCount;
    // Only a single played move gives a text; otherwise played stays empty, which the tables write
    // as "".
    if (pathLength == 1) {
        char text[kMoveTextSize];
        FormatCoordinateMove(moveStack[0], text);
        out.played = text;
    }
    return out;
}

// The error lines show the rewriting: a dash goes in after the second character, so "e4xd5" turns
// into "e4-xd" and matches no move. longCastleFlag ends as 1 only when the word was taken as long
// castling for the engine's own side: "e1c1" gives 1 with the engine White and 0 with it Black.
// The last row keeps the 1 although the castling itself is refused.
TEST(MoveInputTest, WordsToMovesOrErrorLines) {
    const InputCase cases[] = {
        // The GUI's move for the other side (engine Black, White to move).
        { kStart, kBlack, 0, "e2e4", "e2e4", "", 0 },
        { kStart, kBlack, 0, "e2-e4", "e2e4", "", 0 },
        { kStart, kBlack, 0, "g1f3", "g1f3", "", 0 },
        { kStart, kBlack, 0, "e2e5", "", "Error (ambiguous move): e2-e5\n", 0 },
        { kStart, kBlack, 0, "e7e5", "", "Error (ambiguous move): e7-e5\n", 0 },
        { kStart, kBlack, 0, ".", "", "Error (ambiguous move): .\n", 0 },
        { kCapture, kBlack, 0, "e4d5", "e4d5", "", 0 },
        { kCapture, kBlack, 0, "e4xd5", "", "Error (ambiguous move): e4-xd\n", 0 },
        { kCastleW, kBlack, 0, "e1g1", "e1g1", "", 0 },
        { kCastleW, kBlack, 0, "e1c1", "e1c1", "", 0 },
        { kCastleW, kBlack, 0, "O-O", "", "Error (ambiguous move): O-O\n", 0 },
        { kCastleW, kBlack, 0, "o-o-o", "", "Error (ambiguous move): o-o-o\n", 0 },
        { kCastleB, kWhite, 0, "e8g8", "e8g8", "", 0 },
        { kCastleB, kWhite, 0, "e8c8", "e8c8", "", 0 },
        // Promotions keep the letter the GUI sends, in any case; without one the queen.
        { kPromoW, kBlack, 0, "b7b8n", "b7b8n", "", 0 },
        { kPromoW, kBlack, 0, "b7b8N", "b7b8n", "", 0 },
        { kPromoW, kBlack, 0, "b7b8r", "b7b8r", "", 0 },
        { kPromoW, kBlack, 0, "b7b8b", "b7b8b", "", 0 },
        { kPromoW, kBlack, 0, "b7b8q", "b7b8q", "", 0 },
        { kPromoW, kBlack, 0, "b7b8", "b7b8q", "", 0 },
        { kPromoW, kBlack, 0, "b7a8n", "b7a8n", "", 0 },
        { kPromoW, kBlack, 0, "b7b8k", "b7b8q", "", 0 },
        { kPromoB, kWhite, 0, "b2b1n", "b2b1n", "", 0 },
        { kPromoB, kWhite, 0, "b2a1R", "b2a1r", "", 0 },
        { kPromoB, kWhite, 0, "b2b1", "b2b1q", "", 0 },
        // The engine's own side to move, outside force mode.
        { kCastleW, kWhite, 0, "e1g1", "e1g1", "", 0 },
        { kCastleW, kWhite, 0, "e1c1", "e1c1", "", 1 },
        { kCastleW, kWhite, 0, "O-O", "", "Error (ambiguous move): O-O\n", 0 },
        { kPromoW, kWhite, 0, "b7b8n", "b7b8n", "", 0 },
        // A capture by the engine's side reads b7xa8 there, which the typed word does not begin
        // with.
        { kPromoW, kWhite, 0, "b7a8B", "", "Error (ambiguous move): b7-a8B\n", 0 },
        // Force mode: moves for both sides, castling words.
        { kCastleB, kBlack, 1, "e8g8", "e8g8", "", 0 },
        { kCastleB, kBlack, 1, "O-O", "e8g8", "", 0 },
        { kCastleB, kBlack, 1, "o-o", "e8g8", "", 0 },
        { kCastleB, kBlack, 1, "e8c8", "e8c8", "", 1 },
        { kCastleB, kBlack, 1, "O-O-O", "e8c8", "", 1 },
        { kCastleB, kBlack, 1, "o-o-o", "e8c8", "", 1 },
        { kCastleW, kWhite, 1, "e1g1", "e1g1", "", 0 },
        { kCastleW, kWhite, 1, "O-O-O", "e1c1", "", 1 },
        { kCastleW, kBlack, 1, "e1g1", "e1g1", "", 0 },
        { kCastleW, kBlack, 1, "O-O", "", "Error (ambiguous move): O--O\n", 0 },
        { kCastleW, kBlack, 1, "e2e4", "", "Error (ambiguous move): e2-e4\n", 0 },
        { "r3k2r/8/8/8/8/8/8/R3K2R b - - 0 1", kBlack, 1, "e8g8", "",
            "Error (ambiguous move): e8-g8\n", 0 },
        { kPromoB, kBlack, 1, "b2b1q", "b2b1q", "", 0 },
        { kPromoB, kBlack, 1, "b2b1n", "b2b1n", "", 0 },
        { kPromoB, kBlack, 1, "b2b1", "b2b1q", "", 0 },
        { kPromoB, kBlack, 1, "b2a1N", "b2a1n", "", 0 },
        { kPromoW, kWhite, 1, "b7b8r", "b7b8r", "", 0 },
        // "e8g8" is rewritten to 0-0 while the right is there; when only the long
        // castling is legal, that is the move whose text begins with 0-0.
        { "r3k2r/8/8/8/8/8/8/5RK1 b kq - 0 1", kBlack, 1, "e8g8", "e8c8", "", 0 },
        { "r3k2r/8/8/8/8/8/8/5RK1 b kq - 0 1", kBlack, 1, "e8c8", "e8c8", "", 1 },
        { "r3k2r/8/8/8/8/8/8/3R2K1 b kq - 0 1", kBlack, 1, "e8c8", "",
            "Error (ambiguous move): 0-0-0\n", 1 },
    };
    for (const InputCase& c : cases) {
        const Outcome     out   = Feed(c.fen, c.computer, c.force, c.word);
        const std::string where = std::string(c.fen) + " computer " + std::to_string(c.computer)
            + " force " + std::to_string(c.force) + " word " + c.word;
        EXPECT_EQ(out.played, c.played) << where;
        EXPECT_EQ(out.output, c.output) << where;
        // A refused word must not be counted, or the engine's idea of the number of moves received
        // would drift from the game.
        EXPECT_EQ(out.received, *c.played ? 4 : 3) << where;
        EXPECT_EQ(longCastleFlag, c.longCastle) << where;
        EXPECT_EQ(pathLength, *c.played ? 1 : 0) << where;
        // Checked after refusals as well, since a word that matches nothing must leave the board
        // as it was.
        EXPECT_TRUE(PositionIsConsistent(where.c_str(), false)) << where;
    }
    forceMode    = 0;
    computerSide = kBlack;
}

// With skipEmptyMove set, the first empty word prints nothing and clears the flag. The second one
// finds the flag at 0 and gets the error line, so the allowance cannot be used twice.
TEST(MoveInputTest, EmptyWordIsPassedOverOnceAfterInitialisation) {
    CaptureStdout([] { SetUpPosition(); });
    commandWord[0] = '\0';
    skipEmptyMove  = 1;
    EXPECT_EQ(CaptureStdout([] { ParseMove(); }), "");
    EXPECT_EQ(skipEmptyMove, 0);
    EXPECT_EQ(CaptureStdout([] { ParseMove(); }), "Error: (move required)\n");
    EXPECT_EQ(pathLength, 0);
}

// Short and odd words: whatever they match, nothing is read or written outside the
// word (the sanitizer build runs this too), and the outcome is either a played move or
// the error line with the rewritten word.
TEST(MoveInputTest, ShortAndOddWordsStayInsideTheWord) {
    const std::vector<std::string> words = { "e", "e2", "e2e", "2", "22", "123", "1234", "12345",
        "-", "--", "e-", "0-0", "O-O-O-O", std::string(255, '1'), std::string(255, 'a'),
        std::string(255, 'q'), std::string(255, '-'), "e2e4e4e4e4", "e7e8qqqq" };
    // Words whose rewritten form is the same for either engine side and with force mode on or off.
    // "1234" gets its dash after two characters, "22" ends in the dash, and "2" is too short to
    // get one.
    struct Expected {
        const char* word;
        const char* output;
    };
    const Expected exact[] = {
        { "1234", "Error (ambiguous move): 12-34\n" },
        { "22", "Error (ambiguous move): 22-\n" },
        { "2", "Error (ambiguous move): 2\n" },
    };
    for (const uint8_t computer : { kBlack, kWhite }) {
        for (const int force : { 0, 1 }) {
            for (const std::string& word : words) {
                const Outcome     out   = Feed("", computer, force, word);
                const std::string where = "word of " + std::to_string(word.size()) + " '"
                    + word.substr(0, 12) + "' computer " + std::to_string(computer) + " force "
                    + std::to_string(force);
                // Adding the dash makes a word longer, so a word that already fills the buffer is
                // the case that could push the terminator out.
                EXPECT_LT(std::strlen(commandWord), sizeof commandWord) << where;
                if (out.played.empty()) {
                    // The error line is compared with commandWord as ParseMove left it, because
                    // the line shows the rewritten word and not the typed one.
                    EXPECT_EQ(
                        out.output, "Error (ambiguous move): " + std::string(commandWord) + "\n")
                        << where;
                } else {
                    EXPECT_EQ(out.output, "") << where;
                }
                EXPECT_TRUE(PositionIsConsistent(where.c_str(), false)) << where;
            }
            for (const Expected& e : exact) {
                EXPECT_EQ(Feed("", computer, force, e.word).output, e.output) << e.word;
            }
        }
    }
    // A word that the engine's side rewrites to castling changes nothing else.
    EXPECT_EQ(
        Feed(kCastleW, kWhite, 1, std::string(255, 'a')).output, "Error (ambiguous move): aa-aa\n");
    forceMode    = 0;
    computerSide = kBlack;
}

// With no move received yet, "a2a3" also sets blackToMoveHint. If the move is legal it is played
// and counted as well; with the pawn already on a3 it is passed over without an error and the
// count stays 0. Once the count is 2 the same word is an ordinary move: the hint stays 0 and an
// illegal one gets the error line.
TEST(MoveInputTest, FirstMoveA2a3IsPlayedWhenLegal) {
    struct Case {
        const char* fen;
        int         received;
        const char* played;
        int         hint;
        int         receivedAfter;
        const char* output;
    };
    const Case cases[] = {
        { "", 0, "a2a3", 1, 1, "" },
        { "rnbqkbnr/pppppppp/8/8/8/P7/1PPPPPPP/RNBQKBNR w KQkq - 0 1", 0, "", 1, 0, "" },
        { "", 2, "a2a3", 0, 3, "" },
        { "rnbqkbnr/pppppppp/8/8/8/P7/1PPPPPPP/RNBQKBNR w KQkq - 0 1", 2, "", 0, 2,
            "Error (ambiguous move): a2-a3\n" },
    };
    for (const Case& c : cases) {
        CaptureStdout([&] { SetUpPosition(c.fen); });
        xboardMode            = 1;
        computerSide          = kBlack;
        forceMode             = 0;
        receivedMoveCount     = c.received;
        blackToMoveHint       = 0;
        // Goes in through HandleLine with its newline, as a line from the GUI would, rather than
        // through ParseMove directly.
        const std::string out = CaptureStdout([] { HandleLine("a2a3\n"); });
        std::string       played;
        if (pathLength == 1) {
            char text[kMoveTextSize];
            FormatCoordinateMove(moveStack[0], text);
            played = text;
        }
        EXPECT_EQ(played, c.played) << c.fen << " received " << c.received;
        EXPECT_EQ(blackToMoveHint, c.hint) << c.fen << " received " << c.received;
        EXPECT_EQ(receivedMoveCount, c.receivedAfter) << c.fen << " received " << c.received;
        EXPECT_EQ(out, c.output) << c.fen << " received " << c.received;
    }
    xboardMode = 0;
}

// Takes the last ply at which a move still fits and the first at which none does.
TEST(MoveInputTest, AMoveBeyondTheGameLengthIsRefused) {
    for (const uint16_t ply : { uint16_t(kMaxGamePly - 1), uint16_t(kMaxGamePly) }) {
        CaptureStdout([] { SetUpPosition(); });
        // Makes the game look ply moves long without playing them: the state of the start position
        // is copied to that ply before pathLength points there. The arrays are written at index
        // kMaxGamePly too, so they need one entry more than that.
        keyHistory[ply]   = keyHistory[0];
        castleRights[ply] = castleRights[0];
        epSquare[ply]     = epSquare[0];
        pathLength        = ply;
        std::strcpy(commandWord, "e2e4");
        const std::string out = CaptureStdout([] { ParseMove(); });
        if (ply < kMaxGamePly) {
            EXPECT_EQ(out, "");
            EXPECT_EQ(pathLength, ply + 1);
        } else {
            // The word appears as typed, without the dash, so the length is checked before the
            // word is rewritten.
            EXPECT_EQ(out, "Error (game too long): e2e4\n");
            EXPECT_EQ(pathLength, ply);
        }
    }
    // Leaves no game at its length limit behind for the tests that run later.
    pathLength = 0;
}

} // namespace
} // namespace quorvel::test
