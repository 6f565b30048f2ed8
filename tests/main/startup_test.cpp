// Start-up: the hash-size options of the command line, the banner and the counters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "game/session.h"
#include "main/startup.h"
#include "movegen/move_list.h"
#include "search/variation.h"
#include "support/capture.h"

namespace quorvel::test {
namespace {

// The options as a command line: the program name first.
void ReadArguments(const std::vector<std::string>& args) {
    // The vector holds bare pointers into the strings of args, so args must stay alive and
    // unchanged until ReadOptions returns.
    std::vector<const char*> argv { "quorvel" };
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    // The closing null is left out of the count: for "-hash-22" and "-hash-6" argv has four
    // entries and the count is 3.
    ReadOptions(int(argv.size()) - 1, argv.data());
}

// A matched option uses up the argument after it, whatever that is, while an unmatched one uses up
// nothing. So in "-hash-6", "x", "-hash-3" the x is passed over and the last option sets 16. Any
// match also turns memoryAllowed from 1 to 0.
TEST(StartupOptions, HashOptionsTableWithTheSkipRule) {
    struct Row {
        std::vector<std::string> args;
        int                      bits;
        int                      memoryAllowed;
    };
    const Row rows[] = {
        { {}, 0, 1 },
        { { "-hash-3" }, 16, 0 },
        { { "-hash-6" }, 17, 0 },
        { { "-hash-12" }, 18, 0 },
        { { "-hash-22" }, 20, 0 },
        { { "-hash-32" }, 19, 0 },
        { { "-hash-82" }, 22, 0 },
        { { "-hash-164" }, 23, 0 },
        { { "-hash-22", "-hash-6" }, 20, 0 },            // the second is skipped unexamined
        { { "-hash-4", "-hash-6" }, 17, 0 },             // no option, then an option
        { { "-hash-6", "-hash-3", "-hash-12" }, 18, 0 }, // 17, skipped, then 18
        { { "-hash-6", "x", "-hash-3" }, 16, 0 },        // the last examined wins
        { { "-hash-33", "-Hash-3", "hash-3", "-hash-3x" }, 0, 1 }, // near misses match nothing
        { { "-hash-164", "" }, 23, 0 },
        { { "", "-hash-82" }, 22, 0 },
    };
    for (const Row& row : rows) {
        // Rows that match nothing expect the defaults 0 and 1, which would fail on values left by
        // the row before.
        ResetSettings();
        ReadArguments(row.args);
        std::string where;
        // The quotes keep an empty argument visible in a failure message.
        for (const std::string& a : row.args) where += "'" + a + "' ";
        EXPECT_EQ(settings.ttSizeBits, row.bits) << where;
        EXPECT_EQ(settings.memoryCommandAllowed, row.memoryAllowed) << where;
    }
    ResetSettings();
}

// A matched option at the very end has no argument to skip.
TEST(StartupOptions, OptionAtTheEndOfTheList) {
    ResetSettings();
    const char* argv[] = { "quorvel", "-hash-12", nullptr };
    // The count of 2 ends at the option, so the place where its argument would be holds the null
    // pointer.
    ReadOptions(2, argv);
    EXPECT_EQ(settings.ttSizeBits, 18);
    ResetSettings();
}

TEST(StartupOutput, BannerByteForByte) {
    EXPECT_EQ(CaptureStdout(PrintBanner),
        "\nQuorvel chess engine v3.05wb KV\n"
        "------------------------------\n"
        "\n--------\n"
        "\nThis version of Quorvel is Winboard only!.\n"
        "\nIt must be loaded into a Winboard compatible\n"
        "\nchess gui interface.\n\n"
        "Type 'quit' to terminate\n\n"
        "\n> ");
}

TEST(StartupOutput, CountersAreThoseOfTheLiveAllocations) {
    struct Row {
        uint16_t    lists;
        uint16_t    paths;
        const char* text;
    };
    // 65535 is the largest 16-bit count; printed as a signed 16-bit number it would come out as
    // -1.
    const Row rows[] = {
        { 0, 0, "Allocated move lists: 0\nAllocated path moves: 0\n" },
        { 3, 65535, "Allocated move lists: 3\nAllocated path moves: 65535\n" },
    };
    // The counters are globals and are set here without allocating anything, so the real values
    // are put back at the end. EXPECT_EQ lets a failed row run on to that point.
    const auto savedLists = moveListCount;
    const auto savedPaths = pathMoveCount;
    for (const Row& row : rows) {
        moveListCount = row.lists;
        pathMoveCount = row.paths;
        EXPECT_EQ(CaptureStdout(PrintAllocationCounts), row.text);
    }
    moveListCount = savedLists;
    pathMoveCount = savedPaths;
}

} // namespace
} // namespace quorvel::test
