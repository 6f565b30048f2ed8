// Principal variations: chains of PathMove nodes, each with a move and its text,
// their allocation and release, and the thinking line printed per iteration.
#pragma once

#include <cstdint>

#include "position/move.h"

namespace quorvel {

struct PathMove {
    char      text[kMoveTextSize];
    Move      move;
    PathMove* next;
};

extern uint16_t pathMoveCount; // variation nodes allocated and not yet freed

// A new node for a move of the current position (not yet made), its text formed now.
PathMove* NewPathMove(const Move& m);

// Frees every node of a chain, the last first.
void FreePath(PathMove* chain);

// Cuts the chain at its first move that is not legal where it stands, replayed from
// the current position (the nodes from there on are freed). The board, the check
// state and the generator's counters are left as they were.
void CutAtIllegalMove(PathMove*& chain);

// Prints the chain's texts in rows of six, the last row padded.
void PrintPath(const PathMove* chain);

// The thinking line of an iteration and, in ICS mode, its copy.
void PrintThinkingLine(int d, int v, const PathMove* chain);

} // namespace quorvel
