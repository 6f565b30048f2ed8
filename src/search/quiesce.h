// The quiescence search: the static evaluation as stand-pat, then captures,
// en-passant captures and promotions (all evasions in check) until none is left.
#pragma once

#include <cstdint>

#include "search/variation.h"

namespace quorvel {

inline constexpr int8_t kProbeRequest  = -2; // ttDepth asking the node to probe the table itself
inline constexpr int8_t kNoTableResult = -1;

// The stand-pat score of a capture-search node: the static evaluation, tightened by a
// table result (passed in, or probed for on request) when the side to move has a move
// and is not in check.
int16_t StandPat(int8_t ttDepth, int16_t ttValue, uint8_t ttFlag, uint32_t ttNodes);

int16_t Quiesce(int16_t alpha, int16_t beta, PathMove** slot, int8_t ttDepth, int16_t ttValue,
    uint8_t ttFlag, uint32_t ttNodes);

} // namespace quorvel
