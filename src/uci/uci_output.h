// What the UCI front end prints: scores in centipawns or mate distances, the
// iteration lines, the best move, and informational text as info string lines. The
// engine's own remarks (configuration and table reports) are caught while a piece of
// work runs and passed on as info string lines, so that nothing but UCI reaches the host.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "position/move.h"
#include "search/variation.h"

namespace quorvel {

inline constexpr int         kCentipawnsPerPawn = 100;
inline constexpr const char* kUciRemarkPrefix   = "info string "; // the engine's diagnostics

// The score words of an info line for a score in the engine's units from the side to
// move's view: "cp C" with 100 for the pawn value in force, or "mate M" in moves,
// negative when the side to move is mated.
std::string UciScoreText(int score);

// A move in coordinate notation (e2e4, e1g1, e7e8q); "0000" for no move.
std::string UciMoveText(const Move& move);

// One info line of an iteration: depth, score, time in ms, nodes, speed, the variation.
void PrintUciIteration(int depth, int score, const PathMove* chain);

// bestmove, with the ponder move when there is one.
void PrintBestMove(const Move& move, const Move* ponder);

// An info string line.
void PrintInfoString(const std::string& text);

// Runs the work with standard output caught; every line it printed that is not blank
// then goes out as an info string line.
void RunWithRemarksAsInfo(const std::function<void()>& work);

} // namespace quorvel
