// The static evaluation: mate and stalemate, no stand-pat while in check, and
// otherwise the material and piece-square balance.
#pragma once

#include <cstdint>

namespace quorvel {

inline constexpr int16_t kInfinity  = 16000; // beyond every score
inline constexpr int16_t kMateScore = 10000; // a mate at the root; each ply from it costs one

// The score of the current position for the side to move, which has a legal move or
// not: a mated side scores its distance from the search root minus kMateScore, a
// stalemate 0, a side in check -kInfinity (it may not stand pat), and otherwise the
// material and piece-square balance, truncated to 16 bits.
int16_t Evaluate(bool hasLegalMove);

} // namespace quorvel
