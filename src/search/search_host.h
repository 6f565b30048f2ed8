// The search's contact with whichever protocol front end is speaking. The search
// stops every few thousand nodes at one poll point; there it asks the line reader
// whether input is waiting and, if so, hands over to the front end that registered
// itself, which reads the line and acts on it: at once, by asking the search to
// stop, or by keeping the line for after the search. The search itself knows no
// command of any protocol. Without a registered front end (the bench, perft and the
// tests of the search) the search watches nothing, and its tree never depends on
// what standard input holds.
#pragma once

#include <cstdint>

#include "position/move.h"
#include "search/variation.h"

namespace quorvel {

// Why the driver reports a variation of the root.
enum class VariationEvent {
    kFirstMove,  // the first root move's result in an iteration
    kFailHigh,   // its result failed high; a re-search follows
    kFailLow,    // its result failed low; a re-search follows
    kResearched, // the re-search's result
    kNewLeader,  // a later root move took the lead
};

// What a front end gives the search. Every entry may be left empty.
struct SearchHost {
    // Input is waiting while the search runs: read it and handle it. Once the input
    // has ended this is called at every poll, and finds the end each time.
    void (*onInputWaiting)();
    // The driver found a variation of the root; empty: the thinking lines.
    void (*reportVariation)(int depth, int score, const PathMove* chain, VariationEvent event);
};

// Where the search stands, for a status request during the search.
struct SearchProgress {
    int      elapsedCentiseconds; // since the search started
    uint32_t nodes;               // as the thinking lines count them
    int      depth;               // the iteration in progress
    int      movesLeft;           // root moves of this iteration not yet begun
    int      totalMoves;          // root moves in all
    Move     current;             // the root move being searched; from 0 before any
};

inline constexpr uint32_t kPollInterval = 4096; // counted nodes between two polls
// Nodes of a search before which a stop request and the hard limit wait for the end
// of the first iteration (a few milliseconds of search at most).
inline constexpr uint32_t kFirstIterationNodes = 2 * kPollInterval;

extern uint32_t pollCountdown; // counted nodes left until the next poll

// Registers the front end the search reports to (nullptr: none).
void SetSearchHost(const SearchHost* host);

// The poll point: the search calls it every kPollInterval counted nodes and at
// each iteration boundary. Raises stopSearch when a stop asked for can take effect,
// or when the wall clock has passed the search's hard limit (both wait for a short
// first iteration to end, see kFirstIterationNodes).
void PollSearch();

// Reports a variation of the root to the front end. Without one that takes it, the
// thinking line is printed for the first move's results before any re-search.
void ReportVariation(int depth, int score, const PathMove* chain, VariationEvent event);

// Counts a node towards the next poll; the search calls it wherever it counts one.
inline void CountPollNode() {
    if (--pollCountdown == 0) PollSearch();
}

// Asks the search to stop and hand back its best move: at the next poll, or at the
// end of the first iteration when that comes within kFirstIterationNodes (before it
// the head of the list is only the first move searched, or the static order's).
void RequestSearchStop();

// Stops the search at once, whatever it has found (its result will not be used).
void AbortSearch();

// Whether the search stopped because the front end asked it to (by either request),
// and whether it was aborted.
bool SearchStopWasRequested();
bool SearchWasAborted();

// Clears the requests; the driver calls it at the start of every search. The poll
// count runs on from one search to the next.
void StartSearchPolling();

// The driver reports that an iteration has been searched to its end.
void NoteIterationComplete();

// Where the search in progress stands.
SearchProgress CurrentSearchProgress();

} // namespace quorvel
