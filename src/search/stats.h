// Search statistics: what each search counted, the node budget, and the report
// lines printed at the end of a search when the configuration asks for them.
#pragma once

#include <cstdint>

namespace quorvel {

// The table's own counters (reads, hits, writes, collisions) are tableStats, beside
// the table; ResetSearchStats clears them with these.

struct SearchStats {
    uint32_t nodes;
    uint32_t creditedNodes;
    uint32_t interiorNodes;
    uint32_t leafNodes;
    uint32_t quiesNodes;
    uint32_t illegalTtMoves;
};

inline constexpr uint32_t kNoNodeLimit = 0xFFFFFFFFu;

extern SearchStats stats;     // the counters of the current or last search
extern uint32_t    nodeLimit; // node budget; all ones means none

// Sets every counter to 0.
void ResetSearchStats();

// Raises stopSearch when the node budget is spent.
void CheckNodeBudget();

uint32_t CountFilledEntries();
double   TableFillPercent();
uint32_t ExpectedCollisions(uint32_t keys);

// The end-of-search lines. The node line comes before the root store, the table
// lines after it, the generator line last; the driver calls each at its place.
void PrintNodeLine(double elapsedSeconds);
void PrintTableLines();
void PrintGeneratorLine();

} // namespace quorvel
