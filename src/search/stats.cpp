/*
 * Keeps the counters the search raises as it runs, and turns them into a stop signal and the
 * closing report lines. The driver resets them before a search, and the print functions read
 * whatever has accumulated when they are called. Table figures come from scanning the table
 * itself, so they also count entries kept from earlier searches.
 */
#include "search/stats.h"

#include <cmath>
#include <cstdio>

#include "base/report.h"
#include "hash/trans_table.h"
#include "movegen/move_list.h"
#include "search/think.h"

namespace quorvel {

SearchStats stats;
uint32_t    nodeLimit = kNoNodeLimit;

namespace {
uint64_t CountedEntries() {
    // Without a table the size is 0, so the scan below touches no slot and the percentage and
    // estimate return 0.
    if (transTable == nullptr) return 0;
    return uint64_t(1) << (twoLevelTable ? nrTtBits + 1 : nrTtBits);
}
} // namespace

void ResetSearchStats() {
    stats      = SearchStats {};
    tableStats = TableStats {};
}

// Credited nodes don't use up the budget. This only raises the flag; the start of the next search
// lowers it.
void CheckNodeBudget() {
    if (nodeLimit != kNoNodeLimit && stats.nodes - stats.creditedNodes >= nodeLimit) stopSearch = 1;
}

uint32_t CountFilledEntries() {
    const uint64_t size   = CountedEntries();
    const int      levels = twoLevelTable ? 2 : 1;
    uint32_t       filled = 0;
    // The size covers both levels, so the index runs over half of it: 2048 entries in two levels
    // give 1024 indexes with two slots each.
    for (uint64_t i = 0; i < size / levels; ++i)
        for (int level = 0; level < levels; ++level)
            filled += (TableSlot(uint32_t(i), level).tag & 3) != 0;
    return filled;
}

double TableFillPercent() {
    const uint64_t size = CountedEntries();
    return size == 0 ? 0.0 : CountFilledEntries() * 100.0 / double(size);
}

uint32_t ExpectedCollisions(uint32_t keys) {
    const double x = double(keys), s = double(CountedEntries());
    if (s == 0.0) return 0;
    // Keys spread at random over s slots fill about s * (1 - e^(-x/s)) of them; the rest collide.
    // For 1024 keys in 1024 slots that gives 376.
    return uint32_t(x - s * (1.0 - std::exp(-x / s)));
}

void PrintNodeLine(double elapsedSeconds) {
    const unsigned long rate = (stats.nodes == 0 || elapsedSeconds == 0.0)
        ? 0
        : (unsigned long)(double(stats.nodes) / elapsedSeconds);
    ReportFormat(ReportKind::kTableReport, "%lu nodes (int:%lu, leaf:%lu, quies:%lu), %lu n/s\n",
        (unsigned long)stats.nodes, (unsigned long)stats.interiorNodes,
        (unsigned long)stats.leafNodes, (unsigned long)stats.quiesNodes, rate);
}

void PrintTableLines() {
    const uint32_t filled = CountFilledEntries();
    const double   hitRate
        = tableStats.reads == 0 ? 0.0 : tableStats.hits * 100.0 / double(tableStats.reads);
    ReportFormat(ReportKind::kTableReport,
        "%lu filled (%5.2f%%), %lu reads, %lu hits (%5.2f%%) %lu writes\n", (unsigned long)filled,
        TableFillPercent(), (unsigned long)tableStats.reads, (unsigned long)tableStats.hits,
        hitRate, (unsigned long)tableStats.writes);
    // Filled slots plus collisions stand for the number of keys stored.
    ReportFormat(ReportKind::kTableReport, "%lu collisions, %lu expected\n",
        (unsigned long)tableStats.collisions,
        (unsigned long)ExpectedCollisions(filled + tableStats.collisions));
}

void PrintGeneratorLine() {
    const double average
        = generatorCalls == 0 ? 0.0 : double(movesGenerated) / double(generatorCalls);
    ReportFormat(ReportKind::kTableReport, "%lu moves in %lu times (%5.2f)\n",
        (unsigned long)movesGenerated, (unsigned long)generatorCalls, average);
}

} // namespace quorvel
