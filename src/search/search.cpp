#include "search/search.h"

#include <cstdio>
#include <cstring>

#include "base/report.h"
#include "eval/legal.h"
#include "hash/trans_table.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "position/game_state.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/search_host.h"
#include "search/stats.h"
#include "search/think.h"

namespace quorvel {

namespace {

constexpr int  kFiftyMoveRule    = 100;
constexpr Move kNoMove           = {};
constexpr int  kDeepestSearchPly = kPlyStackSize - 2;
// The least depth of a node that fetches its children's slot pairs with their marks.
// Nodes of depth 2 and 1 are too many for it: their lists would ask for a line per move
// more, and most of them search one or two moves (a cut-off).
constexpr int8_t kFullWidthParentDepth = 3;

// Where the move a node searches comes from, in the order the node tries them.
enum Source : uint8_t { kNoSourceYet, kVariationMove, kTableMove, kGeneratedMove };

// Half-moves since the last pawn move or capture. A set-up position brings its own
// half-move clock, which counts on until the first pawn move or capture on the path.
int ReversibleHalfMoves() {
    const int last = lastIrreversible[pathLength];
    return pathLength - last + (last == 0 ? firstPlyClock : 0);
}

bool IsDraw() {
    const int p    = pathLength;
    const int last = lastIrreversible[p];
    if (ReversibleHalfMoves() >= kFiftyMoveRule) return true;
    for (int i = p - 2; i >= last; i -= 2)
        if (keyHistory[i] == keyHistory[p]) return true;
    return false;
}

// The value of a drawn node: 0, except at the fifty-move count when the side to move
// is checkmated, for the mate ends the game before the count can be claimed. Only
// nodes at the count pay for the legal-move test; a repetition is always a draw.
int16_t DrawValue() {
    if (ReversibleHalfMoves() < kFiftyMoveRule) return 0;
    if (HasLegalMove() || checkCount == 0) return 0;
    return int16_t(int(pathLength) - int(startPly) - kMateScore);
}

// Counts a leaf, runs the budget test and the poll count, and returns the value.
int16_t CountLeaf(uint32_t n0, int16_t value) {
    ++stats.leafNodes;
    stats.nodes = n0 + 1;
    CheckNodeBudget();
    CountPollNode();
    return value;
}

// Fetches ahead what the children of a node of the depth read first: their marks, and
// below the deeper nodes their slot pairs as well.
void PrefetchChildren(const Move* list, int count, int8_t depth) {
    if (depth >= kFullWidthParentDepth)
        PrefetchFullWidthChildSlots(list, count);
    else
        PrefetchChildSlots(list, count);
}

// Done for a generated move; the first one (while the heap is not yet sifted) fetches
// ahead, by PrefetchChildren's rule, the children still to come, as the list was generated.
void DoneGeneratedMove(MoveHeap& heap, int v, int8_t depth) {
    if (!heap.built && v > 0) PrefetchChildren(heap.list, heap.count, depth);
    DoneHeapMove(heap, v);
}

bool BudgetSpent() {
    return nodeLimit != kNoNodeLimit && stats.nodes - stats.creditedNodes >= nodeLimit;
}

} // namespace

bool TableMoveFits(const Move& m) {
    const uint8_t s = sideToMove, o = Opponent(s);
    if (!IsPieceOf(board[m.from], s)) return false;
    if (!(m.flags & kFlagCapture)) return board[m.to] == kEmpty;
    if (m.flags & kFlagEnPassant) return board[m.to] == kEmpty;
    return IsPieceOf(board[m.to], o);
}

void PrintTableMoveDiagnostic(const char* format, const char* text) {
    ReportFormat(ReportKind::kDiagnostic, format, text);
}

void PrintIllegalMoveCount(int count) {
    ReportFormat(ReportKind::kDiagnostic, "Error (illegal moves): %d\n", count);
}

// Search and the functions each node calls (the capture search, MakeMove and
// UnmakeMove, FindChecksAndPins and HasLegalMove, GenerateMoves, the heap's sift) are
// marked hot: GCC places them side by side, a bench rate 2.5% higher than spread over
// the text in the order of their files.
[[gnu::hot]] int16_t Search(int8_t depth, int16_t alpha, int16_t beta, PathMove** slot) {
    const uint8_t  s       = sideToMove;
    const uint8_t  o       = Opponent(s);
    const int16_t  alpha0  = alpha;
    const uint32_t n0Entry = stats.nodes;
    uint32_t       n0      = n0Entry;
    if (pathLength > stats.deepestPly) stats.deepestPly = pathLength;
    // A node above the horizon stores its result at the end: its slots are asked for
    // now, since the probe reads the slots only when a mark allows the key
    if (depth > 0 && transpo) PrefetchTableSlots(keyHistory[pathLength]);

    // 1. Draw by the fifty-move rule or repetition, unless mated on the count
    if (IsDraw()) return CountLeaf(n0, DrawValue());

    // 2. Probe, with the stored move checked against the board
    ProbeResult tt;
    tt.depth = -1;
    if (transpo && ProbeTable(keyHistory[pathLength], tt) && !TableMoveFits(tt.move)) {
        char text[kMoveTextSize];
        FormatMoveText(tt.move, text);
        PrintTableMoveDiagnostic("Illegal move: %s\n", text);
        PrintTableMoveDiagnostic("Error (Illegal move): %s\n", text);
        ++stats.illegalTtMoves;
        tt.depth = -1;
    }

    // 3. Table cut-off and narrowing
    if (UseTtValue && tt.depth >= 0 && depth <= tt.depth) {
        if (keepMethod == kKeepBigAll) {
            stats.creditedNodes += tt.nodes;
            n0 += tt.nodes;
            stats.nodes = n0;
        }
        bool cut = tt.flag == kBoundExact;
        if (tt.flag == kBoundLower && tt.value > alpha) alpha = tt.value;
        if (tt.flag == kBoundUpper && tt.value < beta) beta = tt.value;
        if (alpha >= beta) cut = true;
        if (cut) {
            FreePath(*slot);
            *slot = NewPathMove(tt.move);
            return CountLeaf(n0, tt.value);
        }
    }

    // 4. Horizon: hand over to the quiescence search
    if (depth <= 0 || pathLength >= kDeepestSearchPly) {
        const int16_t v = Quiesce(alpha, beta, slot, tt.depth, tt.value, tt.flag, tt.nodes);
        MarkQuiescent(*slot);
        return v;
    }

    // 5. Count the node
    ++stats.interiorNodes;
    stats.nodes = n0 + 1;
    CountPollNode();
    if (BudgetSpent() || stopSearch) {
        stopSearch = 1;
        return int16_t(-kInfinity);
    }

    // 6. The variation move of the previous iteration is searched first; the slot keeps
    // its node, and the node's tail is the child's entry variation
    Move m0 = kNoMove;
    if (ref && *slot != nullptr) {
        UnmarkQuiescent(*slot);
        m0 = (*slot)->move;
    } else {
        FreePath(*slot);
        *slot = nullptr;
    }

    // 7. The table move next, unless it is the variation move
    Move mt = kNoMove;
    if (UseTtMove && tt.depth >= 0 && !(tt.move == m0)) mt = tt.move;

    // The variation move, or else the table move, is searched first and before any list
    // is made: what its child reads first is asked for now, to come while the move is
    // made (the generated moves' children are fetched ahead from the list)
    const Move& firstMove = m0.from != kNoSquare ? m0 : mt;
    if (firstMove.from != kNoSquare) PrefetchChildren(&firstMove, 1, depth);

    int16_t  best     = 0;
    Move     bestMove = kNoMove;
    bool     first    = true; // no move of this node searched with the full window yet
    Move*    list     = nullptr;
    MoveHeap heap;
    int      v      = 0; // the generated move taken is list[v] of the heap
    Source   source = kNoSourceYet;
    for (;;) {
        // 8. The next move: the variation move, the table move, then the generated
        // moves in heap order (a cut-off by the first two spares the generation)
        Move x;
        if (source == kNoSourceYet) {
            source = kVariationMove;
            if (m0.from == kNoSquare) continue;
            x = m0;
        } else if (source == kVariationMove) {
            source = kTableMove;
            if (mt.from == kNoSquare) continue;
            x = mt;
        } else {
            source = kGeneratedMove;
            if (list == nullptr) {
                const uint8_t count = GenerateMoves(list);
                if (count == 0) {
                    ++stats.leafNodes;
                    --stats.interiorNodes;
                    return IsAttacked(kingSquare[s], o)
                        ? int16_t(int(pathLength) - int(startPly) - kMateScore)
                        : 0;
                }
                if (checkCount != 0 && !HasLegalMove()) {
                    ReleaseMoveList(list);
                    return int16_t(-kMateScore);
                }
                // The slots of the top move's child are fetched ahead at once, the
                // others' only at the first Done: in the bench's positions about 70% of
                // the nodes that get here search their top move alone (a cut-off), and
                // a list holds 36 moves on average.
                BuildMoveHeap(heap, list, count);
                PrefetchChildren(&NextHeapMove(heap), 1, depth);
                v = count;
            }
            if (--v < 0) break;
            x = NextHeapMove(heap);
            if (x == m0 || x == mt) {
                DoneGeneratedMove(heap, v, depth);
                continue;
            }
        }

        // 9. Search the move: the first with the full window, into a variation node of
        // its own (the variation move's is the slot's); a later one with a null window,
        // searched again with the window [value, +16000] when it beats best. A node made
        // here holds x's text already: a generated move's is formed again only if the
        // engine's colour or force mode changed during its search (a result heard in
        // analysis changes them without ending the search).
        PathMove*     child       = nullptr;
        bool          improved    = false;
        bool          fresh       = false;
        const uint8_t sideBefore  = computerSide;
        const int     forceBefore = forceMode;
        if (first) {
            if (source != kVariationMove) *slot = NewPathMove(x);
            fresh = true;
            MakeMove(x);
            best = int16_t(
                -Search(int8_t(depth - 1), int16_t(-beta), int16_t(-alpha), &(*slot)->next));
            first    = false;
            improved = true;
        } else {
            MakeMove(x);
            const int16_t value
                = int16_t(-Search(int8_t(depth - 1), int16_t(-alpha - 1), int16_t(-alpha), &child));
            if (value > best && !stopSearch) {
                FreePath((*slot)->next);
                (*slot)->next = child;
                child         = nullptr;
                best          = value < beta ? int16_t(-Search(
                                    int8_t(depth - 1), int16_t(-kInfinity), int16_t(-value), &(*slot)->next))
                                             : value;
                improved      = true;
            }
        }
        UnmakeMove();
        if (stopSearch) {
            // The slot's continuation is x's from the moment x took it over: a stop in
            // the re-search still leaves the variation whole.
            if (improved && !fresh) SetPathMove(*slot, x);
            if (list != nullptr) ReleaseMoveList(list);
            FreePath(child);
            return int16_t(-kInfinity);
        }
        if (improved) {
            (*slot)->move = x;
            if (!fresh
                || (source == kGeneratedMove
                    && (computerSide != sideBefore || forceMode != forceBefore)))
                SetPathMove(*slot, x);
            bestMove = x;
            if (best >= beta) break;
            if (best > alpha) alpha = best;
        } else {
            FreePath(child);
        }
        if (source == kGeneratedMove) DoneGeneratedMove(heap, v, depth);
    }
    if (list != nullptr) ReleaseMoveList(list);

    // 10. History reward for a quiet best move
    if (bestMove.from != kNoSquare && !(bestMove.flags & kFlagCapture))
        RewardHistory(s, bestMove, depth);

    // 11. Bound and store
    if (transpo) {
        const uint8_t flag = best <= alpha0 ? kBoundUpper
            : best >= beta                  ? kBoundLower
                                            : kBoundExact;
        StoreTable(
            keyHistory[pathLength], depth, flag, bestMove, best, stats.nodes - n0Entry, startPly);
    }
    return best;
}

} // namespace quorvel
