// Hostile protocol input: overlong lines, NUL and control bytes, invalid UTF-8,
// blank lines, numbers that are missing, huge, negative or no numbers at all,
// garbage inside edit, too many pieces, no kings, and the end of input inside edit.
// Each case runs the real binary after a fixed preamble; its output must be exactly
// what the preamble alone prints, then the case's lines, then the answer to a ping
// sent after the case, then the allocation counters, and the exit status must be 0.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/settings_registry.h"
#include "support/test_support.h"

namespace quorvel::test {
namespace {

using namespace std::string_literals;

const std::string kCounters = "Allocated move lists: 0\nAllocated path moves: 0\n";
const std::string kPing     = "ping 4242\n";
const std::string kPong     = "pong 4242\n";

// The preambles. Fresh: no game yet, so unknown lines are passed over in silence.
// OneMove: a game with 1. e4 played in force mode, so unknown lines are reported.
enum class Preamble { kFresh, kOneMove };

std::string PreambleInput(Preamble p) {
    return p == Preamble::kFresh ? "xboard\n" : "xboard\nnew\nforce\ne2e4\n";
}

// What the preamble alone prints, without the counters that end the output.
const std::string& PreambleOutput(Preamble p) {
    static std::map<Preamble, std::string> outputs;
    auto                                   found = outputs.find(p);
    if (found != outputs.end()) return found->second;
    RunResult   run = RunEngine(PreambleInput(p));
    std::string out = run.output;
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_GE(out.size(), kCounters.size());
    if (out.size() >= kCounters.size()
        && out.compare(out.size() - kCounters.size(), kCounters.size(), kCounters) == 0)
        out.resize(out.size() - kCounters.size());
    else
        ADD_FAILURE() << "the preamble's output does not end with the counters:\n" << out;
    return outputs.emplace(p, out).first->second;
}

// The unknown-command lines for one overlong line of a move-free character: the
// loop reads at most 255 characters at a time and handles each piece as a line.
std::string UnknownPieces(size_t length, char c) {
    std::string out;
    for (size_t done = 0; done < length; done += 255)
        out += "Error (unknown command): " + std::string(std::min<size_t>(255, length - done), c)
            + "\n";
    return out;
}

std::string SeventeenWhitePieces() {
    std::string lines = "edit\n#\nKa1\n";
    for (const char* sq : { "b1", "c1", "d1", "e1", "f1", "g1", "h1", "a2", "b2", "c2", "d2", "e2",
             "f2", "g2", "h2", "a3" })
        lines += "Q"s + sq + "\n";
    return lines + "c\nKh8\n.\n";
}

struct HostileCase {
    const char* name;
    Preamble    preamble;
    std::string input;    // lines after the preamble (the ping follows, unless endsInEdit)
    std::string expected; // exact output of those lines
    bool        endsInEdit  = false;
    bool        initialises = false; // the initialisation report comes before the lines' output
};

// What the first initialisation prints: the output of new after the fresh preamble.
const std::string& InitialisationReport() {
    static const std::string report = [] {
        const std::string fresh = PreambleOutput(Preamble::kFresh);
        std::string       out   = RunEngine(PreambleInput(Preamble::kFresh) + "new\n").output;
        EXPECT_EQ(out.rfind(fresh, 0), 0u) << out;
        out.erase(0, std::min(out.size(), fresh.size()));
        if (out.size() >= kCounters.size()) out.resize(out.size() - kCounters.size());
        return out;
    }();
    return report;
}

// The empty line that every edit writes when it clears the board.
const std::string kEditStart = "\n";
// The empty line that the census of every engine turn writes when it scales.
const std::string kCensusLine  = "\n";
const std::string kNotPlayable = "Error (position not playable): edit a legal position first\n";

std::vector<HostileCase> HostileCases() {
    const std::string x255(255, 'x');
    return {
        // Line lengths: 255 characters are one read, 256 two, 10,000 forty.
        { "line_of_255", Preamble::kOneMove, x255 + "\n", UnknownPieces(255, 'x') },
        { "line_of_256", Preamble::kOneMove, std::string(256, 'x') + "\n",
            UnknownPieces(256, 'x') },
        { "line_of_10000", Preamble::kOneMove, std::string(10000, 'x') + "\n",
            UnknownPieces(10000, 'x') },
        { "line_of_10000_before_a_game", Preamble::kFresh, std::string(10000, 'x') + "\n", "" },
        { "blanks_of_10000", Preamble::kOneMove, std::string(10000, ' ') + "\n", "" },
        { "ping_after_248_blanks", Preamble::kOneMove, std::string(248, ' ') + "ping 7\n",
            "pong 7\n" },
        { "long_move_word", Preamble::kOneMove, std::string(300, '1') + "\n",
            "Error (ambiguous move): 11-11\nError (ambiguous move): 11-11\n" },
        // NUL and control bytes, invalid UTF-8, blanks only, CRLF line ends.
        { "nul_alone", Preamble::kOneMove, "\0\n"s, "" },
        { "nul_first", Preamble::kOneMove, "\0ping 6\n"s, "" },
        { "nul_after_command", Preamble::kOneMove, "ping 5\0trailing\n"s, "pong 5\n" },
        { "control_bytes", Preamble::kOneMove, "\x01\x02\x1b[2J\n\x7f\n",
            "Error (ambiguous move): \x01\x02-\x1b[\nError (ambiguous move): \x7f\n" },
        { "invalid_utf8", Preamble::kOneMove, "\xff\xfe\xc3\x28\nping\xff 3\n",
            "Error (ambiguous move): \xff\xfe-\xc3(\nError (unknown command): ping\xff\n" },
        // A move before the first game initialises the engine first.
        { "invalid_utf8_before_a_game", Preamble::kFresh, "\xff\xfe\xc3\x28\nping\xff 3\n",
            "Error (ambiguous move): \xff\xfe-\xc3(\n", false, true },
        { "blanks_and_tabs", Preamble::kOneMove, "   \t  \n\t\n\v\f\n", "" },
        { "crlf", Preamble::kOneMove, "\r\nping 3\r\n", "pong 3\n" },
        // Missing, huge, negative and non-numeric numbers.
        { "sd_missing", Preamble::kOneMove, "sd\n", "\ndepth set to 80\n" },
        { "sd_missing_before_a_game", Preamble::kFresh, "sd\n", "\ndepth set to 96\n" },
        { "sd_2_pow_31", Preamble::kOneMove, "sd 2147483648\n", "\ndepth set to 2147483647\n" },
        { "sd_huge", Preamble::kOneMove, "sd 99999999999999999999\n",
            "\ndepth set to 2147483647\n" },
        { "sd_below_int_min", Preamble::kOneMove, "sd -2147483649\n",
            "\ndepth set to -2147483648\n" },
        { "sd_negative", Preamble::kOneMove, "sd -5\n", "\ndepth set to -5\n" },
        { "sd_not_a_number", Preamble::kOneMove, "sd abc\n", "\ndepth set to 80\n" },
        { "ping_missing", Preamble::kOneMove, "ping\n", "pong 0\n" },
        { "ping_2_pow_31", Preamble::kOneMove, "ping 2147483648\n", "pong 2147483647\n" },
        { "ping_below_int_min", Preamble::kOneMove, "ping -2147483649\n", "pong -2147483648\n" },
        { "ping_negative", Preamble::kOneMove, "ping -7\n", "pong -7\n" },
        { "ping_not_a_number", Preamble::kOneMove, "ping x\n", "pong 0\n" },
        { "st_time_level_memory", Preamble::kOneMove,
            "st\nst 2147483648\nst -1\nst x\ntime\ntime 2147483648\ntime -2147483649\ntime "
            "-1\ntime x\nlevel\nlevel 40\nlevel 2147483648 -1 x\nlevel 40 0:30 0\nmemory\nmemory "
            "2147483648\nmemory -1\nmemory x\notim\notim -99999999999\n",
            "" },
        { "name_variant_result_missing", Preamble::kOneMove, "name\nvariant\nresult\n",
            "opponent's name is \nunknown variant\n" },
        { "undo_not_a_number", Preamble::kOneMove, "undo abc\n", "Undoing move 1. e2-e4 \n" },
        { "undo_negative", Preamble::kOneMove, "undo -2\n", "" },
        { "undo_2_pow_31", Preamble::kOneMove, "undo 2147483648\n", "" },
        { "undo_huge_count", Preamble::kOneMove, "undo 30000\n", "Undoing move 1. e2-e4 \n" },
        // Found by the fuzzer: a colour word in the middle of a game once changed the
        // side to move, and the undo that followed corrupted the board.
        { "colour_word_then_undo", Preamble::kOneMove,
            "e7e5\nblack\nundo 1\ne7e5\ng1f3\nwhite\nundo\ng1f3\nb8c6\n",
            "Undoing move 1... e7-e5 \nUndoing move 2. g1-f3 \n" },
        { "undo_before_a_game", Preamble::kFresh, "undo 5\nremove\n",
            "ERROR: no moves to take back\nERROR: no moves to take back\n" },
        // edit: garbage lines are passed over; the engine will not play what is no
        // chess position, and says so instead of searching.
        { "edit_garbage", Preamble::kOneMove,
            "edit\nhello\nKz9\nK\nQ\0a1\nka1\nWKe1\n\xff\xfe\n"s + std::string(600, 'Q')
                + "\n.\ngo\n",
            kEditStart + kNotPlayable },
        { "edit_occupied_square", Preamble::kOneMove, "edit\n#\nKe1\nQe1\nc\nKe8\n.\n",
            kEditStart + "ERROR: wrong square in piece 'WQe1'\n" },
        // After 1. e4 Black is to move, in check from the queen on h2 with nowhere to
        // go; the engine's turn begins with the census, whose scaling writes a line.
        { "edit_seventeen_pieces", Preamble::kOneMove, SeventeenWhitePieces() + "go\n",
            kEditStart + "ERROR: too many pieces in piece 'WQa3'\n" + kCensusLine
                + "[Quorvel] Mate\ncomputer mates\n" },
        { "edit_no_kings", Preamble::kOneMove, "edit\n#\nPe2\nc\nPe7\n.\ngo\nanalyze\n",
            kEditStart + kNotPlayable + kNotPlayable },
        { "edit_two_kings", Preamble::kOneMove, "edit\n#\nKa1\nKh1\nc\nKe8\n.\ngo\n",
            kEditStart + kNotPlayable },
        { "edit_pawn_on_last_rank", Preamble::kOneMove, "edit\n#\nKa1\nPe8\nc\nKh8\n.\ngo\n",
            kEditStart + kNotPlayable },
        { "edit_empty", Preamble::kOneMove, "edit\n.\ngo\n", kEditStart + kNotPlayable },
        { "end_of_input_inside_edit", Preamble::kOneMove, "edit\n#\nKe1\nc\nKe8\n", kEditStart,
            true },
        { "end_of_input_in_an_edit_line", Preamble::kOneMove, "edit\n#\nKe1\nKe", kEditStart,
            true },
    };
}

class HostileInput : public ::testing::TestWithParam<HostileCase> { };

TEST_P(HostileInput, PrintsExactlyItsLinesAndStillAnswersPing) {
    const HostileCase& c        = GetParam();
    const std::string  input    = PreambleInput(c.preamble) + c.input + (c.endsInEdit ? "" : kPing);
    const RunResult    run      = RunEngine(input);
    const std::string  expected = PreambleOutput(c.preamble)
        + (c.initialises ? InitialisationReport() : "") + c.expected + (c.endsInEdit ? "" : kPong)
        + kCounters;
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInput, ::testing::ValuesIn(HostileCases()),
    [](const ::testing::TestParamInfo<HostileCase>& row) { return row.param.name; });

// Clock and depth values that no GUI sends: the engine still plays one move at once
// when told to go, and still answers afterwards. Its thinking lines depend on the
// machine, so only the move line and what follows it are checked.
struct ClockCase {
    const char* name;
    const char* commands;
};

const ClockCase kClockCases[] = {
    { "depth_0", "sd 0\n" },
    { "depth_negative", "sd -5\n" },
    // A depth past the byte is the largest one: a clock ends these searches.
    { "depth_above_a_byte", "sd 200\ntime 100\n" },
    { "depth_2_pow_31", "sd 2147483648\ntime 100\n" },
    { "time_negative", "time -1\notim -1\n" },
    { "time_zero", "time 0\n" },
    { "move_time_negative", "st -1\n" },
    { "level_zero", "level 0 0 0\ntime 0\n" },
    { "level_negative_moves", "level -2147483648 1 1\ntime 100\n" },
};

class HostileClock : public ::testing::TestWithParam<ClockCase> { };

TEST_P(HostileClock, TheEngineMovesOnceAndAnswers) {
    // The depth 2 keeps the searches of the clock cases short on any machine; the
    // depth cases replace it with their own.
    const RunResult run = RunEngine(
        "xboard\nnew\nsd 2\n"s + GetParam().commands + "e2e4\n" + kPing, {}, nullptr, 120);
    EXPECT_EQ(run.exitStatus, 0);
    const size_t move = run.output.find("\nmove ");
    ASSERT_NE(move, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("\nmove ", move + 1), std::string::npos) << "more than one move";
    const std::string tail = kPong + kCounters;
    ASSERT_GE(run.output.size(), tail.size());
    EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail);
    EXPECT_NE(run.output.find("\nbest move score = ", move), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileClock, ::testing::ValuesIn(kClockCases),
    [](const ::testing::TestParamInfo<ClockCase>& row) { return row.param.name; });

// A GUI that sets up a position before its first new: the edit prepares the engine
// first, so the position has its moves (it once searched an empty move list and
// called a queen ahead a stalemate, and go then played from the start position).
// The same edit after new is the reference.
TEST(HostileEdit, AnEditBeforeTheFirstNewKnowsItsMoves) {
    const std::string edit = "edit\n#\nKe1\nQd1\nc\nKe8\n.\nsd 2\ngo\n";
    for (const std::string& preamble : { "xboard\n"s, "xboard\nnew\nforce\n"s }) {
        const RunResult run = RunEngine(preamble + edit + kPing);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.output.find("Stalemate"), std::string::npos) << preamble << run.output;
        EXPECT_EQ(run.output.find("Error"), std::string::npos) << preamble << run.output;
        const size_t move = run.output.find("\nmove  ");
        ASSERT_NE(move, std::string::npos) << preamble << run.output;
        // The king or the queen moves: the edited position is the one searched.
        EXPECT_TRUE(run.output.compare(move, 10, "\nmove  d1-") == 0
            || run.output.compare(move, 10, "\nmove  e1-") == 0)
            << run.output.substr(move, 20);
        EXPECT_NE(run.output.find(kPong + kCounters), std::string::npos) << preamble;
    }
}

// Configuration values at the ends of the 32-bit range for every key that takes a
// number, then a game with both castlings, captures and engine moves. The material
// and castling sums once overflowed (undefined behaviour, which the sanitizer build
// turns into an abort); now the values keep their low bits as the tables' widths do.
TEST(HostileConfig, ExtremeValuesStillPlayAGame) {
    const std::string game = "xboard\nnew\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nf1c4\nf8c5\ne1g1\n"
                             "g8f6\nd2d4\ne5d4\nsd 3\ngo\nping 1\nforce\nundo 2\ne8g8\ngo\n"
        + kPing;
    for (const char* value : { "2147483647", "-2147483648", "99999999999", "65536", "-1" }) {
        std::string ini;
        for (const SettingRow& row : kSettingRows)
            if (row.key != nullptr) ini += "* "s + row.key + " " + value + "\n";
        const RunResult run = RunEngine(game, {}, &ini, 120);
        EXPECT_EQ(run.exitStatus, 0) << value;
        EXPECT_NE(run.output.find("pong 1\n"), std::string::npos) << value;
        ASSERT_GE(run.output.size(), kPong.size() + kCounters.size()) << value;
        EXPECT_EQ(run.output.substr(run.output.size() - kPong.size() - kCounters.size()),
            kPong + kCounters)
            << value;
    }
}

// A use_hashsize that the list does not hold changes nothing: the table the GUI's
// memory command chose follows, and the file's lines name it. (The engine once
// announced the 32 MB default table and then made the one memory chose.)
TEST(HostileConfig, UnsupportedHashSizeKeepsTheTableMemoryChose) {
    struct Row {
        const char* memory;
        int         bits;
        const char* entries;
    };
    const Row rows[] = { { "200", 23, "8388608" }, { "5", 16, "65536" } };
    for (const char* size : { "5", "-1", "99999999999" }) {
        const std::string ini = "*use_hashsize "s + size + "\n";
        for (const Row& row : rows) {
            const RunResult run = RunEngine("xboard\nmemory "s + row.memory + "\nnew\n", {}, &ini);
            const std::string where = "use_hashsize "s + size + ", memory " + row.memory;
            EXPECT_NE(run.output.find("[quorvel] hash size selected not supported\n"
                                      "[quorvel] keeping the hash size in force ("s
                          + row.entries + " entries)\n"),
                std::string::npos)
                << where << run.output;
            EXPECT_NE(run.output.find("Choosing default nrTtBits " + std::to_string(row.bits)),
                std::string::npos)
                << where;
        }
    }
}

} // namespace
} // namespace quorvel::test
