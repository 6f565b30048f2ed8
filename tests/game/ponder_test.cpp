// Thinking on the opponent's time under xboard, on the real binary driven with pauses:
// the expected move answered at once with the searched move, the clock of a hit
// starting when the move comes, a different move searched afresh, and the lines that
// stop a ponder search (easy, force, new, remove, result, quit, the end of input).
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "support/paced_engine.h"
#include "support/test_support.h"

namespace quorvel::test {
namespace {

// Moves are announced as e7e5, which the test sends back as they are.
const std::string kCoordinateMoves = "*coordinate_moves 1\n";
const std::string kCounters        = "Allocated move lists: 0\nAllocated path moves: 0\n";

// A thinking line: its depth and the moves of its variation as coordinate words.
struct Thinking {
    int                      depth;
    std::vector<std::string> moves;
};

// The engine's move text (" b1-c3 ", "Nb1xc3", " e7-e8q") as the word the GUI sends.
std::string CoordinateWord(const std::string& text) {
    const std::regex squares("([a-h][1-8])[-x]([a-h][1-8])([qrbn]?)");
    std::smatch      m;
    if (!std::regex_search(text, m, squares)) return text;
    return m[1].str() + m[2].str() + m[3].str();
}

std::vector<Thinking> ThinkingLines(const std::string& output) {
    const std::regex      line("(^|\n) *([0-9]+) -?[0-9]+ [0-9]+ [0-9]+ ([^\n]*)");
    const std::regex      move("[A-Z]?[a-h][1-8][-x][a-h][1-8][qrbn]?|0-0(-0)?");
    std::vector<Thinking> lines;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
         it != std::sregex_iterator(); ++it) {
        Thinking          t { std::stoi((*it)[2]), {} };
        const std::string moves = (*it)[3];
        for (auto mt = std::sregex_iterator(moves.begin(), moves.end(), move);
             mt != std::sregex_iterator(); ++mt)
            t.moves.push_back(CoordinateWord(mt->str()));
        lines.push_back(t);
    }
    return lines;
}

// The word of the move line in the output, and what came before it.
struct Answer {
    std::string move;
    std::string before;
};

Answer ReadAnswer(const std::string& output) {
    const std::regex move("\nmove ([a-h][1-8][a-h][1-8][qrbn]?)\n");
    std::smatch      m;
    if (!std::regex_search(output, m, move)) return {};
    return { m[1], output.substr(0, m.position(0)) };
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A game where the engine plays Black and has just answered 1.e4 d5 2.exd5, where the
// recapture is so much the best move that its line is the last one printed (a later
// root move that takes the lead at the end prints none, and the test could not tell
// what the engine expects). Returns the reply its variation expects, and marks the end
// of its answer.
std::string StartGame(PacedEngine& engine, const std::string& settings, size_t& mark) {
    engine.SendLines(
        "xboard\nprotover 2\nnew\n" + settings + "post\nforce\ne2e4\nd7d5\ne4d5\ngo\n");
    EXPECT_TRUE(engine.WaitFor("\nbest move score = ", 0));
    const Answer                answer = ReadAnswer(engine.Output());
    const std::vector<Thinking> own    = ThinkingLines(answer.before);
    // The ponder search may already have printed lines after the score line.
    const size_t score = engine.Output().find("\nbest move score = ");
    mark               = engine.Output().find('\n', score + 1) + 1;
    if (own.empty() || own.back().moves.size() < 2 || own.back().moves[0] != answer.move) {
        ADD_FAILURE() << "no expected reply in\n" << engine.Output();
        return "";
    }
    return own.back().moves[1];
}

// The expected reply, once the ponder search has reached the depth limit, is answered
// at once with the searched move (the move of the last ponder line, and no thinking
// line after the move: the iterations completed on the opponent's time are kept),
// sooner than without pondering, where the same depth is searched from depth 1 once
// the move has come. The ponder search is given three times as long as the search
// without pondering took, and half a second, to reach its limit. otim and ping, which come
// before the move, leave it running.
TEST(Ponder, ExpectedMoveIsAnsweredSoonerWithTheSearchedMove) {
    constexpr int    kDepth            = 7;
    constexpr double kPonderTimeFactor = 3, kPonderTimeMargin = 0.5;
    double           replySeconds[2];
    for (int hard = 0; hard < 2; ++hard) {
        SCOPED_TRACE(hard ? "hard" : "easy");
        PacedEngine       engine({}, &kCoordinateMoves);
        size_t            mark     = 0;
        const std::string expected = StartGame(engine,
            std::string(hard ? "hard\n" : "easy\n") + "sd " + std::to_string(kDepth) + "\n", mark);
        ASSERT_FALSE(expected.empty());
        if (hard) {
            ASSERT_TRUE(engine.WaitFor("\n " + std::to_string(kDepth) + " ", mark));
            engine.Pause(kPonderTimeFactor * replySeconds[0] + kPonderTimeMargin);
        } else {
            engine.Pause(0.2);
            EXPECT_TRUE(ThinkingLines(engine.Since(mark)).empty()) << engine.Since(mark);
        }
        engine.SendLines("otim 6000\nping 1\n");
        ASSERT_TRUE(engine.WaitFor("pong 1\n", mark));
        const size_t replyMark  = engine.Mark();
        const auto   replyStart = std::chrono::steady_clock::now();
        engine.Send(expected);
        ASSERT_TRUE(engine.WaitFor("\nbest move score = ", replyMark));
        replySeconds[hard]                = SecondsSince(replyStart);
        const Answer                reply = ReadAnswer(engine.Since(mark));
        const std::vector<Thinking> lines = ThinkingLines(reply.before);
        const std::vector<Thinking> after
            = ThinkingLines(ReadAnswer(engine.Since(replyMark)).before);
        ASSERT_FALSE(lines.empty()) << engine.Since(mark);
        EXPECT_EQ(lines.back().depth, kDepth);
        if (hard) {
            EXPECT_TRUE(after.empty()) << engine.Since(mark);
            EXPECT_EQ(reply.move, lines.back().moves.front()) << engine.Since(mark);
        } else {
            ASSERT_FALSE(after.empty()) << engine.Since(mark);
            EXPECT_EQ(after.front().depth, 1);
        }
        engine.Send("quit");
        EXPECT_EQ(engine.WaitForExit(), 0);
    }
    EXPECT_LT(replySeconds[1], replySeconds[0]);
}

// A hit while the ponder search is still deepening: the search goes on from the
// iteration it was in (no thinking line of a lower depth follows the move), and the
// engine's own time starts when the move comes, so that the move takes about its time
// per move whatever was spent pondering (a lower bound only: a slow machine can only
// make it longer).
TEST(Ponder, HitGoesOnWithTheEnginesOwnTimeFromTheMove) {
    PacedEngine       engine({}, &kCoordinateMoves);
    size_t            mark     = 0;
    const std::string expected = StartGame(engine, "hard\nst 1\n", mark);
    ASSERT_FALSE(expected.empty());
    ASSERT_TRUE(engine.WaitFor("\n 5 ", mark));
    engine.Pause(1.5); // longer than the move's own time
    const std::vector<Thinking> pondered = ThinkingLines(engine.Since(mark));
    ASSERT_FALSE(pondered.empty());
    const size_t replyMark  = engine.Mark();
    const auto   replyStart = std::chrono::steady_clock::now();
    engine.SendLines("time 100\notim 100\n" + expected + "\n");
    ASSERT_TRUE(engine.WaitFor("\nbest move score = ", replyMark));
    const double replySeconds = SecondsSince(replyStart);
    const Answer answer       = ReadAnswer(engine.Since(replyMark));
    EXPECT_FALSE(answer.move.empty()) << engine.Since(replyMark);
    for (const Thinking& t : ThinkingLines(answer.before))
        EXPECT_GT(t.depth, pondered.back().depth - 1) << engine.Since(replyMark);
    EXPECT_GE(replySeconds, 0.5);
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(), 0);
}

// Another move than the expected one: the engine searches the new position from
// depth 1 and answers with a move that is legal there (an engine in force mode takes
// the whole game without an error).
TEST(Ponder, OtherMoveIsSearchedAfresh) {
    PacedEngine       engine({}, &kCoordinateMoves);
    size_t            mark     = 0;
    const std::string expected = StartGame(engine, "hard\nsd 5\n", mark);
    ASSERT_FALSE(expected.empty());
    ASSERT_TRUE(engine.WaitFor("\n 3 ", mark));
    const std::string first     = ReadAnswer(engine.Output()).move;
    const std::string other     = expected == "a2a3" ? "h2h3" : "a2a3";
    const size_t      replyMark = engine.Mark();
    engine.Send(other);
    ASSERT_TRUE(engine.WaitFor("\nbest move score = ", replyMark));
    const std::string           out    = engine.Since(replyMark);
    const std::string           fresh  = out.substr(out.find("\n 1 ") + 1);
    const Answer                answer = ReadAnswer(fresh);
    const std::vector<Thinking> lines  = ThinkingLines(answer.before);
    ASSERT_FALSE(lines.empty()) << out;
    EXPECT_EQ(lines.front().depth, 1);
    EXPECT_EQ(lines.back().depth, 5);
    engine.Send("quit");
    EXPECT_EQ(engine.WaitForExit(), 0);

    const RunResult replay = RunEngine("xboard\nnew\nforce\ne2e4\nd7d5\ne4d5\n" + first + "\n"
        + other + "\n" + answer.move + "\nping 2\n");
    EXPECT_NE(replay.output.find("pong 2\n"), std::string::npos) << replay.output;
    EXPECT_EQ(replay.output.find("Error"), std::string::npos) << replay.output;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size()
        && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Each of these lines stops a running ponder search and is handled as ever: no
// thinking line follows once the engine has answered a ping after it (nor after the
// expected move, once easy has turned pondering off: that move is searched from depth
// 1 and no ponder follows the answer), and the engine gives everything back at the end.
TEST(Ponder, LinesThatStopIt) {
    struct Case {
        const char* line; // empty: the end of input
        bool        ends; // the process ends with it
        bool        moveAfter;
    } cases[] = {
        { "easy", false, true },
        { "force", false, false },
        { "new", false, false },
        { "remove", false, false },
        { "result 1-0 {White mates}", false, false },
        { "quit", true, false },
        { "", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PacedEngine       engine({}, &kCoordinateMoves);
        size_t            mark     = 0;
        const std::string expected = StartGame(engine, "hard\nst 1\n", mark);
        ASSERT_FALSE(expected.empty());
        ASSERT_TRUE(engine.WaitFor("\n 3 ", mark));
        if (c.line[0] != '\0')
            engine.Send(c.line);
        else
            engine.CloseInput();
        if (!c.ends) {
            const std::string pong = "pong 7\n";
            engine.Send("ping 7");
            ASSERT_TRUE(engine.WaitFor(pong, mark));
            const size_t pongMark = engine.Output().find(pong, mark) + pong.size();
            engine.Pause(0.3);
            EXPECT_EQ(engine.Since(pongMark), "");
            if (c.moveAfter) {
                engine.Send(expected);
                ASSERT_TRUE(engine.WaitFor("\nbest move score = ", pongMark));
                engine.Pause(0.3);
                const std::string out   = engine.Since(pongMark);
                const Answer      reply = ReadAnswer(out);
                const auto        lines = ThinkingLines(reply.before);
                ASSERT_FALSE(lines.empty()) << out;
                EXPECT_EQ(lines.front().depth, 1);
                EXPECT_TRUE(ThinkingLines(out.substr(reply.before.size())).empty()) << out;
            }
            engine.CloseInput();
        }
        EXPECT_EQ(engine.WaitForExit(), 0);
        const std::string out = engine.Since(mark);
        EXPECT_TRUE(EndsWith(out, kCounters)) << out;
        EXPECT_EQ(
            std::string(c.line) == "quit", EndsWith(out, "\nquorvel terminating!\n" + kCounters))
            << out;
        EXPECT_EQ(out.find("\nmove ") != std::string::npos, c.moveAfter) << out;
    }
}

} // namespace
} // namespace quorvel::test
