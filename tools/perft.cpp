// quorvel-perft: counts the leaf nodes of the legal-move tree of a position with the
// engine's own loader, generator and move making. The last ply is counted without
// forming its list (CountLegalMoves), or with --every-leaf by generating its moves and
// making and taking back each of them.
//
//   quorvel-perft [--divide] [--every-leaf] "FEN" DEPTH
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/settings.h"
#include "game/engine_turn.h"
#include "game/fen.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "position/move.h"

namespace {

using namespace quorvel;

constexpr int64_t kFixedSeed = 1234567;
constexpr int     kMaxDepth  = 12;

bool everyLeaf = false; // make the moves of the last ply too

uint64_t Perft(int depth) {
    if (depth == 1 && !everyLeaf) return CountLegalMoves();
    Move*         list  = nullptr;
    const uint8_t count = GenerateMoves(list);
    uint64_t      total = count;
    if (depth == 1) { // every leaf made
        for (int i = 0; i < count; ++i) {
            MakeMove(list[i]);
            UnmakeMove();
        }
    } else if (depth > 1) {
        total = 0;
        for (int i = 0; i < count; ++i) {
            MakeMove(list[i]);
            total += Perft(depth - 1);
            UnmakeMove();
        }
    }
    ReleaseMoveList(list);
    return total;
}

int Usage() {
    std::fprintf(stderr,
        "usage: quorvel-perft [--divide] [--every-leaf] \"FEN\" DEPTH   (DEPTH 1 to %d)\n",
        kMaxDepth);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool        divide    = false;
    const char* fen       = nullptr;
    const char* depthText = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--divide") == 0)
            divide = true;
        else if (std::strcmp(argv[i], "--every-leaf") == 0)
            everyLeaf = true;
        else if (fen == nullptr)
            fen = argv[i];
        else if (depthText == nullptr)
            depthText = argv[i];
        else
            return Usage();
    }
    int32_t depth = 0;
    if (fen == nullptr || depthText == nullptr || !ParseInt(depthText, depth) || depth < 1
        || depth > kMaxDepth)
        return Usage();

    std::string error;
    PrepareEngineTables(kFixedSeed);
    const bool loaded = SetUpFen(fen, error);
    if (!loaded) {
        std::fprintf(stderr, "quorvel-perft: cannot load the position: %s\n", error.c_str());
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    uint64_t   total = 0;
    if (divide) {
        Move*         list  = nullptr;
        const uint8_t count = GenerateMoves(list);
        for (int i = 0; i < count; ++i) {
            char text[kMoveTextSize];
            FormatCoordinateMove(list[i], text);
            MakeMove(list[i]);
            const uint64_t n = depth > 1 ? Perft(depth - 1) : 1;
            UnmakeMove();
            std::printf("%s %llu\n", text, (unsigned long long)n);
            total += n;
        }
        ReleaseMoveList(list);
    } else {
        total = Perft(depth);
    }
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("nodes per second: %.0f\n", seconds > 0 ? double(total) / seconds : 0.0);
    std::printf("%llu\n", (unsigned long long)total);
    return 0;
}
