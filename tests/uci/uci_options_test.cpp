// The options: the host's values laid over the configuration file at every new game.
#include <gtest/gtest.h>

#include <fstream>

#include "base/settings.h"
#include "base/settings_registry.h"
#include "uci/uci_options.h"
#include "uci/uci_session.h"

namespace quorvel::test {
namespace {

class UciOptions : public UciSession { };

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

// Every spin the registry offers takes the ends of its range, which the next game
// applies to its field, and refuses one past either end with a line of its own.
TEST_F(UciOptions, EverySpinTakesItsRangeAndRefusesBeyondIt) {
    for (const SettingRow& row : kSettingRows) {
        if (row.uci.form != UciForm::kSpin) continue;
        const std::string set = "setoption name " + std::string(row.uci.name) + " value ";
        for (int32_t v : { row.uci.minimum, row.uci.maximum }) {
            EXPECT_EQ(Lines({ set + std::to_string(v) }), "") << row.uci.name;
            Lines({ "ucinewgame" });
            EXPECT_EQ(settings.*row.field, v) << row.uci.name;
        }
        for (int64_t v : { int64_t(row.uci.minimum) - 1, int64_t(row.uci.maximum) + 1 }) {
            const std::string reply = Lines({ set + std::to_string(v) });
            EXPECT_EQ(reply.rfind("info string " + std::string(row.uci.name) + " takes ", 0), 0u)
                << reply;
            EXPECT_EQ(std::count(reply.begin(), reply.end(), '\n'), 1) << reply;
        }
    }
}

// A configuration file that is not read says why in an info string, as every report
// of the configuration does under UCI.
TEST_F(UciOptions, ConfigurationFileThatIsNoRegularFileIsReportedAsInfo) {
    std::filesystem::create_directory(Dir() / "quorvel.ini");
    const std::string reply = Lines({ "ucinewgame" });
    EXPECT_TRUE(OnlyUciLines(reply)) << reply;
    EXPECT_NE(reply.find("info string quorvel.ini is not a regular file - setting internal "
                         "default values.\n"),
        std::string::npos)
        << reply;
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
