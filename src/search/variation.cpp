#include "search/variation.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "base/memory_marks.h"
#include "base/platform.h"
#include "base/report.h"
#include "base/settings.h"
#include "position/game_state.h"
#include "search/clock.h"
#include "search/stats.h"
#include "search/think.h"

namespace quorvel {

uint16_t pathMoveCount;

namespace {
// Variation nodes come from a free stack of slots that are taken from the general
// allocator only when the stack is empty and never given back: the search frees and
// allocates nodes at every improvement, and a reused slot is one the cache still
// holds. Under the address sanitizer a free slot's node stays poisoned, so a read
// after FreePath is still reported.
struct PathSlot {
    PathSlot* nextFree;
    PathMove  node;
};

PathSlot* freeSlots = nullptr;

PathSlot* SlotOf(PathMove* node) {
    return reinterpret_cast<PathSlot*>(reinterpret_cast<char*>(node) - offsetof(PathSlot, node));
}

constexpr int         kPathColumns = 6;
constexpr const char* kRowIndent   = "\n                     "; // a newline and 21 blanks
constexpr const char* kEmptyColumn = "        ";

void PrintLineBody(int v, const PathMove* chain) {
    ReportFormat(ReportKind::kThinking, "%d ", v);
    ReportFormat(ReportKind::kThinking, "%d ", int(ElapsedSeconds() * 100));
    ReportFormat(ReportKind::kThinking, "%lu ", (unsigned long)stats.nodes);
    PrintPath(chain);
}
} // namespace

PathMove* NewPathMove(const Move& m) {
    PathSlot* slot = freeSlots;
    if (slot != nullptr) {
        freeSlots = slot->nextFree;
        QUORVEL_UNPOISON(&slot->node, sizeof(PathMove));
    } else {
        slot = static_cast<PathSlot*>(std::malloc(sizeof(PathSlot)));
        if (slot == nullptr) AllocationFailed();
    }
    PathMove* node = &slot->node;
    node->next     = nullptr;
    ++pathMoveCount;
    FormatMoveText(m, node->text);
    node->move = m;
    return node;
}

void FreePath(PathMove* chain) {
    while (chain != nullptr) {
        PathMove* next = chain->next;
        PathSlot* slot = SlotOf(chain);
        QUORVEL_POISON(chain, sizeof(PathMove));
        slot->nextFree = freeSlots;
        freeSlots      = slot;
        --pathMoveCount;
        chain = next;
    }
}

void PrintPath(const PathMove* chain) {
    if (chain == nullptr) return;
    int n = 0;
    for (const PathMove* p = chain; p != nullptr; p = p->next, ++n) {
        if (n != 0 && n % kPathColumns == 0) Report(ReportKind::kThinking, kRowIndent);
        ReportFormat(ReportKind::kThinking, "%-8s", p->text);
    }
    for (int i = 0; i < (kPathColumns - n % kPathColumns) % kPathColumns; ++i)
        Report(ReportKind::kThinking, kEmptyColumn);
}

void PrintThinkingLine(int d, int v, const PathMove* chain) {
    if (!settings.showThinking) return;
    const int shown = (d >= 1 && d <= 31) ? d : 0;
    ReportFormat(ReportKind::kThinking, "%2d ", shown);
    PrintLineBody(v, chain);
    if (positionEdited && shortestMateFound)
        ReportFormat(ReportKind::kThinking, " (%s)", "--> Shortest mate found!");
    Report(ReportKind::kThinking, "\n");
    if (icsMode) {
        ReportFormat(ReportKind::kThinking, "tellics whisper kibitz %2d ", shown);
        PrintLineBody(v, chain);
        Report(ReportKind::kThinking, "\n");
    }
}

} // namespace quorvel
