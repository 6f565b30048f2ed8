// Micro-benchmark of MakeMove and UnmakeMove over the legal moves of fixed positions.
#include <benchmark/benchmark.h>

#include <vector>

#include "movegen/bench_positions.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "position/move.h"

namespace quorvel::bench {
namespace {

void BM_MakeUnmake(benchmark::State& state) {
    if (!LoadBenchPosition(int(state.range(0)))) state.SkipWithError("position not loaded");
    Move*                   list  = nullptr;
    const uint8_t           count = GenerateMoves(list);
    // The moves are copied out so that the generator's list can be released before the timed loop
    // starts.
    const std::vector<Move> moves(list, list + count);
    ReleaseMoveList(list);
    for (auto _ : state) {
        for (const Move& m : moves) {
            MakeMove(m);
            UnmakeMove();
        }
        benchmark::ClobberMemory();
    }
    // One item is one make and unmake pair, so rates compare between positions with different
    // numbers of legal moves.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(moves.size()));
}
// DenseRange includes both ends, hence the minus one.
BENCHMARK(BM_MakeUnmake)->DenseRange(0, kBenchFenCount - 1);

} // namespace
} // namespace quorvel::bench
