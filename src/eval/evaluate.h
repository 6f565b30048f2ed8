// The static evaluation: mate and stalemate, no stand-pat while in check, and
// otherwise the material and piece-square balance, tightened by a table result.
#pragma once

#include <cstdint>

namespace quorvel {

inline constexpr int8_t kProbeRequest  = -2; // ttDepth asking Evaluate to probe itself
inline constexpr int8_t kNoTableResult = -1;

// The score of the current position for the side to move.
int16_t Evaluate(int8_t ttDepth, int16_t ttValue, uint8_t ttFlag, uint32_t ttNodes);

} // namespace quorvel
