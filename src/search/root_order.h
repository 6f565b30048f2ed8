// The starting order of the root moves: a full heap sort by the searches' own
// comparison, then the table's move for the root position at the head.
#pragma once

#include "position/move.h"

namespace quorvel {

// Reorders the list so that for any x before y, MoveBetter(y, x) is false.
void SortRootMoves(Move* list, int n);

// One sift-down step of that sort; the heap keeps the move to come last on top.
void SiftRootHeap(Move* list, int k, int bound);

// Probes the table for the root position, checks its move against the board and,
// when the table's move is in use, brings it to the head of the list.
void FetchTableMove(Move* list, int n);

} // namespace quorvel
