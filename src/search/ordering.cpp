#include "search/ordering.h"

namespace quorvel {

uint16_t historyTable[kColourCount][kSquareSlots][kSquareSlots];

bool MoveBetter(const Move& x, const Move& y) {
    const Square r  = lastMoveTo;
    const bool   xr = x.to == r, yr = y.to == r;
    if (!(xr && yr)) {
        // 2. Recaptures first
        if (xr) return true;
        if (yr) return false;
        // 3. - 4. Promotions, then victims
        if (x.promotion != y.promotion) return x.promotion > y.promotion;
        if (x.captured != y.captured) return x.captured > y.captured;
    }
    // 5. Smaller mover first
    const Piece px = board[x.from], py = board[y.from];
    if (px != py) return px < py;
    // 6. History
    return historyTable[sideToMove][x.from][x.to] > historyTable[sideToMove][y.from][y.to];
}

void SiftMoveHeap(Move* list, int i, int last) {
    const Move e = list[i];
    for (;;) {
        int c = 2 * i + 1;
        if (c > last) break;
        if (c < last && MoveBetter(list[c + 1], list[c])) ++c;
        if (!MoveBetter(list[c], e)) break;
        list[i] = list[c];
        i       = c;
    }
    list[i] = e;
}

void RewardHistory(uint8_t side, const Move& m, int depth) {
    const uint32_t bonus = depth >= 0 && depth < 32 ? (uint32_t(1) << depth) : 0;
    uint16_t&      h     = historyTable[side][m.from][m.to];
    h                    = uint16_t(h + bonus);
}

} // namespace quorvel
