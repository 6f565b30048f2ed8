// The state of the game that the engine's own units read, whichever protocol front end
// sets it: the colour the engine plays and whether it may move by itself (the move
// text and the engine's own piece-square tables depend on them), analysis, the edited
// start, the copies for an Internet Chess Server, the game's phase switches and what
// the census found about each side's material.
#pragma once

#include <cstdint>

namespace quorvel {

extern int     forceMode;      // the engine does not start thinking by itself
extern uint8_t computerSide;   // colour the engine plays
extern int     analyzeMode;    // analysis: no mate or lost score ends the search
extern int     icsMode;        // tellics lines are printed while set
extern int     positionEdited; // a position was set up with edit
extern int     separatorLines; // the engine separates its messages with empty lines
extern int     endgameReached; // the game entered the endgame; cleared by a new game
extern int     longCastleFlag; // a long castling was typed; selects the long-castle pawn tables

// What the census found about each side's material, read by the search's depth cap.
extern int whiteBareKing;  // White has nothing but its king
extern int whiteOnlyPawns; // White has pawns and no other piece
extern int blackBareKing;  // Black has nothing but its king
extern int blackOnlyPawns; // Black has pawns and no other piece

// Puts the game state back to its values at process start.
void ResetGameState();

} // namespace quorvel
