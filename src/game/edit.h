// Position editing: the edit command takes over the input until a full stop and
// places the pieces the GUI lists, White's first and Black's after a colour switch;
// setboard sets up the whole position of a FEN at once.
#pragma once

namespace quorvel {

extern int editedPositionPlayable; // the last edited position is a legal chess position
extern int setUpRefused; // the last setboard was refused: the GUI's board is not the engine's

// Reads the editing lines from the input and sets up the position they describe.
void EditPosition();

// Sets up the position of a FEN, with its side to move, castling rights, en-passant
// square and half-move clock; the move path starts there. A FEN that is malformed or
// no legal position is refused with "tellusererror Illegal position": the position
// stays as it was, but counts as not playable until the next new, edit or setboard.
void SetBoard(const char* fen);

// Checks a placement text (colour, piece, file, rank; or colour, file, rank for a
// pawn) and places the piece.
void PlacePieceText(const char* text);

// Whether the current position can be searched and played: one king of each colour,
// no pawn on a first or last rank, the side not to move not in check and the side to
// move in at most a double check.
bool PositionIsPlayable();

} // namespace quorvel
