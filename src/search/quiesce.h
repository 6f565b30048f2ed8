// The quiescence search: the static evaluation as stand-pat, then captures,
// en-passant captures and promotions (all evasions in check) until none is left.
#pragma once

#include <cstdint>

#include "search/variation.h"

namespace quorvel {

int16_t Quiesce(int16_t alpha, int16_t beta, PathMove** slot, int8_t ttDepth, int16_t ttValue,
    uint8_t ttFlag, uint32_t ttNodes);

} // namespace quorvel
