// The iterative-deepening driver: prepares the root, deepens iteration by
// iteration with an aspiration window for the first root move and null windows
// for the rest, and hands back the best move and its score.
#pragma once

#include <cstdint>

#include "position/move.h"
#include "search/variation.h"

namespace quorvel {

inline constexpr int16_t kInfinity        = 16000;
inline constexpr int16_t kMateScore       = 10000;
inline constexpr int16_t kLostThreshold   = -9900;
inline constexpr int     kMaxStartPly     = 455;
inline constexpr int     kDepthCapLowered = 10;
inline constexpr int     kRootSlots       = 256;
inline constexpr int32_t kMaxDepthLimit   = 127;

extern uint8_t   stopSearch;            // raised when the search must end
extern uint16_t  startPly;              // pathLength at the root of the current search
extern int       shortestMateFound;     // analysis found a mate at an iteration's horizon
extern Move*     rootMoves;             // the root moves in their current order
extern uint8_t   rootMoveCount;         // how many
extern PathMove* rootPaths[kRootSlots]; // variation of each root move
extern double    searchElapsed;         // seconds from the search start to the last move loop's end
extern Move      expectedReply;         // second move of the chosen variation, from 0 when none
extern int       searchDepth;           // the iteration in progress, 0 before the first
extern int       searchRootIndex;       // the root move being searched, -1 before the first

// The depth limit that a requested number of plies gives: at most kMaxDepthLimit,
// the largest the signed 8-bit limit holds, and at least one iteration, so that a
// number past the byte never wraps to a limit that searches nothing.
int8_t DepthLimitFor(int32_t plies);

// Searches the current position to at most depthLimit iterations. Writes the chosen
// move (from 0 when none) and leaves the final score in score.
void Think(int8_t depthLimit, Move& bestMove, int16_t& score);

} // namespace quorvel
