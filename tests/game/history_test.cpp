// Taking moves back: the undo and remove texts, the count rules and the position
// that is left, checked against the positions recorded on the way forward.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/fen.h"
#include "game/history.h"
#include "main/reset.h"
#include "position/board.h"
#include "position/move.h"
#include "xboard/engine_session.h"

namespace quorvel::test {
namespace {

class UndoTest : public EngineSession {
protected:
    // Plays the moves in force mode and records the position before each of them.
    void Play(const std::vector<std::string>& moves) {
        Line("force");
        for (const std::string& m : moves) {
            fens_.push_back(CurrentFen());
            const std::string printed = Line(m);
            ASSERT_EQ(printed, "\n> ") << "move " << m << " refused: " << printed;
        }
        fens_.push_back(CurrentFen());
    }
    // The position after the first n recorded half-moves.
    std::string FenAfter(size_t n) const { return fens_.at(n); }

    std::vector<std::string> fens_;
};

TEST_F(UndoTest, TextsAndPositionsAfterAGameStartedByWhite) {
    struct Row {
        const char*              name;
        std::vector<std::string> moves;
        const char*              command;
        std::string              printed;
        size_t                   left; // half-moves left on the path
    };
    const Row rows[] = {
        { "Black's last move", { "e2e4", "e7e5" }, "undo", "\n> Undoing move 1... e7-e5 \n", 1 },
        { "White's first move", { "e2e4" }, "undo", "\n> Undoing move 1. e2-e4 \n", 0 },
        { "White's second move", { "e2e4", "e7e5", "g1f3" }, "undo", "\n> Undoing move 2. g1-f3 \n",
            2 },
        { "remove takes back two", { "e2e4", "e7e5", "g1f3", "b8c6" }, "remove",
            "\n> Undoing move 2... b8-c6 \nUndoing move 2. g1-f3 \n", 2 },
        { "a count of two", { "d2d4", "d7d5", "c2c4" }, "undo 2",
            "\n> Undoing move 2. c2-c4 \nUndoing move 1... d7-d5 \n", 1 },
        { "a count larger than the path", { "e2e4", "e7e5", "g1f3" }, "undo 10",
            "\n> Undoing move 2. g1-f3 \nUndoing move 1... e7-e5 \nUndoing move 1. e2-e4 \n", 0 },
        { "a count that is no number counts 1", { "e2e4", "e7e5" }, "undo many",
            "\n> Undoing move 1... e7-e5 \n", 1 },
        { "a count 0 does nothing", { "e2e4" }, "undo 0", "\n> ", 1 },
        { "a negative count does nothing", { "e2e4" }, "undo -3", "\n> ", 1 },
        { "the count is a 16-bit value", { "e2e4", "e7e5" }, "undo 65537",
            "\n> Undoing move 1... e7-e5 \n", 1 },
        { "a capture keeps its text", { "e2e4", "d7d5", "e4d5" }, "undo",
            "\n> Undoing move 2. e4-d5 \n", 2 },
        { "castling", { "e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "e1g1" }, "undo",
            "\n> Undoing move 4. e1-g1 \n", 6 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetEngineState();
        CaptureStdout([] { HandleLine("new\n"); });
        fens_.clear();
        Play(row.moves);
        EXPECT_EQ(Line(row.command), row.printed);
        EXPECT_EQ(pathLength, row.left);
        EXPECT_EQ(CurrentFen(), FenAfter(row.left));
        EXPECT_TRUE(PositionIsConsistent("after undo", false));
    }
}

TEST_F(UndoTest, NothingToTakeBack) {
    const char* const commands[] = { "undo", "remove", "undo 3", "undo x" };
    for (const char* command : commands) {
        EXPECT_EQ(Line(command), "\n> ERROR: no moves to take back\n") << command;
        EXPECT_EQ(pathLength, 0);
    }
    // And again once everything was taken back.
    Play({ "e2e4" });
    Line("undo");
    EXPECT_EQ(Line("undo"), "\n> ERROR: no moves to take back\n");
    EXPECT_EQ(CurrentFen(), FenAfter(0));
}

// A position set up by edit with Black to move: Black's first move is move 1 with
// the dots, and nothing lies before it on the path.
TEST_F(UndoTest, AfterAnEditWithBlackToMove) {
    Line("force");
    Line("a2a3");
    ASSERT_EQ(sideToMove, kBlack);
    Line("edit", "#\nKe1\nRh1\nc\nKe8\nRa8\n.\n");
    ASSERT_EQ(sideToMove, kBlack);
    const std::string before = CurrentFen();
    EXPECT_EQ(Line("e8d8"), "\n> ");
    EXPECT_EQ(Line("h1h8"), "\n> ");
    EXPECT_EQ(Line("undo 2"), "\n> Undoing move 2. h1-h8 \nUndoing move 1... e8-d8 \n");
    EXPECT_EQ(CurrentFen(), before);
    EXPECT_EQ(Line("undo"), "\n> ERROR: no moves to take back\n");
}

// The engine's turn comes round again when the undo gives the move back to it.
TEST_F(UndoTest, UndoGivesTheMoveBackToTheEngine) {
    Line("sd 1");
    forceMode                 = 0;
    const std::string printed = Run("e2e4\nundo\n");
    // The engine answered 1.e4, the undo took its answer back, and it answered again.
    size_t first = printed.find("move ");
    ASSERT_NE(first, std::string::npos) << printed;
    const size_t undoing = printed.find("Undoing move 1... ", first);
    ASSERT_NE(undoing, std::string::npos) << printed;
    EXPECT_NE(printed.find("move ", undoing), std::string::npos) << printed;
    EXPECT_EQ(pathLength, 2);
}

} // namespace
} // namespace quorvel::test
