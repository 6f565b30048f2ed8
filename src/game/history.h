// Taking moves back: the undo and remove commands walk the move path backwards and
// report each half-move as it goes.
#pragma once

namespace quorvel {

// Takes back the number of half-moves in the count text (1 when it is empty or not a
// number), at most the whole path.
void UndoMoves(const char* countText);

} // namespace quorvel
