/*
 * Heap-sorts the root moves best first by repeatedly swapping the worst to the end, and brings the
 * table's move to the front; a sort after that could displace it again.
 */
#include "search/root_order.h"

#include <utility>

#include "hash/trans_table.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/stats.h"

namespace quorvel {

void SiftRootHeap(Move* list, int k, int bound) {
    const Move x = list[k];
    int        a = k;
    for (;;) {
        int c = 2 * a + 1;
        if (c > bound) break;
        if (c < bound && MoveBetter(list[c], list[c + 1])) ++c;
        if (!MoveBetter(x, list[c])) break;
        list[a] = list[c];
        a       = c;
    }
    list[a] = x;
}

void SortRootMoves(Move* list, int n) {
    const int last = n - 1;
    // Stops at k = 1, since the next loop begins by sifting the root; for n = 5 only k = 1 is
    // sifted here.
    for (int k = n / 2 - 1; k >= 1; --k) SiftRootHeap(list, k, last);
    for (int i = last; i >= 1; --i) {
        SiftRootHeap(list, 0, i);
        std::swap(list[0], list[i]);
    }
}

void FetchTableMove(Move* list, int n) {
    if (!transpo) return;
    ProbeResult tt;
    if (!ProbeTable(keyHistory[pathLength], tt)) return;
    if (!TableMoveFits(tt.move)) {
        char text[kMoveTextSize];
        FormatMoveText(tt.move, text);
        PrintTableMoveDiagnostic("Illegal move: %s\n", text);
        stats.illegalTtMoves = 1;
        return;
    }
    if (!UseTtMove) return;
    for (int i = 0; i < n; ++i) {
        if (list[i] == tt.move) {
            const Move m = list[i];
            // Shifting, unlike a swap, keeps the order of the rest: a b c d with c from the table
            // becomes c a b d.
            for (int j = i; j > 0; --j) list[j] = list[j - 1];
            list[0] = m;
            return;
        }
    }
}

} // namespace quorvel
