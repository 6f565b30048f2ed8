// Preparation of a new game: configuration, transposition table, keys, board and
// its tables, letters, material values, the start position and the table scaling.
#pragma once

namespace quorvel {

// Runs the whole sequence; every new game repeats it.
void InitialiseEngine();

// The steps of InitialiseEngine around the configuration file, for a front end that
// lays settings of its own over the file's: it forgets the last game, reads the file,
// applies its settings, then prepares the new game.
void ForgetLastGame();
void PrepareNewGame();

} // namespace quorvel
