// The position loader of setboard, the tools and the tests, and from-scratch
// recomputations of the incremental state.
#pragma once

#include <cstdint>
#include <string>

#include "position/keys.h"

namespace quorvel {

// Prepares every table that positions, move generation and the search need, with the
// key generator seeded by the given seconds value; reads no configuration file.
void PrepareEngineTables(int64_t seedSeconds);

// Sets up the position of a FEN string (board, side, castling rights, en-passant
// square) with a key that follows the same invariant as moves do. Refuses malformed or
// impossible input with an error text and leaves the position as it was. With
// halfMoveClock the FEN is held to the rules of a game as a GUI sends it: the move
// counters are checked (both may be left out, as 0 1) and the clock returned there, and
// the side to move may be in check by at most two pieces; without it the counters are
// not read and any number of checks is let through, for the generator's tests.
bool LoadFen(const std::string& fen, std::string& error, int32_t* halfMoveClock = nullptr);

// Sets up the start of a game from a FEN as a GUI or a tool gives it (setboard, UCI
// position fen, the tools), with the one reading of its counters: the position as
// LoadFen sets it up with the counters held to a game's rules, the move path from ply
// 0, and the FEN's half-move clock as the count of the fifty-move rule before ply 0
// (at most a game's length). Refuses what LoadFen refuses, with its error text, and
// leaves the position as it was.
bool SetUpFen(const std::string& fen, std::string& error);

// The position as a FEN string (move counters 0 1).
std::string CurrentFen();

// The key of the current position computed from the board and the ply data.
HashKey ComputeKeyFromScratch();

// Material and piece-square sums of a colour from its pieces.
int32_t MaterialFromScratch(uint8_t colour);
int16_t PositionalFromScratch(uint8_t colour);

// Recomputes the board/list/index invariant, king squares, material and the key (and
// the positional sums when asked) and compares them with the running values. Prints
// what broke and where to standard error.
bool PositionIsConsistent(const char* where, bool checkPositional);

} // namespace quorvel
