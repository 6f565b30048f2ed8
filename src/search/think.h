// The iterative-deepening driver: prepares the root, deepens iteration by
// iteration with an aspiration window for the first root move and null windows
// for the rest, and hands back the best move and its score.
#pragma once

#include <cstdint>

#include "eval/evaluate.h"
#include "position/move.h"
#include "search/variation.h"

namespace quorvel {

inline constexpr int16_t kLostThreshold   = -9900;
inline constexpr int     kMaxStartPly     = 455;
inline constexpr int     kDepthCapLowered = 10;
inline constexpr int     kRootSlots       = 256;
inline constexpr int32_t kMaxDepthLimit   = 127;

extern uint8_t   stopSearch;            // raised when the search must end
extern int       shortestMateFound;     // analysis found a mate at an iteration's horizon
extern Move*     rootMoves;             // the root moves in their current order
extern uint8_t   rootMoveCount;         // how many
extern PathMove* rootPaths[kRootSlots]; // variation of each root move
extern double    searchElapsed;         // seconds from the search start to the last move loop's end
extern int       searchDepth;           // the iteration in progress, 0 before the first
extern int       searchRootIndex;       // the root move being searched, -1 before the first
extern Move      expectedReply;         // the last search's expected answer to its move (the second
                                        // move of its variation); from 0 when it has none

// The depth limit that a requested number of plies gives: at most kMaxDepthLimit,
// the largest the signed 8-bit limit holds, and at least one iteration, so that a
// number past the byte never wraps to a limit that searches nothing.
int8_t DepthLimitFor(int32_t plies);

// Searches the current position to at most depthLimit iterations. Writes the chosen
// move (from 0 when none) and leaves the final score in score. Returns false when the
// side to move has no legal move (mate or stalemate, for the caller to announce);
// nothing is searched then.
bool Think(int8_t depthLimit, Move& bestMove, int16_t& score);

// Thinking on the opponent's time. The front end makes the expected move on the board
// and starts a search of the position after it that has no clock: it runs until the
// front end stops it (from its input handler, with AbortSearch) or until its own
// rules end it (the depth limit, a mate, a lost score). Either way the search stays
// open: its root lists, their order and its completed iterations are kept, and the
// front end takes the move back. When the opponent plays the expected move,
// ResumeSearch goes on with the open search as the engine's own, its time starting
// then; any other turn of events drops it with DropSearch. A new search drops an
// open one. Thinking lines are printed as in any search; nothing else is.
enum class PonderEnd : uint8_t {
    kNoSearch,    // nothing was searched (no legal move, or a depth limit of 0)
    kInterrupted, // the front end stopped it
    kFinished,    // its own rules ended it; resuming it only hands back its move
};
// The first aspiration window centres on lastScore, as Think's does on its score.
PonderEnd PonderSearch(int8_t depthLimit, int16_t lastScore);

// Whether a search is open.
bool SearchIsOpen();

// Goes on with the open search on the position it was started on (now on the board):
// the interrupted iteration is searched again, then deeper ones, with the deadline and
// hard limit of the budget in force from now on; then it ends as Think does. Without
// an open search, bestMove gets from 0.
void ResumeSearch(Move& bestMove, int16_t& score);

// Ends the open search with what it has (the head of its root list, as a stopped
// search hands back), without searching further; then it ends as Think does. Without
// an open search, bestMove gets from 0.
void FinishSearch(Move& bestMove, int16_t& score);

// Drops the open search, if any, giving back everything it holds.
void DropSearch();

} // namespace quorvel
