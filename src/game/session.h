// The session with the GUI as game control and both front ends share it: the line
// last read and its first word (also the engine's move text), the protocol switches
// that game control reads, the score of the last search, and the end of the process
// when quit came during a search.
#pragma once

#include <cstdint>

#include "base/line_reader.h"

namespace quorvel {

inline constexpr int kLineBufferSize = kInputPiece + 1; // a piece and its NUL

extern char    inputLine[kLineBufferSize];   // the line last read, with its line feed
extern char    commandWord[kLineBufferSize]; // its first word; also the engine's move text
extern int     xboardMode;                   // set by xboard; no prompt while set
extern int     engineInitialised;            // InitialiseEngine has run at least once
extern int     blackToMoveHint;              // a2a3 arrived before any move was counted
extern int32_t memorySize;                   // the last value of memory
extern int16_t bestScore;                    // score of the move chosen by the last search
extern bool    ponderSearchRunning;          // the search running is on the opponent's time
extern bool    quitHeard;                    // quit came during a search: end once it has unwound

// The goodbye of the quit command.
void SayTerminating();

// How many move lists and path moves are allocated (all given back at a clean end).
void PrintAllocationCounts();

// After a search: when quit came during it, handles the quit now that the search has
// given back all it held.
void EndIfQuitHeard();

} // namespace quorvel
