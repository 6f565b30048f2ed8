// Move ordering shared by both searches and the root: one comparison, a lazy
// binary max-heap over the generator's array, and the history counters.
#pragma once

#include <cstdint>

#include "position/move.h"

namespace quorvel {

extern uint16_t historyTable[kColourCount][kSquareSlots][kSquareSlots]; // quiet-move rewards

// Whether move x is to be searched before move y.
bool MoveBetter(const Move& x, const Move& y);

// Restores the heap property for the sub-heap rooted at i of list[0..last].
void SiftMoveHeap(Move* list, int i, int last);

// Takes the moves of a list best first, building the heap lazily: Build once, then
// Next(v) for v from n - 1 down to 0 gives the move to search, and Done(v) after it.
inline void BuildMoveHeap(Move* list, int n) {
    for (int i = n / 2 - 1; i >= 1; --i) SiftMoveHeap(list, i, n - 1);
}
inline const Move& NextHeapMove(Move* list, int v) {
    if (v > 0) SiftMoveHeap(list, 0, v);
    return list[0];
}
inline void DoneHeapMove(Move* list, int v) {
    if (v > 0) list[0] = list[v];
}

// Adds 2 to the power depth to a history counter; the 16-bit wrap is intended.
void RewardHistory(uint8_t side, const Move& m, int depth);

} // namespace quorvel
