// Piece-square knowledge: fourteen source tables held as data, the twelve working
// tables built from them at every search start, the lookup that move making uses,
// the from-scratch positional sums and the in-place scaling of the engine's own tables.
#pragma once

#include <array>
#include <cstdint>

#include "position/board.h"

namespace quorvel {

inline constexpr int kSourceTableSize = 160;
using SourceTable                     = std::array<int16_t, kSourceTableSize>;

extern SourceTable whitePawnEndgameTable;
extern SourceTable blackPawnEndgameTable;
extern SourceTable knightTable;
extern SourceTable whiteBishopTable;
extern SourceTable blackBishopTable;
extern SourceTable whiteRookTable;
extern SourceTable blackRookTable;
extern SourceTable whiteQueenTable;
extern SourceTable blackQueenTable;
extern SourceTable kingTable;
extern SourceTable whitePawnLongCastleTable;
extern SourceTable blackPawnLongCastleTable;
extern SourceTable whitePawnTable;
extern SourceTable blackPawnTable;

// The source tables as printed (rank 8 first, a-file first), before any scaling.
const SourceTable& PristineSourceTable(const SourceTable& table);

// Restores every source table to its value at program start (for tests and tools).
void RestoreSourceTables();

// The working table of a colour for the kind of a piece code; prints an error and
// gives nullptr for a code without a kind bit.
int16_t* GetEvalTable(uint8_t colour, Piece piece);

// The working table of a colour for each piece code, as GetEvalTable chooses it, and a
// table of zeros for codes without a kind bit (for which GetEvalTable reports an error
// and has no table): one load where move making would otherwise test the kind bits
// one by one.
extern const std::array<std::array<const int16_t*, kPieceCodeCount>, kColourCount> evalTableByCode;

// Fills the twelve working tables for the current phase and long-castle switch,
// then recomputes the positional sums.
void BuildWorkingTables();

// The piece-square sum of a colour's pieces in the working tables, kept to 16 bits.
int16_t PositionalSum(uint8_t colour);

// Sets positionalScore of both colours from the piece lists; writes an empty line.
void ComputePositionalScores();

// Divides the engine's own source tables in place by m (integer division). A divisor
// below 1 leaves them unchanged.
void ScaleOwnTables(int m);

// The divisor that the scaling uses for a pawn value: 1000 / value, 0 when the value
// is not positive (so the scaling then does nothing).
int PawnDivisor(int pawnValue);

} // namespace quorvel
