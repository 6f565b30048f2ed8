// What the UCI front end prints: scores in centipawns or mate distances, the
// iteration lines, the best move, and informational text as info string lines. The
// engine's reports (configuration and table remarks, errors) become info string
// lines too, one for each line of their text that is not blank, so that nothing but
// UCI reaches the host.
#pragma once

#include <cstdint>
#include <string>

#include "base/report.h"
#include "position/move.h"
#include "search/variation.h"

namespace quorvel {

inline constexpr int kCentipawnsPerPawn = 100;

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

// The UCI front end's renderer of reports: each line of their texts that is not blank
// goes out as an info string line once it is complete; an error text starts and ends
// a line of its own.
void RenderUciReport(ReportKind kind, const char* text);

// Sends the report line begun and not yet ended, if it is not blank, as a line of its
// own: after a piece of work whose reports end there.
void EndUciReportLine();

} // namespace quorvel
