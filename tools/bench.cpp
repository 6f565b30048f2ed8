// quorvel-bench: searches a fixed list of positions to a fixed depth with the key
// generator seeded by a fixed value and prints the nodes and time per position, then
// the total and the node rate. The total is a signature of the search: the same
// build gives the same total on every run.
// The engine's reports (table set-up, empty lines) are dropped: a tool registers no
// renderer for them.
//
//   quorvel-bench [DEPTH] [POSITIONS-FILE]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "game/census.h"
#include "game/fen.h"
#include "hash/trans_table.h"
#include "position/pst.h"
#include "search/clock.h"
#include "search/stats.h"
#include "search/think.h"
#include "xboard/command_loop.h"

namespace {

using namespace quorvel;

constexpr int64_t kFixedSeed    = 20261221;
constexpr int     kDefaultDepth = 6;
constexpr int     kTableBits    = 18;

std::vector<std::string> ReadPositions(const char* path) {
    std::vector<std::string> fens;
    std::ifstream            in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') fens.push_back(line);
    return fens;
}

} // namespace

int main(int argc, char** argv) {
    int32_t depth = kDefaultDepth;
    if (argc > 1 && (!ParseInt(argv[1], depth) || depth < 1 || depth > 30)) {
        std::fprintf(stderr, "usage: quorvel-bench [DEPTH 1-30] [POSITIONS-FILE]\n");
        return 2;
    }
    const char* file = argc > 2 ? argv[2] : QUORVEL_BENCH_POSITIONS;
    const auto  fens = ReadPositions(file);
    if (fens.empty()) {
        std::fprintf(stderr, "quorvel-bench: no positions in %s\n", file);
        return 1;
    }

    std::printf("depth %d, %zu positions\n", int(depth), fens.size());
    uint64_t totalNodes   = 0;
    double   totalSeconds = 0;
    for (size_t i = 0; i < fens.size(); ++i) {
        RestoreSourceTables();
        settings.ttSizeBits   = kTableBits;
        settings.showThinking = 0;
        computerSide          = kBlack;
        forceMode             = 0;
        InitTransTable();
        PrepareEngineTables(kFixedSeed);
        std::string error;
        const bool  loaded = SetUpFen(fens[i], error);
        moveTimeBudget     = kDepthOnlyBudget;
        Move       best {};
        int16_t    score = 0;
        const auto start = std::chrono::steady_clock::now();
        if (loaded) Think(int8_t(depth), best, score);
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!loaded) {
            std::fprintf(stderr, "quorvel-bench: position %zu: %s\n", i + 1, error.c_str());
            return 1;
        }
        std::printf("position %2zu: %10lu nodes %8.0f ms  score %d\n", i + 1,
            (unsigned long)stats.nodes, seconds * 1000, score);
        totalNodes += stats.nodes;
        totalSeconds += seconds;
    }
    std::printf("total nodes: %llu\n", (unsigned long long)totalNodes);
    std::printf(
        "nodes per second: %.0f\n", totalSeconds > 0 ? double(totalNodes) / totalSeconds : 0.0);
    FreeTransTable();
    return 0;
}
