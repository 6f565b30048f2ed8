// Board queries that legal move generation rests on: whether a square is attacked,
// which pieces give check and which are pinned, and the first piece along a ray.
#pragma once

#include <cstdint>

#include "position/board.h"

namespace quorvel {

struct CheckRecord {
    Square  square;
    int16_t direction; // offset from the king towards a sliding checker, 0 for knight or pawn
};

inline constexpr int kCheckRecords = 2;
inline constexpr int kRayWalkLimit = 14;

extern CheckRecord checkers[kCheckRecords]; // the pieces giving check to the side to move
extern uint8_t     checkCount;              // how many pieces give check (a third is counted only)
extern Square      pinnedSquares[kMaxPiecesPerSide]; // the squares FindChecksAndPins pinned
extern uint8_t     pinnedCount;                      // used entries of pinnedSquares

struct RayHit {
    Square square;
    Piece  piece;
};

// Whether a piece of the colour (1 White, anything else Black) attacks the square. The
// attacking colour's pieces on board[] must be those of the bitboards, and board[] may
// differ from them only by pieces lifted off it (a lifted piece blocks no line).
bool IsAttacked(Square q, uint8_t colour);

// Fills checkers, checkCount and pinDirection for the side to move from the bitboards,
// which must describe board[]. Only the pieces it pins have a pin direction afterwards:
// it clears those of its previous call.
void FindChecksAndPins();

// The first occupied square of a 0-terminated ray within n entries.
bool FirstPieceOnRay(int n, const Square* ray, RayHit& out);

// Whether a slider of the colour reaches the square along any line on the current board.
// The attacking colour's sliders on board[] must be those of the bitboards; the other
// pieces are read from board[], so pieces moved there for a moment count where they stand.
bool SliderAttacks(Square q, uint8_t colour);

} // namespace quorvel
