// The line reader on a pipe, as the engine reads a GUI: what counts as a waiting line,
// and that every byte is handed over once, in order, in pieces of at most 255.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/line_reader.h"

namespace quorvel::test {
namespace {

struct Step {
    std::string              write;   // bytes the GUI writes next
    bool                     close;   // then the GUI closes its end
    bool                     waiting; // what InputWaiting says afterwards
    std::vector<std::string> lines;   // what ReadInputLine then hands over, in order
};

const std::string kLong(600, 'x');

TEST(LineReader, WaitingLinesArriveOnceInOrder) {
    struct Case {
        const char*       name;
        std::vector<Step> steps;
    } cases[] = {
        { "a line in two writes waits only once whole",
            { { "pi", false, false, {} }, { "ng 1\n", false, true, { "ping 1\n" } },
                { "", false, false, {} } } },
        { "lines written together come one by one",
            { { "new\nforce\ngo\n", false, true, { "new\n", "force\n" } },
                { "", false, true, { "go\n" } }, { "", false, false, {} } } },
        { "a long line waits as soon as a piece of 255 is there",
            { { kLong.substr(0, 300), false, true, { kLong.substr(0, 255) } },
                { "", false, false, {} },
                { kLong.substr(300) + "\n", false, true,
                    { kLong.substr(255, 255), kLong.substr(510) + "\n" } } } },
        { "the end of input waits once, after the last piece",
            { { "quit", true, true, { "quit" } }, { "", false, true, {} } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        FILE* input = fdopen(ends[0], "r");
        ASSERT_NE(input, nullptr);
        SetEngineInput(input);
        bool closed = false;
        for (const Step& step : c.steps) {
            if (!step.write.empty()) {
                ASSERT_EQ(write(ends[1], step.write.data(), step.write.size()),
                    ssize_t(step.write.size()));
            }
            if (step.close) {
                close(ends[1]);
                closed = true;
            }
            EXPECT_EQ(InputWaiting(), step.waiting) << "after writing " << step.write.size();
            for (const std::string& expected : step.lines) {
                char line[kInputPiece + 1];
                ASSERT_TRUE(ReadInputLine(line));
                EXPECT_EQ(line, expected);
            }
        }
        if (closed) {
            // Reported once, the end is nothing new to wait for, and stays the end.
            char line[kInputPiece + 1];
            EXPECT_FALSE(ReadInputLine(line));
            EXPECT_TRUE(InputEnded());
            EXPECT_FALSE(InputWaiting());
            EXPECT_FALSE(ReadInputLine(line));
        } else {
            close(ends[1]);
        }
        SetEngineInput(stdin);
        std::fclose(input);
    }
}

} // namespace
} // namespace quorvel::test
