#include "uci/uci_go.h"

#include <algorithm>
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
#include "uci/uci_position.h"

namespace quorvel {

namespace {

constexpr int32_t kMsPerCentisecond = 10;
constexpr int32_t kPliesPerMove     = 2;

struct NumberWord {
    const char* word;
    int32_t GoLimits::*field;
};
constexpr NumberWord  kNumberWords[]   = { { "wtime", &GoLimits::wtime },
       { "btime", &GoLimits::btime }, { "winc", &GoLimits::winc }, { "binc", &GoLimits::binc },
       { "movestogo", &GoLimits::movestogo }, { "movetime", &GoLimits::movetime },
       { "depth", &GoLimits::depth }, { "mate", &GoLimits::mate } };
constexpr const char* kSearchMovesWord = "searchmoves";
constexpr const char* kNodesWord       = "nodes";
constexpr const char* kInfiniteWord    = "infinite";
constexpr const char* kPonderWord      = "ponder";

// Whether a word is one of go's own, which ends the moves of searchmoves.
bool IsGoWord(const std::string& word) {
    for (const NumberWord& number : kNumberWords)
        if (word == number.word) return true;
    return word == kSearchMovesWord || word == kNodesWord || word == kInfiniteWord
        || word == kPonderWord;
}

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
// search, and so do a mate to find, a list of root moves (the book's move may lie
// outside it), analysis and pondering.
bool GoMayUseBook(const GoLimits& limits) {
    const int32_t own = sideToMove == kWhite ? limits.wtime : limits.btime;
    return !limits.infinite && !limits.ponder && own != kNoLimit && limits.movetime == kNoLimit
        && limits.depth == kNoLimit && limits.nodes == kNoLimit && limits.mate == kNoLimit
        && limits.searchMoves.empty();
}

int16_t goScore; // the score of the go's search, from its start to its end

// The end of a go's search: its move, the reply it expects, and no budget, analysis,
// mate limit, ranked lines or root moves of its own left standing.
GoResult EndGo(const Move& best) {
    GoResult result;
    result.best           = best;
    result.ponder         = expectedReply;
    nodeLimit             = kNoNodeLimit;
    analyzeMode           = 0;
    mateLimitPlies        = 0;
    rootLines             = 1;
    rootMovesAllowedCount = 0;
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

void ReportUciRankedVariation(int depth, int rank, int score, const PathMove* chain) {
    PrintUciIteration(depth, score, chain, rank);
}

void ReportUciRootMove(int depth, const Move& move, int number) {
    PrintUciRootMove(depth, move, number);
}

GoLimits ReadGoLimits(const std::string& arguments) {
    GoLimits           limits;
    std::istringstream in(arguments);
    std::string        word;
    bool               pending = false; // word holds a word not yet handled
    while (pending || in >> word) {
        pending = false;
        if (word == kInfiniteWord) {
            limits.infinite = true;
            continue;
        }
        if (word == kPonderWord) {
            limits.ponder = true;
            continue;
        }
        if (word == kSearchMovesWord) {
            // A later searchmoves replaces the list, as every other word's last value wins.
            limits.searchMoves.clear();
            while (in >> word && !IsGoWord(word))
                if (limits.searchMoves.size() < size_t(kRootSlots))
                    limits.searchMoves.push_back(word);
            pending = !in.fail();
            continue;
        }
        int64_t value = 0;
        if (word == kNodesWord) {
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
            && limits.nodes == kNoLimit && limits.mate == kNoLimit);
}

bool SearchesUntilStop(const GoLimits& limits) {
    return limits.ponder || AnalysesUntilStop(limits);
}

namespace {
// The depth limit a mate in N moves leaves of a depth limit, and the mate limit it sets.
int32_t ApplyMateLimit(const GoLimits& limits, int32_t depth) {
    mateLimitPlies = 0;
    if (limits.mate == kNoLimit) return depth;
    const int32_t moves = limits.mate < 1 ? 1 : std::min(limits.mate, int32_t(kAnalysisDepth));
    mateLimitPlies      = kPliesPerMove * moves - 1;
    return std::min(depth, kPliesPerMove * moves);
}
} // namespace

int8_t ApplyGoLimits(const GoLimits& limits) {
    nodeLimit = limits.nodes == kNoLimit        ? kNoNodeLimit
        : limits.nodes >= int64_t(kNoNodeLimit) ? kNoNodeLimit - 1
                                                : uint32_t(limits.nodes);
    if (AnalysesUntilStop(limits)) {
        ApplyAnalyzeBudget();
        return int8_t(ApplyMateLimit(limits, kAnalysisDepth));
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
    const int32_t depth = limits.depth == kNoLimit ? kGameDepth
        : limits.depth < 1                         ? 1
        : limits.depth > kAnalysisDepth            ? kAnalysisDepth
                                                   : limits.depth;
    return int8_t(ApplyMateLimit(limits, depth));
}

namespace {
// The legal moves among the words of searchmoves; words that are no legal move here
// are passed over.
void AllowRootMoves(const std::vector<std::string>& words) {
    rootMovesAllowedCount = 0;
    for (const std::string& word : words) {
        Move move {};
        if (rootMovesAllowedCount < kRootSlots && FindCoordinateMove(word, move))
            rootMovesAllowed[rootMovesAllowedCount++] = move;
    }
}
} // namespace

GoResult SearchForGo(const GoLimits& limits) {
    if (!HasLegalMove()) return GoResult {};
    // The root moves and the ranked lines hold for this search alone, also on from a
    // ponder search's hit: EndGo puts them back.
    AllowRootMoves(limits.searchMoves);
    rootLines = settings.multiPv;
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
