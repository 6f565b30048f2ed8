// The command loop: reads the GUI's lines, dispatches them by their first word,
// hands move words to move input, and runs the engine's turn between lines.
#pragma once

#include <cstdint>

#include "game/session.h"
#include "position/game_state.h"
#include "search/clock.h"

namespace quorvel {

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

// Whether the line goes to move input when no command word takes it: it holds none of
// the characters that no move word contains.
bool IsMoveLine(const char* line);

// Copies the first blank-delimited word of the line into word (empty when none).
void FirstWord(const char* line, char word[kLineBufferSize]);

// Handles one line as the loop does: the prompt, the command table, move input.
void HandleLine(const char* line);

// Whether a line may be handled while the search on the opponent's time goes on.
bool LeavesPonderRunning(const char* word);

// Handles a line that came while a search on the opponent's time is open: a line that
// leaves it running is handled as ever; of the others, one that plays the expected
// move keeps the search for the engine's turn, and any other drops it.
void HandleLineWhilePondering(const char* line);

// Restores the protocol state to its values at process start.
void ResetProtocolState();

} // namespace quorvel
