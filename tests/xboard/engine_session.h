// An in-process engine for the game-control tests: the whole engine state reset,
// a fresh initialisation as after "new" (in a scratch working directory without a
// configuration file), and lines or whole scripts fed to the command loop with
// what they print captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "base/line_reader.h"
#include "base/platform.h"
#include "game/engine_turn.h"
#include "game/initialise.h"
#include "main/reset.h"
#include "support/capture.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "xboard/command_loop.h"

namespace quorvel::test {

class EngineSession : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = std::make_unique<ScratchDir>(ScratchDir::Enter::kYes);
        ASSERT_TRUE(scratch_->Made());
        StartProcess();
    }
    void TearDown() override {
        endByException = false;
        SetEngineInput(stdin);
        scratch_.reset();
        CaptureStdout([] { ResetEngineState(); });
    }

    // The engine as a fresh process finds it after its first "new": every variable at
    // its start value, the seed pinned.
    static void StartProcess() {
        ResetEngineState();
        endByException = true;
        PinSeedSeconds(kTestSeed);
        CaptureStdout([] { HandleLine("new\n"); });
        forceMode = 1; // as the loop sets it when it starts
    }

    // Handles one line as the loop does (edit reads its own lines from script).
    static std::string Line(const std::string& line, const std::string& script = "") {
        std::string text = line + "\n";
        return WithInput(script, [&] { HandleLine(text.c_str()); });
    }

    // Runs the command loop over the script until its end (or quit, resignation,
    // draw claim) as the process would after its banner; forceMode is left as the
    // test set it, unlike the loop's own start, so that a test can run from the
    // middle of a game.
    static std::string Run(const std::string& script) {
        return WithInput(script, [] { ServeCommands(); });
    }

private:
    template <typename F> static std::string WithInput(const std::string& script, F run) {
        FILE* input = std::tmpfile();
        if (input == nullptr) {
            ADD_FAILURE() << "no temporary file for the input";
            return "";
        }
        std::fwrite(script.data(), 1, script.size(), input);
        std::rewind(input);
        SetEngineInput(input);
        const std::string text = CaptureStdout([&] {
            try {
                run();
            } catch (const ProcessEnded&) { }
        });
        SetEngineInput(stdin);
        std::fclose(input);
        return text;
    }
    std::unique_ptr<ScratchDir> scratch_; // the working directory while the test runs
};

} // namespace quorvel::test
