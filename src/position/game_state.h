// The state of the game that the engine's own units read, whichever protocol front end
// sets it: the colour the engine plays and whether it may move by itself (the move
// text and the engine's own piece-square tables depend on them), analysis, the edited
// start, the copies for an Internet Chess Server, and the prefix of the engine's
// remarks in the protocol that is speaking.
#pragma once

#include <cstdint>

namespace quorvel {

extern int         forceMode;      // the engine does not start thinking by itself
extern uint8_t     computerSide;   // colour the engine plays
extern int         analyzeMode;    // analysis: no mate or lost score ends the search
extern int         icsMode;        // tellics lines are printed while set
extern int         positionEdited; // a position was set up with edit
extern const char* remarkPrefix;   // put before the engine's diagnostics ("# " under a GUI)
extern int         separatorLines; // the engine separates its messages with empty lines

// Puts the game state back to its values at process start.
void ResetGameState();

} // namespace quorvel
