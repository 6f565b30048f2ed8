// The position command of UCI: the start position or a FEN, then moves in coordinate
// notation. Every command sets the whole game from its first position, so the
// repetitions and the fifty-move count of the listed moves reach the search.
#pragma once

#include <string>

#include "position/move.h"

namespace quorvel {

inline constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Handles the words after "position". A FEN that does not load leaves the position
// as it was; an illegal move leaves the position after the moves before it. Either
// is reported as an info string line.
void SetUciPosition(const std::string& arguments);

// Finds the legal move of the current position with this coordinate text (e2e4,
// e1g1, e7e8q; the promotion letter in either case).
bool FindCoordinateMove(const std::string& word, Move& move);

} // namespace quorvel
