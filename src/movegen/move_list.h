// Move lists: arrays of generated moves, usable up to their count, owned by the
// routine that asked for them. Every list is allocated and released here (from a pool
// of reused blocks), so the live count and the failure path live in one place.
#pragma once

#include <cstdint>

#include "position/move.h"

namespace quorvel {

// The most legal moves any reachable chess position has is 218. The count is 8-bit,
// so a list holds at most 255 moves; an edited position with more keeps the first 255.
inline constexpr int kMaxGeneratedMoves = 255;

extern uint16_t moveListCount;  // move lists allocated and not yet released
extern uint32_t generatorCalls; // calls of the two generators since the last reset
extern uint32_t movesGenerated; // moves those calls produced

// A new array holding a copy of count moves (0 < count <= kMaxGeneratedMoves). Ends
// the process on failure.
Move* AllocateMoveList(const Move* moves, int count);

// Releases a list returned by a generator (nullptr is ignored).
void ReleaseMoveList(Move* list);

} // namespace quorvel
