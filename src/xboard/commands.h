// The xboard command table: each command word with its handler. A handler returns
// false when the word is not a command in the current state, so that the line goes on
// to the later entries and move input.
#pragma once

namespace quorvel {

// Runs the handler of the command the word names; returns false when no entry takes
// the line.
bool RunCommand(const char* word, const char* line);

} // namespace quorvel
