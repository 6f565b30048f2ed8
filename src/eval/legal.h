// Whether the side to move has at least one legal move, found without making a
// move or generating a list: how mate and stalemate are told from other positions.
#pragma once

#include "position/board.h"

namespace quorvel {

// Refreshes the check and pin state, then answers for the side to move. The board
// is exactly as it was on return.
bool HasLegalMove();

bool KingCanMove(Square k);
bool PawnCanMove(Square p);
bool CanCaptureChecker();
bool CanBlockCheck();

} // namespace quorvel
