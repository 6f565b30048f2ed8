// Every search gives back what it allocated: over many searches of positions from
// random playouts of the perft positions, the live move lists and variation nodes
// are back to their counts before each search, and the position is unchanged.
#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "search/search_setup.h"

namespace quorvel::test {
namespace {

std::vector<std::string> PerftFens() {
    std::vector<std::string> fens;
    std::ifstream            in(DataPath("perft.epd"));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) fens.push_back(line.substr(0, line.find(';')));
    return fens;
}

TEST(SearchMemory, CountersReturnAfterEverySearch) {
    const auto fens = PerftFens();
    ASSERT_GE(fens.size(), 5u);
    std::mt19937 rng(2024);
    int          searches = 0;
    for (const std::string& fen : fens) {
        SCOPED_TRACE(fen);
        SetUpSearch(fen, 12); // a small table, so that entries get replaced
        for (int ply = 0; ply < 40; ++ply) {
            const auto moves = LegalMoves();
            if (moves.empty()) break;
            if (ply % 2 == 0) {
                const uint16_t    lists = moveListCount, paths = pathMoveCount;
                const std::string before = CurrentFen();
                const HashKey     key    = keyHistory[pathLength];
                settings.showThinking    = int(ply % 4 == 0);
                const auto r             = RunThink(1 + int(rng() % 3));
                ++searches;
                EXPECT_EQ(moveListCount, lists) << "after search " << searches;
                EXPECT_EQ(pathMoveCount, paths) << "after search " << searches;
                EXPECT_EQ(CurrentFen(), before);
                EXPECT_TRUE(keyHistory[pathLength] == key);
                EXPECT_TRUE(PositionIsConsistent("after a search", true));
                // The chosen move is one of the legal moves.
                const auto texts = CoordinateTexts(moves);
                EXPECT_NE(std::find(texts.begin(), texts.end(), Coordinates(r.move)), texts.end());
            }
            MakeMove(moves[rng() % moves.size()]);
        }
    }
    EXPECT_GE(searches, 150);
}

} // namespace
} // namespace quorvel::test
