// The reset of in-process drivers (fuzz targets, tests): every process-wide variable
// of the engine, from the settings up to both front ends, back at its value at
// process start.
#pragma once

namespace quorvel {

// Puts every process-wide variable of the engine back to its value at process start:
// settings, protocol state, board and ply stack, keys, tables, census, endgame and
// draw state, counters, search state, and frees the transposition table. In-process
// drivers (fuzz targets, tests) call it between runs. The input stream, the exit
// mode and a pinned seed are the driver's own choices and are left as they are.
void ResetEngineState();

} // namespace quorvel
