// Helpers for the tests: engine set-up in-process, and running the real binary with
// a scripted standard input in a scratch working directory.
#pragma once

#include <string>
#include <vector>

#include "position/move.h"

namespace quorvel::test {

inline constexpr long long kTestSeed = 424242;

// Prepares tables and keys with a fixed seed, restores the source tables and the
// settings, and loads the FEN (the start position when empty). Fails the test on error.
void SetUpPosition(const std::string& fen = "");

// The generated legal moves of the current position, in generation order.
std::vector<Move> LegalMoves();

// Coordinate texts of moves (e2e4, e7e8q).
std::vector<std::string> CoordinateTexts(const std::vector<Move>& moves);

// Finds the legal move with this coordinate text; fails the test when there is none.
Move FindMove(const std::string& coordinates);

// The option that starts the engine without its opening book. The tests of the
// engine's binary start it so (before their own arguments, which may name a book),
// so that what they expect does not depend on whether a book is installed.
inline constexpr const char* kNoBookOption = "-nobook";

// Runs quorvel in a new scratch directory, optionally with a quorvel.ini, feeding
// input on standard input; returns standard output. exitStatus receives the status.
struct RunResult {
    std::string output;
    int         exitStatus    = -1;
    long        peakKilobytes = 0; // the process's peak resident size, from the kernel
};
RunResult RunEngine(const std::string& input, const std::vector<std::string>& args = {},
    const std::string* ini = nullptr, double timeoutSeconds = 60);

// Runs a tool binary with arguments; returns standard output and the exit status.
RunResult RunTool(
    const std::string& binary, const std::vector<std::string>& args, double timeoutSeconds = 120);

// The data directory of the tests.
std::string DataPath(const std::string& name);

// Whether the deep (long) tests were asked for.
bool DeepTestsEnabled();

} // namespace quorvel::test
