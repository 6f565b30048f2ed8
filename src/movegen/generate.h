// Strictly legal move generation for the side to move: all moves, or captures,
// en-passant captures and promotions (all evasions when in check). The order of
// generation is fixed, because move input takes the first match and the root
// ordering keeps ties where the generator put them.
#pragma once

#include <cstdint>

#include "position/move.h"

namespace quorvel {

// All legal moves. Refreshes the check and pin state first. Sets list (to an array
// the caller releases with ReleaseMoveList) only when the count is above 0.
uint8_t GenerateMoves(Move*& list);

// Legal captures, en-passant captures and promotions, or all evasions in check.
// Expects the check and pin state to describe the current position.
uint8_t GenerateCaptures(Move*& list);

// The number of legal moves of the side to move, GenerateMoves's count (so at most
// kMaxGeneratedMoves), found without forming the list: perft's last ply. Refreshes the
// check and pin state first, as GenerateMoves does, and leaves the generator counters
// alone.
uint8_t CountLegalMoves();

// Whether a piece of the colour (kWhite or kBlack) attacks the playing square sq on
// the current board: IsAttacked's answer, found from the bitboards alone.
bool AttackedByBitboards(Square sq, uint8_t colour);

// Whether the pawn on from may capture en passant onto to without leaving its own
// king attacked along any line once both pawns have left their squares.
bool EnPassantIsLegal(Square from, Square to);

// Whether m is one of the legal moves of the side to move: the generator's list is
// formed, searched and given back (refreshing the check and pin records, as every
// generation does). For the lines that the search did not make itself (a variation
// replayed, an expected reply), not for the search's own nodes.
bool IsLegalMove(const Move& m);

} // namespace quorvel
