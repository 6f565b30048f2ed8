#include "search/quiesce.h"

#include "eval/evaluate.h"
#include "eval/legal.h"
#include "hash/trans_table.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "search/ordering.h"
#include "search/search_host.h"
#include "search/stats.h"
#include "search/think.h"

namespace quorvel {

namespace {
// The stand pat from the node's static score (Evaluate's, the legal-move test made):
// the table's result (passed in, or probed for on request) tightens it when the side
// to move has a move and is not in check.
[[gnu::always_inline]] inline int16_t StandPatFromTable(int16_t v, bool hasLegalMove,
    int8_t ttDepth, int16_t ttValue, uint8_t ttFlag, uint32_t ttNodes) {
    if (ttDepth == kProbeRequest) {
        ProbeResult found;
        ttDepth = kNoTableResult;
        if (transpo && ProbeTable(keyHistory[pathLength], found)) {
            ttDepth = found.depth;
            ttValue = found.value;
            ttFlag  = found.flag;
            ttNodes = found.nodes;
        }
    }
    // Mate, stalemate and check scores stand as they are.
    if (!hasLegalMove || checkCount != 0) return v;
    if (UseTtValue && ttDepth != kNoTableResult) {
        if (keepMethod == kKeepBigAll) {
            stats.nodes += ttNodes;
            stats.creditedNodes += ttNodes;
        }
        if (ttFlag == kBoundUpper && ttValue < v)
            v = ttValue;
        else if (ttFlag == kBoundLower && ttValue > v)
            v = ttValue;
        else if (ttFlag == kBoundExact)
            v = ttValue;
    }
    return v;
}

// The stand pat once the legal-move test has been made. The test neither reads nor
// changes what the probe reads or counts, so it runs between the request for the
// table's marks (the parent asked for them when its move list was made) and the probe
// itself, which then finds them in the cache.
[[gnu::always_inline]] inline int16_t StandPatAfterTest(
    bool hasLegalMove, int8_t ttDepth, int16_t ttValue, uint8_t ttFlag, uint32_t ttNodes) {
    return StandPatFromTable(
        Evaluate(hasLegalMove), hasLegalMove, ttDepth, ttValue, ttFlag, ttNodes);
}
} // namespace

int16_t StandPat(int8_t ttDepth, int16_t ttValue, uint8_t ttFlag, uint32_t ttNodes) {
    return StandPatAfterTest(HasLegalMove(), ttDepth, ttValue, ttFlag, ttNodes);
}

namespace {
// Counts a node answered without expanding moves and empties the slot.
int16_t LeafReturn(PathMove** slot, int16_t v) {
    ++stats.leafNodes;
    ++stats.nodes;
    CountPollNode();
    FreePath(*slot);
    *slot = nullptr;
    return v;
}

// Whether the node is far enough from the end of the stack to generate moves: the
// stack keeps room for the deepest capture sequence, and its end is a guard.
bool RoomForMoves() {
    return pathLength + 1 < kPlyStackSize;
}

// Releases the captures a node generated ahead of its probe when the table's result
// ends it without them, and takes them out of the generator's statistics, which count
// the lists the search went on to use, as when every node generated after its probe.
void DropEarlyMoves(Move* list, uint8_t count) {
    if (count != 0) ReleaseMoveList(list);
    if (RoomForMoves()) {
        --generatorCalls;
        movesGenerated -= count;
    }
}

int16_t QuiesceMoves(
    int16_t alpha, int16_t beta, PathMove** slot, int16_t V, bool hasLegalMove, bool probeLater);

// A node of the capture search entered from the capture search, which probes the table
// itself. Most such nodes end at the stand pat: inlined into the loop of the parent,
// they end there without a call and its frame; the others go on in QuiesceMoves.
//
// The static score comes first. Where it is below beta the node is all but sure to
// search its captures (the table's result seldom lifts it to beta), so QuiesceMoves
// generates them before the probe: the probe's wait for this node's marks, when they
// are not in the cache, then overlaps the generation and the fetches of the children's
// marks, instead of the two waits coming in turn.
[[gnu::always_inline]] inline int16_t QuiesceChild(int16_t alpha, int16_t beta, PathMove** slot) {
    if (pathLength > stats.deepestPly) stats.deepestPly = pathLength;
    const bool    hasLegalMove = HasLegalMove();
    const int16_t staticScore  = Evaluate(hasLegalMove);
    if (staticScore < beta) return QuiesceMoves(alpha, beta, slot, staticScore, hasLegalMove, true);
    const int16_t V = StandPatFromTable(staticScore, hasLegalMove, kProbeRequest, 0, 0, 0);
    if (V >= beta) return LeafReturn(slot, V);
    return QuiesceMoves(alpha, beta, slot, V, hasLegalMove, false);
}

// The rest of a capture-search node whose stand pat V is below beta: its captures (all
// evasions in check). With probeLater, V is the static score still to be tightened by
// the table: the captures are generated, and their children's marks asked for, before
// the probe. Generating early changes nothing the search decides or counts; a list the
// table's result makes needless is released unsearched.
[[gnu::noinline, gnu::hot]] int16_t QuiesceMoves(
    int16_t alpha, int16_t beta, PathMove** slot, int16_t V, bool hasLegalMove, bool probeLater) {
    Move*         list  = nullptr;
    const uint8_t count = RoomForMoves() ? GenerateCaptures(list) : 0;
    if (count != 0) PrefetchChildSlots(list, count);
    if (probeLater) {
        V = StandPatFromTable(V, hasLegalMove, kProbeRequest, 0, 0, 0);
        if (V >= beta) {
            DropEarlyMoves(list, count);
            return LeafReturn(slot, V);
        }
    }
    if (count == 0) return LeafReturn(slot, V);

    int16_t a    = alpha > V ? alpha : V;
    int16_t best = V;

    // 3. Count the node
    ++stats.interiorNodes;
    ++stats.quiesNodes;
    ++stats.nodes;
    CountPollNode();

    // 4. Variation move first
    Move m     = {};
    bool skipM = false;
    if (ref && *slot != nullptr) {
        m     = (*slot)->move;
        skipM = true;
        MakeMove(m);
        const int16_t s = int16_t(-QuiesceChild(int16_t(-beta), int16_t(-a), &(*slot)->next));
        UnmakeMove();
        if (stopSearch) {
            // Stopped below: the value means nothing, the caller drops it.
            ReleaseMoveList(list);
            return best;
        }
        if (s > V) {
            best = s;
            if (s >= beta) {
                ReleaseMoveList(list);
                return s;
            }
            if (s > a) a = s;
        } else {
            FreePath(*slot);
            *slot = nullptr;
        }
    } else {
        FreePath(*slot);
        *slot = nullptr;
    }

    // 5. Captures in heap order
    MoveHeap heap;
    BuildMoveHeap(heap, list, count);
    for (int v = count - 1; v >= 0; --v) {
        const Move x = NextHeapMove(heap);
        if (!(skipM && x == m)) {
            PathMove* child = nullptr;
            MakeMove(x);
            const int16_t s = int16_t(-QuiesceChild(int16_t(-beta), int16_t(-a), &child));
            UnmakeMove();
            if (stopSearch) {
                FreePath(child);
                break;
            }
            if (s > best) {
                best = s;
                FreePath(*slot);
                *slot         = NewPathMove(x);
                (*slot)->next = child;
                if (s >= beta) break;
                if (s > a) a = s;
            } else {
                FreePath(child);
            }
        }
        DoneHeapMove(heap, v);
    }

    // 6. Done
    ReleaseMoveList(list);
    return best;
}
} // namespace

[[gnu::hot]] int16_t Quiesce(int16_t alpha, int16_t beta, PathMove** slot, int8_t ttDepth,
    int16_t ttValue, uint8_t ttFlag, uint32_t ttNodes) {
    if (pathLength > stats.deepestPly) stats.deepestPly = pathLength;
    // 1. Stand pat: the static score, or the table's, may already be enough
    const bool    hasLegalMove = HasLegalMove();
    const int16_t V            = StandPatAfterTest(hasLegalMove, ttDepth, ttValue, ttFlag, ttNodes);
    if (V >= beta) return LeafReturn(slot, V);
    return QuiesceMoves(alpha, beta, slot, V, hasLegalMove, false);
}

} // namespace quorvel
