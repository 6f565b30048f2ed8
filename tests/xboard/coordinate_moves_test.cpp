// The move announcement in both notations: plain coordinates (e2e4, e1g1, e7e8n) by
// default and with "*coordinate_moves 1" in quorvel.ini, the engine's own
// seven-character text with "*coordinate_moves 0". Each position is set up with edit
// and leaves the engine one clearly best move (a mate by castling, a winning knight
// promotion, a queen capture), so the announcement of every move kind is seen in
// both notations, and so is the variation of the thinking lines.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace quorvel::test {
namespace {

const char* const kCoordinateIni      = "*coordinate_moves 1\n";
const char* const kCoordinateSelected = "\n[quorvel] using coordinate moves selected\n";

struct AnnouncementCase {
    const char* name;
    const char* input;       // the GUI's lines up to and including the engine's turn
    const char* engineText;  // the move's text in the default announcement
    const char* coordinates; // the same move in coordinate notation
};

// White's pieces come first in an edit, Black's after "c". A position with Black to
// move is reached by playing a2a3 before the edit, as GUIs do.
const AnnouncementCase kCases[] = {
    { "white short castling mates",
        "new\nforce\nedit\n#\nKe1\nRh1\nQe5\nPh3\nc\nKf3\n.\nsd 3\ngo\n", "  0-0  ", "e1g1" },
    { "black long castling mates",
        "new\nforce\na2a3\nedit\n#\nKd6\nc\nRa8\nKe8\nPb6\nQe4\n.\nsd 3\ngo\n", " 0-0-0 ", "e8c8" },
    { "white knight promotion forks king and queen",
        "new\nforce\nedit\n#\nPe7\nKa1\nc\nQc7\nPd7\nKg7\n.\nsd 4\ngo\n", " e7-e8n", "e7e8n" },
    { "white queen promotion", "new\nforce\nedit\n#\nPe7\nKa1\nc\nKh8\n.\nsd 3\ngo\n", " e7-e8q",
        "e7e8q" },
    { "black knight promotion forks king and queen",
        "new\nforce\na2a3\nedit\n#\nKg2\nQc2\nPd2\nPb7\nc\nPe2\nKh8\n.\nsd 4\ngo\n", " e2-e1n",
        "e2e1n" },
    { "queen takes the undefended queen",
        "new\nforce\nedit\n#\nQd1\nKa1\nc\nQd8\nKh8\n.\nsd 3\ngo\n", " d1xd8 ", "d1d8" },
};

// The texts of all "move ..." lines of an output, without "move " and the line feed.
std::vector<std::string> AnnouncedMoves(const std::string& output) {
    std::vector<std::string> moves;
    size_t                   at = 0;
    while ((at = output.find("move ", at)) != std::string::npos) {
        const bool lineStart = at == 0 || output[at - 1] == '\n';
        const auto end       = output.find('\n', at);
        if (lineStart && end != std::string::npos)
            moves.push_back(output.substr(at + 5, end - at - 5));
        at = end == std::string::npos ? output.size() : end;
    }
    return moves;
}

// The variation of the last thinking line before the move line ("" without one).
std::string LastVariation(const std::string& output) {
    const std::string before = output.substr(0, output.find("\nmove "));
    const std::regex  line(R"((^|\n) *\d+ -?\d+ \d+ \d+ ([^\n]*))");
    std::string       variation;
    for (auto it = std::sregex_iterator(before.begin(), before.end(), line);
         it != std::sregex_iterator(); ++it)
        variation = (*it)[2];
    return variation;
}

TEST(CoordinateMoves, AnnouncementInBothNotations) {
    const std::string coordinateIni = kCoordinateIni;
    const std::string offIni        = "*coordinate_moves 0\n";
    // The last thinking line before the move: with coordinates its variation is one
    // line of coordinate moves a blank apart, headed by the move; with the engine's
    // text, rows of six columns of eight headed by the move's text.
    const std::regex coordinateLine(
        R"(([a-h][1-8][a-h][1-8][nbrq]?)( [a-h][1-8][a-h][1-8][nbrq]?)*)");
    const std::regex textLine(R"((.{7}) (.{8}){5})");
    for (const AnnouncementCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const RunResult byDefault   = RunEngine(c.input);
        const RunResult ownText     = RunEngine(c.input, {}, &offIni);
        const RunResult coordinates = RunEngine(c.input, {}, &coordinateIni);
        ASSERT_EQ(byDefault.exitStatus, 0);
        ASSERT_EQ(ownText.exitStatus, 0);
        ASSERT_EQ(coordinates.exitStatus, 0);

        EXPECT_EQ(AnnouncedMoves(byDefault.output), std::vector<std::string> { c.coordinates });
        EXPECT_EQ(AnnouncedMoves(ownText.output), std::vector<std::string> { c.engineText });
        EXPECT_EQ(AnnouncedMoves(coordinates.output), std::vector<std::string> { c.coordinates });

        EXPECT_EQ(byDefault.output.find(kCoordinateSelected), std::string::npos);
        EXPECT_EQ(ownText.output.find(kCoordinateSelected), std::string::npos);
        EXPECT_NE(coordinates.output.find(kCoordinateSelected), std::string::npos);

        // Only the move line differs: the score line follows the move in both notations.
        const std::string textMove = std::string("move ") + c.engineText + "\n\nbest move score = ";
        const std::string coordMove
            = std::string("move ") + c.coordinates + "\n\nbest move score = ";
        EXPECT_NE(ownText.output.find(textMove), std::string::npos);
        EXPECT_NE(byDefault.output.find(coordMove), std::string::npos);

        std::smatch       line;
        const std::string coordinateVariation = LastVariation(byDefault.output);
        ASSERT_TRUE(std::regex_match(coordinateVariation, line, coordinateLine))
            << byDefault.output;
        EXPECT_EQ(line.str(1), c.coordinates);
        const std::string textVariation = LastVariation(ownText.output);
        ASSERT_TRUE(std::regex_match(textVariation, line, textLine)) << ownText.output;
        EXPECT_EQ(line.str(1), c.engineText);
    }
}

// A short game in the GUI's order of commands: in coordinate mode every announced move
// is a coordinate word that the engine itself accepts back as a move, and in both
// notations the engine plays the same moves (the notation changes nothing else).
TEST(CoordinateMoves, GameMovesMatchTheEngineText) {
    const std::string offIni = "*coordinate_moves 0\n";
    const std::string game  = "xboard\nprotover 2\nnew\nsd 2\ne2e4\nd2d4\ng1f3\nf1c4\nb1c3\nquit\n";
    const RunResult   plain = RunEngine(game, {}, &offIni);
    const RunResult   coordinates = RunEngine(game);
    const auto        plainMoves  = AnnouncedMoves(plain.output);
    const auto        coordMoves  = AnnouncedMoves(coordinates.output);
    ASSERT_FALSE(plainMoves.empty());
    ASSERT_EQ(plainMoves.size(), coordMoves.size());
    for (size_t i = 0; i < plainMoves.size(); ++i) {
        SCOPED_TRACE(plainMoves[i]);
        std::string stripped;
        for (char ch : plainMoves[i])
            if (ch != ' ' && ch != '-' && ch != 'x') stripped += ch;
        if (stripped == "00") stripped = "e8g8";
        if (stripped == "000") stripped = "e8c8";
        EXPECT_EQ(coordMoves[i], stripped);
    }
}

} // namespace
} // namespace quorvel::test
