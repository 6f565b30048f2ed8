// The one call that prepares and runs a search of the engine, for both front ends:
// the engine's move in a game (the xboard turn, UCI go), analysis (xboard analyze, UCI
// go infinite) and the search on the opponent's time (xboard's pondering, UCI go
// ponder). It prepares the position as the order asks (the endgame switch, the
// material census), runs the search, and announces mate or stalemate on the board.
// A search on the opponent's time stays open when it stops; on a hit the front end
// resumes it as the engine's own search, its time starting then, and otherwise
// finishes or drops it.
#pragma once

#include <cstdint>

#include "base/settings.h"
#include "book/book.h"
#include "position/move.h"
#include "search/think.h"

namespace quorvel {

// What the search does with the endgame switch first.
enum class EndgameStep : uint8_t {
    kLeave,    // leaves it as it is (analysis, and the opponent's time)
    kSet,      // sets it when the material has fallen to the endgame's
    kAnnounce, // sets it and says so, as the xboard turn does
};

struct SearchOrder {
    int8_t      depthLimit     = kGameDepth;
    EndgameStep endgame        = EndgameStep::kLeave;
    bool        census         = true;  // the material census runs first
    bool        opponentsTime  = false; // an open search without a clock (pondering)
    bool        announceNoMove = true;  // with no legal move, announce mate or stalemate
    bool        bookMove       = false; // a move of the opening book may stand in for the search
};

struct SearchOutcome {
    Move      best        = {};                   // the move chosen; from 0 when none
    bool      noMove      = false;                // the side to move had no legal move
    PonderEnd ponderEnd   = PonderEnd::kNoSearch; // how a search on the opponent's time ended
    bool      fromBook    = false;                // best is the book's move, not a searched one
    BookMove  bookChoice  = {};                   // the book's move with its weight
    uint32_t  bookWeights = 0;                    // the weights of all the position's book moves
};

// Prepares and runs the search the order describes on the position on the board; when
// the order allows it and the book holds the position, the book's move stands in for
// the search: it comes at once, counts as level (score 0) and has no expected reply.
// score is the last search's score on entry (the first aspiration window centres on
// it) and the new one on return; a search on the opponent's time leaves it alone.
SearchOutcome RunEngineSearch(const SearchOrder& order, int16_t& score);

// After a hit: goes on with the open search as the engine's own, under the budget now
// in force; then it ends as any search does.
void ResumeEngineSearch(Move& best, int16_t& score);

// Ends the open search with what it has found, without searching further (a stop
// before the hit).
void FinishEngineSearch(Move& best, int16_t& score);

// The search found no legal move: announces mate or stalemate, and the engine stops
// playing by itself.
void AnnounceNoMove();

} // namespace quorvel
