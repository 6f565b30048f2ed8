// The position command: the start position or a FEN with the moves after it, special
// moves included, and what a bad FEN or an illegal move leaves behind.
#include <gtest/gtest.h>

#include "game/fen.h"
#include "position/move.h"
#include "uci/uci_session.h"

namespace quorvel::test {
namespace {

class UciPosition : public UciSession { };

struct PositionCase {
    const char* name;
    const char* command;   // the position line
    const char* fen;       // the position it must leave (counters as the writer gives them)
    const char* complaint; // a text the reply must hold, "" for a silent reply
};

const PositionCase kPositionCases[] = {
    { "start position", "position startpos",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "" },
    { "short castling", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1",
        "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 0 1", "" },
    { "long castling", "position fen r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1 moves e8c8",
        "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 0 1", "" },
    { "en passant after moves", "position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6",
        "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "" },
    { "en passant square of the FEN",
        "position fen rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3 moves d4e3",
        "rnbqkbnr/ppp1pppp/8/8/8/4p3/PPPP1PPP/RNBQKBNR w KQkq - 0 1", "" },
    { "under-promotion", "position fen 8/1P6/8/8/8/8/6k1/4K3 w - - 0 1 moves b7b8n",
        "1N6/8/8/8/8/8/6k1/4K3 b - - 0 1", "" },
    { "capture promotion in capitals", "position fen r7/1P6/8/8/8/8/6k1/4K3 w - - 0 1 moves b7a8R",
        "R7/8/8/8/8/8/6k1/4K3 b - - 0 1", "" },
    { "illegal move keeps the moves before it", "position startpos moves e2e4 e7e6 e4e6 d2d4",
        "rnbqkbnr/pppp1ppp/4p3/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1",
        "info string illegal move e4e6" },
    { "a promotion needs its letter", "position fen 8/1P6/8/8/8/8/6k1/4K3 w - - 0 1 moves b7b8",
        "8/1P6/8/8/8/8/6k1/4K3 w - - 0 1", "info string illegal move b7b8" },
    { "castling through check", "position fen 4k3/8/8/8/8/8/5r2/4K2R w K - 0 1 moves e1g1",
        "4k3/8/8/8/8/8/5r2/4K2R w K - 0 1", "info string illegal move e1g1" },
};

TEST_F(UciPosition, SetsTheGameFromItsStartAndMoves) {
    for (const PositionCase& c : kPositionCases) {
        SCOPED_TRACE(c.name);
        Lines({ "position startpos moves d2d4" });
        const std::string reply = Lines({ c.command });
        EXPECT_EQ(CurrentFen(), c.fen);
        if (*c.complaint == '\0')
            EXPECT_EQ(reply, "");
        else
            EXPECT_NE(reply.find(c.complaint), std::string::npos) << reply;
        EXPECT_TRUE(PositionIsConsistent(c.name, false));
    }
}

// A FEN that does not load, or a command without one, leaves the game as the last
// position command set it and says why on an info string line.
TEST_F(UciPosition, BadFenLeavesThePositionAsItWas) {
    const PositionCase kBad[] = {
        { "no king", "position fen 8/8/8/8/8/8/8/8 w - - 0 1", "", "info string illegal FEN" },
        { "no side", "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "",
            "info string illegal FEN" },
        { "nine files",
            "position fen rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4", "",
            "info string illegal FEN" },
        { "empty FEN", "position fen", "", "info string illegal FEN" },
        { "nothing", "position", "", "info string position needs startpos or fen" },
        { "unknown word", "position sideways", "", "info string position needs startpos or fen" },
    };
    for (const PositionCase& c : kBad) {
        SCOPED_TRACE(c.name);
        Lines({ "position startpos moves e2e4" });
        const std::string reply = Lines({ c.command });
        EXPECT_NE(reply.find(c.complaint), std::string::npos) << reply;
        EXPECT_TRUE(OnlyUciLines(reply)) << reply;
        EXPECT_EQ(CurrentFen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    }
}

// The FEN's fifty-move count reaches the search: at 99 plies every quiet move draws.
TEST_F(UciPosition, FiftyMoveCountOfTheFenReachesTheSearch) {
    struct Count {
        const char* counter;
        bool        drawn;
    };
    for (const Count& c : { Count { "0", false }, Count { "99", true } }) {
        SCOPED_TRACE(c.counter);
        const std::string reply
            = Lines({ std::string("position fen 8/8/8/3k4/8/8/1Q6/K7 w - - ") + c.counter + " 70",
                "go depth 3" });
        const size_t last = reply.rfind("info depth 3 score cp ");
        ASSERT_NE(last, std::string::npos) << reply;
        const int cp = std::stoi(reply.substr(last + 22));
        if (c.drawn)
            EXPECT_EQ(cp, 0) << reply;
        else
            EXPECT_GT(cp, 500) << reply;
    }
}

} // namespace
} // namespace quorvel::test
