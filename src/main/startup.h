// The program's entry: stream set-up, the interrupt handler, the hash-size options,
// the banner and the first prompt, the command loop, and the allocation counters.
#pragma once

namespace quorvel {

inline constexpr const char* kEngineVersion = "3.05wb KV";

// Applies the hash-size and book options of the command line to the settings.
void ReadOptions(int argc, const char* const* argv);

void PrintBanner();

void PrintAllocationCounts();

// Everything main does; returns the exit status (always 0).
int RunEngine(int argc, const char* const* argv);

} // namespace quorvel
