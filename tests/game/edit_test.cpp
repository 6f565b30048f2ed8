// Position editing: the GUI's sequences, the side to move kept through the edit,
// castling rights granted by placement and usable afterwards, the keys, the three
// placement errors and positions that cannot be played.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/edit.h"
#include "game/fen.h"
#include "main/reset.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/move.h"
#include "xboard/engine_session.h"

namespace quorvel::test {
namespace {

using EditTest = EngineSession;

bool SameKey(const HashKey& a, const HashKey& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(EditTest, SequencesGiveBoardSideRightsAndMessages) {
    struct Row {
        const char* name;
        const char* before;  // lines before edit (force mode)
        const char* lines;   // the edit's own lines
        const char* printed; // what edit printed after its prompt
        const char* fen;
    };
    const Row rows[] = {
        { "the GUI's usual sequence", "", "#\nKe1\nPe2\nc\nKe8\n.\n", "\n",
            "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1" },
        { "Black to move kept through a2a3", "a2a3\n", "#\nKe1\nPe2\nc\nKe8\n.\n", "\n",
            "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1" },
        { "Black to move kept through b2b3", "b2b3\n", "#\nKe1\nc\nKe8\nPd7\n.\n", "\n",
            "4k3/3p4/8/8/8/8/8/4K3 b - - 0 1" },
        { "rights for kings and rooks on their squares", "",
            "#\nKe1\nRa1\nRh1\nc\nKe8\nRa8\nRh8\n.\n", "\n",
            "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1" },
        { "only the rook that stands at home", "", "#\nKe1\nRh1\nRb1\nc\nKe8\nRa8\nRh7\n.\n", "\n",
            "r3k3/7r/8/8/8/8/8/1R2K2R w Kq - 0 1" },
        { "no rights without the king at home", "", "#\nKd1\nRa1\nRh1\nc\nKe7\nRa8\nRh8\n.\n", "\n",
            "r6r/4k3/8/8/8/8/8/R2K3R w - - 0 1" },
        { "an occupied square", "", "#\nKe1\nQe1\nc\nKe8\n.\n",
            "\nERROR: wrong square in piece 'WQe1'\n", "4k3/8/8/8/8/8/8/4K3 w - - 0 1" },
        { "Black's piece on White's square", "", "#\nKe1\nc\nKe8\nNe1\n.\n",
            "\nERROR: wrong square in piece 'BNe1'\n", "4k3/8/8/8/8/8/8/4K3 w - - 0 1" },
        { "lower-case and malformed lines are ignored", "",
            "#\nKe1\nke2\nqd4\nx\nKi1\nK9\nQ\n\nc\nKe8\nR h1\n.\n", "\n",
            "4k3/8/8/8/8/8/8/4K3 w - - 0 1" },
        { "the colour switches back", "", "#\nKe1\nc\nKe8\nc\nQd1\n.\n", "\n",
            "4k3/8/8/8/8/8/8/3QK3 w - - 0 1" },
        { "a lone full stop clears the board", "", ".\n", "\n", "8/8/8/8/8/8/8/8 w - - 0 1" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetEngineState();
        CaptureStdout([] { HandleLine("new\n"); });
        Line("force");
        Run(row.before);
        EXPECT_EQ(Line("edit", row.lines), std::string("\n> ") + row.printed);
        EXPECT_EQ(CurrentFen(), row.fen);
        EXPECT_EQ(positionEdited, 1);
        EXPECT_EQ(pathLength, 0);
        EXPECT_TRUE(SameKey(keyHistory[pathLength], ComputeKeyFromScratch()));
        EXPECT_TRUE(PositionIsConsistent("after edit", false));
    }
}

// The key after an edit is the key of the same position reached by moves: with
// the start position after 1.a3 set up by edit, every right granted and Black to
// move, the key equals the one the move a2a3 produced.
TEST_F(EditTest, KeyEqualsTheKeyReachedByMoves) {
    Line("force");
    Line("a2a3");
    ASSERT_EQ(pathLength, 1);
    const HashKey     byMoves = keyHistory[pathLength];
    const std::string fen     = CurrentFen();
    const std::string lines = "#\nRa1\nNb1\nBc1\nQd1\nKe1\nBf1\nNg1\nRh1\nPa3\nPb2\nPc2\nPd2\nPe2\n"
                              "Pf2\nPg2\nPh2\nc\nRa8\nNb8\nBc8\nQd8\nKe8\nBf8\nNg8\nRh8\nPa7\nPb7\n"
                              "Pc7\nPd7\nPe7\nPf7\nPg7\nPh7\n.\n";
    Line("edit", lines);
    EXPECT_EQ(castleRights[pathLength], kAllRights);
    EXPECT_EQ(sideToMove, kBlack);
    EXPECT_TRUE(SameKey(keyHistory[pathLength], byMoves));
    // The en-passant square of the double push is not part of either key here.
    EXPECT_EQ(CurrentFen(), fen);
}

// Castling granted by the edit can be played by both sides, short and long.
TEST_F(EditTest, GrantedCastlingIsPlayable) {
    struct Row {
        const char* moves;
        const char* fen;
    };
    const Row rows[] = {
        { "e1g1\ne8c8\n", "2kr3r/8/8/8/8/8/8/R4RK1 w - - 0 1" },
        { "e1c1\ne8g8\n", "r4rk1/8/8/8/8/8/8/2KR3R w - - 0 1" },
        { "e1g1\nO-O-O\n",
            "2kr3r/8/8/8/8/8/8/R4RK1 w - - 0 1" }, // Black is the engine's side in force mode
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.moves);
        ResetEngineState();
        CaptureStdout([] { HandleLine("new\n"); });
        Line("force");
        Line("edit", "#\nKe1\nRa1\nRh1\nc\nKe8\nRa8\nRh8\n.\n");
        const std::string printed = Run(row.moves);
        EXPECT_EQ(printed, "\n> \n> ");
        EXPECT_EQ(pathLength, 2);
        EXPECT_EQ(CurrentFen(), row.fen);
        EXPECT_TRUE(PositionIsConsistent("after castling", false));
    }
}

// Without the rook at home the castling word is no legal move.
TEST_F(EditTest, CastlingRefusedWithoutTheRight) {
    Line("force");
    Line("edit", "#\nKe1\nRh2\nc\nKe8\n.\n");
    const std::string printed = Line("e1g1");
    EXPECT_EQ(pathLength, 0);
    EXPECT_NE(printed, "\n> ") << "the refusal must say something";
}

// The end of the input inside an edit ends the edit with what was placed.
TEST_F(EditTest, EndOfInputInsideTheEdit) {
    Line("force");
    EXPECT_EQ(Run("edit\n#\nKe1\nc\nKe8\nQd8\n"), "\n> \n");
    EXPECT_EQ(CurrentFen(), "3qk3/8/8/8/8/8/8/4K3 w - - 0 1");
}

// While the edit runs no command is recognised: its lines are all the edit's.
TEST_F(EditTest, CommandsInsideTheEditAreNotCommands) {
    Line("force");
    const std::string printed = Line("edit", "#\nKe1\nping 3\nquit\nc\nKe8\n.\n");
    EXPECT_EQ(printed, "\n> \n");
    EXPECT_EQ(CurrentFen(), "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
}

TEST_F(EditTest, PlacementTexts) {
    struct Row {
        const char* text;
        const char* printed;
        Square      square;
        Piece       piece;
    };
    const Row rows[] = {
        { "be7", "", MakeSquare(5, 7), Piece(kPawn | kBlack) },
        { "we2", "", MakeSquare(5, 2), Piece(kPawn | kWhite) },
        { "WQd1", "", MakeSquare(4, 1), Piece(kQueen | kWhite) },
        { "bnb8", "", MakeSquare(2, 8), Piece(kKnight | kBlack) },
        { "BRH8", "", MakeSquare(8, 8), Piece(kRook | kBlack) },
        { "wpa2", "", MakeSquare(1, 2), Piece(kPawn | kWhite) },
        { "xKe1", "ERROR: Unknown color in piece 'xKe1'\n", MakeSquare(5, 1), kEmpty },
        { "wXe1", "ERROR: unknown piece in piece 'wXe1'\n", MakeSquare(5, 1), kEmpty },
        { "wKi1", "ERROR: wrong square in piece 'wKi1'\n", kNoSquare, kEmpty },
        { "wKe9", "ERROR: wrong square in piece 'wKe9'\n", kNoSquare, kEmpty },
        { "wKe0", "ERROR: wrong square in piece 'wKe0'\n", kNoSquare, kEmpty },
        { "wK", "ERROR: wrong square in piece 'wK'\n", kNoSquare, kEmpty },
        { "w", "ERROR: unknown piece in piece 'w'\n", kNoSquare, kEmpty },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        CaptureStdout(ClearBoard);
        const std::string printed = CaptureStdout([&] { PlacePieceText(row.text); });
        EXPECT_EQ(printed, row.printed);
        if (row.square != kNoSquare) {
            EXPECT_EQ(board[row.square], row.piece);
        }
        int pieces = 0;
        for (int sq = kA1; sq <= kH8; ++sq)
            if (IsPlayingSquare(sq) && board[sq] != kEmpty) ++pieces;
        EXPECT_EQ(pieces, row.piece == kEmpty ? 0 : 1);
    }
}

// Positions that are no legal chess positions are refused when the engine would
// search them, and the engine stays in force mode; legal ones are played.
TEST_F(EditTest, UnplayablePositionsAreRefused) {
    struct Row {
        const char* name;
        const char* lines;
        bool        playable;
    };
    const Row rows[] = {
        { "kings and a rook", "#\nKe1\nRa1\nc\nKe8\n.\n", true },
        { "no white king", "#\nQd1\nc\nKe8\n.\n", false },
        { "no kings at all", "#\nc\n.\n", false },
        { "two black kings", "#\nKe1\nc\nKe8\nKa8\n.\n", false },
        { "the side not to move in check", "#\nKe1\nRe2\nc\nKe8\n.\n", false },
        { "a pawn on the last rank", "#\nKe1\nPa8\nc\nKe8\n.\n", false },
        { "a pawn on the first rank", "#\nKe1\nc\nKe8\nPh1\n.\n", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetEngineState();
        CaptureStdout([] { HandleLine("new\n"); });
        Line("sd 1");
        Line("force");
        Line("edit", row.lines);
        const std::string printed = Run("go\n");
        const std::string refusal = "Error (position not playable): edit a legal position first\n";
        if (row.playable) {
            EXPECT_EQ(printed.find(refusal), std::string::npos) << printed;
            EXPECT_NE(printed.find("move "), std::string::npos) << printed;
            EXPECT_EQ(pathLength, 1);
        } else {
            EXPECT_EQ(printed, "\n> " + refusal);
            EXPECT_EQ(forceMode, 1);
            EXPECT_EQ(pathLength, 0);
            EXPECT_EQ(Line("analyze"), "\n> " + refusal);
        }
    }
}

} // namespace
} // namespace quorvel::test
