// A new game in a running engine starts as the first game of a fresh process does:
// a game that reached king and pawn against king and rook (census flags, doubled
// pawns, the lowered depth cap, the endgame) leaves nothing behind for the next.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/settings.h"
#include "game/census.h"
#include "game/engine_turn.h"
#include "game/move_input.h"
#include "xboard/engine_session.h"

namespace quorvel::test {
namespace {

// The engine plays Black's king and pawn against White's king and rook for two
// moves, and ends it with a losing score.
const std::string kEnding = "force\nedit\n#\nKe1\nRa1\nc\nKe8\nPe7\n.\nblack\nsd 6\ngo\n"
                            "a1a2\n";

// A short game from the start with the engine as White, with a draw offer before its
// first search, which a losing score of the last game would have it accept. Without
// thinking lines: their node counts show the piece-square tables, whose scaling
// accumulates from game to game by design.
const std::string kOpening = "new\nnopost\ndraw\nsd 4\ngo\ne7e5\nb8c6\ng8f6\n";

class NewGameTest : public EngineSession { };

// Replies of the opening game, in a fresh process and in one that played the ending
// first: the moves, their scores and the answer to the offer agree byte for byte.
TEST_F(NewGameTest, SecondGamePlaysAsInAFreshProcess) {
    const std::string fresh = Run(kOpening);
    ASSERT_NE(fresh.find("\nmove  "), std::string::npos) << fresh;

    StartProcess();
    const std::string ending = Run(kEnding);
    // The ending did reach what a new game must forget.
    ASSERT_NE(ending.find("[Quorvel] endgame reached"), std::string::npos) << ending;
    ASSERT_EQ(endgameReached, 1);
    ASSERT_EQ(blackOnlyPawns, 1);
    ASSERT_EQ(whiteOnlyPawns + whiteBareKing, 0);
    ASSERT_EQ(pawnValuesDoubled, 1);
    ASSERT_EQ(settings.depthCap, 10);
    ASSERT_EQ(settings.bishopBonus, 0);

    EXPECT_EQ(Run(kOpening), fresh);
}

// After a game that doubled the pawn values and lowered the depth cap, "new" puts
// back every value of the census, the turn and the driver; a configuration file that
// names the pawn values still decides them.
TEST_F(NewGameTest, NewClearsTheLastGamesState) {
    struct Row {
        const char* name;
        const char* ini; // nullptr: no configuration file
        int         pawn;
        int         pawnEndgame;
    };
    const Row rows[] = {
        { "without a configuration file", nullptr, 80, 80 },
        { "the file names both pawn values", "*pawn_value 90\n*pawn_value_endgame 100\n", 90, 100 },
        { "the file names only the middle-game value", "*pawn_value 70\n", 70, 80 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartProcess();
        Run(kEnding);
        ASSERT_EQ(pawnValuesDoubled, 1);
        longCastleFlag = 1; // as a long castling in the last game leaves it
        if (row.ini != nullptr) std::ofstream("quorvel.ini") << row.ini;
        Line("new");
        std::remove("quorvel.ini");
        EXPECT_EQ(settings.pawnValue, row.pawn);
        EXPECT_EQ(settings.pawnValueEndgame, row.pawnEndgame);
        EXPECT_EQ(pieceValue[kPawn], row.pawn);
        EXPECT_EQ(settings.depthCap, 80);
        EXPECT_EQ(settings.bishopBonus, 1);
        EXPECT_EQ(settings.captureBonus, 1);
        EXPECT_EQ(whiteBareKing + whiteOnlyPawns + blackBareKing + blackOnlyPawns, 0);
        EXPECT_EQ(pawnValuesDoubled + bishopPairBonus + rookBonus, 0);
        EXPECT_EQ(insufficientMaterial + futilePosition + futileAnnounced, 0);
        EXPECT_EQ(endgameReached + resignCount + drawOffered + longCastleFlag, 0);
        EXPECT_EQ(bestScore, 0);
    }
}

} // namespace
} // namespace quorvel::test
