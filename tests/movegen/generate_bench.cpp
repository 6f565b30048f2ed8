// Micro-benchmarks of the generators and the attack test over fixed positions.
#include <benchmark/benchmark.h>

#include "movegen/attacks.h"
#include "movegen/bench_positions.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "position/board.h"

namespace quorvel::bench {
namespace {

// The range argument picks the position. If loading fails, SkipWithError marks the run as failed
// and the timed loop below is not entered, so no figures come from a wrong board.
void BM_GenerateMoves(benchmark::State& state) {
    if (!LoadBenchPosition(int(state.range(0)))) state.SkipWithError("position not loaded");
    int64_t moves = 0;
    for (auto _ : state) {
        Move*         list  = nullptr;
        const uint8_t count = GenerateMoves(list);
        benchmark::DoNotOptimize(list);
        moves += count;
        // Releasing inside the loop keeps one list alive at a time, and the cost of the release is
        // part of the measured time.
        ReleaseMoveList(list);
    }
    state.SetItemsProcessed(moves);
}
// DenseRange includes both ends, hence the minus one: the six positions run as 0 to 5.
BENCHMARK(BM_GenerateMoves)->DenseRange(0, kBenchFenCount - 1);

void BM_GenerateCaptures(benchmark::State& state) {
    if (!LoadBenchPosition(int(state.range(0)))) state.SkipWithError("position not loaded");
    // The position stays the same throughout the loop, so the checks and pins are found once,
    // outside the timed part.
    FindChecksAndPins();
    int64_t moves = 0;
    for (auto _ : state) {
        Move*         list  = nullptr;
        const uint8_t count = GenerateCaptures(list);
        benchmark::DoNotOptimize(list);
        moves += count;
        ReleaseMoveList(list);
    }
    state.SetItemsProcessed(moves);
}
BENCHMARK(BM_GenerateCaptures)->DenseRange(0, kBenchFenCount - 1);

// IsAttacked for every playing square and both colours: 128 queries per iteration.
void BM_IsAttacked(benchmark::State& state) {
    if (!LoadBenchPosition(int(state.range(0)))) state.SkipWithError("position not loaded");
    for (auto _ : state) {
        // The sum gives the 128 results a use, so the compiler cannot drop the queries.
        int attacked = 0;
        for (int rank = 1; rank <= 8; ++rank)
            for (int file = 1; file <= 8; ++file) {
                const Square sq = MakeSquare(file, rank);
                attacked += IsAttacked(sq, kWhite);
                attacked += IsAttacked(sq, kBlack);
            }
        benchmark::DoNotOptimize(attacked);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 128);
}
BENCHMARK(BM_IsAttacked)->DenseRange(0, kBenchFenCount - 1);

} // namespace
} // namespace quorvel::bench
