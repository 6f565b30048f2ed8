#include "search/ordering.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace quorvel {

uint64_t historyRewards[kColourCount];

namespace {

// The comparison as one number: a move goes before another exactly when its key is
// the larger. From the top: the recapture bit; promotion and victim, which count only
// for moves that are not recaptures (two recaptures are told apart by mover and
// history alone); the mover, inverted so that the smaller piece ranks higher; the
// history counter in the low 16 bits. The key is computed without branches, for the
// order of two moves is close to random and a mispredicted branch costs more than
// the few instructions of the key; history is read as it is at the time of the call.
constexpr int      kMaterialShift  = 32;
constexpr int      kMoverShift     = 16;
constexpr int      kRecaptureShift = 48;
constexpr uint64_t kMaterialMask   = uint64_t(0xFFFF) << kMaterialShift;

// Where a move's bytes lie as victim and promotion at bits 32 to 47 of the move read
// as one 64-bit word, the key takes them in place with one mask.
constexpr bool kMaterialInPlace = sizeof(Move) == sizeof(uint64_t) && offsetof(Move, captured) == 4
    && offsetof(Move, promotion) == 5 && std::endian::native == std::endian::little;

// Promotion above victim, at bits 32 to 47.
inline uint64_t MaterialBits(const Move& m) {
    if constexpr (kMaterialInPlace) {
        uint64_t word;
        std::memcpy(&word, &m, sizeof word);
        return word & kMaterialMask;
    } else {
        return (uint64_t(m.promotion) << 8 | m.captured) << kMaterialShift;
    }
}

inline uint64_t OrderKey(const Move& m, Square recapture, const uint16_t* history) {
    const uint64_t isRecapture = m.to == recapture;
    const uint64_t mover       = uint8_t(~board[m.from]);
    return (isRecapture << kRecaptureShift) | (MaterialBits(m) & (isRecapture - 1))
        | (mover << kMoverShift) | history[m.from * kSquareSlots + m.to];
}

inline const uint16_t* HistoryOfSideToMove() {
    return &historyTable[sideToMove][0][0];
}

} // namespace

bool MoveBetter(const Move& x, const Move& y) {
    const Square          r = lastMoveTo;
    const uint16_t* const h = HistoryOfSideToMove();
    return OrderKey(x, r, h) > OrderKey(y, r, h);
}

void SiftMoveHeap(Move* list, int i, int last) {
    const Square          r  = lastMoveTo;
    const uint16_t* const h  = HistoryOfSideToMove();
    const Move            e  = list[i];
    const uint64_t        ke = OrderKey(e, r, h);
    for (;;) {
        int c = 2 * i + 1;
        if (c > last) break;
        uint64_t kc = OrderKey(list[c], r, h);
        if (c < last) {
            // The right child only when strictly better; a select, not a branch.
            const uint64_t kd    = OrderKey(list[c + 1], r, h);
            const bool     right = kd > kc;
            c += right;
            kc = right ? kd : kc;
        }
        if (kc <= ke) break;
        list[i] = list[c];
        i       = c;
    }
    list[i] = e;
}

namespace {
// The same sift over keys computed beforehand, moved along with their moves: valid
// while no history counter changes, as during the build of a heap.
void SiftKeyedHeap(Move* list, uint64_t* keys, int i, int last) {
    const Move     e  = list[i];
    const uint64_t ke = keys[i];
    for (;;) {
        int c = 2 * i + 1;
        if (c > last) break;
        uint64_t kc = keys[c];
        if (c < last) {
            const uint64_t kd    = keys[c + 1];
            const bool     right = kd > kc;
            c += right;
            kc = right ? kd : kc;
        }
        if (kc <= ke) break;
        list[i] = list[c];
        keys[i] = kc;
        i       = c;
    }
    list[i] = e;
    keys[i] = ke;
}
} // namespace

void BuildMoveHeap(MoveHeap& heap, Move* list, int n) {
    const int last = n - 1;
    heap.list      = list;
    heap.side      = sideToMove;
    heap.rewards   = historyRewards[sideToMove];
    heap.keyed     = n <= kMaxGeneratedMoves;
    if (n <= 1) return; // a single move is its own heap and Done(0) does not sift
    if (!heap.keyed) {
        for (int i = n / 2 - 1; i >= 0; --i) SiftMoveHeap(list, i, last);
        return;
    }
    const Square          r = lastMoveTo;
    const uint16_t* const h = HistoryOfSideToMove();
    for (int i = 0; i < n; ++i) heap.keys[i] = OrderKey(list[i], r, h);
    for (int i = n / 2 - 1; i >= 0; --i) SiftKeyedHeap(list, heap.keys, i, last);
}

void DoneHeapMove(MoveHeap& heap, int v) {
    if (v <= 0) return;
    Move* const list = heap.list;
    list[0]          = list[v];
    if (v == 1) return;
    if (heap.keyed && historyRewards[heap.side] == heap.rewards) {
        heap.keys[0] = heap.keys[v];
        SiftKeyedHeap(list, heap.keys, 0, v - 1);
    } else {
        heap.keyed = false;
        SiftMoveHeap(list, 0, v - 1);
    }
}

void RewardHistory(uint8_t side, const Move& m, int depth) {
    const uint32_t bonus = depth >= 0 && depth < 32 ? (uint32_t(1) << depth) : 0;
    uint16_t&      h     = historyTable[side][m.from][m.to];
    h                    = uint16_t(h + bonus);
    ++historyRewards[side];
}

} // namespace quorvel
