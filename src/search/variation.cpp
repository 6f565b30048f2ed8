#include "search/variation.h"

#include <cstdio>
#include <cstdlib>

#include "main/platform.h"
#include "main/settings.h"
#include "protocol/command_loop.h"
#include "search/clock.h"
#include "search/stats.h"
#include "search/think.h"

namespace quorvel {

uint16_t pathMoveCount;

namespace {
constexpr int         kPathColumns = 6;
constexpr const char* kRowIndent   = "\n                     "; // a newline and 21 blanks
constexpr const char* kEmptyColumn = "        ";

void PrintLineBody(int v, const PathMove* chain) {
    std::printf("%d ", v);
    std::printf("%d ", int(ElapsedSeconds() * 100));
    std::printf("%lu ", (unsigned long)stats.nodes);
    PrintPath(chain);
}
} // namespace

PathMove* NewPathMove(const Move& m) {
    PathMove* node = static_cast<PathMove*>(std::malloc(sizeof(PathMove)));
    if (node == nullptr) AllocationFailed();
    node->next = nullptr;
    ++pathMoveCount;
    FormatMoveText(m, node->text);
    node->move = m;
    return node;
}

void FreePath(PathMove* chain) {
    while (chain != nullptr) {
        PathMove* next = chain->next;
        std::free(chain);
        --pathMoveCount;
        chain = next;
    }
}

void PrintPath(const PathMove* chain) {
    if (chain == nullptr) return;
    int n = 0;
    for (const PathMove* p = chain; p != nullptr; p = p->next, ++n) {
        if (n != 0 && n % kPathColumns == 0) std::printf("%s", kRowIndent);
        std::printf("%-8s", p->text);
    }
    for (int i = 0; i < (kPathColumns - n % kPathColumns) % kPathColumns; ++i)
        std::printf("%s", kEmptyColumn);
}

void PrintThinkingLine(int d, int v, const PathMove* chain) {
    if (!settings.showThinking) return;
    const int shown = (d >= 1 && d <= 31) ? d : 0;
    std::printf("%2d ", shown);
    PrintLineBody(v, chain);
    if (positionEdited && shortestMateFound) std::printf(" (%s)", "--> Shortest mate found!");
    std::printf("\n");
    if (icsMode) {
        std::printf("tellics whisper kibitz %2d ", shown);
        PrintLineBody(v, chain);
        std::printf("\n");
    }
}

} // namespace quorvel
