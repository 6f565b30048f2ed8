// Move input: turns a coordinate word from the GUI into one of the legal moves of
// the current position by rewriting it into the engine's move-text form and
// matching it as a prefix against the text of every generated move.
#pragma once

namespace quorvel {

extern int skipEmptyMove; // the first empty word after an initialisation is passed over

// Rewrites commandWord and plays the first legal move whose text begins with it;
// prints the protocol's error line when none does. Returns whether a move was played.
bool ParseMove();

// The same match without any message, for words that are only played when legal.
bool ParseMoveSilently();

} // namespace quorvel
