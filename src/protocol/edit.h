// Position editing: the edit command takes over the input until a full stop and
// places the pieces the GUI lists, White's first and Black's after a colour switch.
#pragma once

namespace quorvel {

extern int editedPositionPlayable; // the last edited position is a legal chess position

// Reads the editing lines from the input and sets up the position they describe.
void EditPosition();

// Checks a placement text (colour, piece, file, rank; or colour, file, rank for a
// pawn) and places the piece.
void PlacePieceText(const char* text);

// Whether the current position can be searched and played: one king of each colour,
// no pawn on a first or last rank, the side not to move not in check and the side to
// move in at most a double check.
bool PositionIsPlayable();

} // namespace quorvel
