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

// Prints the chain: with coordinate moves (the default) on one line, the moves in
// coordinate notation a blank apart; with the engine's own text, the texts in rows of
// six, the last row padded.
void PrintPath(const PathMove* chain);

// The chain's moves in coordinate notation, a blank apart, on one line.
void PrintCoordinatePath(const PathMove* chain);

// The thinking line of an iteration and, in ICS mode, its copy.
void PrintThinkingLine(int d, int v, const PathMove* chain);

} // namespace quorvel
