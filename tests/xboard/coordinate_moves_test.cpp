// The move announcement in both notations: the engine's own seven-character text by
// default, and plain coordinates (e2e4, e1g1, e7e8n) when quorvel.ini holds
// "*coordinate_moves 1". Each position is set up with edit and leaves the engine one
// clearly best move (a mate by castling, a winning knight promotion, a queen capture),
// so the announcement of every move kind is seen in both notations.
#include <gtest/gtest.h>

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

TEST(CoordinateMoves, AnnouncementInBothNotations) {
    const std::string coordinateIni = kCoordinateIni;
    const std::string offIni        = "*coordinate_moves 0\n";
    for (const AnnouncementCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const RunResult plain       = RunEngine(c.input);
        const RunResult switchedOff = RunEngine(c.input, {}, &offIni);
        const RunResult coordinates = RunEngine(c.input, {}, &coordinateIni);
        ASSERT_EQ(plain.exitStatus, 0);
        ASSERT_EQ(switchedOff.exitStatus, 0);
        ASSERT_EQ(coordinates.exitStatus, 0);

        EXPECT_EQ(AnnouncedMoves(plain.output), std::vector<std::string> { c.engineText });
        EXPECT_EQ(AnnouncedMoves(switchedOff.output), std::vector<std::string> { c.engineText });
        EXPECT_EQ(AnnouncedMoves(coordinates.output), std::vector<std::string> { c.coordinates });

        EXPECT_EQ(plain.output.find(kCoordinateSelected), std::string::npos);
        EXPECT_EQ(switchedOff.output.find(kCoordinateSelected), std::string::npos);
        EXPECT_NE(coordinates.output.find(kCoordinateSelected), std::string::npos);

        // Only the move line differs: the score line follows the move in both notations.
        const std::string plainMove
            = std::string("move ") + c.engineText + "\n\nbest move score = ";
        const std::string coordMove
            = std::string("move ") + c.coordinates + "\n\nbest move score = ";
        EXPECT_NE(plain.output.find(plainMove), std::string::npos);
        EXPECT_NE(coordinates.output.find(coordMove), std::string::npos);
    }
}

// A short game in the GUI's order of commands: in coordinate mode every announced move
// is a coordinate word that the engine itself accepts back as a move, and in both
// notations the engine plays the same moves (the notation changes nothing else).
TEST(CoordinateMoves, GameMovesMatchTheEngineText) {
    const std::string coordinateIni = kCoordinateIni;
    const std::string game  = "xboard\nprotover 2\nnew\nsd 2\ne2e4\nd2d4\ng1f3\nf1c4\nb1c3\nquit\n";
    const RunResult   plain = RunEngine(game);
    const RunResult   coordinates = RunEngine(game, {}, &coordinateIni);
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
