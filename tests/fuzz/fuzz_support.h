// Shared set-up of the libFuzzer targets: the engine runs in-process with its output
// thrown away, every input starts from the state of a freshly started process, and
// searches stay small so that one input costs milliseconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace quorvel::fuzz {

inline constexpr int64_t  kFuzzSeed      = 424242; // key generator seed for every input
inline constexpr int      kFuzzTableBits = 16;     // 2^16 entries, about 1.3 MB
inline constexpr int      kFuzzDepthCap  = 2;      // iterations any search may run
inline constexpr uint32_t kFuzzNodeLimit = 20000;  // node budget of any search
inline constexpr int32_t  kFuzzTimeLimit = 20;     // milliseconds a search may start iterations in

// Once per process: output to /dev/null, quit and fatal errors by exception, a pinned
// key seed; the working directory must hold no configuration file.
void InitialiseFuzzing();

// Before each input: every process-wide variable back to its value at process start.
void StartInput();

// Keeps the next search small whatever the input asked for (sd, st, time, new, memory).
void LimitSearch();

// Opens the bytes as the engine's input stream (closed by the caller with fclose).
FILE* OpenAsInput(const uint8_t* data, size_t size);

// Aborts with a message when the position's running state (board, lists, king
// squares, material totals, key) disagrees with a recomputation. The positional sums
// carry the capture and castling bonuses and are never recomputable.
void CheckPosition(const char* where);

// Aborts when a move list or a variation node outlived its owner.
void CheckNothingAllocated(const char* where);

} // namespace quorvel::fuzz
