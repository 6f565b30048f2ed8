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

bool BudgetSpent() {
    return nodeLimit != kNoNodeLimit && stats.nodes - stats.creditedNodes >= nodeLimit;
}

// Marks a variation that comes from the quiescence search with a leading dot.
void MarkQuiescent(PathMove* node) {
    if (node == nullptr || node->text[0] == '.') return;
    std::memmove(node->text + 1, node->text, kMoveTextSize - 2);
    node->text[0]                 = '.';
    node->text[kMoveTextSize - 1] = '\0';
}

void UnmarkQuiescent(PathMove* node) {
    if (node->text[0] != '.') return;
    std::memmove(node->text, node->text + 1, kMoveTextSize - 2);
    node->text[kMoveTextSize - 2] = ' ';
    node->text[kMoveTextSize - 1] = '\0';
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

int16_t Search(int8_t depth, int16_t alpha, int16_t beta, PathMove** slot) {
    const uint8_t  s       = sideToMove;
    const uint8_t  o       = Opponent(s);
    const int16_t  alpha0  = alpha;
    const uint32_t n0Entry = stats.nodes;
    uint32_t       n0      = n0Entry;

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

    int16_t best     = 0;
    Move    bestMove = kNoMove;
    Move    m0       = kNoMove;
    bool    first    = true;
    Move    mt       = kNoMove;

    // 6. The variation move of the previous iteration
    if (ref && *slot != nullptr) {
        PathMove* P = *slot;
        UnmarkQuiescent(P);
        m0 = P->move;
        MakeMove(m0);
        best = int16_t(-Search(int8_t(depth - 1), int16_t(-beta), int16_t(-alpha), &P->next));
        UnmakeMove();
        bestMove = m0;
        if (stopSearch) return int16_t(-kInfinity);
        if (best >= beta) goto history;
        first = false;
        if (best > alpha) alpha = best;
    } else {
        FreePath(*slot);
        *slot = nullptr;
    }

    // 7. The table move
    if (UseTtMove && tt.depth >= 0 && !(tt.move == m0)) mt = tt.move;
    if (mt.from != kNoSquare) {
        if (first) {
            *slot = NewPathMove(mt);
            MakeMove(mt);
            best = int16_t(
                -Search(int8_t(depth - 1), int16_t(-beta), int16_t(-alpha), &(*slot)->next));
            UnmakeMove();
            bestMove = mt;
            if (stopSearch) return int16_t(-kInfinity);
            if (best >= beta) goto history;
            first = false;
            if (best > alpha) alpha = best;
        } else {
            PathMove* child    = nullptr;
            bool      improved = false;
            MakeMove(mt);
            const int16_t v
                = int16_t(-Search(int8_t(depth - 1), int16_t(-alpha - 1), int16_t(-alpha), &child));
            if (v > best && !stopSearch) {
                FreePath((*slot)->next);
                (*slot)->next = child;
                child         = nullptr;
                best          = v < beta ? int16_t(-Search(
                                    int8_t(depth - 1), int16_t(-kInfinity), int16_t(-v), &(*slot)->next))
                                         : v;
                improved      = true;
            }
            UnmakeMove();
            FreePath(child);
            if (stopSearch) return int16_t(-kInfinity);
            if (improved) {
                (*slot)->move = mt;
                FormatMoveText(mt, (*slot)->text);
                bestMove = mt;
                if (best >= beta) goto history;
                if (best > alpha) alpha = best;
            }
        }
    }

    // 8. - 9. Generated moves in heap order
    {
        Move*         list  = nullptr;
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
        PrefetchChildSlots(list, count);
        MoveHeap heap;
        BuildMoveHeap(heap, list, count);
        for (int v = count - 1; v >= 0; --v) {
            const Move x = NextHeapMove(heap);
            if (x == m0 || x == mt) {
                DoneHeapMove(heap, v);
                continue;
            }
            PathMove* child    = nullptr;
            bool      improved = false;
            // A node made here for x holds x's text already; it is formed again only if
            // the engine's colour or force mode changed during the search below (a result
            // heard in analysis changes them without ending the search).
            bool          fresh       = false;
            const uint8_t sideBefore  = computerSide;
            const int     forceBefore = forceMode;
            if (first) {
                *slot = NewPathMove(x);
                fresh = true;
                MakeMove(x);
                best = int16_t(
                    -Search(int8_t(depth - 1), int16_t(-beta), int16_t(-alpha), &(*slot)->next));
                first    = false;
                improved = true;
            } else {
                MakeMove(x);
                const int16_t value = int16_t(
                    -Search(int8_t(depth - 1), int16_t(-alpha - 1), int16_t(-alpha), &child));
                if (value > best && !stopSearch) {
                    FreePath((*slot)->next);
                    (*slot)->next = child;
                    child         = nullptr;
                    best = value < beta ? int16_t(-Search(int8_t(depth - 1), int16_t(-kInfinity),
                               int16_t(-value), &(*slot)->next))
                                        : value;
                    improved = true;
                }
            }
            UnmakeMove();
            if (stopSearch) {
                ReleaseMoveList(list);
                FreePath(child);
                return int16_t(-kInfinity);
            }
            if (improved) {
                (*slot)->move = x;
                if (!fresh || computerSide != sideBefore || forceMode != forceBefore)
                    FormatMoveText(x, (*slot)->text);
                bestMove = x;
                if (best >= beta) break;
                if (best > alpha) alpha = best;
            } else {
                FreePath(child);
            }
            DoneHeapMove(heap, v);
        }
        ReleaseMoveList(list);
    }

history:
    // 10. History reward for a quiet best move
    if (bestMove.from != kNoSquare && !(bestMove.flags & kFlagCapture))
        RewardHistory(s, bestMove, depth);

    // 11. - 12. Bound and store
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
