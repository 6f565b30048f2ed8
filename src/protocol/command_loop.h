// The command loop: reads the GUI's lines, dispatches them by their first word,
// hands move words to move input, and runs the engine's turn between lines. It
// owns the protocol state that the rest of the engine reads.
#pragma once

#include <cstdint>

#include "position/game_state.h"
#include "search/clock.h"

namespace quorvel {

inline constexpr int         kLineBufferSize  = 256;  // 255 characters and a NUL per read
inline constexpr const char* kGuiRemarkPrefix = "# "; // a GUI shows such lines as comments

extern char    inputLine[kLineBufferSize];   // the line last read, with its line feed
extern char    commandWord[kLineBufferSize]; // its first word; also the engine's move text
extern int     xboardMode;                   // set by xboard; no prompt while set
extern int     engineInitialised;            // InitialiseEngine has run at least once
extern int     blackToMoveHint;              // a2a3 arrived before any move was counted
extern int32_t memorySize;                   // the last value of memory
extern int16_t bestScore;                    // score of the move chosen by the last search
extern bool    ponderSearchRunning;          // the search running is on the opponent's time

// Whether the loop runs the engine's turn now: the engine plays the side to move, it
// is not in force mode, and no colour word since the last go or move holds it back.
bool EngineIsToMove();

// Runs the loop, starting with the first line already read, until the end of input or
// the end of a game by resignation or claim.
void CommandLoop(const char* firstLine);

// The loop itself, without setting force mode first (CommandLoop does): while it
// runs, the search hears the input through it.
void ServeCommands();

// Registers (or removes) the loop as the front end the search hears input through.
void HearInputDuringSearches(bool on);

// After a search: when quit came during it, handles the quit now that the search has
// given back all it held.
void EndIfQuitHeard();

// Whether the line goes to move input when no command word takes it: it holds none of
// the characters that no move word contains.
bool IsMoveLine(const char* line);

// Copies the first blank-delimited word of the line into word (empty when none).
void FirstWord(const char* line, char word[kLineBufferSize]);

// Handles one line as the loop does: the prompt, the command table, move input.
void HandleLine(const char* line);

// Restores the protocol state to its values at process start.
void ResetProtocolState();

} // namespace quorvel
