// The shipped example configuration and the user documentation against the engine's
// own tables: the example must change nothing until it is edited, must name every
// key exactly once, and the manual page and the README must describe every key and
// the table sizes the options really give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/settings_check.h"
#include "base/settings_registry.h"
#include "base/table_sizes.h"
#include "main/startup.h"
#include "support/capture.h"
#include "support/test_support.h"

namespace quorvel::test {
namespace {

std::string SourcePath(const std::string& relative) {
    return DataPath("../../" + relative);
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> KnownKeys() {
    std::vector<std::string> keys;
    for (const SettingRow& row : kSettingRows)
        if (row.key != nullptr) keys.emplace_back(row.key);
    return keys;
}

// The entries of a configuration text, read the way the engine reads them: an
// asterisk, then two blank-delimited words.
std::vector<std::pair<std::string, std::string>> Entries(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::istringstream                               in(text);
    for (char c; in.get(c);) {
        if (c != '*') continue;
        std::string key, value;
        in >> key >> value;
        entries.emplace_back(key, value);
    }
    return entries;
}

class ExampleIniTest : public ::testing::Test {
protected:
    void              SetUp() override { ResetSettings(); }
    void              TearDown() override { ResetSettings(); }
    const std::string examplePath = SourcePath("doc/quorvel.ini");
};

// Reading the example, once as at the first game and again as at every later one,
// leaves every setting as a game without the file starts with it: at its value at
// process start, or at its value for a new game when it lasts one game.
TEST_F(ExampleIniTest, ReadingTheExampleChangesNoSettingButTheReadingTimeReset) {
    for (int reading = 1; reading <= 2; ++reading) {
        const std::string printed = CaptureStdout([&] { ReadConfigFile(examplePath.c_str()); });
        EXPECT_NE(printed.find("found. Loading values"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("refused"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("not supported"), std::string::npos) << printed;
        ExpectSettings(AtGameStart(), "reading " + std::to_string(reading));
    }
    EXPECT_EQ(lastUseResignValue, 0);
}

// The values a game can leave behind (pawn values doubled by the census, another
// keep method, other material) are put back by the example, so its entries hold the
// built-in values of every key that the reader always stores.
TEST_F(ExampleIniTest, ReadingTheExampleRestoresEveryAlwaysStoredValue) {
    auto alwaysStored = [](const SettingRow& row) {
        return row.kind == KeyKind::kValue || row.kind == KeyKind::kBounded
            || row.kind == KeyKind::kResignCount;
    };
    for (const SettingRow& row : kSettingRows)
        if (alwaysStored(row)) settings.*row.field = row.start + 7;
    CaptureStdout([&] { ReadConfigFile(examplePath.c_str()); });
    for (const SettingRow& row : kSettingRows)
        if (alwaysStored(row)) {
            EXPECT_EQ(settings.*row.field, row.start) << row.name;
        }
}

// The example is printed from the registry (the quorvel-example-config tool); the
// committed file must be what it prints, so that a changed row changes the file too.
TEST_F(ExampleIniTest, ExampleIsWhatTheRegistryPrints) {
    const RunResult printed = RunTool(QUORVEL_EXAMPLE_CONFIG_BINARY, {});
    EXPECT_EQ(printed.exitStatus, 0);
    EXPECT_EQ(printed.output, ReadWholeFile(examplePath))
        << "doc/quorvel.ini is stale: cmake --build build --target example-config";
}

TEST_F(ExampleIniTest, ExampleNamesEveryKeyExactlyOnceAndNothingElse) {
    const auto keys    = KnownKeys();
    const auto entries = Entries(ReadWholeFile(examplePath));
    ASSERT_FALSE(keys.empty());
    std::map<std::string, int> seen;
    for (const auto& [key, value] : entries) {
        ++seen[key];
        int32_t number = 0;
        EXPECT_TRUE(ParseInt(value.c_str(), number)) << key << " has no number: " << value;
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end())
            << "entry with an unknown key (or stray asterisk in the commentary): " << key;
    }
    for (const std::string& key : keys) EXPECT_EQ(seen[key], 1) << key;
    // The resign score is taken only after use_resign, so it must come later.
    auto position = [&](const char* key) {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].first == key) return i;
        return entries.size();
    };
    EXPECT_LT(position("use_resign"), position("resign_score"));
}

// Whether the text names the word with no identifier character on either side.
bool NamesWord(const std::string& text, const std::string& word) {
    auto isNameChar
        = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool startOk = at == 0 || !isNameChar(text[at - 1]);
        const bool endOk   = at + word.size() == text.size() || !isNameChar(text[at + word.size()]);
        if (startOk && endOk) return true;
    }
    return false;
}

// The text with the manual page's font changes (\fB, \fI, \fR, \fP) taken out.
std::string WithoutFontChanges(std::string text) {
    for (size_t at = text.find("\\f"); at != std::string::npos; at = text.find("\\f", at))
        text.replace(at, 3, " ");
    return text;
}

TEST(UserDocumentation, ManualPageAndReadmeDescribeEveryKey) {
    for (const char* document : { "doc/quorvel.6", "README.md" }) {
        const std::string text = WithoutFontChanges(ReadWholeFile(SourcePath(document)));
        for (const std::string& key : KnownKeys())
            EXPECT_TRUE(NamesWord(text, key)) << document << " does not describe " << key;
    }
}

// Users copy these commands from the README, and the package suite and the checks
// rely on the same ones, so the README must keep them word for word.
TEST(UserDocumentation, ReadmeKeepsTheBuildTestAndPackageCommands) {
    const std::string readme     = ReadWholeFile(SourcePath("README.md"));
    const char*       commands[] = {
              "cmake -S . -B build -G Ninja && cmake --build build && ./build/quorvel",
              "bash tools/check.sh",
              "cmake -S . -B build -G Ninja && cmake --build build && (cd build && cpack -G DEB)",
              "apt install ./build/quorvel_*.deb",
    };
    for (const char* command : commands)
        EXPECT_NE(readme.find(command), std::string::npos) << "README lacks: " << command;
}

// The manual lists each option as ".B \-hash\-N" followed by "B bits: E entries";
// the option must give B bits on the command line, the same size N in megabytes must
// give B bits through use_hashsize, and E must be 2 to the power B.
TEST(UserDocumentation, ManualPageStatesTheTableSizesTheOptionsGive) {
    std::istringstream manual(ReadWholeFile(SourcePath("doc/quorvel.6")));
    int                listed = 0;
    for (std::string line, previous; std::getline(manual, line); previous = line) {
        const std::string mark = ".B \\-hash\\-";
        if (previous.rfind(mark, 0) != 0) continue;
        const std::string megabytes = previous.substr(mark.size());
        const std::string option    = "-hash-" + megabytes;
        int               bits      = 0;
        unsigned long     entries   = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d bits: %lu entries", &bits, &entries), 2) << line;
        ++listed;
        ResetSettings();
        const char* argv[] = { "quorvel", option.c_str(), "ignored" };
        ReadOptions(3, argv);
        EXPECT_EQ(settings.ttSizeBits, bits) << option;
        EXPECT_EQ(settings.memoryCommandAllowed, 0) << option;
        EXPECT_EQ(TableBitsNamed(std::stoi(megabytes)), bits) << option;
        EXPECT_EQ(entries, 1UL << bits) << option;
    }
    ResetSettings();
    EXPECT_EQ(listed, 7);
}

} // namespace
} // namespace quorvel::test
