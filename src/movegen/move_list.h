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

// A generator writes its moves straight into a block and cuts the count at the end, so
// a block has room for everything one call can write: no piece has more than 27 legal
// moves (a queen in the middle of an empty board), and a side has at most 16 pieces.
inline constexpr int kMostMovesOfAPiece = 27;
inline constexpr int kMoveBlockCapacity = kMaxPiecesPerSide * kMostMovesOfAPiece;

extern uint16_t moveListCount;  // move lists allocated and not yet released
extern uint32_t generatorCalls; // calls of the two generators since the last reset
extern uint32_t movesGenerated; // moves those calls produced

// A new array holding a copy of count moves (0 < count <= kMaxGeneratedMoves). Ends
// the process on failure.
Move* AllocateMoveList(const Move* moves, int count);

// A block for a generator to write up to kMoveBlockCapacity moves into. Ends the
// process on failure. Every opened block is closed with CloseMoveList.
Move* OpenMoveList();

// Closes a block from OpenMoveList with count moves written: the first count moves
// (at most kMaxGeneratedMoves) become a list, or with count 0 the block goes back to
// the pool and the result is nullptr.
Move* CloseMoveList(Move* block, int count);

// Releases a list returned by a generator (nullptr is ignored).
void ReleaseMoveList(Move* list);

} // namespace quorvel
