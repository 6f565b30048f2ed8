// The material census that runs before every engine move: piece counts, the
// lone-material flags (declared with the game state, which the search reads), the
// draw conditions, the balance bonuses, the last-pawn doubling and the material
// values by piece code (declared with the board, which placing and moving read).
#pragma once

#include <cstdint>

#include "position/board.h"
#include "position/pst.h"

namespace quorvel {

extern int pawnValuesDoubled;    // both pawn values were doubled once
extern int bishopPairBonus;      // with bishopBonus, a whole pawn more instead
extern int rookBonus;            // rooks are worth half a pawn more
extern int insufficientMaterial; // neither side can mate
extern int futilePosition;       // drawish material with two units left

struct PieceCounts {
    int pawns[kColourCount];
    int knights[kColourCount];
    int bishops[kColourCount];
    int rooks[kColourCount];
    int queens[kColourCount];
};

// Counts the pieces (kings excluded) on the 64 squares.
PieceCounts CountPieces();

// Clears pieceValue and fills both colours' codes for the current phase and bonuses.
void RebuildPieceValues();

// The full census: flags, bonuses, capture charge, draw conditions, values, the
// material totals they give, scaling.
void MaterialCensus();

// Whether both sides' material has fallen to the endgame's and endgameReached is not
// yet set.
bool EndgameDue();

// Sets endgameReached once both sides' material has fallen to the endgame's; returns
// true when it is set now.
bool UpdateEndgameFlag();

// Forgets what the census learnt in the last game, so that a new game starts as the
// first game of the process does: the lone-material, draw and bonus flags clear and
// the pawn values as they were before the last-pawn doubling. The configuration file,
// read after it, puts the bishop bonus and the capture charge back (they last one
// game) and still has the last word on the pawn values.
void ResetCensus();

// Everything a census (and the search that follows it) leaves behind for later turns:
// its flags, the settings it changes, the piece values and the material totals they
// give, the draw offer it may make and the engine's own tables that it scales in place. A search on
// a position that may never come on the board saves it first and puts it back if the position does
// not come, so that the engine's later turns are as if that search had not run.
inline constexpr int kCensusFlagCount     = 9; // the flags declared above
inline constexpr int kScaledTableCount    = 9; // the source tables the scaling may divide
inline constexpr int kChangedSettingCount = 7; // the settings the census and the depth cap change

struct CensusState {
    uint16_t    pieceValue[kPieceCodeCount];
    int32_t     materialTotal[kColourCount];
    int         flags[kCensusFlagCount];
    int         drawOffered;
    int32_t     settings[kChangedSettingCount];
    SourceTable scaledTables[kScaledTableCount];
};

CensusState SaveCensusState();
void        RestoreCensusState(const CensusState& state);

} // namespace quorvel
