// What the xboard front end hears while the engine thinks: the lines that act at
// once, the lines kept for after the move, the status line, and the lines that come
// while a search on the opponent's time is open.
#pragma once

namespace quorvel {

// Registers (or removes) the xboard front end as the one the search hears input
// through.
void HearInputDuringSearches(bool on);

// The status line of a search in progress: elapsed centiseconds, nodes, depth, root
// moves left and in all, and the root move being searched.
void PrintSearchStatus();

// Whether a line may be handled while the search on the opponent's time goes on.
bool LeavesPonderRunning(const char* word);

// Handles a line that came while a search on the opponent's time is open: a line that
// leaves it running is handled as ever; of the others, one that plays the expected
// move keeps the search for the engine's turn, and any other drops it.
void HandleLineWhilePondering(const char* line);

} // namespace quorvel
