// Lines that come after go, read by the search while it runs: which act at once and
// which are kept for after the move, in order. The whole script is there from the
// start, so the search hears each line at its first poll; the runs are exact. The
// input stays open behind the script (which ends with a quit heard in its turn), as a
// GUI keeps it open: its end would stop the search.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "search/search_host.h"
#include "xboard/engine_session.h"

namespace quorvel::test {
namespace {

using KeptLines = EngineSession;

// Runs the command loop over the script with the input left open behind it; the script
// must end the loop itself.
std::string RunWithInputOpen(const std::string& script) {
    int ends[2];
    if (pipe(ends) != 0) {
        ADD_FAILURE() << "no pipe";
        return "";
    }
    EXPECT_EQ(write(ends[1], script.data(), script.size()), ssize_t(script.size()));
    FILE* input = fdopen(ends[0], "r");
    SetEngineInput(input);
    const std::string text = CaptureStdout([] {
        try {
            ServeCommands();
        } catch (const ProcessEnded&) { }
    });
    SetEngineInput(stdin);
    std::fclose(input);
    close(ends[1]);
    return text;
}

int DeepestThinkingLine(const std::string& text) {
    const std::regex line(R"((^|\n)([ \d]\d) -?\d+ \d+ \d+ )");
    int              deepest = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
         it != std::sregex_iterator(); ++it)
        deepest = std::max(deepest, std::stoi((*it)[2]));
    return deepest;
}

TEST_F(KeptLines, AfterGoTheLinesKeepTheirOrder) {
    struct Case {
        const char*              after;   // the lines that follow go
        std::vector<std::string> inOrder; // texts that appear in this order
        int                      deepest; // the deepest thinking line
    } cases[] = {
        // ping is answered after the move
        { "ping 1\nquit\n", { "move  ", "pong 1\n" }, 3 },
        // nopost takes effect at once: no thinking line after the first iteration
        { "nopost\nping 1\nquit\n", { "Thinking output (pv lines) is off\n", "move  ", "pong 1\n" },
            1 },
        // behind a kept line nopost waits its turn, after the move
        { "ping 1\nnopost\nquit\n", { "move  ", "pong 1\n", "Thinking output (pv lines) is off\n" },
            3 },
        // move now: the move after the first iteration
        { "?\nping 1\nquit\n", { "move  ", "pong 1\n" }, 1 },
        // a ? behind a kept line is still heard
        { "force\n?\nquit\n", { "move  " }, 1 },
        // quit behind a kept line waits its turn
        { "ping 1\nquit\n", { "move  ", "pong 1\n", "\nquorvel terminating!\n" }, 3 },
        // the end of a game ends the search without a move; the quit after it is then
        // read as between searches
        { "result 1-0\nquit\n", { "\nquorvel terminating!\n" }, 1 },
        // a result behind a kept line waits its turn: the move is made
        { "ping 1\nresult 1-0\nquit\n", { "move  ", "pong 1\n" }, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        CaptureStdout([] {
            HandleLine("new\n");
            HandleLine("post\n");
        });
        pollCountdown         = kPollInterval; // the first poll after iteration 1
        const std::string out = RunWithInputOpen(std::string("sd 3\ngo\n") + c.after);
        size_t            at  = 0;
        for (const std::string& text : c.inOrder) {
            const size_t found = out.find(text, at);
            ASSERT_NE(found, std::string::npos) << "\"" << text << "\" in order in\n" << out;
            at = found + text.size();
        }
        EXPECT_EQ(DeepestThinkingLine(out.substr(0, out.find("move  "))), c.deepest) << out;
        const bool moves
            = std::find(c.inOrder.begin(), c.inOrder.end(), "move  ") != c.inOrder.end();
        EXPECT_EQ(out.find("move  ") != std::string::npos, moves) << out;
    }
}

} // namespace
} // namespace quorvel::test
