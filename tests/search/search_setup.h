// Shared set-up for the search tests: a position with a fresh transposition table,
// the protocol state of a plain terminal session, a depth-only budget, and helpers
// that run the driver with its output captured.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/settings.h"
#include "eval/evaluate.h"
#include "game/census.h"
#include "game/fen.h"
#include "hash/trans_table.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "position/move.h"
#include "position/pst.h"
#include "search/clock.h"
#include "search/stats.h"
#include "search/think.h"
#include "search/variation.h"
#include "support/capture.h"
#include "support/test_support.h"
#include "xboard/command_loop.h"

namespace quorvel::test {

// Loads the FEN with a cleared table of 2^ttBits entries and default switches.
inline void SetUpSearch(const std::string& fen, int ttBits = 14) {
    ResetProtocolState();
    CaptureStdout([&] { SetUpPosition(fen); });
    settings.ttSizeBits   = ttBits;
    settings.showThinking = 0;
    CaptureStdout([] { InitTransTable(); });
    whiteBareKing = whiteOnlyPawns = blackBareKing = blackOnlyPawns = 0;
    moveTimeBudget                                                  = kDepthOnlyBudget;
    startPly                                                        = pathLength;
    ResetSearchStats();
    // The search builds the working piece-square tables for the engine's side at
    // its start; evaluations outside a search see the same tables.
    computerSide = sideToMove;
    CaptureStdout([] { BuildWorkingTables(); });
}

struct ThinkResult {
    Move        move {};
    int16_t     score    = 0;
    bool        searched = false; // what Think returned: the side to move had a legal move
    std::string output;
};

// Runs the driver to the depth limit with its output captured; score starts at
// the given value (the caller's bestScore).
inline ThinkResult RunThink(int depthLimit, int16_t initialScore = 0) {
    ThinkResult r;
    r.score  = initialScore;
    r.output = CaptureStdout([&] { r.searched = Think(int8_t(depthLimit), r.move, r.score); });
    return r;
}

inline std::string Coordinates(const Move& m) {
    return CoordinateTexts({ m }).front();
}

// Counts the lines of the text that begin with the prefix.
inline int CountLines(const std::string& text, const std::string& prefix) {
    int    n   = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        if (text.compare(pos, prefix.size(), prefix) == 0) ++n;
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return n;
}

// The last line of the text, without its line feed.
inline std::string LastLineOf(const std::string& text) {
    std::string body = text;
    if (!body.empty() && body.back() == '\n') body.pop_back();
    const size_t start = body.rfind('\n');
    return start == std::string::npos ? body : body.substr(start + 1);
}

// An independent mate solver over the legal moves: whether the side to move can force
// mate within n plies, and whether it is mated within n plies whatever it does.
inline bool IsMatedWithin(int n);
inline bool CanMateWithin(int n) {
    if (n < 1) return false;
    for (const Move& m : LegalMoves()) {
        MakeMove(m);
        const bool mates = IsMatedWithin(n - 1);
        UnmakeMove();
        if (mates) return true;
    }
    return false;
}
inline bool IsMatedWithin(int n) {
    const auto moves = LegalMoves();
    if (moves.empty()) return IsAttacked(kingSquare[sideToMove], Opponent(sideToMove));
    if (n == 0) return false;
    for (const Move& m : moves) {
        MakeMove(m);
        const bool mates = CanMateWithin(n - 1);
        UnmakeMove();
        if (!mates) return false;
    }
    return true;
}

// The number of plies of the shortest forced mate by the side to move (odd), or of
// the longest defence against one (even), up to the limit; -1 when there is none.
inline int ShortestMate(int limit) {
    for (int k = 1; k <= limit; k += 2)
        if (CanMateWithin(k)) return k;
    return -1;
}
inline int ShortestMated(int limit) {
    for (int k = 0; k <= limit; k += 2)
        if (IsMatedWithin(k)) return k;
    return -1;
}

// Whether the node at the current ply is drawn by the fifty-move rule (unless the side
// to move is mated there) or a repetition since the last irreversible move.
inline bool DrawnByRule() {
    const int p = pathLength, last = lastIrreversible[p];
    if (p - last >= 100)
        return !LegalMoves().empty() || !IsAttacked(kingSquare[sideToMove], Opponent(sideToMove));
    for (int i = p - 2; i >= last; i -= 2)
        if (keyHistory[i] == keyHistory[p]) return true;
    return false;
}

} // namespace quorvel::test
