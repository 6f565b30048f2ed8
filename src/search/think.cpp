#include "search/think.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/platform.h"
#include "base/report.h"
#include "base/settings.h"
#include "base/settings_registry.h"
#include "eval/legal.h"
#include "hash/trans_table.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "position/game_state.h"
#include "position/pst.h"
#include "search/clock.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/root_order.h"
#include "search/search.h"
#include "search/search_host.h"
#include "search/stats.h"

namespace quorvel {

uint8_t   stopSearch;
int       shortestMateFound;
Move*     rootMoves;
uint8_t   rootMoveCount;
PathMove* rootPaths[kRootSlots];
double    searchElapsed;
int       searchDepth;
int       searchRootIndex = -1;
Move      expectedReply;
int       rootLines = 1;
int       mateLimitPlies;
Move      rootMovesAllowed[kRootSlots];
int       rootMovesAllowedCount;
int       searchDepthCap = StartSettings().depthCap;

namespace {

// A later root move took the lead after the last line of the first root move was
// reported: the move that will be played has not headed a thinking line yet.
struct UnshownLeader {
    bool    pending;
    int     depth; // the iteration in which it took the lead
    int16_t score; // its score, or the bound it beat the leader by when its re-search was cut
};
UnshownLeader unshownLeader;

bool searchIsTimed;  // the clock or a time per move gave this search time: iteration 1 runs
int  completedDepth; // the last iteration searched to its end without a stop

void StartSearch() {
    // A fresh search: deadlines, counters, the stop flag and the polling, the clock
    // and the root slots.
    // A move-now request is heard only while a search runs (the front end asks the
    // running search to stop); one that came between searches is nothing to the next.
    // The hard limit holds from the first node on (the poll lets a short first
    // iteration end first).
    StartSearchClock();
    ArmHardLimit();
    searchIsTimed  = FirstIterationGuaranteed();
    movesGenerated = generatorCalls = 0;
    shortestMateFound               = 0;
    stopSearch                      = 0;
    StartSearchPolling();
    searchDepth     = 0;
    searchRootIndex = -1;
    searchStartTime = WallSeconds();
    computerSide    = sideToMove;
    expectedReply   = {};
    unshownLeader   = {};
    completedDepth  = 0;
    for (PathMove*& slot : rootPaths) slot = nullptr;
    ResetSearchStats();
    searchElapsed = 0.0;
    // Lone material caps the depth of this search alone: the cap is the position's,
    // so a later position with more material searches as deep as it is asked to. A cap
    // already lower (a test's) stays as it is.
    searchDepthCap = settings.depthCap;
    if (SideToMoveHasLoneMaterial() && searchDepthCap > kDepthCapLowered)
        searchDepthCap = kDepthCapLowered;
}

// Keeps only the root moves the front end allowed, when any of them is legal here.
void KeepAllowedRootMoves() {
    if (rootMovesAllowedCount == 0) return;
    int kept = 0;
    for (int i = 0; i < rootMoveCount; ++i) {
        bool allowed = false;
        for (int j = 0; j < rootMovesAllowedCount && !allowed; ++j)
            allowed = rootMoves[i] == rootMovesAllowed[j];
        if (allowed) rootMoves[kept++] = rootMoves[i];
    }
    if (kept > 0) rootMoveCount = uint8_t(kept);
}

// Reports the head variation while its root move is on the board, cut first at any
// move that is not legal where it stands.
void ReportHeadVariation(int d, int16_t score, VariationEvent event) {
    CutAtIllegalMove(rootPaths[0]->next);
    ReportVariation(d, score, rootPaths[0], event);
}

// Reports the first root move's line of an iteration: it heads the list, so no
// leader is left unshown.
void ReportFirstMove(int d, int16_t score, VariationEvent event) {
    unshownLeader.pending = false;
    ReportHeadVariation(d, score, event);
}

// Whether the score proves the mate the front end asked for.
bool MateLimitReached(int16_t score) {
    return mateLimitPlies > 0 && score >= kMateScore - mateLimitPlies;
}

void ClearOldEntries() {
    ClearOldTableEntries(pathLength);
}

void QuiescenceOnly(Move& bestMove) {
    BuildWorkingTables();
    Quiesce(int16_t(-kInfinity), kInfinity, &rootPaths[0], kProbeRequest, 0, 0, 0);
    FreePath(rootPaths[0]);
    rootPaths[0]  = nullptr;
    bestMove.from = kNoSquare;
}

// Moves root entry i with its variation to the head of the list.
void MoveToHead(int i) {
    const Move      m = rootMoves[i];
    PathMove* const p = rootPaths[i];
    for (int j = i; j > 0; --j) {
        rootMoves[j] = rootMoves[j - 1];
        rootPaths[j] = rootPaths[j - 1];
    }
    rootMoves[0] = m;
    rootPaths[0] = p;
}

bool NodeBudgetSpent() {
    return nodeLimit != kNoNodeLimit && stats.nodes - stats.creditedNodes >= nodeLimit;
}

// Takes the result of the first root move's re-search after a failed window.
void ReportResearch(int d, int16_t result, int16_t& score) {
    score = result;
    ReportHeadVariation(d, score, VariationEvent::kResearched);
}

// Searches the first root move with the aspiration window around the last score.
void SearchFirstRootMove(int d, int16_t& score, int16_t& lastValue) {
    int16_t alpha = -kInfinity, beta = kInfinity;
    if (d > 1) {
        const int w = pieceValue[kPawn | kWhite];
        alpha       = int16_t(score - w);
        beta        = int16_t(score + w);
    }
    PathMove**    slot = &rootPaths[0]->next;
    const int16_t v    = int16_t(-Search(int8_t(d - 1), int16_t(-beta), int16_t(-alpha), slot));
    lastValue          = v;
    if (stopSearch) {
        // An aborted search is of a position the front end has already left: its
        // line would read as one of the next position's.
        if (d == 1) score = 0;
        if (!SearchWasAborted()) ReportFirstMove(d, score, VariationEvent::kFirstMove);
    } else if (v >= beta) {
        ReportFirstMove(d, v, VariationEvent::kFailHigh);
        const int16_t r = int16_t(-Search(int8_t(d - 1), int16_t(-kInfinity), int16_t(-v), slot));
        if (!stopSearch) ReportResearch(d, r, score);
    } else if (v <= alpha) {
        ReportFirstMove(d, v, VariationEvent::kFailLow);
        const int16_t r = int16_t(-Search(int8_t(d - 1), int16_t(-v), kInfinity, slot));
        if (!stopSearch) ReportResearch(d, r, score);
    } else {
        score = v;
        ReportFirstMove(d, score, VariationEvent::kFirstMove);
    }
}

// Searches a later root move with a null window; a move that takes the lead is
// re-searched and goes to the head. When the re-search is cut, the move still leads
// with the bound it beat the leader by.
void SearchLaterRootMove(int d, int i, int16_t& score, int16_t& lastValue) {
    PathMove**    slot = &rootPaths[i]->next;
    const int16_t v = int16_t(-Search(int8_t(d - 1), int16_t(-score - 1), int16_t(-score), slot));
    lastValue       = v;
    if (v > score && !stopSearch) {
        const int16_t r = int16_t(-Search(int8_t(d - 1), int16_t(-kInfinity), int16_t(-v), slot));
        score           = stopSearch ? v : r;
        MoveToHead(i);
        unshownLeader = { true, d, score };
        if (!stopSearch) ReportHeadVariation(d, score, VariationEvent::kNewLeader);
    }
}

// The move about to be played heads the last line the front end was given: a leader
// that took the lead after the first root move's line is reported once more (from the
// root, so its variation is cut from there).
void ShowUnshownLeader() {
    if (!unshownLeader.pending || SearchWasAborted()) return;
    unshownLeader.pending = false;
    CutAtIllegalMove(rootPaths[0]);
    ReportVariation(
        unshownLeader.depth, unshownLeader.score, rootPaths[0], VariationEvent::kLastLeader);
}

// A mate at the iteration's horizon: analysis notes it and goes on; any other search
// stops (returns true).
bool StopsAtMateHorizon() {
    if (analyzeMode) {
        shortestMateFound = 1;
        return false;
    }
    ShowUnshownLeader(); // the mating move's line comes before the remark
    if (settings.showThinking)
        Report(ReportKind::kThinking, "--> Shortest mate found, stop searching\n");
    stopSearch = 1;
    return true;
}

// The best line alone: the first root move with the aspiration window, the others
// with null windows. Returns true when the iteration ended the search early (a mate
// at its horizon outside analysis, or the mate the front end asked for).
bool SearchRootMoves(int d, int16_t& score, int16_t& lastValue) {
    for (int i = 0; i < rootMoveCount; ++i) {
        searchRootIndex = i;
        ReportRootMove(d, rootMoves[i], i + 1);
        MakeMove(rootMoves[i]);
        if (i == 0)
            SearchFirstRootMove(d, score, lastValue);
        else
            SearchLaterRootMove(d, i, score, lastValue);
        UnmakeMove();
        if (stopSearch) break;
        if (MateLimitReached(score)) {
            stopSearch = 1;
            break;
        }
        if (score == kMateScore - d && StopsAtMateHorizon()) break;
    }
    return stopSearch != 0;
}

// Puts the ranked root moves (those with exact values) first, best first, the others
// after them in their order; the variations go with their moves.
void RankRootMoves(const int16_t* values, const bool* exact, int16_t* ranked) {
    int order[kRootSlots];
    int n = 0;
    for (int i = 0; i < rootMoveCount; ++i)
        if (exact[i]) order[n++] = i;
    std::stable_sort(order, order + n, [&](int a, int b) { return values[a] > values[b]; });
    for (int i = 0; i < rootMoveCount; ++i)
        if (!exact[i]) order[n++] = i;
    Move      moves[kRootSlots];
    PathMove* paths[kRootSlots];
    for (int i = 0; i < rootMoveCount; ++i) {
        moves[i]  = rootMoves[order[i]];
        paths[i]  = rootPaths[order[i]];
        ranked[i] = values[order[i]];
    }
    for (int i = 0; i < rootMoveCount; ++i) {
        rootMoves[i] = moves[i];
        rootPaths[i] = paths[i];
    }
}

// Several ranked lines: the first `lines` root moves get exact values with the full
// window; every later move is tried with a null window at the weakest value among the
// best `lines` so far and searched exactly when it passes it. The order and the
// lines change only when the iteration completes; a stopped iteration leaves the last
// complete one's. Returns true when the search is to end after this iteration.
bool SearchRankedRootMoves(int d, int lines, int16_t& score, int16_t& lastValue) {
    int16_t values[kRootSlots];
    bool    exact[kRootSlots];
    int16_t best[kRootSlots]; // the exact values so far, best first
    int     exactCount = 0;
    for (int i = 0; i < rootMoveCount; ++i) {
        searchRootIndex = i;
        ReportRootMove(d, rootMoves[i], i + 1);
        MakeMove(rootMoves[i]);
        PathMove** slot = &rootPaths[i]->next;
        int16_t    v    = 0;
        exact[i]        = true;
        if (exactCount < lines) {
            v = int16_t(-Search(int8_t(d - 1), int16_t(-kInfinity), kInfinity, slot));
        } else {
            const int16_t floor = best[lines - 1];
            v = int16_t(-Search(int8_t(d - 1), int16_t(-floor - 1), int16_t(-floor), slot));
            if (v > floor && !stopSearch)
                v = int16_t(-Search(int8_t(d - 1), int16_t(-kInfinity), int16_t(-v), slot));
            else
                exact[i] = false;
        }
        UnmakeMove();
        lastValue = v;
        values[i] = v;
        if (stopSearch) {
            if (d == 1) score = 0;
            return true;
        }
        // The best values so far, best first; a value below the weakest of a full
        // set (a re-search that came out lower than its null window said) leaves it.
        if (exact[i] && (exactCount < lines || v > best[lines - 1])) {
            int at = exactCount < lines ? exactCount++ : lines - 1;
            for (; at > 0 && best[at - 1] < v; --at) best[at] = best[at - 1];
            best[at] = v;
        }
    }
    int16_t ranked[kRootSlots];
    RankRootMoves(values, exact, ranked);
    score = ranked[0];
    for (int r = 0; r < lines; ++r) {
        CutAtIllegalMove(rootPaths[r]);
        ReportRankedVariation(d, r + 1, ranked[r], rootPaths[r]);
    }
    if (MateLimitReached(score)) stopSearch = 1;
    if (score == kMateScore - d) StopsAtMateHorizon();
    return stopSearch != 0;
}

// Runs the iterations; returns the counter at the end of the search.
int Iterate(int first, int limit, int16_t& score) {
    int16_t lastValue = 0;
    int     d         = first;
    for (; d <= limit; ++d) {
        // The root counts as a node, then the budget and the clock. A search that was
        // given time always begins its first iteration, however small its share came
        // out, and the poll lets it end while it is short (well under a millisecond in
        // nearly every position): a move from the static order alone can hang a piece
        // or miss a mate in one.
        searchDepth     = d;
        searchRootIndex = -1;
        ++stats.nodes;
        ++stats.interiorNodes;
        if (NodeBudgetSpent() || ((d > 1 || !searchIsTimed) && DeadlineReached())) {
            // Before the first iteration the score becomes 0 (lastValue); after a
            // finished iteration it stays that iteration's best score: lastValue is
            // then only the bound of whichever root move was searched last.
            stopSearch = 1;
            if (d == 1) score = lastValue;
            return d;
        }
        // Every root move in turn, as one best line or as several ranked ones. The search
        // plays the first move of every variation it is handed without testing it, so
        // each root variation is cut first at any move that is not legal (one kept
        // from a stopped search, or a table move of another position with the same key).
        for (int i = 0; i < rootMoveCount; ++i) CutAtIllegalMove(rootPaths[i]);
        stats.deepestPly = pathLength;
        const int lines  = rootLines < rootMoveCount ? rootLines : rootMoveCount;
        if (lines > 1)
            SearchRankedRootMoves(d, lines, score, lastValue);
        else
            SearchRootMoves(d, score, lastValue);
        // Elapsed time, the best move's history bonus, a lost score.
        searchElapsed = ElapsedSeconds();
        NoteIterationEnd();
        if (!(rootMoves[0].flags & kFlagCapture)) RewardHistory(sideToMove, rootMoves[0], d);
        if (!analyzeMode && score <= kLostThreshold) {
            if (settings.showThinking)
                Report(ReportKind::kThinking, "--> Best value loses, stop searching\n");
            stopSearch = 1;
            return d;
        }
        // The clock, and what the front end asked for meanwhile. Under a clock the
        // next iteration must also be expected to end in time: one that the hard limit
        // cuts is mostly lost work, and the move is better played now.
        if (DeadlineReached() || !NextIterationFits()) stopSearch = 1;
        if (!stopSearch) {
            completedDepth = d;
            NoteIterationComplete();
            PollSearch();
        }
        if (stopSearch) return d;
    }
    return d;
}

} // namespace

bool SideToMoveHasLoneMaterial() {
    for (int i = 0; i < pieceCount[sideToMove]; ++i)
        if (!(pieceList[sideToMove][i].piece & (kPawn | kKing))) return false;
    return true;
}

int8_t DepthLimitFor(int32_t plies) {
    if (plies > kMaxDepthLimit) return int8_t(kMaxDepthLimit);
    if (plies < 1) return 1;
    return int8_t(plies);
}

namespace {

// A search kept open after it stopped: its root lists, their order and the score of
// its last iteration wait for the front end to go on with it or drop it.
struct OpenSearch {
    bool    open;      // a search holds its root lists
    bool    finished;  // it ended by its own rules: no iteration is left to run
    int     limit;     // its iteration limit
    int     counter;   // the counter it ended with
    int     completed; // iterations searched to their end
    int16_t score;     // its running best score
};
OpenSearch openSearch;

// Prepares the root of a search that StartSearch began: the iteration limit, the root
// ply, the table housekeeping, the history, the piece-square tables and the ordered
// root moves with their variations. Returns false when no iteration is to run: the
// quiescence-only mode, or no legal move (then noMove is set); bestMove then has from 0.
bool PrepareRoot(int8_t depthLimit, Move& bestMove, int& limit, bool& noMove) {
    noMove = false;
    // A depth limit of 0 asks for the capture search alone
    if (depthLimit == 0) {
        QuiescenceOnly(bestMove);
        return false;
    }
    // The iteration limit and the root's ply, which the stacks must have room above
    limit    = int8_t(searchDepthCap < depthLimit ? searchDepthCap : depthLimit);
    startPly = pathLength;
    if (pathLength > kMaxStartPly) {
        Report(ReportKind::kRemark, "Warning: startPly too big!\n");
        startPly = kMaxStartPly;
    }
    // The table's housekeeping, a fresh history and the working piece-square tables
    if (transpo) {
        if (!timeStamp) ClearOldEntries();
        if (settings.showHashStats)
            ReportFormat(ReportKind::kTableReport,
                "[%lu positions remaining in transposition table]\n",
                (unsigned long)CountFilledEntries());
    }
    std::memset(historyTable, 0, sizeof historyTable);
    BuildWorkingTables();
    // The root moves, their order and a variation slot for each
    rootMoves     = nullptr;
    rootMoveCount = GenerateMoves(rootMoves);
    if (rootMoveCount == 0) {
        noMove        = true;
        bestMove.from = kNoSquare;
        return false;
    }
    KeepAllowedRootMoves();
    SortRootMoves(rootMoves, rootMoveCount);
    FetchTableMove(rootMoves, rootMoveCount);
    for (int i = 0; i < rootMoveCount; ++i) rootPaths[i] = NewPathMove(rootMoves[i]);
    return true;
}

// Gives back the root list and every variation.
void ReleaseRoot() {
    ReleaseMoveList(rootMoves);
    rootMoves = nullptr;
    for (int i = 0; i < rootMoveCount; ++i) {
        FreePath(rootPaths[i]);
        rootPaths[i] = nullptr;
    }
}

// The end of a search: the result, the expected reply, release, credits, reports and
// the root store.
void EndSearch(int counter, Move& bestMove, int16_t score) {
    ShowUnshownLeader();
    bestMove = rootMoves[0];
    CutAtIllegalMove(rootPaths[0]);
    const PathMove* const pv = rootPaths[0];
    expectedReply            = pv != nullptr && pv->next != nullptr ? pv->next->move : Move {};
    ReleaseRoot();
    stats.nodes -= stats.creditedNodes;
    if (settings.showHashStats) PrintNodeLine(searchElapsed);
    if (transpo) {
        StoreTable(keyHistory[pathLength], counter - 1, kBoundExact, bestMove, score,
            stats.nodes + stats.creditedNodes, startPly);
        if (settings.showHashStats) PrintTableLines();
        if (stats.illegalTtMoves != 0) PrintIllegalMoveCount(int(stats.illegalTtMoves));
    }
    if (settings.showHashStats) PrintGeneratorLine();
}

} // namespace

bool Think(int8_t depthLimit, Move& bestMove, int16_t& score) {
    DropSearch();
    StartSearch();
    int  limit  = 0;
    bool noMove = false;
    if (!PrepareRoot(depthLimit, bestMove, limit, noMove)) return !noMove;
    const int counter = limit <= 0 ? 1 : Iterate(1, limit, score);
    EndSearch(counter, bestMove, score);
    return true;
}

PonderEnd PonderSearch(int8_t depthLimit, int16_t lastScore) {
    DropSearch();
    if (depthLimit == 0 || !HasLegalMove()) return PonderEnd::kNoSearch;
    StartSearch();
    StartOpenSearchClock();
    searchIsTimed = false;
    Move none     = {};
    int  limit    = 0;
    bool noMove   = false;
    if (!PrepareRoot(depthLimit, none, limit, noMove)) return PonderEnd::kNoSearch;
    openSearch           = {};
    openSearch.open      = true;
    openSearch.limit     = limit;
    openSearch.score     = lastScore;
    completedDepth       = 0;
    openSearch.counter   = limit <= 0 ? 1 : Iterate(1, limit, openSearch.score);
    openSearch.completed = completedDepth;
    openSearch.finished  = !SearchStopWasRequested();
    return openSearch.finished ? PonderEnd::kFinished : PonderEnd::kInterrupted;
}

bool SearchIsOpen() {
    return openSearch.open;
}

void ResumeSearch(Move& bestMove, int16_t& score) {
    if (!openSearch.open) {
        bestMove.from = kNoSquare;
        return;
    }
    openSearch.open = false;
    score           = openSearch.score;
    // The engine's own time starts now; what the search has is kept.
    StartSearchClock();
    ArmHardLimit();
    searchIsTimed   = FirstIterationGuaranteed();
    searchStartTime = WallSeconds();
    stopSearch      = 0;
    StartSearchPolling();
    if (openSearch.completed >= 1) NoteIterationComplete();
    int counter = openSearch.counter;
    if (!openSearch.finished) {
        completedDepth = openSearch.completed;
        counter        = Iterate(openSearch.completed + 1, openSearch.limit, score);
    }
    EndSearch(counter, bestMove, score);
}

void FinishSearch(Move& bestMove, int16_t& score) {
    // Resumed as one that has ended by its own rules, it searches nothing more.
    openSearch.finished = true;
    ResumeSearch(bestMove, score);
}

void DropSearch() {
    if (!openSearch.open) return;
    openSearch.open = false;
    ReleaseRoot();
}

} // namespace quorvel
