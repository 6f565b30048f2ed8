// Command sequences as xboard sends them, copied from its debug logs, run through the
// real engine binary. Each case checks that the engine then moves for the side that
// is really to move: the colour words that xboard sends in force mode set the side on
// move (black before edit when 1.a3 cannot set up Black to move; the other side's
// colour, the clocks and the own colour before go), while outside force mode black
// and white only choose the engine's colour, leave the side to move alone and start
// no move before go. Each input ends after the command that starts the engine's last
// search: the end of input lets the search finish and the move go out (a quit sent
// meanwhile would end the engine at once).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace quorvel::test {
namespace {

struct SequenceCase {
    const char*              name;
    std::string              input;
    std::vector<std::string> moves; // the texts of the engine's move lines, in order
};

// White: Kg2 Qc2 Pd2 Pb7; Black: Kg8 Pe2, Black to move. xboard cannot play a2a3 here
// (no pawn on a2) and sends black before edit. The knight promotion e2-e1n forks
// the king and the queen; after it White can only move the king.
const char* const kRaceEdit = "edit\n#\nPb7\nQc2\nPd2\nKg2\nc\nKg8\nPe2\n.\n";

const SequenceCase kCases[] = {
    { "engine as black in a position set up with black before edit",
        "xboard\nprotover 2\nnew\nforce\nblack\n" + std::string(kRaceEdit)
            + "white\ntime 1500\notim 1500\nblack\nsd 4\ngo\n",
        { "e2e1n" } },
    { "engine as white answers the under-promotion in that position",
        "xboard\nprotover 2\nnew\nforce\nblack\n" + std::string(kRaceEdit)
            + "e2e1n\nwhite\nsd 3\ngo\n",
        { "g2" } },
    { "engine as white from the start after the colour words before go",
        "xboard\nprotover 2\nnew\nforce\nblack\ntime 1500\notim 1500\nwhite\nsd 2\ngo\n", { "" } },
    { "engine as black after white's first move and the colour words",
        "xboard\nprotover 2\nnew\nforce\ne2e4\nwhite\ntime 1500\notim 1500\nblack\nsd "
        "2\ngo\n",
        { "" } },
    { "outside force mode a colour word alone starts no move",
        "xboard\nprotover 2\nnew\nsd 2\nblack\nwhite\n", {} },
    { "machine white: one move for white after black, white, go, then black's reply taken",
        "xboard\nprotover 2\nnew\nsd 2\nblack\ntime 6000\notim 6000\nwhite\ngo\ne7e5\n",
        { "", "" } },
};

// The texts after "move " of every move line.
std::vector<std::string> AnnouncedMoves(const std::string& output) {
    std::vector<std::string> moves;
    size_t                   at = 0;
    while ((at = output.find("move ", at)) != std::string::npos) {
        const bool lineStart = at == 0 || output[at - 1] == '\n';
        const auto end       = output.find('\n', at);
        if (end == std::string::npos) break;
        if (lineStart) moves.push_back(output.substr(at + 5, end - at - 5));
        at = end;
    }
    return moves;
}

// The rank digit of the from-square of a coordinate move ("e2e4"), or 0.
char FromRank(const std::string& text) {
    return text.size() >= 2 && text[0] >= 'a' && text[0] <= 'h' ? text[1] : '\0';
}

TEST(GuiSequences, EngineMovesForTheSideOnMove) {
    for (const SequenceCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const RunResult run = RunEngine(c.input);
        ASSERT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
        const auto moves = AnnouncedMoves(run.output);
        ASSERT_EQ(moves.size(), c.moves.size()) << run.output;
        for (size_t i = 0; i < moves.size(); ++i)
            EXPECT_EQ(moves[i].rfind(c.moves[i], 0), 0u) << moves[i];
    }
}

// From the start position the colour words decide whose first move the engine plays:
// a White move starts on rank 1 or 2, a Black move on rank 7 or 8.
TEST(GuiSequences, ColourWordsInForceModeGiveTheSideOfTheFirstMove) {
    struct Row {
        const char* words;
        bool        whiteMoves;
    };
    const Row rows[] = {
        { "black\nwhite\n", true },
        { "white\nblack\n", false },
        { "black\n", false },
        { "white\n", true },
        { "", true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.words);
        const RunResult run
            = RunEngine(std::string("xboard\nprotover 2\nnew\nforce\n") + row.words + "sd 2\ngo\n");
        const auto moves = AnnouncedMoves(run.output);
        ASSERT_EQ(moves.size(), 1u) << run.output;
        const char rank = FromRank(moves[0]);
        if (row.whiteMoves)
            EXPECT_TRUE(rank == '1' || rank == '2') << moves[0];
        else
            EXPECT_TRUE(rank == '7' || rank == '8') << moves[0];
    }
}

} // namespace
} // namespace quorvel::test
