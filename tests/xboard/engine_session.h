// An in-process engine for the game-control tests: the whole engine state reset,
// a fresh initialisation as after "new" (in a scratch working directory without a
// configuration file), and lines or whole scripts fed to the command loop with
// what they print captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "base/line_reader.h"
#include "base/platform.h"
#include "game/engine_turn.h"
#include "game/initialise.h"
#include "main/reset.h"
#include "support/capture.h"
#include "support/test_support.h"
#include "xboard/command_loop.h"

namespace quorvel::test {

class EngineSession : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quorvel-session-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_   = pattern;
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        StartProcess();
    }
    void TearDown() override {
        endByException = false;
        SetEngineInput(stdin);
        std::filesystem::current_path(saved_);
        std::filesystem::remove_all(dir_);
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
    std::filesystem::path dir_;
    std::filesystem::path saved_;
};

} // namespace quorvel::test
