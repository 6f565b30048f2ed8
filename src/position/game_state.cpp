/*
 * Defines the shared globals of the game state; those without an initialiser start at zero, while
 * the engine starts as Black with separator lines switched on.
 */
#include "position/game_state.h"

#include "position/board.h"

namespace quorvel {

int     forceMode;
uint8_t computerSide = kBlack;
int     analyzeMode;
int     icsMode;
int     positionEdited;
int     separatorLines = 1;
int     endgameReached;
int     longCastleFlag;
int     whiteBareKing;
int     whiteOnlyPawns;
int     blackBareKing;
int     blackOnlyPawns;

void ResetGameState() {
    forceMode    = 0;
    computerSide = kBlack;
    analyzeMode = icsMode = positionEdited = 0;
    separatorLines                         = 1;
}

} // namespace quorvel
