// Black-box protocol tests: the real engine binary in a fresh working directory,
// driven by a scripted standard input (and optionally arguments and a quorvel.ini),
// its standard output compared byte for byte or as fragments in order.
//
// The cases live in tests/xboard/cases/*.case, several cases to a file:
//
//   # commentary (only before the first case)
//   @@ case NAME            starts a case
//   @@ args                 one command-line argument per line
//   @@ ini                  the quorvel.ini placed in the working directory
//   @@ input                the lines given on standard input
//   @@ output               the whole standard output, byte for byte
//   @@ fragments            texts that must appear in this order
//   @@ status               the exit status (0 when left out)
//
// Every line of a section stands for itself and its line feed; empty lines at the end
// of a section only separate the cases. In an output section a line "@banner" stands
// for the start-up banner up to the first prompt, "@table BITS" for the table set-up
// report of 2^BITS entries and "@counters" for the two allocation lines.
// A fragment line is literal text in which \n stands for a line feed and \\ for a
// backslash; with a leading "~" it is a regular expression instead, with a leading
// "!" a text that must not appear anywhere, and with a leading "=N " a text that
// must appear exactly N times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "base/settings.h"
#include "game/initialise.h"
#include "main/reset.h"
#include "position/board.h"
#include "search/clock.h"
#include "search/stats.h"
#include "support/capture.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "xboard/command_loop.h"
#include "xboard/engine_session.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

struct ProtocolCase {
    std::string              name;
    std::string              file;
    std::vector<std::string> args;
    bool                     hasIni = false;
    std::string              ini;
    std::string              input;
    bool                     hasOutput = false;
    std::string              output;
    std::vector<std::string> fragments;
    int                      status = 0;
};

const char* const kBanner = "\nQuorvel chess engine v3.05wb KV\n"
                            "------------------------------\n"
                            "\n--------\n"
                            "\nThis version of Quorvel is Winboard only!.\n"
                            "\nIt must be loaded into a Winboard compatible\n"
                            "\nchess gui interface.\n\n"
                            "Type 'quit' to terminate\n\n";

// The transposition table's set-up report for 2^bits entries with the default
// switches, ending with the line feed printed after the allocation.
std::string TableReport(int bits) {
    const unsigned long entries = 1UL << bits;
    std::ostringstream  out;
    out << "Choosing default transpo 1\nChoosing default ref 1\nChoosing default nrTtBits " << bits
        << "\nChoosing default twoLevelTable 1\nChoosing default ttValue 1\n"
           "Choosing default ttMove 1\nChoosing default timeStamp 1\nChoosing default useFlag 1\n"
           "\nSettings\n--------\nRefutation table   : true\nTransposition table: true\n"
           "\nClearing entries with age 721 ply\nKeepmethod   : Big1\nTwoLevelTable: true\n"
           "UseTtValue   : true\nUseTtMove    : true\nuseFlag      : true\ntimeStamp    : true\n"
        << "Initializing transposition table (" << entries << " entries * 20) --> " << entries * 20
        << " bytes\n";
    return out.str();
}

std::string ExpandOutputLine(const std::string& line) {
    if (line == "@banner") return kBanner;
    if (line == "@counters") return "Allocated move lists: 0\nAllocated path moves: 0\n";
    if (line.rfind("@table ", 0) == 0) return TableReport(std::stoi(line.substr(7)));
    return line + "\n";
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 'n' ? '\n' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string SafeName(const std::string& text) {
    std::string name;
    for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// One section of a case as its raw lines, empty lines at the end dropped.
struct Section {
    std::string              name;
    std::vector<std::string> lines;
};

void ApplySection(ProtocolCase& c, Section& section) {
    while (!section.lines.empty() && section.lines.back().empty()) section.lines.pop_back();
    for (const std::string& line : section.lines) {
        if (section.name == "args") {
            c.args.push_back(line);
        } else if (section.name == "ini") {
            c.ini += line + "\n";
        } else if (section.name == "input") {
            c.input += line + "\n";
        } else if (section.name == "output") {
            c.output += ExpandOutputLine(line);
        } else if (section.name == "fragments") {
            if (!line.empty()) c.fragments.push_back(line);
        } else if (section.name == "status") {
            if (!line.empty()) c.status = std::stoi(line);
        }
    }
    if (section.name == "ini") c.hasIni = true;
    if (section.name == "output") c.hasOutput = true;
    section = {};
}

std::vector<ProtocolCase> ParseCaseFile(const fs::path& path) {
    std::vector<ProtocolCase> cases;
    std::ifstream             in(path);
    std::string               line;
    Section                   section;
    while (std::getline(in, line)) {
        if (line.rfind("@@ ", 0) != 0) {
            section.lines.push_back(line);
            continue;
        }
        if (!cases.empty()) ApplySection(cases.back(), section);
        section      = {};
        section.name = line.substr(3);
        if (section.name.rfind("case ", 0) == 0) {
            cases.push_back({});
            cases.back().name = SafeName(path.stem().string() + "_" + section.name.substr(5));
            cases.back().file = path.filename().string();
        }
    }
    if (!cases.empty()) ApplySection(cases.back(), section);
    return cases;
}

fs::path CaseDirectory() {
    return fs::path(__FILE__).parent_path() / "cases";
}

std::vector<ProtocolCase> AllCases() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(CaseDirectory()))
        if (entry.path().extension() == ".case") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<ProtocolCase> cases;
    for (const fs::path& file : files) {
        std::vector<ProtocolCase> more = ParseCaseFile(file);
        cases.insert(cases.end(), more.begin(), more.end());
    }
    return cases;
}

// Checks the fragments against the output; returns a description of the first
// failure, or an empty text.
std::string CheckFragments(const std::string& output, const std::vector<std::string>& fragments) {
    size_t position = 0;
    for (const std::string& fragment : fragments) {
        if (fragment[0] == '!') {
            const std::string text = Unescape(fragment.substr(1));
            if (output.find(text) != std::string::npos) return "unexpected text: " + text;
        } else if (fragment[0] == '=') {
            const size_t      blank = fragment.find(' ');
            const int         want  = std::stoi(fragment.substr(1, blank - 1));
            const std::string text  = Unescape(fragment.substr(blank + 1));
            int               found = 0;
            for (size_t at = output.find(text); at != std::string::npos;
                 at        = output.find(text, at + text.size()))
                ++found;
            if (found != want)
                return "text \"" + text + "\" found " + std::to_string(found) + " times, expected "
                    + std::to_string(want);
        } else if (fragment[0] == '~') {
            const std::regex  pattern(fragment.substr(1));
            std::smatch       match;
            const std::string rest = output.substr(position);
            if (!std::regex_search(rest, match, pattern))
                return "pattern not found after offset " + std::to_string(position) + ": "
                    + fragment.substr(1);
            position += size_t(match.position(0) + match.length(0));
        } else {
            const std::string text = Unescape(fragment);
            const size_t      at   = output.find(text, position);
            if (at == std::string::npos)
                return "text not found after offset " + std::to_string(position) + ": " + text;
            position = at + text.size();
        }
    }
    return "";
}

void PrintTo(const ProtocolCase& c, std::ostream* os) {
    *os << c.file << ": " << c.name;
}

class ProtocolCaseTest : public ::testing::TestWithParam<ProtocolCase> { };

TEST_P(ProtocolCaseTest, OutputMatches) {
    const ProtocolCase& c = GetParam();
    SCOPED_TRACE(c.file + ": " + c.name);
    ASSERT_TRUE(c.hasOutput || !c.fragments.empty()) << "a case must expect something";
    const RunResult result = RunEngine(c.input, c.args, c.hasIni ? &c.ini : nullptr, 60);
    EXPECT_EQ(result.exitStatus, c.status);
    if (c.hasOutput) {
        EXPECT_EQ(result.output, c.output);
    }
    const std::string failure = CheckFragments(result.output, c.fragments);
    EXPECT_TRUE(failure.empty()) << failure << "\n--- output ---\n" << result.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProtocolCaseTest, ::testing::ValuesIn(AllCases()),
    [](const ::testing::TestParamInfo<ProtocolCase>& row) { return row.param.name; });

// The harness itself: a fragment check must be able to fail, in each of its forms.
TEST(ProtocolHarness, FragmentChecksFailWhenTheyShould) {
    const std::string output = "\n> pong 1\n\n> pong 2\n";
    struct Row {
        std::vector<std::string> fragments;
        bool                     passes;
    };
    const Row rows[] = {
        { { "pong 1", "pong 2" }, true },
        { { "pong 2", "pong 1" }, false }, // order matters
        { { "\\n> pong 1\\n" }, true },
        { { "~pong [0-9]\\n\\n", "~pong 2" }, true },
        { { "~pong 3" }, false },
        { { "!pong 3" }, true },
        { { "!pong 2" }, false },
        { { "=2 pong" }, true },
        { { "=1 pong" }, false },
    };
    for (const Row& row : rows)
        EXPECT_EQ(CheckFragments(output, row.fragments).empty(), row.passes) << row.fragments[0];
}

TEST(ProtocolHarness, EveryCaseExpectsSomethingAndNamesAreUnique) {
    const std::vector<ProtocolCase> cases = AllCases();
    ASSERT_GT(cases.size(), 20u);
    std::vector<std::string> names;
    for (const ProtocolCase& c : cases) {
        EXPECT_TRUE(c.hasOutput || !c.fragments.empty()) << c.name;
        names.push_back(c.name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// Lines of 255 characters and more are read in pieces of 255, each handled as a
// line of its own: a 255-character word followed by "ping 5" on the same line
// answers the ping, and a line of 300 blanks is ignored like an empty line.
TEST(ProtocolLines, LongLinesAreHandledInPiecesOf255) {
    struct Row {
        std::string input;
        std::string expected;
    };
    const std::string word255(255, 'z'); // not a move: z is one of the marked letters
    const Row         rows[] = {
                // the first piece is an unknown command (ignored), the second answers
        { word255 + "ping 5\n", std::string(kBanner) + "\n> \n> \n> pong 5\n" },
        // 300 blanks: two pieces of blanks and the line feed, all ignored
        { std::string(300, ' ') + "\nping 6\n", std::string(kBanner) + "\n> \n> pong 6\n" },
        // a piece of 255 blanks, then a ping that starts the second piece
        { std::string(255, ' ') + "ping 7\n", std::string(kBanner) + "\n> \n> pong 7\n" },
    };
    for (const Row& row : rows) {
        const RunResult result = RunEngine(row.input);
        EXPECT_EQ(
            result.output, row.expected + "Allocated move lists: 0\nAllocated path moves: 0\n");
        EXPECT_EQ(result.exitStatus, 0);
    }
}

// Input that ends without a final line feed is still a line.
TEST(ProtocolLines, LastLineWithoutLineFeed) {
    const RunResult result = RunEngine("ping 9");
    EXPECT_EQ(result.output,
        std::string(kBanner)
            + "\n> \n> pong 9\nAllocated move lists: 0\nAllocated path moves: 0\n");
}

// A running engine with its standard input on a pipe: lines are written one at a
// time, and output is read until an expected text arrives.
class PipedEngine {
public:
    PipedEngine() {
        int toChild[2];
        int fromChild[2];
        if (!dir_.Made() || pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(dir_.Path().c_str()) != 0) _exit(127);
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            close(toChild[1]);
            close(fromChild[0]);
            execl(QUORVEL_BINARY, QUORVEL_BINARY, kNoBookOption, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        in_  = toChild[1];
        out_ = fromChild[0];
    }
    ~PipedEngine() {
        if (in_ >= 0) close(in_);
        if (pid_ > 0) {
            int status = 0;
            if (!Finished(status)) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
        }
        if (out_ >= 0) close(out_);
    }
    bool  Started() const { return pid_ > 0 && in_ >= 0; }
    pid_t Pid() const { return pid_; }
    void  Send(const std::string& text) {
         ASSERT_EQ(write(in_, text.data(), text.size()), ssize_t(text.size()));
    }
    void CloseInput() {
        close(in_);
        in_ = -1;
    }
    // Reads until the output holds the text or the child ends (generous limit for
    // slow machines; the test does not measure time).
    bool WaitFor(const std::string& text, int limitMs = 30000) {
        for (int waited = 0; output_.find(text) == std::string::npos; waited += 50) {
            if (waited > limitMs) return false;
            pollfd fd { out_, POLLIN, 0 };
            if (poll(&fd, 1, 50) <= 0) continue;
            char          buffer[4096];
            const ssize_t n = read(out_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return output_.find(text) != std::string::npos;
            output_.append(buffer, size_t(n));
        }
        return true;
    }
    // Waits for the process to end; returns its exit status, or -1 after the limit.
    int WaitForExit(int limitMs = 30000) {
        int status = 0;
        for (int waited = 0; waited <= limitMs; waited += 20) {
            if (Finished(status))
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            usleep(20000);
        }
        return -1;
    }
    const std::string& Output() const { return output_; }

private:
    bool Finished(int& status) {
        if (exited_) {
            status = status_;
            return true;
        }
        if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
        status = status_;
        return exited_;
    }
    pid_t       pid_    = -1;
    int         in_     = -1;
    int         out_    = -1;
    bool        exited_ = false;
    int         status_ = 0;
    ScratchDir  dir_;
    std::string output_;
};

// An interrupt neither stops nor disturbs the engine: after SIGINT it still answers.
TEST(ProtocolSignals, InterruptIsIgnored) {
    PipedEngine engine;
    ASSERT_TRUE(engine.Started());
    // The banner comes once the first command has shown the protocol.
    engine.Send("ping 0\n");
    ASSERT_TRUE(engine.WaitFor("Type 'quit' to terminate\n\n\n> \n> pong 0\n"));
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(kill(engine.Pid(), SIGINT), 0);
        engine.Send("ping " + std::to_string(i) + "\n");
        ASSERT_TRUE(engine.WaitFor("pong " + std::to_string(i) + "\n")) << engine.Output();
    }
    // Interrupts while the engine initialises and searches do not disturb it either.
    engine.Send("new\nsd 3\ne2e4\n");
    for (int i = 0; i < 20; ++i) ASSERT_EQ(kill(engine.Pid(), SIGINT), 0);
    ASSERT_TRUE(engine.WaitFor("\nbest move score = ")) << engine.Output();
    engine.Send("ping 9\n");
    ASSERT_TRUE(engine.WaitFor("pong 9\n")) << engine.Output();
    engine.CloseInput();
    EXPECT_EQ(engine.WaitForExit(), 0);
    EXPECT_TRUE(engine.WaitFor("Allocated path moves: 0\n")) << engine.Output();
}

// Output reaches the pipe as it is printed: each ping is answered before the next
// line is written, which only works when nothing is held in a buffer.
TEST(ProtocolSignals, RepliesArriveWithoutBuffering) {
    PipedEngine engine;
    ASSERT_TRUE(engine.Started());
    engine.Send("xboard\nprotover 2\n");
    ASSERT_TRUE(engine.WaitFor("feature done=1\n")) << engine.Output();
    engine.Send("ping 41\n");
    ASSERT_TRUE(engine.WaitFor("pong 41\n")) << engine.Output();
    engine.Send("quit\n");
    EXPECT_EQ(engine.WaitForExit(), 0);
    EXPECT_TRUE(engine.WaitFor("\nquorvel terminating!\n"));
    EXPECT_EQ(engine.Output().find("Allocated"), std::string::npos);
}

// The commands' effects on the state, in-process, each row from a fresh engine.
class ProtocolCommands : public ::testing::Test {
protected:
    void        SetUp() override { CaptureStdout(ResetEngineState); }
    void        TearDown() override { CaptureStdout(ResetEngineState); }
    static void Lines(const std::vector<std::string>& lines) {
        CaptureStdout([&] {
            for (const std::string& line : lines) HandleLine((line + "\n").c_str());
        });
    }
};

// Exact values first, then the ranges; 200 and above keep the size in force.
TEST_F(ProtocolCommands, MemoryTable) {
    // The largest table whose size plus the engine's other 4 MB fits within the value,
    // the smallest table when none does; the edges of every size.
    const int rows[][2] = { { -7, 16 }, { 0, 16 }, { 6, 16 }, { 7, 17 }, { 8, 17 }, { 9, 18 },
        { 13, 18 }, { 14, 19 }, { 23, 19 }, { 24, 20 }, { 68, 20 }, { 83, 20 }, { 84, 22 },
        { 163, 22 }, { 164, 23 }, { 2147483647, 23 } };
    for (const auto& row : rows) {
        CaptureStdout(ResetEngineState);
        settings.ttSizeBits = 21; // a size in force that no memory value gives
        Lines({ "memory " + std::to_string(row[0]) });
        EXPECT_EQ(settings.ttSizeBits, row[1]) << "memory " << row[0];
    }
    // After a hash option (or use_hashsize) memory changes nothing at all.
    CaptureStdout(ResetEngineState);
    settings.memoryCommandAllowed = 0;
    settings.ttSizeBits           = 17;
    Lines({ "memory 164" });
    EXPECT_EQ(settings.ttSizeBits, 17);
    // A missing number or a word that is none leaves the size in force, also as the
    // first memory command of the process (the table stays unconfigured, so 19 bits).
    const std::vector<std::vector<std::string>> keeping
        = { { "memory 8", "memory" }, { "memory" }, { "memory abc" }, { "memory 8", "memory x" } };
    for (const auto& lines : keeping) {
        CaptureStdout(ResetEngineState);
        Lines(lines);
        EXPECT_EQ(settings.ttSizeBits, lines.size() == 1 ? 0 : 17) << lines.back();
    }
}

// A depth past the signed byte is the largest one, and a depth below one searches one
// iteration: no number makes the engine move without a search.
TEST_F(ProtocolCommands, DepthLimitIsClampedToOneIterationAndTheByte) {
    struct Row {
        std::vector<std::string> lines;
        int                      depth;
    };
    const Row rows[] = {
        { { "sd 200" }, 127 },
        { { "sd 4" }, 4 },
        { { "sd 127" }, 127 },
        { { "sd 128" }, 127 },
        { { "sd 255" }, 127 },
        { { "sd 256" }, 127 },
        { { "sd 0" }, 1 },
        { { "sd -1" }, 1 },
        { { "sd 7", "sd" }, 7 },
        { { "sd 7", "sd x" }, 7 },
        { { "sd 2147483647" }, 127 },
    };
    for (const Row& row : rows) {
        CaptureStdout(ResetEngineState);
        Lines(row.lines);
        EXPECT_EQ(settings.maxSearchDepth, row.depth) << row.lines.back();
        EXPECT_EQ(moveTimeBudget, kDepthOnlyBudget) << row.lines.back();
    }
}

// The time budgets of time, st, go and level, and the clamp of huge numbers.
TEST_F(ProtocolCommands, TimeBudgets) {
    struct Row {
        const char*              name;
        int                      timeAdjust;
        int                      received;
        std::vector<std::string> lines;
        int32_t                  budget;
        int                      receivedAfter;
    };
    const Row rows[] = {
        { "time with 70", 70, 0, { "time 30000" }, 10000, 0 },
        { "time with 0", 0, 0, { "time 30000" }, 3000, 0 },
        { "time with 60", 60, 0, { "time 30000" }, 7500, 0 },
        { "time truncates", 60, 0, { "time 30039" }, 7500, 0 },
        { "time without a number uses the last clock", 60, 0, { "time 30000", "time" }, 7500, 0 },
        { "time leaves the budget of an st in force", 60, 0, { "st 1", "time 30000" }, 1000, 0 },
        { "time restores the st budget after sd", 60, 0, { "st 2", "sd 4", "time 100" }, 2000, 0 },
        { "level ends the st", 60, 0, { "st 1", "level 40 5 0", "time 30000" }, 7500, 0 },
        { "st 0 is no time per move", 60, 0, { "st 0", "time 30000" }, 7500, 0 },
        { "st seconds", 60, 0, { "st 5" }, 5000, 0 },
        { "st without a number multiplies the budget", 60, 0, { "st 5", "st" }, 5000000, 0 },
        { "go halves the count and adds", 60, 10, { "st 1", "go" }, 1050, 5 },
        { "go with a level", 60, 10, { "level 20 5 0", "st 1", "go" }, 1010, 5 },
        { "after new the default budget", 60, 0, {}, kDefaultBudget, 0 },
        { "go adds to the default budget", 60, 41, { "go" }, kDefaultBudget + 80 - 120, 20 },
        { "go may make the budget negative", 60, 41, { "st 0", "go" }, 80 - 120, 20 },
        { "go without received moves keeps the budget", 60, 0, { "st 2", "go" }, 2000, 0 },
        { "level leaves the budget", 60, 0, { "st 3", "level 40 300 2" }, 3000, 0 },
        { "huge st clamps", 60, 0, { "st 2147483647" }, 2147483647, 0 },
        { "huge negative st clamps", 60, 0, { "st -2147483648" }, -2147483647 - 1, 0 },
        { "huge time", 0, 0, { "time 2147483647" }, 214748360, 0 },
        { "go adds without wrapping", 60, 2, { "st 2147483647", "level 2147483647 0 0", "go" },
            2147483647, 1 },
    };
    for (const Row& row : rows) {
        CaptureStdout(ResetEngineState);
        settings.timeAdjust = row.timeAdjust;
        receivedMoveCount   = row.received;
        engineInitialised   = 1; // go must not initialise here
        Lines(row.lines);
        EXPECT_EQ(moveTimeBudget, row.budget) << row.name;
        EXPECT_EQ(receivedMoveCount, row.receivedAfter) << row.name;
    }
}

// The hard limit that the commands give the next search, and whether it completes its
// first iteration whatever its budget. From the clock: the smaller of three times the
// budget and a third of the clock less 50 ms; from st: its time less a tenth of it, at
// most 100 ms, and never the whole clock that the GUI reports less 50 ms.
TEST_F(ProtocolCommands, TimeLimits) {
    constexpr int64_t kNone = kNoHardLimit;
    struct Row {
        const char*              name;
        int                      timeAdjust;
        std::vector<std::string> lines;
        int64_t                  hardLimitMs;
        bool                     firstIterationRuns;
    };
    const Row rows[] = {
        { "after new, no time: the default budget", 0, {}, 3 * kDefaultBudget, true },
        { "three times the share", 0, { "time 3000" }, 900, true },
        { "a third of the clock", 98, { "time 200" }, 616, true },
        { "a share of 0 still searches", 0, { "time 99" }, 0, true },
        { "a negative share after go still searches", 0, { "time 99", "go" }, 0, true },
        { "a clock below the margin", 99, { "time 10" }, 0, true },
        { "an empty clock still searches", 0, { "time 0" }, 0, true },
        { "a negative clock still searches", 0, { "time -5" }, 0, true },
        { "st alone", 0, { "st 20" }, 19900, true },
        { "st under xboard", 0, { "st 1", "time 100" }, 900, true },
        { "st bounded by the clock", 0, { "st 5", "time 200" }, 1950, true },
        { "st with an empty clock", 0, { "st 5", "time 0" }, 0, true },
        { "st then level: the clock over 40 moves and 2", 0,
            { "st 1", "level 40 5 0", "time 3000" }, 3 * (30000 / 42) - 50, true },
        { "st 0 gives no time, and still searches", 0, { "st 0" }, 0, true },
        { "sd", 0, { "time 3000", "sd 4" }, kNone, false },
        { "sd then time", 0, { "sd 4", "time 3000" }, 900, true },
        { "level with an increment", 0, { "level 0 2 1", "time 12000" }, 3 * (1200 + 750), true },
        { "level with moves per control", 0, { "level 40 1 0", "time 6000" }, 3 * (60000 / 42) - 50,
            true },
    };
    for (const Row& row : rows) {
        CaptureStdout(ResetEngineState);
        settings.timeAdjust = row.timeAdjust;
        receivedMoveCount   = 41; // go makes the budget smaller by 120 - 80 ms
        engineInitialised   = 1;
        Lines(row.lines);
        EXPECT_EQ(HardLimitMs(), row.hardLimitMs) << row.name;
        EXPECT_EQ(FirstIterationGuaranteed(), row.firstIterationRuns) << row.name;
    }
    // Analysis runs until its input or depth ends it (analyze itself would search here).
    Lines({ "time 3000" });
    ApplyAnalyzeBudget();
    EXPECT_EQ(HardLimitMs(), kNoHardLimit);
    EXPECT_FALSE(FirstIterationGuaranteed());
}

TEST_F(ProtocolCommands, LevelReadsItsNumbers) {
    Lines({ "level 30 500 7" });
    EXPECT_EQ(settings.movesPerControl, 30);
    EXPECT_EQ(engineClock, 500);
    EXPECT_EQ(clockIncrement, 7);
    Lines({ "level 12 x 9" }); // the fields are filled until one does not parse
    EXPECT_EQ(settings.movesPerControl, 12);
    EXPECT_EQ(engineClock, 500);
    EXPECT_EQ(clockIncrement, 7);
    Lines({ "level 40 0:30 3" }); // minutes:seconds: the base keeps the minutes
    EXPECT_EQ(settings.movesPerControl, 40);
    EXPECT_EQ(engineClock, 0);
    EXPECT_EQ(clockIncrement, 3);
    EXPECT_EQ(incrementMs, 3000);
    Lines({ "level 0 0:02 0.1" }); // a fraction of a second, as xboard sends it
    EXPECT_EQ(levelMoves, 0);
    EXPECT_EQ(clockIncrement, 0);
    EXPECT_EQ(incrementMs, 100);
    Lines({ "level 40 2 nan" }); // no increment read: the one in force stays
    EXPECT_EQ(levelMoves, 40);
    EXPECT_EQ(incrementMs, 100);
    Lines({ "level 0 2 -1" });
    EXPECT_EQ(incrementMs, 0);
}

TEST_F(ProtocolCommands, SidesAndCounts) {
    struct Row {
        const char*              name;
        std::vector<std::string> lines;
        int                      edited;
        int                      bookthinker;
        uint8_t                  engine;
        int                      received;
    };
    const Row rows[] = {
        { "black gives the engine White", { "black" }, 0, 0, kWhite, 1 },
        { "white gives the engine Black", { "black", "white" }, 0, 0, kBlack, 1 },
        { "after an edit black is Black", { "black" }, 1, 0, kBlack, 1 },
        { "after an edit white is White", { "white" }, 1, 0, kWhite, 0 },
        { "with bookthinker white is White", { "white" }, 0, 1, kWhite, 0 },
        { "force gives Black", { "black", "force" }, 0, 0, kBlack, 1 },
        { "result gives Black", { "black", "result 1-0" }, 0, 0, kBlack, 1 },
        { "result without a word", { "black", "result" }, 0, 0, kBlack, 1 },
    };
    for (const Row& row : rows) {
        CaptureStdout(ResetEngineState);
        forceMode                = 0; // out of force mode the colour words leave the side to move
        positionEdited           = row.edited;
        settings.bookthinkerMode = row.bookthinker;
        const uint8_t side       = sideToMove;
        Lines(row.lines);
        EXPECT_EQ(computerSide, row.engine) << row.name;
        EXPECT_EQ(receivedMoveCount, row.received) << row.name;
        EXPECT_EQ(sideToMove, side) << row.name;
    }
}

// analyze searches the side to move; the a2a3 hint no longer turns it to Black.
using ProtocolAnalysis = EngineSession;
TEST_F(ProtocolAnalysis, AnalysisKeepsTheSideToMove) {
    Line("force");
    Line("a2a3");
    ASSERT_EQ(blackToMoveHint, 1);
    Line("undo");
    ASSERT_EQ(sideToMove, kWhite);
    CaptureStdout([] { HandleLine("new\n"); });
    forceMode = 1;
    ASSERT_EQ(blackToMoveHint, 1); // never cleared
    nodeLimit                 = 3000;
    const std::string printed = Line("analyze");
    EXPECT_EQ(sideToMove, kWhite);
    EXPECT_EQ(analyzeMode, 1);
    // Every thinking line begins its variation with a move of White's from the
    // start position (from the first or second rank).
    const std::regex line("\n *[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ ([a-h][1-8])");
    int              lines = 0;
    for (auto it = std::sregex_iterator(printed.begin(), printed.end(), line);
         it != std::sregex_iterator(); ++it, ++lines) {
        const char rank = (*it)[1].str()[1];
        EXPECT_TRUE(rank == '1' || rank == '2') << (*it)[0].str();
    }
    EXPECT_GT(lines, 0) << printed;
    EXPECT_EQ(Line("exit"), "\n> ");
    EXPECT_EQ(analyzeMode, 0);
    receivedMoveCount = 1;
    EXPECT_EQ(Line("exit"), "\n> Error (unknown command): exit\n");
}

} // namespace
} // namespace quorvel::test
