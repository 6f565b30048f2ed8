// The alpha-beta search below a root move: a fail-soft principal-variation search
// with repetition and fifty-move draws, table cut-offs, the refutation line, the
// table move, lazily ordered moves and the history table.
#pragma once

#include <cstdint>

#include "search/variation.h"

namespace quorvel {

int16_t Search(int8_t depth, int16_t alpha, int16_t beta, PathMove** slot);

// Whether a stored move fits the current board (own piece on from, the to-square as
// its capture flag says); prints nothing.
bool TableMoveFits(const Move& m);

// Prints one of the table-move diagnostics; under a GUI they go out as comments,
// since the GUI would take them for a claim that it sent an illegal move.
void PrintTableMoveDiagnostic(const char* format, const char* text);
void PrintIllegalMoveCount(int count);

} // namespace quorvel
