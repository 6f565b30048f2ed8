// Scores under UCI: centipawns from the engine's pawn value in force, mate distances
// in moves from the mate scores.
#include <gtest/gtest.h>

#include "game/census.h"
#include "position/board.h"
#include "search/think.h"
#include "uci/uci_output.h"

namespace quorvel::test {
namespace {

TEST(UciScore, CentipawnsFollowThePawnValueAndMatesCountMoves) {
    struct ScoreCase {
        uint16_t    pawn;  // the pawn value in force
        int         score; // engine units
        const char* text;
    };
    const ScoreCase kCases[] = {
        { 80, 0, "cp 0" },
        { 80, 80, "cp 100" },
        { 80, -40, "cp -50" },
        { 100, 250, "cp 250" },
        { 160, 80, "cp 50" }, // the census doubles the pawn when one is left
        { 80, 9899, "cp 12373" },
        { 80, kMateScore - 1, "mate 1" },
        { 80, kMateScore - 2, "mate 1" },
        { 80, kMateScore - 5, "mate 3" },
        { 80, -(kMateScore - 2), "mate -1" },
        { 80, -(kMateScore - 4), "mate -2" },
    };
    const uint16_t saved = pieceValue[kPawn | kWhite];
    for (const ScoreCase& c : kCases) {
        SCOPED_TRACE(c.score);
        pieceValue[kPawn | kWhite] = c.pawn;
        EXPECT_EQ(UciScoreText(c.score), c.text);
    }
    pieceValue[kPawn | kWhite] = saved;
}

} // namespace
} // namespace quorvel::test
