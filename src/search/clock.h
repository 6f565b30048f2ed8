// Time management: the budget that the protocol's clock commands set, turned into a
// deadline at every search start and tested between iterations only.
#pragma once

#include <cstdint>

namespace quorvel {

inline constexpr int32_t kDepthOnlyBudget = 33554432; // 2^25 ms, for depth-limited searches
inline constexpr int32_t kAnalyzeBudget   = 10000000;

extern int64_t searchDeadline;  // NowMs at the search start plus the budget
extern double  searchStartTime; // wall clock in seconds at the search start

// Clamps a budget computed in 64 bits to the 32-bit range.
int32_t ClampBudget(int64_t ms);

void   ApplyTimeCommand(int32_t centiseconds); // time N
void   ApplyMoveTimeCommand();                 // st N (after N is read into the budget)
void   ApplyMoveTimeMs(int32_t ms);            // a fixed time per move given in ms
void   ApplyGoCommand();                       // go
double ElapsedSeconds();                       // wall clock minus searchStartTime
bool   DeadlineReached();

} // namespace quorvel
