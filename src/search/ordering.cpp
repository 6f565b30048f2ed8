#include "search/ordering.h"

#include <array>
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
constexpr uint64_t kRecaptureBit   = uint64_t(1) << kRecaptureShift;
constexpr double   kUnpredictable  = 0.5;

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

// The mover's bits of the key by piece code, one load where the inversion takes four.
constexpr auto kMoverBits = [] {
    std::array<uint64_t, 1 << 8 * sizeof(Piece)> bits {};
    for (size_t code = 0; code < bits.size(); ++code)
        bits[code] = uint64_t(uint8_t(~code)) << kMoverShift;
    return bits;
}();

inline uint64_t OrderKey(const Move& m, Square recapture, const uint16_t* history) {
    // The recapture bit or the material, by a select: the probability tells GCC that the
    // outcome is not to be predicted, so that it takes a conditional move, not a branch.
    const uint64_t material = MaterialBits(m);
    const uint64_t top = __builtin_expect_with_probability(m.to == recapture, 1, kUnpredictable)
        ? kRecaptureBit
        : material;
    return top | kMoverBits[board[m.from]] | history[m.from * kSquareSlots + m.to];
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
// The positions are unsigned and as wide as a pointer: the compiler then forms the
// addresses without a sign extension on each level.
[[gnu::always_inline]] inline void SiftKeyedHeap(
    Move* list, uint64_t* keys, std::size_t i, std::size_t last) {
    const Move     e  = list[i];
    const uint64_t ke = keys[i];
    for (;;) {
        std::size_t c = 2 * i + 1;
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

// Preorder weights of the heap's nodes, larger for earlier nodes: node i + 1 of the
// tree numbered from 1 lies at depth d = bit_width(i + 1) - 1, and its path from the
// root, the bits of i + 1 after the leading one, padded with zeros to the depth of
// the deepest node, orders the nodes in preorder, a node just before its descendants
// of the same padded path, which are deeper. The weight is the rank (padded path,
// depth) turned upside down.
constexpr int      kHeapDepthBits      = 3; // depths 0 to 7 hold kMaxGeneratedMoves nodes
constexpr int      kDeepestHeapDepth   = (1 << kHeapDepthBits) - 1;
constexpr int      kPreorderBits       = kDeepestHeapDepth + 1 + kHeapDepthBits;
constexpr unsigned kPreorderWeightMask = (1u << kPreorderBits) - 1;
static_assert(std::bit_width(unsigned(kMaxGeneratedMoves)) == kDeepestHeapDepth + 1);
// The keys are below 2^49 (the recapture bit is the top one), and their shift by the
// weight's bits must not lose a bit.
static_assert(kRecaptureShift + 1 + kPreorderBits <= 64);

constexpr unsigned PreorderWeight(int index) {
    const unsigned node  = unsigned(index) + 1;
    const unsigned depth = unsigned(std::bit_width(node)) - 1;
    const unsigned path  = node << (kDeepestHeapDepth - depth);
    return kPreorderWeightMask - (path << kHeapDepthBits | depth);
}

constexpr auto kPreorderWeights = [] {
    std::array<uint16_t, kMaxGeneratedMoves> weights {};
    for (int i = 0; i < kMaxGeneratedMoves; ++i) weights[i] = uint16_t(PreorderWeight(i));
    return weights;
}();

constexpr uint8_t IndexOfPreorderWeight(unsigned weight) {
    const unsigned rank  = kPreorderWeightMask - weight;
    const unsigned depth = rank & ((1u << kHeapDepthBits) - 1);
    const unsigned path  = rank >> kHeapDepthBits;
    return uint8_t((path >> (kDeepestHeapDepth - depth)) - 1);
}

// The weights order the nodes as a walk of the tree in preorder meets them, and name
// their nodes.
constexpr int PreorderWalk(std::array<int, kMaxGeneratedMoves>& order, int node, int next) {
    if (node >= kMaxGeneratedMoves) return next;
    order[node] = next++;
    next        = PreorderWalk(order, 2 * node + 1, next);
    return PreorderWalk(order, 2 * node + 2, next);
}
static_assert([] {
    std::array<int, kMaxGeneratedMoves> order {}, nodeAt {};
    PreorderWalk(order, 0, 0);
    for (int i = 0; i < kMaxGeneratedMoves; ++i) {
        if (IndexOfPreorderWeight(PreorderWeight(i)) != i) return false;
        nodeAt[order[i]] = i;
    }
    // Falling along the walk: every earlier node has the larger weight.
    for (int k = 1; k < kMaxGeneratedMoves; ++k)
        if (PreorderWeight(nodeAt[k - 1]) <= PreorderWeight(nodeAt[k])) return false;
    return true;
}());

} // namespace

void BuildMoveHeap(MoveHeap& heap, Move* list, int n) {
    const int last = n - 1;
    heap.list      = list;
    heap.side      = sideToMove;
    heap.rewards   = historyRewards[sideToMove];
    heap.keyed     = n <= kMaxGeneratedMoves;
    heap.count     = n;
    heap.top       = 0;
    heap.built     = n <= 1; // a single move is its own heap and Done(0) does not sift
    if (n <= 1) return;
    if (!heap.keyed) {
        for (int i = n / 2 - 1; i >= 0; --i) SiftMoveHeap(list, i, last);
        heap.built = true;
        return;
    }
    const Square          r = lastMoveTo;
    const uint16_t* const h = HistoryOfSideToMove();
    uint64_t* const       k = heap.keys;
    // The move the sifts would raise to the root, found along with the keys: the sift
    // of a node lets a child's top rise only when its key is strictly larger, and takes
    // the right child only when it is strictly larger than the left, so the root gets
    // the move of the largest key that comes first in the tree's preorder (a node
    // before its subtrees, the left subtree before the right). Each key is taken with
    // its index's preorder weight below it, and the largest such number names the move.
    uint64_t best = 0;
    for (int i = 0; i < n; ++i) {
        const uint64_t key = OrderKey(list[i], r, h);
        k[i]               = key;
        const uint64_t w   = key << kPreorderBits | kPreorderWeights[i];
        best               = w > best ? w : best;
    }
    heap.top = IndexOfPreorderWeight(unsigned(best & kPreorderWeightMask));
}

[[gnu::hot]] void SiftHeapAfterMove(MoveHeap& heap, int v) {
    Move* const list = heap.list;
    if (!heap.built) {
        // The sifts the build left undone, over the keys of the build.
        const int last = heap.count - 1;
        for (int i = heap.count / 2 - 1; i >= 0; --i)
            SiftKeyedHeap(list, heap.keys, std::size_t(i), std::size_t(last));
        heap.built = true;
        heap.top   = 0;
    }
    list[0] = list[v];
    if (heap.keyed && historyRewards[heap.side] == heap.rewards) {
        heap.keys[0] = heap.keys[v];
        SiftKeyedHeap(list, heap.keys, 0, std::size_t(v - 1));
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
