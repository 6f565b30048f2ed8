// The fixed positions of the micro-benchmarks, and a quiet set-up for them.
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "game/fen.h"

namespace quorvel::bench {

inline const char* const kBenchFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
};
inline constexpr int kBenchFenCount = sizeof kBenchFens / sizeof kBenchFens[0];

// Loads a benchmark position with fixed keys; the set-up's own output is discarded.
inline bool LoadBenchPosition(int index) {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null  = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
    PrepareEngineTables(424242);
    std::string error;
    const bool  ok = LoadFen(kBenchFens[index], error);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    return ok;
}

} // namespace quorvel::bench
