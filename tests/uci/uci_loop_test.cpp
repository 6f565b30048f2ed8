// UCI conversations: the handshake, readiness, the commands during and after a
// search, and the choice of protocol by the first command, in-process and through
// the real binary.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>

#include "main/reset.h"
#include "support/paced_engine.h"
#include "support/test_support.h"
#include "uci/uci_session.h"

namespace quorvel::test {
namespace {

class UciConversation : public UciSession { };

// Finds the texts in this order; returns the first missing one, or "".
std::string MissingInOrder(const std::string& text, const std::vector<std::string>& wanted) {
    size_t at = 0;
    for (const std::string& w : wanted) {
        const size_t found = text.find(w, at);
        if (found == std::string::npos) return w;
        at = found + w.size();
    }
    return "";
}

struct Conversation {
    const char*              name;
    const char*              heard; // input waiting when the lines run: read during a search
    std::vector<std::string> lines;
    std::vector<std::string> replies; // in this order
    const char*              absent;  // a text the replies must not hold, "" for none
};

TEST_F(UciConversation, RepliesInOrder) {
    std::string longGame = "position startpos moves"; // past the root ply the table keeps
    for (int i = 0; i < 120; ++i) longGame += " g1f3 g8f6 f3g1 f6g8";
    const Conversation kConversations[] = {
        { "handshake", "", { "uci" },
            { "id name Quorvel 3.05wb KV\nid author Orlavin\n",
                "option name Hash type spin default 10 min 2 max 160\n",
                "option name Clear Hash type button\n",
                "option name Ponder type check default false\n",
                "option name Keep Method type combo default Big1 var New var Old var Deep var "
                "Big1 var BigAll\n",
                "option name pawn_value type spin default 80 min 1 max 500\n", "uciok\n" },
            "readyok" },
        { "isready prepares the game", "", { "isready", "isready" },
            { "info string No quorvel.ini file found - setting internal default values.\n",
                "info string Initializing transposition table (524288 entries * 20) --> "
                "10485760 bytes\n",
                "readyok\nreadyok\n" },
            "" },
        { "stop ends go infinite", "stop\n", { "position startpos", "go infinite" },
            { "info depth 1 score cp ", "bestmove " }, "" },
        { "isready answered during a search", "isready\nstop\n",
            { "position startpos moves e2e4 e7e5", "go infinite" }, { "readyok\n", "bestmove " },
            "" },
        { "stop ends a long timed search", "stop\n",
            { "position startpos", "go wtime 3600000 btime 3600000" }, { "bestmove " }, "" },
        { "quit during a search owes no move", "quit\n", { "position startpos", "go infinite" },
            { "info depth 1 " }, "bestmove" },
        { "ponderhit makes pondering the timed search", "ponderhit\n",
            { "position startpos moves e2e4 e7e5", "go ponder wtime 2000 btime 2000" },
            { "info depth 1 ", "bestmove " }, "" },
        { "stop ends pondering", "stop\n",
            { "position startpos moves e2e4", "go ponder wtime 600000 btime 600000" },
            { "info depth 1 ", "bestmove " }, "" },
        { "the driver's warning about a long game is an info string", "",
            { longGame, "go depth 1" }, { "info string Warning: startPly too big!\n", "bestmove " },
            "" },
        { "stop without legal moves", "stop\n",
            { "position fen k7/1R6/1K6/8/8/8/8/8 b - - 0 1", "go infinite" }, { "bestmove 0000\n" },
            "info depth" },
        { "stop and ponderhit outside a search", "", { "stop", "ponderhit", "debug on" }, {},
            "bestmove" },
        { "unknown command", "", { "xboard", "  " }, { "info string unknown command 'xboard'\n" },
            "" },
        { "clear hash", "", { "isready", "setoption name Clear Hash" },
            { "readyok\ninfo string transposition table cleared\n" }, "" },
    };
    for (const Conversation& c : kConversations) {
        SCOPED_TRACE(c.name);
        ResetEngineStateQuietly();
        Hear(c.heard);
        std::string reply;
        for (const std::string& line : c.lines) reply += Lines({ line });
        EXPECT_EQ(MissingInOrder(reply, c.replies), "") << reply;
        if (*c.absent) {
            EXPECT_EQ(reply.find(c.absent), std::string::npos) << reply;
        }
        EXPECT_TRUE(OnlyUciLines(reply)) << reply;
    }
}

// The real binary: the first command chooses the protocol, lines heard during a search
// that are not answered at once are handled after its best move, quit during a search
// ends the process at once, and the end of input lets a search give its move.
TEST(UciBinary, FirstCommandChoosesTheProtocol) {
    struct Run {
        const char*              name;
        const char*              input;
        std::vector<std::string> replies;
        const char*              absent;
    };
    const Run kRuns[] = {
        { "a whole game's commands",
            "\n\nuci\nisready\nucinewgame\nposition startpos moves e2e4\ngo infinite\nisready\n"
            "position startpos moves d2d4\nstop\ngo depth 1\n",
            { "uciok\n", "readyok\n", "readyok\n", "bestmove ", "info depth 1 ", "bestmove " },
            "feature" },
        { "quit during a search", "uci\nposition startpos\ngo infinite\nquit\n", { "uciok\n" },
            "bestmove" },
        { "end of input stops go infinite", "uci\nposition startpos\ngo infinite\n",
            { "uciok\n", "bestmove " }, "feature" },
        // Searches with no limit for the side to move run until stop, as go infinite does.
        { "end of input stops a go with only the opponent's clock",
            "uci\nposition startpos moves e2e4\ngo wtime 100\n", { "uciok\n", "bestmove " },
            "feature" },
        { "end of input stops a ponder search hit with no limit of its own",
            "uci\nposition startpos\ngo ponder\nponderhit\n", { "uciok\n", "bestmove " },
            "feature" },
        { "xboard first keeps xboard", "xboard\nuci\nprotover 2\nquit\n",
            { "feature done=0\n", "feature done=1\n" }, "uciok" },
    };
    for (const Run& r : kRuns) {
        SCOPED_TRACE(r.name);
        const RunResult result = RunEngine(r.input);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(MissingInOrder(result.output, r.replies), "") << result.output;
        EXPECT_EQ(result.output.find(r.absent), std::string::npos) << result.output;
        if (r.replies[0] == "uciok\n") {
            // After the banner's prompt, on a line of its own, only UCI lines.
            const size_t start = result.output.find("\n> \nid name ") + 4;
            ASSERT_LT(start, result.output.size()) << result.output;
            EXPECT_TRUE(OnlyUciLines(result.output.substr(start))) << result.output;
            EXPECT_NE(
                result.output.find("info string Allocated move lists: 0\n"), std::string::npos);
        }
    }
}

// Pondering waits for the host: on a clock that would end a search within a few
// milliseconds, no move comes until ponderhit, and then it comes by itself.
TEST(UciBinary, PonderingWaitsForTheHit) {
    PacedEngine engine;
    engine.Send("uci");
    ASSERT_TRUE(engine.WaitFor("uciok\n", 0));
    engine.Send("position startpos moves e2e4 e7e5");
    const size_t start = engine.Mark();
    engine.Send("go ponder wtime 200 btime 200");
    ASSERT_TRUE(engine.WaitFor("info depth 1 ", start));
    engine.Pause(0.5);
    EXPECT_EQ(engine.Since(start).find("bestmove"), std::string::npos) << engine.Since(start);
    engine.Send("ponderhit");
    EXPECT_TRUE(engine.WaitFor("bestmove ", start));
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(), 0);
}

// Every line that comes during a search is kept for after it, however many: the
// position and go behind 260 ucinewgame still get their best move, a move of Black's.
TEST(UciBinary, NoLineHeardDuringASearchIsLost) {
    std::string input = "uci\nposition startpos\ngo infinite\n";
    for (int i = 0; i < 260; ++i) input += "ucinewgame\n";
    input += "position startpos moves e2e4\ngo depth 1\nstop\n";
    const RunResult r = RunEngine(input);
    EXPECT_EQ(r.exitStatus, 0);
    const std::regex         bestmove("\nbestmove ([a-h][1-8])");
    std::vector<std::string> from;
    for (auto it = std::sregex_iterator(r.output.begin(), r.output.end(), bestmove);
         it != std::sregex_iterator(); ++it)
        from.push_back((*it)[1]);
    ASSERT_EQ(from.size(), 2U) << r.output;
    EXPECT_TRUE(from[1][1] == '7' || from[1][1] == '8') << r.output;
    EXPECT_EQ(r.output.find("left out"), std::string::npos) << r.output;
}

// A ponder search on a position without a legal move gives no move at the hit, and
// no reply either (not the one an earlier search expected).
TEST(UciBinary, PonderHitWithoutALegalMoveGivesNoMove) {
    PacedEngine engine;
    engine.Send("uci");
    ASSERT_TRUE(engine.WaitFor("uciok\n", 0));
    engine.Send("position startpos");
    engine.Send("go depth 3");
    ASSERT_TRUE(engine.WaitFor(" ponder ", 0));
    engine.Send("position fen k7/1R6/1K6/8/8/8/8/8 b - - 0 1");
    const size_t start = engine.Mark();
    engine.Send("go ponder wtime 1000 btime 1000");
    engine.Send("ponderhit");
    ASSERT_TRUE(engine.WaitFor("bestmove ", start));
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(), 0);
    const std::string after = engine.Since(start);
    EXPECT_NE(after.find("bestmove 0000\n"), std::string::npos) << after;
}

// At the hit the search on the opponent's time goes on as the engine's own: the
// iterations it completed are kept, so no iteration line after the hit is shallower
// than one it had reached before.
TEST(UciBinary, PonderHitResumesTheSearch) {
    constexpr int kDepthBeforeHit = 4;
    PacedEngine   engine;
    engine.Send("uci");
    ASSERT_TRUE(engine.WaitFor("uciok\n", 0));
    engine.Send("position startpos moves e2e4 e7e5");
    const size_t start = engine.Mark();
    engine.Send("go ponder wtime 3000 btime 3000");
    ASSERT_TRUE(engine.WaitFor("info depth " + std::to_string(kDepthBeforeHit) + " ", start));
    const size_t hit = engine.Mark();
    engine.Send("ponderhit");
    ASSERT_TRUE(engine.WaitFor("bestmove ", hit));
    std::istringstream after(engine.Since(hit));
    for (std::string line; std::getline(after, line);) {
        int depth = 0;
        if (std::sscanf(line.c_str(), "info depth %d ", &depth) == 1) {
            EXPECT_GE(depth, kDepthBeforeHit) << engine.Since(start);
        }
    }
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(), 0);
}

} // namespace
} // namespace quorvel::test
