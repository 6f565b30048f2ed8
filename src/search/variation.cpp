#include "search/variation.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/memory_marks.h"
#include "base/platform.h"
#include "base/report.h"
#include "base/settings.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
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

void PrintCoordinatePath(const PathMove* chain) {
    // Formed from the moves, not the texts: a capture search's mark has no place here.
    for (const PathMove* p = chain; p != nullptr; p = p->next) {
        char text[kMoveTextSize];
        FormatCoordinateMove(p->move, text);
        ReportFormat(ReportKind::kThinking, p == chain ? "%s" : " %s", text);
    }
}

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
    SetPathMove(node, m);
    return node;
}

void SetPathMove(PathMove* node, const Move& m) {
    node->move    = m;
    node->context = CurrentTextContext(m);
    node->text[0] = '\0';
    node->marks   = 0;
}

// A mark on a formed text works on the text; before that it is noted, and the text takes
// the noted marks when it is formed. Marking shifts the text one place to the right
// behind a dot, dropping the last character; unmarking shifts it back and puts a blank
// last. So a text marked, unmarked and marked again reads as marked once, and a text
// unmarked after a mark keeps a blank for its last character. (The two stay out of line:
// inlined into a caller that makes its own nodes, GCC 12 takes the text for a region of
// no size and warns about the shifts.)
const char* PathText(const PathMove* node) {
    char* const text = node->text;
    if (text[0] != '\0') return text;
    FormatInContext(node->move, node->context, text);
    if (node->marks & kMarkCutLastCharacter) text[kMoveTextSize - 2] = ' ';
    if (node->marks & kMarkedQuiescent) {
        std::memmove(text + 1, text, kMoveTextSize - 2);
        text[0]                 = '.';
        text[kMoveTextSize - 1] = '\0';
    }
    node->marks = 0;
    return text;
}

[[gnu::noinline]] void MarkQuiescent(PathMove* node) {
    if (node == nullptr) return;
    char* const text = node->text;
    if (text[0] == '\0') {
        node->marks |= kMarkedQuiescent;
        return;
    }
    if (text[0] == '.') return;
    std::memmove(text + 1, text, kMoveTextSize - 2);
    text[0]                 = '.';
    text[kMoveTextSize - 1] = '\0';
}

[[gnu::noinline]] void UnmarkQuiescent(PathMove* node) {
    char* const text = node->text;
    if (text[0] == '\0') {
        if (node->marks & kMarkedQuiescent) node->marks = kMarkCutLastCharacter;
        return;
    }
    if (text[0] != '.') return;
    std::memmove(text, text + 1, kMoveTextSize - 2);
    text[kMoveTextSize - 2] = ' ';
    text[kMoveTextSize - 1] = '\0';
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

namespace {
// What replaying a line changes besides the board: the check and pin records and the
// counters that the statistics report, which generating moves sets, and the order of
// the piece lists, in which taking back a capture puts the piece back last (the order
// of generation, and so the search's tree, follows the lists' order).
struct ReplayState {
    PieceEntry  pieceList[kColourCount][kMaxPiecesPerSide];
    uint8_t     pieceIndex[kSquareSlots];
    CheckRecord checkers[kCheckRecords];
    uint8_t     checkCount;
    Square      pinnedSquares[kMaxPiecesPerSide];
    uint8_t     pinnedCount;
    int16_t     pinDirection[kSquareSlots];
    uint32_t    generatorCalls;
    uint32_t    movesGenerated;
};

void SaveReplayState(ReplayState& s) {
    std::memcpy(s.pieceList, pieceList, sizeof pieceList);
    std::memcpy(s.pieceIndex, pieceIndex, sizeof pieceIndex);
    std::memcpy(s.checkers, checkers, sizeof checkers);
    std::memcpy(s.pinnedSquares, pinnedSquares, sizeof pinnedSquares);
    std::memcpy(s.pinDirection, pinDirection, sizeof pinDirection);
    s.checkCount     = checkCount;
    s.pinnedCount    = pinnedCount;
    s.generatorCalls = generatorCalls;
    s.movesGenerated = movesGenerated;
}

void RestoreReplayState(const ReplayState& s) {
    std::memcpy(pieceList, s.pieceList, sizeof pieceList);
    std::memcpy(pieceIndex, s.pieceIndex, sizeof pieceIndex);
    std::memcpy(checkers, s.checkers, sizeof checkers);
    std::memcpy(pinnedSquares, s.pinnedSquares, sizeof pinnedSquares);
    std::memcpy(pinDirection, s.pinDirection, sizeof pinDirection);
    checkCount     = s.checkCount;
    pinnedCount    = s.pinnedCount;
    generatorCalls = s.generatorCalls;
    movesGenerated = s.movesGenerated;
}
} // namespace

void CutAtIllegalMove(PathMove*& chain) {
    if (chain == nullptr) return;
    ReplayState saved;
    SaveReplayState(saved);
    int        made = 0;
    PathMove** link = &chain;
    while (*link != nullptr && pathLength + 1 < kPlyStackSize && IsLegalMove((*link)->move)) {
        MakeMove((*link)->move);
        ++made;
        link = &(*link)->next;
    }
    FreePath(*link);
    *link = nullptr;
    for (; made > 0; --made) UnmakeMove();
    RestoreReplayState(saved);
}

void PrintPath(const PathMove* chain) {
    if (chain == nullptr) return;
    if (settings.coordinateMoves) {
        PrintCoordinatePath(chain);
        return;
    }
    int n = 0;
    for (const PathMove* p = chain; p != nullptr; p = p->next, ++n) {
        if (n != 0 && n % kPathColumns == 0) Report(ReportKind::kThinking, kRowIndent);
        ReportFormat(ReportKind::kThinking, "%-8s", PathText(p));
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
