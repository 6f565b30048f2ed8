#include "search/search_host.h"

#include <limits>

#include "base/line_reader.h"
#include "search/clock.h"
#include "search/stats.h"
#include "search/think.h"

namespace quorvel {

uint32_t pollCountdown = kPollInterval;

namespace {
constexpr int kCentisecondsPerSecond = 100;

const SearchHost* host;               // the front end, or none
bool              stopRequested;      // stop once an iteration is complete
bool              abortRequested;     // stop at once
bool              iterationCompleted; // the search has a searched best move
} // namespace

void SetSearchHost(const SearchHost* frontEnd) {
    host = frontEnd;
}

void ReportVariation(int depth, int score, const PathMove* chain, VariationEvent event) {
    if (host != nullptr && host->reportVariation != nullptr) {
        host->reportVariation(depth, score, chain, event);
        return;
    }
    if (event == VariationEvent::kFirstMove || event == VariationEvent::kFailHigh
        || event == VariationEvent::kFailLow)
        PrintThinkingLine(depth, score, chain);
}

void PollSearch() {
    pollCountdown = kPollInterval;
    // Once the input has ended, every poll hands the end over again: a search that
    // began after it (a line kept from an earlier search, an analysis begun again)
    // must hear it too, or nothing could ever stop a search that waits for a command.
    if (host != nullptr && host->onInputWaiting != nullptr && !stopSearch
        && (InputWaiting() || InputEnded()))
        host->onInputWaiting();
    // The node budget: the alpha-beta search tests it at every node it counts, the
    // capture search only here, so that it holds there too without a test per node.
    CheckNodeBudget();
    if (abortRequested) stopSearch = 1;
    // A stop request and the hard limit of the clock (read here on the wall clock, so
    // that it holds whatever the node rate) let the first iteration end while it is
    // short, as it is in nearly every position: a searched move is worth the few
    // milliseconds. Past kFirstIterationNodes they hold at once, so that no position,
    // however many captures it holds, keeps the engine from moving in time.
    const bool firstIterationSpent
        = iterationCompleted || stats.nodes - stats.creditedNodes >= kFirstIterationNodes;
    if (firstIterationSpent && (stopRequested || HardLimitReached())) stopSearch = 1;
}

void RequestSearchStop() {
    stopRequested = true;
}

void AbortSearch() {
    abortRequested = true;
    stopSearch     = 1;
}

bool SearchStopWasRequested() {
    return stopRequested || abortRequested;
}

bool SearchWasAborted() {
    return abortRequested;
}

void StartSearchPolling() {
    stopRequested = abortRequested = iterationCompleted = false;
}

void NoteIterationComplete() {
    iterationCompleted = true;
}

SearchProgress CurrentSearchProgress() {
    SearchProgress p {};
    // Before the first search there is no start time: nothing has elapsed.
    const double elapsed = searchStartTime == 0.0 ? 0.0 : ElapsedSeconds() * kCentisecondsPerSecond;
    p.elapsedCentiseconds = elapsed <= 0.0                   ? 0
        : elapsed >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                             : int(elapsed);
    p.nodes               = stats.nodes;
    p.depth               = searchDepth;
    p.totalMoves          = rootMoveCount;
    p.movesLeft           = rootMoveCount - searchRootIndex - 1;
    if (p.movesLeft < 0) p.movesLeft = 0;
    if (rootMoves != nullptr && searchRootIndex >= 0 && searchRootIndex < rootMoveCount)
        p.current = rootMoves[searchRootIndex];
    return p;
}

} // namespace quorvel
