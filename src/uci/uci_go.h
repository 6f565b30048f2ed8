// The go command of UCI: its limits read from the words, mapped onto the engine's own
// time rules (the side to move's remaining time as the time command gives it, a fixed
// time per move as st gives it, a depth as sd gives it, a node budget, or analysis
// until stop), and the search of the current position with its iteration lines.
#pragma once

#include <cstdint>
#include <string>

#include "position/move.h"
#include "search/search_host.h"

namespace quorvel {

inline constexpr int32_t kNoLimit = -1;

struct GoLimits {
    int32_t wtime     = kNoLimit; // ms on the clocks
    int32_t btime     = kNoLimit;
    int32_t winc      = 0; // ms added per move
    int32_t binc      = 0;
    int32_t movestogo = 0;        // moves to the next time control, 0 when sudden death
    int32_t movetime  = kNoLimit; // ms for this move
    int32_t depth     = kNoLimit; // plies
    int64_t nodes     = kNoLimit;
    bool    infinite  = false; // search until stop
    bool    ponder    = false; // search the expected position until ponderhit or stop
};

// Reads the words after "go"; unknown words and their numbers are passed over.
GoLimits ReadGoLimits(const std::string& arguments);

// Whether the limits leave the search to run until stop: infinite, pondering (until
// ponderhit or stop), or no limit for the side to move.
bool SearchesUntilStop(const GoLimits& limits);

// Whether the limits ask for analysis: infinite, or no limit for the side to move (no
// clock of its own, no time per move, depth or node budget), pondering aside.
bool AnalysesUntilStop(const GoLimits& limits);

// Sets the engine's budget, depth limit and node budget for these limits; returns the
// depth limit to search with. A ponder search has no time of its own until the hit.
int8_t ApplyGoLimits(const GoLimits& limits);

// The result of a search: the move and the reply it expects ("from" 0 when none).
struct GoResult {
    Move best   = {};
    Move ponder = {};
};

// The iteration lines: the first root move's result (after its re-search when the
// window failed) and every later root move that takes the lead; the bounds that a
// re-search follows are not shown.
void ReportUciVariation(int depth, int score, const PathMove* chain, VariationEvent event);

// Searches the current position under the limits with the engine's one search call;
// the front end registered as the search's host prints the iteration lines. With no
// legal move the result holds no move. A ponder search stays open when it stops (at
// the hit, the stop or by its own rules), and its result is EndPonderSearch's.
GoResult SearchForGo(const GoLimits& limits);

// The end of a ponder search: on the hit it goes on as the timed search of its limits,
// its budget starting now; otherwise (stop, or the end of input) it hands back what it
// has found.
GoResult EndPonderSearch(GoLimits limits, bool hit);

} // namespace quorvel
