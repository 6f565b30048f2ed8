// Lines that arrived while the engine was thinking and wait for the search to end:
// the command loop, and the editor inside it, take them before anything new from the
// input, in the order they came, so a GUI's commands keep their order around a move.
#pragma once

#include "game/session.h"

namespace quorvel {

inline constexpr int kMaxPendingLines = 256; // past this, input stays in the stream

// Keeps a line for after the search. Returns false, keeping nothing, when full.
bool KeepLine(const char* line);

// Whether lines are kept, and whether no more fit.
bool HasPendingLines();
bool PendingLinesFull();

// The next line for the command loop or the editor: the oldest kept line, else one
// read from the input. Returns false at the end of input.
bool NextCommandLine(char line[kLineBufferSize]);

// Drops every kept line.
void ClearPendingLines();

} // namespace quorvel
