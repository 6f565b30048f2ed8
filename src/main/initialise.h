// Preparation of a new game: configuration, transposition table, keys, board and
// its tables, letters, material values, the start position and the table scaling.
#pragma once

namespace quorvel {

// Runs the whole sequence; every new game repeats it.
void InitialiseEngine();

} // namespace quorvel
