// The configuration reader: file contents against the resulting settings and the
// exact messages, read in-process in a scratch working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/settings.h"
#include "base/settings_fields.h"
#include "support/capture.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

const char* const kFound = "\nquorvel.ini found. Loading values....   \n\n";
const char* const kDone  = "\ndone. \n\n";

using Field                   = SettingsField;
constexpr const auto& kFields = kSettingsFields;

// Every field of the settings compared, so that a key that writes the wrong field
// or one field too many is caught.
void ExpectSettings(const Settings& expected, const std::string& where) {
    for (const Field& f : kFields)
        EXPECT_EQ(settings.*f.member, expected.*f.member) << f.name << " after " << where;
}

// A scratch working directory for the duration of a test.
class ConfigReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        char pattern[] = "/tmp/quorvel-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_   = pattern;
        saved_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(saved_);
        fs::remove_all(dir_);
        ResetSettings();
    }
    static void WriteFile(const std::string& contents) {
        std::ofstream out(kConfigFileName, std::ios::binary);
        out << contents;
    }
    // Reads the file as an initialisation does and returns what was printed.
    static std::string Read() {
        return CaptureStdout([] { ReadConfigFile(kConfigFileName); });
    }

private:
    fs::path dir_;
    fs::path saved_;
};

TEST_F(ConfigReaderTest, NoFileOnlyResetsTimeAdjust) {
    EXPECT_EQ(settings.timeAdjust, 60);
    settings.knightValue = 111; // a value from an earlier game survives
    EXPECT_EQ(Read(), "\nNo quorvel.ini file found - setting internal default values.\n\n");
    Settings expected;
    expected.timeAdjust  = 0;
    expected.knightValue = 111;
    ExpectSettings(expected, "no file");
}

// Joins texts (also a way round a false -Wrestrict of g++ 12 on "literal" + string).
std::string Cat(std::initializer_list<std::string> parts) {
    std::string text;
    for (const std::string& part : parts) text += part;
    return text;
}

struct ConfigRow {
    const char*                    name;
    std::string                    contents;
    std::string                    messages; // between the found and done messages
    std::function<void(Settings&)> change;   // applied to the start values (timeAdjust 0)
    int32_t                        lastUseResign = 0;
};

const std::vector<ConfigRow>& ConfigRows() {
    static const std::vector<ConfigRow> rows = {
        { "empty file", "", "", [](Settings&) {} },
        { "commentary without asterisks", "knight_value 300\nuse_resign 1\n", "",
            [](Settings&) {} },
        { "bookthinker", "*use_bookthinker 1", "\n[quorvel] using bookthinker selected\n",
            [](Settings& s) { s.bookthinkerMode = 1; } },
        { "switch value 0 announces nothing", "*use_bookthinker 0\n*use_draw_offer 0", "",
            [](Settings&) {} },
        { "resign", "*use_resign 1", "\n[quorvel] using resign selected\n",
            [](Settings& s) { s.useResign    = 1; }, 1 },
        { "resign score after use_resign", "*use_resign 1\n*resign_score 50\n",
            "\n[quorvel] using resign selected\n\n[quorvel] resign score = -50\n",
            [](Settings& s) {
                s.useResign                  = 1;
                s.resignThreshold            = 500;
            },
            1 },
        { "resign score 900 is the default", "*use_resign 1 *resign_score 900",
            "\n[quorvel] using resign selected\n\n[quorvel] resign score = -900 (default)\n",
            [](Settings& s) {
                s.useResign                  = 1;
                s.resignThreshold            = 9000;
            },
            1 },
        { "resign score before use_resign", "*resign_score 50\n*use_resign 1\n",
            "\n[quorvel] using resign selected\n", [](Settings& s) { s.useResign= 1; }, 1 },
        { "resign count without use_resign is stored silently", "*resign_count 5", "",
            [](Settings& s) { s.resignCountLimit= 5; } },
        { "resign count 3 is the default", "*use_resign 2\n*resign_count 3",
            "\n[quorvel] using resign selected\n\n[quorvel] resign count = 3 (default)\n",
            [](Settings& s) { s.useResign    = 1; }, 2 },
        { "resign count 0 is stored silently", "*use_resign 1\n*resign_count 0",
            "\n[quorvel] using resign selected\n",
            [](Settings& s) {
                s.useResign                  = 1;
                s.resignCountLimit           = 0;
            },
            1 },
        { "time adjust 70 is the default", "*time_adjust 70",
            "\n[quorvel] time adjust  = 70 (default)\n", [](Settings& s) { s.timeAdjust= 70; } },
        { "time adjust 50", "*time_adjust 50", "\n[quorvel] time adjust  = 50\n",
            [](Settings& s) { s.timeAdjust   = 50; } },
        { "time adjust 100 refused", "*time_adjust 50\n*time_adjust 100\n",
            "\n[quorvel] time adjust  = 50\n"
            "\n[quorvel] time adjust  = 100 refused (must be below 100), keeping 50\n",
            [](Settings& s) { s.timeAdjust   = 50; } },
        { "time adjust far above 100 refused", "*time_adjust 2147483647",
            "\n[quorvel] time adjust  = 2147483647 refused (must be below 100), keeping 0\n",
            [](Settings&) {} },
        { "pawn value", "*pawn_value 100", "\n[quorvel] pawn value   = 100\n",
            [](Settings& s) { s.pawnValue    = 100; } },
        { "pawn value limits", "*pawn_value 1\n*pawn_value_endgame 500",
            "\n[quorvel] pawn value   = 1\n\n[quorvel] end pawn val   = 500\n",
            [](Settings& s) {
                s.pawnValue                  = 1;
                s.pawnValueEndgame           = 500;
            } },
        { "pawn value 0 refused", "*pawn_value 0",
            "\n[quorvel] pawn value 0 refused (must be 1 to 500), keeping 80\n", [](Settings&) {} },
        { "pawn value 501 refused", "*pawn_value 90 *pawn_value 501",
            "\n[quorvel] pawn value   = 90\n"
            "\n[quorvel] pawn value 501 refused (must be 1 to 500), keeping 90\n",
            [](Settings& s) { s.pawnValue    = 90; } },
        { "endgame pawn value -3 refused", "*pawn_value_endgame -3",
            "\n[quorvel] end pawn val -3 refused (must be 1 to 500), keeping 80\n",
            [](Settings&) {} },
        { "pawn value that is no number refused", "*pawn_value many",
            "\n[quorvel] pawn value 0 refused (must be 1 to 500), keeping 80\n", [](Settings&) {} },
        { "value that is no number stores 0", "*knight_value many", "",
            [](Settings& s) { s.knightValue  = 0; } },
        { "signed values", "*knight_value -12\n*bishop_value +7",
            "\n[quorvel] knight value = -12\n\n[quorvel] bishop value = 7\n",
            [](Settings& s) {
                s.knightValue                = -12;
                s.bishopValue                = 7;
            } },
        { "middle-game values",
            "*knight_value 301 *bishop_value 302 *rook_value 503 *queen_value 904 *king_value 3005",
            "\n[quorvel] knight value = 301\n\n[quorvel] bishop value = 302\n"
            "\n[quorvel] rook value   = 503\n\n[quorvel] queen value  = 904\n"
            "\n[quorvel] king value   = 3005\n",
            [](Settings& s) {
                s.knightValue                = 301;
                s.bishopValue                = 302;
                s.rookValue                  = 503;
                s.queenValue                 = 904;
                s.kingValue                  = 3005;
            } },
        { "endgame values",
            "*pawn_value_endgame 91 *knight_value_endgame 311 *bishop_value_endgame 312\n"
            "*rook_value_endgame 513 *queen_value_endgame 914 *king_value_endgame 3015",
            "\n[quorvel] end pawn val   = 91\n\n[quorvel] end knight val = 311\n"
            "\n[quorvel] end bishop val = 312\n\n[quorvel] end rook val   = 513\n"
            "\n[quorvel] end queen val  = 914\n\n[quorvel] end king val   = 3015\n",
            [](Settings& s) {
                s.pawnValueEndgame           = 91;
                s.knightValueEndgame         = 311;
                s.bishopValueEndgame         = 312;
                s.rookValueEndgame           = 513;
                s.queenValueEndgame          = 914;
                s.kingValueEndgame           = 3015;
            } },
        { "castle bonus 0 is stored silently", "*castling_incentive 0", "",
            [](Settings& s) { s.castlingIncentive= 0; } },
        { "castle bonus", "*castling_incentive 25", "\n[quorvel] castle bonus = 25\n",
            [](Settings& s) { s.castlingIncentive= 25; } },
        { "draw switches", "*use_draw_offer 1\n*use_insuf_draw 7",
            "\n[quorvel] using offer-drw selected\n\n[quorvel] using insuf-drw selected\n",
            [](Settings& s) {
                s.useDrawOffer               = 1;
                s.useInsufDraw               = 1;
            } },
        { "coordinate moves", "*coordinate_moves 1",
            "\n[quorvel] using coordinate moves selected\n",
            [](Settings& s) { s.coordinateMoves= 1; } },
        { "keep methods", "*Use_New 1 *Use_Big1 0 *Use_BigAll 1 *Use_Deep 1 *Use_Old 1",
            "\n[quorvel] hashtable keep method = new\n\n[quorvel] hashtable keep method = bigall\n"
            "\n[quorvel] hashtable keep method = deep\n\n[quorvel] hashtable keep method = old\n",
            [](Settings& s) {
                s.useNew                     = 1;
                s.useBig1                    = 0;
                s.useBigAll                  = 1;
                s.useDeep                    = 1;
                s.useOld                     = 1;
            } },
        { "hash stats", "*show_hash_stats 1", "\n[quorvel] show hash stats       = yes\n",
            [](Settings& s) { s.showHashStats= 1; } },
        { "hash size 32", "*use_hashsize 32", "\n[quorvel] using hashsize 32mb selected\n",
            [](Settings& s) {
                s.ttSizeBits                 = 19;
                s.memoryCommandAllowed       = 0;
            } },
        { "hash size 22", "*use_hashsize 22", "\n[quorvel] using hashsize 22mb selected\n",
            [](Settings& s) {
                s.ttSizeBits                 = 20;
                s.memoryCommandAllowed       = 0;
            } },
        { "hash size 33 not supported", "*use_hashsize 33",
            "\n[quorvel] using hashsize 33mb selected\n[quorvel] hash size selected not supported\n"
            "[quorvel] using default 32mb hash size\n",
            [](Settings&) {} },
        { "hash size 0 silent", "*use_hashsize 0", "", [](Settings&) {} },
        { "keys of the wrong case are unknown",
            "*Use_resign 1 *use_new 1 *USE_HASHSIZE 32 *Knight_value 1 *use_big1 0", "",
            [](Settings&) {} },
        { "unknown keys are skipped with their values", "*no_such_key 5 *knight_value 300",
            "\n[quorvel] knight value = 300\n", [](Settings& s) { s.knightValue= 300; } },
        { "blanks and line ends inside an entry", "*\n   knight_value\n\n\t 300\n",
            "\n[quorvel] knight value = 300\n", [](Settings& s) { s.knightValue= 300; } },
        { "the last occurrence wins", "*knight_value 300\n*knight_value 0\n",
            "\n[quorvel] knight value = 300\n", [](Settings& s) { s.knightValue= 0; } },
        { "key longer than 119 characters skipped",
            Cat({ "*", std::string(200, 'k'), " 5 *rook_value 7" }),
            "\n[quorvel] rook value   = 7\n", [](Settings& s) { s.rookValue= 7; } },
        { "the rest of a long key is neither key nor value",
            Cat({ "*", std::string(119, 'x'), "knight_value 5 *rook_value 7" }),
            "\n[quorvel] rook value   = 7\n", [](Settings& s) { s.rookValue= 7; } },
        { "value longer than 3999 characters skipped",
            Cat({ "*knight_value ", std::string(5000, '7'), " *rook_value 7" }),
            "\n[quorvel] rook value   = 7\n", [](Settings& s) { s.rookValue= 7; } },
        { "the rest of a long value holds no entry",
            Cat({ "*rook_value ", std::string(3999, '0'), "*knight_value 9" }), "",
            [](Settings&) {} },
        { "value of 3999 characters read", Cat({ "*knight_value ", std::string(3996, '0'), "123" }),
            "\n[quorvel] knight value = 123\n", [](Settings& s) { s.knightValue= 123; } },
        { "saturating number", "*queen_value 99999999999",
            "\n[quorvel] queen value  = 2147483647\n",
            [](Settings& s) { s.queenValue   = 2147483647; } },
        { "asterisk at the end of the file", "*knight_value 300\n*",
            "\n[quorvel] knight value = 300\n", [](Settings& s) { s.knightValue= 300; } },
    };
    return rows;
}

TEST_F(ConfigReaderTest, FileContentsGiveSettingsAndMessages) {
    for (const ConfigRow& row : ConfigRows()) {
        ResetSettings();
        WriteFile(row.contents);
        const std::string printed = Read();
        EXPECT_EQ(printed, kFound + row.messages + kDone) << row.name;
        Settings expected;
        expected.timeAdjust = 0;
        row.change(expected);
        ExpectSettings(expected, row.name);
        EXPECT_EQ(lastUseResignValue, row.lastUseResign) << row.name;
    }
}

// The reader remembers the last use_resign value from one reading to the next, so a
// file naming resign_score before use_resign takes effect at the second reading.
TEST_F(ConfigReaderTest, ResignScoreBeforeUseResignTakesEffectAtTheNextReading) {
    WriteFile("*resign_score 50\n*use_resign 1\n");
    EXPECT_EQ(Read(), std::string(kFound) + "\n[quorvel] using resign selected\n" + kDone);
    EXPECT_EQ(settings.resignThreshold, 900);
    EXPECT_EQ(Read(),
        std::string(kFound) + "\n[quorvel] resign score = -50\n\n[quorvel] using resign selected\n"
            + kDone);
    EXPECT_EQ(settings.resignThreshold, 500);
}

// Switches are only ever switched on, in the same file and at later readings; the
// remembered use_resign value follows the file.
TEST_F(ConfigReaderTest, SwitchesOnlySwitchOn) {
    WriteFile("*use_resign 1 *use_draw_offer 1 *use_insuf_draw 1 *use_bookthinker 1 "
              "*coordinate_moves 1");
    Read();
    WriteFile("*use_resign 0 *use_draw_offer 0 *use_insuf_draw 0 *use_bookthinker 0 "
              "*coordinate_moves 0 *resign_score 40");
    EXPECT_EQ(Read(), std::string(kFound) + kDone);
    EXPECT_EQ(lastUseResignValue, 0);
    Settings expected;
    expected.timeAdjust      = 0;
    expected.useResign       = 1;
    expected.useDrawOffer    = 1;
    expected.useInsufDraw    = 1;
    expected.bookthinkerMode = 1;
    expected.coordinateMoves = 1;
    ExpectSettings(expected, "the second reading");
}

// timeAdjust is 0 at the start of every reading, whether or not the file names it.
TEST_F(ConfigReaderTest, TimeAdjustIsResetAtEveryReading) {
    WriteFile("*time_adjust 45");
    Read();
    EXPECT_EQ(settings.timeAdjust, 45);
    WriteFile("*knight_value 300");
    Read();
    EXPECT_EQ(settings.timeAdjust, 0);
    WriteFile("*time_adjust 45");
    Read();
    fs::remove(kConfigFileName);
    Read();
    EXPECT_EQ(settings.timeAdjust, 0);
}

TEST(ConfigNumbers, ParseIntReadsLikeTheEngine) {
    struct Row {
        const char* text;
        bool        parses;
        int32_t     value;
    };
    const Row rows[] = {
        { "42", true, 42 },
        { "  -17xyz", true, -17 },
        { "+8", true, 8 },
        { "\t9", true, 9 },
        { "", false, 0 },
        { "-", false, 0 },
        { "x5", false, 0 },
        { "2147483647", true, 2147483647 },
        { "2147483648", true, 2147483647 },
        { "-2147483648", true, -2147483647 - 1 },
        { "-99999999999999999999", true, -2147483647 - 1 },
    };
    for (const Row& row : rows) {
        int32_t value = 0;
        EXPECT_EQ(ParseInt(row.text, value), row.parses) << row.text;
        if (row.parses) {
            EXPECT_EQ(value, row.value) << row.text;
        }
    }
}

TEST(ConfigNumbers, HashSizesForMegabytes) {
    const int pairs[][2] = { { 3, 16 }, { 6, 17 }, { 12, 18 }, { 22, 20 }, { 32, 19 }, { 82, 22 },
        { 164, 23 }, { 33, 0 }, { 0, 0 }, { -3, 0 }, { 84, 0 } };
    for (const auto& pair : pairs) EXPECT_EQ(HashSizeBitsForMegabytes(pair[0]), pair[1]) << pair[0];
}

} // namespace
} // namespace quorvel::test
