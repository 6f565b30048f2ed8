// Move ordering shared by both searches and the root: one comparison, a lazy
// binary max-heap over the generator's array, and the history counters.
#pragma once

#include <cstdint>

#include "movegen/move_list.h"
#include "position/move.h"

namespace quorvel {

extern uint64_t historyRewards[kColourCount]; // calls of RewardHistory for each side

// Whether move x is to be searched before move y.
bool MoveBetter(const Move& x, const Move& y);

// Restores the heap property for the sub-heap rooted at i of list[0..last], reading
// the history counters as they are now.
void SiftMoveHeap(Move* list, int i, int last);

// A move list taken best first through a lazy binary max-heap: Build once, then for v
// from n - 1 down to 0 Next gives the move to search and Done(v) follows its search.
// The heap is sifted when it is built and at each Done, with the history counters of
// that moment; the search changes them only while a move is searched, between Next
// and Done. The comparison's keys are computed once at the build and serve the sifts
// as long as no counter of the side to move has been rewarded since; from the first
// reward on, each sift computes them afresh. In a node whose move searches reach no
// node of the same side that rewards (the last plies before the horizon, and every
// capture search) the keys serve the whole list.
//
// Most nodes that generate a list search only its first move (a cut-off), so the build
// computes the keys and finds which move the sifts would bring to the top without
// moving any; the sifts themselves wait for the first Done, which makes the heap just
// as the build would have made it, with the keys of the build.
struct MoveHeap {
    Move*    list;
    uint8_t  side;    // whose counters the comparison reads
    bool     keyed;   // keys[0..v] belong to list[0..v] and are current
    bool     built;   // list[0..count - 1] is a heap; before, list is as generated
    uint8_t  top;     // the index of the move to take next (0 once built)
    int      count;   // moves in the list when built
    uint64_t rewards; // historyRewards[side] when the keys were computed
    uint64_t keys[kMaxGeneratedMoves];
};

void               BuildMoveHeap(MoveHeap& heap, Move* list, int n);
inline const Move& NextHeapMove(const MoveHeap& heap) {
    return heap.list[heap.top];
}
// Done for v of 2 and more, out of line.
void SiftHeapAfterMove(MoveHeap& heap, int v);

// With one move left it goes to the front: in a heap the one after the top, in a list
// of two not yet sifted into one the one the top was not. Nothing is left to do at 0.
inline void DoneHeapMove(MoveHeap& heap, int v) {
    if (v >= 2) {
        SiftHeapAfterMove(heap, v);
    } else if (v == 1) {
        heap.list[0] = heap.list[heap.built ? 1 : 1 - heap.top];
        heap.built   = true;
        heap.top     = 0;
    }
}

// Adds 2 to the power depth to a history counter; the 16-bit wrap is intended. Every
// change of a counter while a heap is in use goes through here.
void RewardHistory(uint8_t side, const Move& m, int depth);

} // namespace quorvel
