#include "uci/uci_output.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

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
    if (pawn <= 0) return score;
    return int(int64_t(score) * kCentipawnsPerPawn / pawn);
}
} // namespace

std::string UciScoreText(int score) {
    // A mate n half-moves from the root scores kMateScore - n, a mated side the negation.
    if (score >= kMateThreshold && score <= kMateScore)
        return "mate " + std::to_string((kMateScore - score + 1) / 2);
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

void RunWithRemarksAsInfo(const std::function<void()>& work) {
    std::fflush(stdout);
    FILE* caught = std::tmpfile();
    if (caught == nullptr) {
        PrintInfoString("no room to catch the engine's remarks; they are left out");
        caught = std::fopen("/dev/null", "w");
        if (caught == nullptr) return work();
    }
    const std::unique_ptr<FILE, int (*)(FILE*)> closer(caught, std::fclose);
    const int                                   saved = dup(STDOUT_FILENO);
    dup2(fileno(caught), STDOUT_FILENO);
    {
        // Puts standard output back also when the work ends the process by exception.
        struct Restore {
            int saved;
            ~Restore() {
                std::fflush(stdout);
                dup2(saved, STDOUT_FILENO);
                close(saved);
            }
        } restore { saved };
        work();
    }
    std::rewind(caught);
    std::string line;
    for (int c = std::fgetc(caught);; c = std::fgetc(caught)) {
        if (c == EOF || c == '\n') {
            if (line.find_first_not_of(" \t\r") != std::string::npos) PrintInfoString(line);
            line.clear();
            if (c == EOF) break;
        } else {
            line += char(c);
        }
    }
}

} // namespace quorvel
