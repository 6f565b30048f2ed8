// The command loop: reads the GUI's lines, dispatches them by their first word,
// hands move words to move input, and runs the engine's turn between lines. It
// owns the protocol state that the rest of the engine reads.
#pragma once

#include <cstdint>

namespace quorvel {

inline constexpr int kLineBufferSize = 256; // 255 characters and a NUL per read

extern char    inputLine[kLineBufferSize];   // the line last read, with its line feed
extern char    commandWord[kLineBufferSize]; // its first word; also the engine's move text
extern int     forceMode;                    // the engine does not start thinking by itself
extern uint8_t computerSide;                 // colour the engine plays
extern int     analyzeMode;                  // set by analyze, cleared by exit
extern int     xboardMode;                   // set by xboard; no prompt while set
extern int     icsMode;                      // tellics lines are printed while set
extern int     engineInitialised;            // InitialiseEngine has run at least once
extern int     receivedMoveCount;            // moves accepted from the GUI, plus one per black
extern int     blackToMoveHint;              // a2a3 arrived before any move was counted
extern int     positionEdited;               // a position was set up with edit
extern int32_t moveTimeBudget;               // milliseconds the next search may start iterations in
extern int32_t engineClock;         // engine's clock from time (centiseconds), base from level
extern int32_t clockIncrement;      // the increment from level
extern int32_t memorySize;          // the last value of memory
extern int16_t bestScore;           // score of the move chosen by the last search
extern bool    ponderSearchRunning; // the search running is on the opponent's time

// Runs the loop until the end of input or the end of a game by resignation or claim.
void CommandLoop();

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
