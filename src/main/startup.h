// The program's entry: stream set-up, the interrupt handler, the hash-size options,
// the banner and the first prompt, and the command loop of the protocol chosen.
#pragma once

namespace quorvel {

// Applies the hash-size and book options of the command line to the settings.
void ReadOptions(int argc, const char* const* argv);

void PrintBanner();

// Everything main does; returns the exit status (always 0).
int RunEngine(int argc, const char* const* argv);

} // namespace quorvel
