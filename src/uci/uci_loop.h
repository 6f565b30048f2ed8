// The UCI front end: the loop that reads the host's lines when the first command was
// "uci", its command table, the game start that lays the host's options over the
// configuration file, and the lines that arrive while the engine searches.
#pragma once

#include <string>

namespace quorvel {

// Whether a line is the uci command that chooses this protocol.
bool IsUciCommand(const char* line);

// Handles the first line, then reads and handles lines until quit or the end of input,
// and ends the process.
[[noreturn]] void UciLoop(const char* firstLine);

// The loop's steps: the start with the first line, then one line at a time (a line
// kept from a search first); the step returns false after quit or at the end of input.
void StartUci(const char* firstLine);
bool RunNextUciLine();

// Makes the UCI front end the one speaking (the start does it first): the engine's
// reports are rendered as info string lines, and it writes no separating empty lines.
// ResetUciState gives the reports back to the renderer registered before.
void EnterUci();

// Handles one whole line as the loop does.
void HandleUciLine(const std::string& line);

// Handles a line that arrived during a search: stop and quit end the search, isready
// is answered at once, ponderhit turns pondering into the timed search, and anything
// else waits until the search has ended.
void HandleUciLineDuringSearch(const std::string& line);

// Reads one whole line of any length (without its line feed; the part past 64 KB is
// dropped). Returns false at the end of input.
bool ReadUciLine(std::string& line);

// Puts the front end's own state back to its values at process start.
void ResetUciState();

} // namespace quorvel
