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

// Puts every process-wide variable of the engine back to its value at process start:
// settings, protocol state, board and ply stack, keys, tables, census, endgame and
// draw state, counters, search state, and frees the transposition table. In-process
// drivers (fuzz targets, tests) call it between runs. The input stream, the exit
// mode and a pinned seed are the driver's own choices and are left as they are.
void ResetEngineState();

} // namespace quorvel
