/*
 * Turns the engine's scores, moves and reports into UCI lines on standard output. Iteration and
 * best-move lines are built whole from their arguments and the search counters. Report text may
 * arrive in pieces, so it gathers in reportLine until a line feed, an error report or
 * EndUciReportLine sends it.
 */
#include "uci/uci_output.h"

#include <cstdio>

#include "base/text.h"
#include "game/census.h"
#include "hash/trans_table.h"
#include "position/board.h"
#include "search/clock.h"
#include "search/stats.h"
#include "search/think.h"

namespace quorvel {

namespace {
constexpr int kNoMoveSlots = 5; // "0000" and its NUL

// The score in centipawns: the engine's pawn value in force is one hundred.
int Centipawns(int score) {
    const int pawn = pieceValue[kPawn | kWhite];
    // Without a positive pawn value there is nothing to scale by, and the division could be by
    // zero.
    if (pawn <= 0) return score;
    // The product is formed in 64 bits so that it cannot overflow int; the quotient is cut toward
    // zero.
    return int(int64_t(score) * kCentipawnsPerPawn / pawn);
}
} // namespace

std::string UciScoreText(int score) {
    // A mate n half-moves from the root scores kMateScore - n, a mated side the negation.
    if (score >= kMateThreshold && score <= kMateScore)
        return "mate " + std::to_string((kMateScore - score + 1) / 2);
    // Half-moves become moves: mating at half-move 3 gives (3 + 1) / 2 = 2, being mated at
    // half-move 4 gives 4 / 2 = 2 behind the minus sign.
    if (score <= -kMateThreshold && score >= -kMateScore)
        return "mate -" + std::to_string((kMateScore + score) / 2);
    return "cp " + std::to_string(Centipawns(score));
}

std::string UciMoveText(const Move& move) {
    if (move.from == kNoSquare) return "0000";
    char text[kMoveTextSize > kNoMoveSlots ? kMoveTextSize : kNoMoveSlots];
    FormatCoordinateMove(move, text);
    return text;
}

void PrintUciIteration(int depth, int score, const PathMove* chain) {
    const int64_t  ms    = int64_t(ElapsedSeconds() * kMsPerSecond);
    const uint32_t nodes = stats.nodes - stats.creditedNodes;
    // Below one full millisecond the speed is given as 0 to avoid dividing by zero; 50000 nodes in
    // 250 ms give 200000.
    const int64_t  nps   = ms > 0 ? int64_t(nodes) * kMsPerSecond / ms : 0;
    std::string    line  = "info depth " + std::to_string(depth) + " score " + UciScoreText(score)
        + " time " + std::to_string(ms) + " nodes " + std::to_string(nodes) + " nps "
        + std::to_string(nps);
    if (chain != nullptr) line += " pv";
    for (const PathMove* p = chain; p != nullptr; p = p->next) line += " " + UciMoveText(p->move);
    std::printf("%s\n", line.c_str());
}

void PrintBestMove(const Move& move, const Move* ponder) {
    if (ponder != nullptr)
        std::printf(
            "bestmove %s ponder %s\n", UciMoveText(move).c_str(), UciMoveText(*ponder).c_str());
    else
        std::printf("bestmove %s\n", UciMoveText(move).c_str());
}

void PrintInfoString(const std::string& text) {
    std::printf("info string %s\n", text.c_str());
}

namespace {
// Kept between calls: "a\nb" sends "a" and leaves "b" waiting for the next text.
std::string reportLine; // the report line begun and not yet ended

} // namespace

void EndUciReportLine() {
    if (!IsBlankText(reportLine.c_str())) PrintInfoString(reportLine);
    reportLine.clear();
}

void RenderUciReport(ReportKind kind, const char* text) {
    if (kind == ReportKind::kError) EndUciReportLine();
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n')
            EndUciReportLine();
        else
            reportLine += *p;
    }
    if (kind == ReportKind::kError) EndUciReportLine();
}

} // namespace quorvel
