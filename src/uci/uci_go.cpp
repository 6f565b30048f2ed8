#include "uci/uci_go.h"

#include <sstream>

#include "base/settings.h"
#include "eval/legal.h"
#include "game/book_play.h"
#include "game/engine_search.h"
#include "position/game_state.h"
#include "search/clock.h"
#include "search/search_host.h"
#include "search/stats.h"
#include "search/think.h"
#include "uci/uci_output.h"

namespace quorvel {

namespace {

constexpr int32_t kMsPerCentisecond = 10;

struct NumberWord {
    const char* word;
    int32_t GoLimits::*field;
};
constexpr NumberWord kNumberWords[]
    = { { "wtime", &GoLimits::wtime }, { "btime", &GoLimits::btime }, { "winc", &GoLimits::winc },
          { "binc", &GoLimits::binc }, { "movestogo", &GoLimits::movestogo },
          { "movetime", &GoLimits::movetime }, { "depth", &GoLimits::depth } };

// Reads a number word's value, saturating at the 32-bit range; a word that is no
// number is not consumed.
bool ReadNumberWord(std::istringstream& in, int64_t& value) {
    const std::streampos at = in.tellg();
    std::string          word;
    int32_t              v = 0;
    if (!(in >> word) || !ParseInt(word.c_str(), v)) {
        in.clear();
        in.seekg(at);
        return false;
    }
    value = v;
    return true;
}

// A go that plays a game move on the side to move's clock, with no other limit,
// may take its move from the book; a fixed time, depth or node count asks for a
// search, and so do analysis and pondering.
bool GoMayUseBook(const GoLimits& limits) {
    const int32_t own = sideToMove == kWhite ? limits.wtime : limits.btime;
    return !limits.infinite && !limits.ponder && own != kNoLimit && limits.movetime == kNoLimit
        && limits.depth == kNoLimit && limits.nodes == kNoLimit;
}

int16_t goScore; // the score of the go's search, from its start to its end

// The end of a go's search: its move, the reply it expects, and no budget or analysis
// left standing.
GoResult EndGo(const Move& best) {
    GoResult result;
    result.best   = best;
    result.ponder = expectedReply;
    nodeLimit     = kNoNodeLimit;
    analyzeMode   = 0;
    return result;
}

} // namespace

void ReportUciVariation(int depth, int score, const PathMove* chain, VariationEvent event) {
    // The leader a search ends with: already shown when its re-search completed.
    static Move shownHead = {};
    if (event == VariationEvent::kFailHigh || event == VariationEvent::kFailLow) return;
    if (event == VariationEvent::kLastLeader && chain != nullptr && chain->move == shownHead)
        return;
    shownHead = chain != nullptr ? chain->move : Move {};
    PrintUciIteration(depth, score, chain);
}

GoLimits ReadGoLimits(const std::string& arguments) {
    GoLimits           limits;
    std::istringstream in(arguments);
    for (std::string word; in >> word;) {
        if (word == "infinite") {
            limits.infinite = true;
            continue;
        }
        if (word == "ponder") {
            limits.ponder = true;
            continue;
        }
        int64_t value = 0;
        if (word == "nodes") {
            if (ReadNumberWord(in, value)) limits.nodes = value < 0 ? 0 : value;
            continue;
        }
        for (const NumberWord& number : kNumberWords)
            if (word == number.word && ReadNumberWord(in, value))
                limits.*number.field = int32_t(value);
    }
    return limits;
}

bool AnalysesUntilStop(const GoLimits& limits) {
    // Only the opponent's clock bounds nothing: the side to move has no limit either.
    const int32_t own = sideToMove == kWhite ? limits.wtime : limits.btime;
    return limits.infinite
        || (own == kNoLimit && limits.movetime == kNoLimit && limits.depth == kNoLimit
            && limits.nodes == kNoLimit);
}

bool SearchesUntilStop(const GoLimits& limits) {
    return limits.ponder || AnalysesUntilStop(limits);
}

int8_t ApplyGoLimits(const GoLimits& limits) {
    nodeLimit = limits.nodes == kNoLimit        ? kNoNodeLimit
        : limits.nodes >= int64_t(kNoNodeLimit) ? kNoNodeLimit - 1
                                                : uint32_t(limits.nodes);
    if (AnalysesUntilStop(limits)) {
        ApplyAnalyzeBudget();
        return kAnalysisDepth;
    }
    // Each go brings its own control: a time per move of an earlier go ends here, and
    // the side to move's increment and the moves to go are those of this go.
    const int32_t own = sideToMove == kWhite ? limits.wtime : limits.btime;
    ApplyLevelCommand({ 0, sideToMove == kWhite ? limits.winc : limits.binc, limits.movestogo });
    if (limits.ponder)
        ApplyAnalyzeBudget(); // until the hit
    else if (limits.movetime != kNoLimit)
        ApplyMoveTimeCommand(limits.movetime);
    else if (own != kNoLimit && (own > 0 || (limits.depth == kNoLimit && limits.nodes == kNoLimit)))
        ApplyTimeCommand(own / kMsPerCentisecond);
    else
        ApplyDepthOnlyBudget(); // a depth or node limit beside an empty clock governs alone
    if (limits.depth == kNoLimit) return kGameDepth;
    return int8_t(limits.depth < 1          ? 1
            : limits.depth > kAnalysisDepth ? kAnalysisDepth
                                            : limits.depth);
}

GoResult SearchForGo(const GoLimits& limits) {
    if (!HasLegalMove()) return GoResult {};
    // A ponder search follows the rules of the search it becomes at the hit.
    analyzeMode = AnalysesUntilStop(limits) ? 1 : 0;
    SearchOrder order;
    order.depthLimit            = ApplyGoLimits(limits);
    order.endgame               = analyzeMode ? EndgameStep::kLeave : EndgameStep::kSet;
    order.opponentsTime         = limits.ponder;
    order.announceNoMove        = false; // the host sees the game's end itself
    order.bookMove              = GoMayUseBook(limits);
    goScore                     = 0;
    const SearchOutcome outcome = RunEngineSearch(order, goScore);
    if (limits.ponder) return GoResult {}; // open until the hit or the stop
    if (outcome.fromBook)
        PrintInfoString("book move " + UciMoveText(outcome.best) + ", weight "
            + std::to_string(outcome.bookChoice.weight) + " of "
            + std::to_string(outcome.bookWeights));
    return EndGo(outcome.best);
}

GoResult EndPonderSearch(GoLimits limits, bool hit) {
    // Without a legal move nothing was searched: no move, and no reply to expect.
    if (!SearchIsOpen()) {
        EndGo(Move {});
        return GoResult {};
    }
    Move best {};
    if (hit) {
        limits.ponder = false;
        ApplyGoLimits(limits);
        ResumeEngineSearch(best, goScore);
    } else {
        FinishEngineSearch(best, goScore);
    }
    return EndGo(best);
}

} // namespace quorvel
