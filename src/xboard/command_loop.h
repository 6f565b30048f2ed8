// The xboard command loop and its turn logic: reads the GUI's lines, hands them to the
// command table or to move input, and between lines runs the engine's turn, analysis
// and pondering. The table is in commands, the words that set the search's limits in
// time_words, what the engine hears while it thinks in search_input.
#pragma once

#include <cstdint>

#include "game/session.h"
#include "position/game_state.h"
#include "search/clock.h"

namespace quorvel {

// A colour word names the sides but leaves starting to think to go or to the next
// move: xboard sends black, then white, then go before the engine's first move as
// White, and each colour word alone would otherwise have set the engine moving.
extern int  heldByColourWord;
extern bool analysisPending; // analysis mode has a position that is not being searched

// Moves, edit, setboard and analyze before the first new still need the square tables,
// keys and piece values that only initialisation builds; without them the board is
// empty, has no moves and reads as a stalemate. Force mode stays as it was.
void EnsureInitialised();

// Analysis searches the position until a line interrupts it, or until its depth
// limit or its budget ends it; then it waits for the position to change. Every
// search of the analysis gets the whole analysis budget.
void RunAnalysis();

// Whether the loop runs the engine's turn now: the engine plays the side to move, it
// is not in force mode, and no colour word since the last go or move holds it back.
bool EngineIsToMove();

// Runs the loop, starting with the first line already read, until the end of input or
// the end of a game by resignation or claim.
void CommandLoop(const char* firstLine);

// The loop itself, without setting force mode first (CommandLoop does): while it
// runs, the search hears the input through it.
void ServeCommands();

// Handles one line as the loop does: the prompt, the command table, move input.
void HandleLine(const char* line);

// Restores the protocol state to its values at process start.
void ResetProtocolState();

} // namespace quorvel
