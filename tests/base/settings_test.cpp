// The configuration reader: file contents against the resulting settings and the
// exact messages, read in-process in a scratch working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "base/settings.h"
#include "base/settings_check.h"
#include "base/settings_registry.h"
#include "support/capture.h"
#include "support/scratch_dir.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

// The tests compare the whole output with kFound, the messages and kDone joined, so each blank and
// line end here counts.
const char* const kFound = "\nquorvel.ini found. Loading values....   \n\n";
const char* const kDone  = "\ndone. \n\n";

// A scratch working directory for the duration of a test.
class ConfigReaderTest : public ::testing::Test {
protected:
    // The scratch directory is entered when the fixture is constructed, before this runs. A failed
    // assertion here keeps the test body from running, so no test writes its configuration file
    // into some other directory.
    void SetUp() override {
        ResetSettings();
        ASSERT_TRUE(scratch_.Made());
    }
    // The settings are global to the process, so what a file stored would otherwise reach the next
    // test.
    void        TearDown() override { ResetSettings(); }
    // Opening the stream empties an earlier file, so a second call replaces the contents. Binary
    // mode keeps NUL bytes and line ends as given, and the stream closes on return, so the text is
    // on file before Read opens it.
    static void WriteFile(const std::string& contents) {
        std::ofstream out(kConfigFileName, std::ios::binary);
        out << contents;
    }
    // Reads the file as an initialisation does and returns what was printed.
    static std::string Read() {
        return CaptureStdout([] { ReadConfigFile(kConfigFileName); });
    }

private:
    // GoogleTest builds a new fixture for each test, so no test finds the file of another one.
    ScratchDir scratch_ { ScratchDir::Enter::kYes };
};

// Tells the two kinds of setting apart: timeAdjust is 60 at process start but takes its new-game
// value at the reading, while knightValue is not reset and stays 111.
TEST_F(ConfigReaderTest, NoFileOnlyResetsTheSettingsOfAGame) {
    EXPECT_EQ(settings.timeAdjust, 60);
    settings.knightValue = 111; // a value from an earlier game survives
    EXPECT_EQ(Read(), "\nNo quorvel.ini file found - setting internal default values.\n\n");
    Settings expected    = AtGameStart();
    expected.knightValue = 111;
    ExpectSettings(expected, "no file");
}

// Joins texts (also a way round a false -Wrestrict of g++ 12 on "literal" + string).
std::string Cat(std::initializer_list<std::string> parts) {
    // Appending std::string objects keeps their full length, so the NUL bytes of kNul survive the
    // joining.
    std::string text;
    for (const std::string& part : parts) text += part;
    return text;
}

// One file and its whole effect. The test applies change to a fresh AtGameStart copy, so a row
// names only the fields that differ, and a row with an empty change claims that the file alters
// nothing.
struct ConfigRow {
    const char*                    name;
    std::string                    contents;
    std::string                    messages; // between the found and done messages
    std::function<void(Settings&)> change;   // applied to the settings a game starts with
    // The number last given to use_resign, not the switch it sets: "*use_resign 2" leaves
    // useResign at 1 but this at 2.
    int32_t                        lastUseResign = 0;
};

// Built by count, because a string made from the literal "\0" would end at the NUL and come out
// empty.
const std::string kNul(1, '\0');

// The table is built at the first call, when the namespace constants it uses, such as kNul, are
// already initialised. Being static, it outlives the returned reference.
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
                // The file's number is stored times ten, 50 as 500, but announced negated and
                // unscaled as -50.
                s.resignThreshold            = 500;
            },
            1 },
        { "resign score 900 is the default", "*use_resign 1 *resign_score 900",
            "\n[quorvel] using resign selected\n\n[quorvel] resign score = -900 (default)\n",
            [](Settings& s) {
                s.useResign                  = 1;
                // 900 is stored as 9000. The "(default)" mark goes by the number written in the
                // file, so a marked entry can still change the field.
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
                // Zero is a stored value here, not a refusal: the field changes and only the
                // announcement is left out. A refused value prints a message and leaves the field
                // alone.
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
                // Both ends of the range are accepted, 1 here and 500 for the endgame value; the
                // rows after this one step just outside, to 0 and 501.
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
                // The 1 to 500 range belongs to the pawn values; a knight value may be negative. A
                // leading plus sign is read but not printed back, so +7 is announced as 7.
                s.knightValue                = -12;
                s.bishopValue                = 7;
            } },
        { "middle-game values",
            "*knight_value 301 *bishop_value 302 *rook_value 503 *queen_value 904 *king_value 3005",
            "\n[quorvel] knight value = 301\n\n[quorvel] bishop value = 302\n"
            "\n[quorvel] rook value   = 503\n\n[quorvel] queen value  = 904\n"
            "\n[quorvel] king value   = 3005\n",
            [](Settings& s) {
                // Every value is different, so a key that wrote a neighbour's field would show.
                // The entries share one line because a blank is enough to end a value.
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
                // These differ from the middle-game numbers above, so an endgame key that wrote
                // the middle-game field would be caught as well.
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
                // A switch stores 1 for a number other than 0, so the 7 in the file does not reach
                // the field.
                s.useInsufDraw               = 1;
            } },
        { "coordinate moves", "*coordinate_moves 1",
            "\n[quorvel] using coordinate moves selected\n",
            [](Settings& s) { s.coordinateMoves= 1; } },
        { "keep methods", "*Use_New 1 *Use_Big1 0 *Use_BigAll 1 *Use_Deep 1 *Use_Old 1",
            "\n[quorvel] hashtable keep method = new\n\n[quorvel] hashtable keep method = bigall\n"
            "\n[quorvel] hashtable keep method = deep\n\n[quorvel] hashtable keep method = old\n",
            [](Settings& s) {
                // The reader does not make the keep methods exclude one another: four of them end
                // up on together, and each is announced in file order. Use_Big1 0 prints nothing.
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
                // 19 bits mean 2 to the power 19, or 524288 entries. Taking a supported size also
                // sets memoryCommandAllowed to 0, which the unsupported 33 below does not do.
                s.ttSizeBits                 = 19;
                s.memoryCommandAllowed       = 0;
            } },
        { "hash size 22", "*use_hashsize 22", "\n[quorvel] using hashsize 22mb selected\n",
            [](Settings& s) {
                // The bits do not follow the size of the number: 22 gives 20 bits, twice the
                // entries that 32 gives. Take expected values from the engine's table of sizes,
                // not from arithmetic.
                s.ttSizeBits                 = 20;
                s.memoryCommandAllowed       = 0;
            } },
        { "hash size 33 not supported", "*use_hashsize 33",
            "\n[quorvel] using hashsize 33mb selected\n[quorvel] hash size selected not supported\n"
            "[quorvel] using default 32mb hash size\n",
            [](Settings&) {} },
        { "hash size 33 after a supported one keeps that one", "*use_hashsize 6 *use_hashsize 33",
            "\n[quorvel] using hashsize 6mb selected\n"
            "\n[quorvel] using hashsize 33mb selected\n[quorvel] hash size selected not supported\n"
            "[quorvel] keeping the hash size in force (131072 entries)\n",
            [](Settings& s) {
                // 6 gives 17 bits, the 131072 entries named in the message. The unsupported 33
                // that follows undoes neither the size nor the cleared memoryCommandAllowed.
                s.ttSizeBits                 = 17;
                s.memoryCommandAllowed       = 0;
            } },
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
        { "a NUL byte separates like a blank",
            Cat({ "*knight_value 400", kNul, "*bishop_value 300", kNul, "*", kNul, "rook_value",
                kNul, " 7" }),
            "\n[quorvel] knight value = 400\n\n[quorvel] bishop value = 300\n"
            "\n[quorvel] rook value   = 7\n",
            [](Settings& s) {
                // The NUL bytes stand in three places: after a value, between the asterisk and its
                // key, and between key and value. All must act as separators for the three numbers
                // to arrive.
                s.knightValue                = 400;
                s.bishopValue                = 300;
                s.rookValue                  = 7;
            } },
        { "asterisk at the end of the file", "*knight_value 300\n*",
            "\n[quorvel] knight value = 300\n", [](Settings& s) { s.knightValue= 300; } },
    };
    return rows;
}

// Runs every row through one reading and checks three results: the exact output, all registered
// settings and the remembered use_resign value.
TEST_F(ConfigReaderTest, FileContentsGiveSettingsAndMessages) {
    for (const ConfigRow& row : ConfigRows()) {
        // Also clears the remembered use_resign value, which lasts from reading to reading;
        // otherwise a row without use_resign would find the number left by the row before.
        ResetSettings();
        WriteFile(row.contents);
        const std::string printed = Read();
        // Comparing the whole text also proves silence: a row with no messages fails if the reader
        // announces or refuses anything.
        EXPECT_EQ(printed, kFound + row.messages + kDone) << row.name;
        // Starts from the new-game values rather than those of process start, because the reading
        // itself resets the settings that last one game.
        Settings expected = AtGameStart();
        row.change(expected);
        ExpectSettings(expected, row.name);
        // Checked on its own because lastUseResignValue is a separate variable, not a field of
        // Settings that ExpectSettings could reach.
        EXPECT_EQ(lastUseResignValue, row.lastUseResign) << row.name;
    }
}

// Only a regular file is read: anything else at the name is reported in its own line
// and changes nothing but the reading's reset of timeAdjust. None of them may block
// the reading (a FIFO without a writer) or feed it without end (/dev/zero).
TEST_F(ConfigReaderTest, OnlyARegularFileOfBoundedSizeIsRead) {
    const std::string keeping    = " - setting internal default values.\n\n";
    const std::string notRegular = "\nquorvel.ini is not a regular file" + keeping;
    // The bound stands here in digits, so a change of kConfigFileMaxBytes needs this text changed
    // too.
    const std::string tooLarge   = "\nquorvel.ini is larger than 1048576 bytes" + keeping;
    struct Row {
        const char*           name;
        std::function<void()> make;
        std::string           printed;
    };
    // A link is judged by its target, so one to a device is not a regular file and one to nothing
    // counts as no file. In the last row the entry is 17 characters long, so adding the bound less
    // 16 blanks makes the bound plus one.
    const Row rows[] = {
        { "directory", [] { fs::create_directory(kConfigFileName); }, notRegular },
        { "FIFO", [] { ASSERT_EQ(mkfifo(kConfigFileName, 0644), 0); }, notRegular },
        { "symbolic link to /dev/zero", [] { fs::create_symlink("/dev/zero", kConfigFileName); },
            notRegular },
        { "symbolic link to nothing", [] { fs::create_symlink("gone", kConfigFileName); },
            "\nNo quorvel.ini file found" + keeping },
        { "one byte over the bound",
            [] { WriteFile("*knight_value 300" + std::string(kConfigFileMaxBytes - 16, ' ')); },
            tooLarge },
    };
    for (const Row& row : rows) {
        ResetSettings();
        // Clears what the row before left, which may be a directory, a FIFO or a link. A link is
        // removed itself and not its target; if it stayed, WriteFile would write through it to
        // another name.
        fs::remove_all(kConfigFileName);
        row.make();
        settings.knightValue = 111; // a value from an earlier game survives
        EXPECT_EQ(Read(), row.printed) << row.name;
        Settings expected    = AtGameStart();
        expected.knightValue = 111;
        // For the file that is too large this also shows that its entry was not applied:
        // knightValue stays 111 and does not become 300.
        ExpectSettings(expected, row.name);
    }
    // A file of exactly the bound is read to its end.
    fs::remove_all(kConfigFileName);
    // The blanks and the 17 characters of the entry make exactly the bound. The entry comes last,
    // so a reader that stopped one byte early would see 30 instead of 300.
    WriteFile(std::string(kConfigFileMaxBytes - 17, ' ') + "*knight_value 300");
    EXPECT_EQ(Read(), kFound + std::string("\n[quorvel] knight value = 300\n") + kDone);
}

// A regular file that cannot be opened gets its own line. Permission bits do not stop
// root, so the reading runs in a child process that gives up root first.
TEST_F(ConfigReaderTest, UnreadableFileIsNotReportedAsMissing) {
    // The child reads the file and sends its output through a pipe; the parent collects the text,
    // then the exit status, and only then compares.
    WriteFile("*knight_value 300");
    fs::permissions(kConfigFileName, fs::perms::none);
    // Search permission for others lets the child find the name after it has changed user, so that
    // the refusal comes from the file and not from the directory. The owner keeps full access.
    fs::permissions(".", fs::perms::owner_all | fs::perms::others_exec);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The group must go first, since a process that has given up root may no longer change it.
        // A process that is not root needs no change, as permission bits already bind it.
        const bool      dropped = geteuid() != 0 || (setgid(kNobody) == 0 && setuid(kNobody) == 0);
        dup2(ends[1], STDOUT_FILENO);
        if (dropped) ReadConfigFile(kConfigFileName);
        // _exit does not flush stdio, and output to a pipe is buffered, so without this the text
        // would be lost.
        std::fflush(stdout);
        // Leaves at once, so the child neither goes on with the remaining tests nor runs
        // destructors and exit handlers that belong to the parent. Status 1 says that root could
        // not be given up.
        _exit(dropped ? 0 : 1);
    }
    // The loop below ends only when no write end is open any more, so the parent must close its
    // own copy first.
    close(ends[1]);
    std::string printed;
    char        buffer[256];
    // Reading to the end before waiting means that the child can never hang on a full pipe while
    // the parent waits for it to exit.
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, n);
    close(ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Must come before the comparison: a child that could not drop root reads nothing, so its
    // empty output says nothing about the reader.
    if (WEXITSTATUS(status) != 0) GTEST_SKIP() << "cannot give up root to test permissions";
    // Only the text can be compared, because the child worked on its own copy of the settings.
    EXPECT_EQ(printed,
        "\nquorvel.ini cannot be read (Permission denied) - setting internal default values.\n\n");
}

// The reader remembers the last use_resign value from one reading to the next, so a
// file naming resign_score before use_resign takes effect at the second reading.
TEST_F(ConfigReaderTest, ResignScoreBeforeUseResignTakesEffectAtTheNextReading) {
    WriteFile("*resign_score 50\n*use_resign 1\n");
    // At the first reading the remembered value is still 0 when resign_score is met, so the 50 is
    // dropped without a message. use_resign then sets it to 1 for the next reading.
    EXPECT_EQ(Read(), std::string(kFound) + "\n[quorvel] using resign selected\n" + kDone);
    EXPECT_EQ(settings.resignThreshold, 900);
    // No ResetSettings may stand between the readings, as it would clear the remembered value. Now
    // the 50 is taken and stored as 500, and the messages come in file order, score first.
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
    // Turns all five switches on; the messages are covered by the table above and are not checked
    // here.
    Read();
    WriteFile("*use_resign 0 *use_draw_offer 0 *use_insuf_draw 0 *use_bookthinker 0 "
              "*coordinate_moves 0 *resign_score 40");
    // Silence covers resign_score 40 too: use_resign 0 has just set the remembered value to 0, so
    // the score is skipped although settings.useResign is still 1.
    EXPECT_EQ(Read(), std::string(kFound) + kDone);
    EXPECT_EQ(lastUseResignValue, 0);
    // resignThreshold is left at its start value on purpose; a score of 40 that was taken would
    // have made it 400.
    Settings expected        = AtGameStart();
    expected.useResign       = 1;
    expected.useDrawOffer    = 1;
    expected.useInsufDraw    = 1;
    expected.bookthinkerMode = 1;
    expected.coordinateMoves = 1;
    ExpectSettings(expected, "the second reading");
}

// Every reading begins a game: the settings that last one game take their values for a
// new game whether or not there is a file, and every other setting keeps what the last
// game left.
TEST_F(ConfigReaderTest, ReadingResetsExactlyTheSettingsThatLastOneGame) {
    constexpr int32_t kLeftByTheLastGame = 13; // a value no setting starts a game with
    // Moves each field 13 away from its start value, so that a field the reading resets can be
    // told from one it leaves alone.
    for (const SettingRow& row : kSettingRows) settings.*row.field = row.start + kLeftByTheLastGame;
    const Settings before = settings;
    // The case without a file must come first, because the directory is still empty then and
    // nothing removes the file later.
    for (bool withFile : { false, true }) {
        if (withFile) WriteFile("no entries");
        Read();
        for (const SettingRow& row : kSettingRows)
            EXPECT_EQ(settings.*row.field, row.lastsOneGame ? row.gameValue : before.*row.field)
                << row.name << (withFile ? " with a file" : " without a file");
        // Puts the altered values back, since the first reading has already reset the settings
        // that last one game and the second would have nothing left to show.
        settings = before;
    }
}

// Each key writes its own field and no other, as its kind says: a stored value, a
// switch turned on, the resign score scaled; a number in range is announced.
TEST_F(ConfigReaderTest, EveryKeyWritesItsOwnFieldAsItsKindSays) {
    constexpr int32_t kNumber = 7; // in every key's range, and no default mark
    for (const SettingRow& row : kSettingRows) {
        // A setting without a key cannot be reached from a file, but ExpectSettings still checks
        // that no other key changes it.
        if (row.key == nullptr) continue;
        // Forgets the use_resign value of an earlier row too, so a resign key depends only on the
        // prefix in its own file.
        ResetSettings();
        // The resign keys take their number only after use_resign.
        const bool afterResign
            = row.kind == KeyKind::kResignScore || row.kind == KeyKind::kResignCount;
        // For the resign score this makes "*use_resign 1 *resign_score 7"; most other keys stand
        // alone, as in "*knight_value 7".
        WriteFile(std::string(afterResign ? "*use_resign 1 " : "") + "*" + row.key + " "
            + std::to_string(kNumber));
        const std::string printed  = Read();
        Settings          expected = AtGameStart();
        // The prefix is an entry of its own and turns this switch on as a side effect.
        if (afterResign) expected.useResign = 1;
        int32_t stored = kNumber;
        if (row.kind == KeyKind::kSwitch || row.kind == KeyKind::kResignSwitch) stored = 1;
        // With the scale of ten seen in the table above, 7 is stored as 70.
        if (row.kind == KeyKind::kResignScore) stored = row.scale * kNumber;
        if (row.kind == KeyKind::kTableSize) {
            stored = expected.*row.field; // 7 MB is no listed size, so nothing changes
            EXPECT_NE(printed.find("not supported"), std::string::npos) << row.key;
        }
        expected.*row.field = stored;
        ExpectSettings(expected, row.key);
        char announcement[kConfigValueMaxLength];
        // The announcement serves as the printf format. One that has no place for a number ignores
        // the extra argument, so a single call does for every kind of key.
        std::snprintf(announcement, sizeof announcement, row.announcement, kNumber);
        // Searches instead of comparing, because the output also holds the opening and closing
        // messages and, for the resign keys, the line for use_resign.
        EXPECT_NE(printed.find(announcement), std::string::npos) << row.key << printed;
    }
}

// timeAdjust is 0 at the start of every reading, whether or not the file names it.
TEST_F(ConfigReaderTest, TimeAdjustIsResetAtEveryReading) {
    WriteFile("*time_adjust 45");
    Read();
    EXPECT_EQ(settings.timeAdjust, 45);
    WriteFile("*knight_value 300");
    Read();
    EXPECT_EQ(settings.timeAdjust, 0);
    // Sets 45 again so that the 0 after the next reading comes from that reading and is not left
    // over from the one before.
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
    // Leading blanks are skipped and reading stops at the first character that is no digit.
    // Without a digit the text does not parse, but a number too large for int32_t does, and is
    // held at the nearest limit. The lowest value is written as a difference because 2147483648
    // does not fit an int.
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
        // On failure only the result is checked, so the test promises nothing about what value
        // then holds.
        if (row.parses) {
            EXPECT_EQ(value, row.value) << row.text;
        }
    }
}

} // namespace
} // namespace quorvel::test
