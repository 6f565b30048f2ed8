// The opening book in play: which book file the engine uses, when a move of the
// engine's comes from the book instead of a search, how it is chosen, and how the
// front ends word it.
#pragma once

#include <cstdint>
#include <string>

#include "book/book.h"
#include "position/move.h"

namespace quorvel {

extern std::string bookFileName;     // the book file named (command line, Book File); empty: none
extern bool        ownBookEnabled;   // the book is used (UCI's OwnBook)
extern int         bookRandomToggle; // the GUI's random mode this game; kRandomNotSent before any
extern bool        fixedDepthAsked;  // sd is in force this game: its moves are searched

inline constexpr int kRandomNotSent = -1;

// The file the engine uses when nothing names one: Debian's book when it is installed.
std::string DefaultBookFile();

// At the start of every game: opens the named book when it is not the one open (or
// closes it when the book is off) and reports what it found, in one line.
void PrepareBook();

// A new game forgets the last game's random command and depth limit.
void ForgetBookRequests();

// The random command: toggles the random choice of book moves, as GNU Chess toggles
// its random mode, which a game begins with off. Until a random comes, the
// configuration decides.
void ToggleBookRandom();

// Whether book moves are chosen at random by weight (otherwise the heaviest).
bool BookChoiceAtRandom();

// A book move for the position, when the book holds one; the total weight of the
// position's book moves comes with it.
bool ProbeBook(BookMove& chosen, uint32_t& totalWeight);

// Whether an engine turn under xboard may play from the book: a game move timed by
// the clock, not analysis, nor a fixed depth or time per move.
bool XboardTurnMayUseBook();

// The thinking-style line of a book move under xboard (with thinking output on).
void PrintXboardBookLine(const BookMove& chosen, uint32_t totalWeight);

} // namespace quorvel
