// The options: the table size a Hash value chooses, and the host's values laid over
// the configuration file at every new game.
#include <gtest/gtest.h>

#include <fstream>

#include "base/settings.h"
#include "uci/uci_options.h"
#include "uci/uci_session.h"

namespace quorvel::test {
namespace {

class UciOptions : public UciSession { };

// The largest table that fits: 2^bits entries of 20 bytes.
TEST(UciHash, ChoosesTheLargestTableThatFits) {
    const int kCases[][2] = { { 2, 16 }, { 3, 17 }, { 5, 18 }, { 9, 18 }, { 10, 19 }, { 19, 19 },
        { 20, 20 }, { 79, 20 }, { 80, 22 }, { 159, 22 }, { 160, 23 } };
    for (const auto& c : kCases) EXPECT_EQ(HashBitsForMegabytes(c[0]), c[1]) << c[0] << " MB";
}

// The file is read at every new game, then the host's values win over it.
TEST_F(UciOptions, HostValuesWinOverTheConfigurationFile) {
    std::ofstream(Dir() / "quorvel.ini") << "*use_hashsize 82 *pawn_value 100 *knight_value 300 "
                                            "*Use_Deep 1 *time_adjust 50\n";
    const std::string reply
        = Lines({ "setoption name Hash value 20", "setoption name pawn_value value 90",
            "setoption name Keep Method value Old", "ucinewgame" });
    EXPECT_TRUE(OnlyUciLines(reply)) << reply;
    EXPECT_NE(reply.find("info string [quorvel] pawn value   = 100"), std::string::npos) << reply;
    EXPECT_NE(reply.find("info string Keepmethod   : Old"), std::string::npos) << reply;
    EXPECT_NE(reply.find("(1048576 entries * 20)"), std::string::npos) << reply;
    EXPECT_EQ(settings.pawnValue, 90);
    EXPECT_EQ(settings.knightValue, 300); // the file's value where the host set none
    EXPECT_EQ(settings.timeAdjust, 50);
    // Values outside an option's range and unknown names are refused with a reason.
    const std::string refused = Lines({ "setoption name pawn_value value 0",
        "setoption name Hash value 4096", "setoption name Keep Method value Newest",
        "setoption name Ponder Harder value true", "setoption nom" });
    EXPECT_EQ(std::count(refused.begin(), refused.end(), '\n'), 5) << refused;
    EXPECT_TRUE(OnlyUciLines(refused)) << refused;
    Lines({ "ucinewgame" });
    EXPECT_EQ(settings.pawnValue, 90);
}

// A changed option starts a new game at the next position command, since that command
// sets the whole game anyway.
TEST_F(UciOptions, ChangedOptionTakesEffectAtTheNextPosition) {
    Lines({ "position startpos" });
    const std::string reply
        = Lines({ "setoption name Hash value 3", "position startpos moves e2e4" });
    EXPECT_NE(reply.find("(131072 entries * 20)"), std::string::npos) << reply;
    EXPECT_EQ(Lines({ "position startpos" }), "");
}

} // namespace
} // namespace quorvel::test
