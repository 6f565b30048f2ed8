// An in-process UCI front end for the tests: the whole engine state reset, a scratch
// working directory without a configuration file, and lines handed to the UCI loop's
// dispatcher with what they print captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "base/line_reader.h"
#include "base/platform.h"
#include "game/initialise.h"
#include "main/reset.h"
#include "position/game_state.h"
#include "support/capture.h"
#include "support/scratch_dir.h"
#include "uci/uci_loop.h"
#include "uci/uci_output.h"

namespace quorvel::test {

// Whether every line is one a UCI host knows (no empty lines either).
inline bool OnlyUciLines(const std::string& text) {
    static const char* const kWords[]
        = { "id ", "option ", "uciok", "readyok", "info ", "bestmove " };
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line  = text.substr(start, end - start);
        bool              known = false;
        for (const char* word : kWords) known = known || line.rfind(word, 0) == 0;
        if (!known) return false;
        start = end + 1;
    }
    return true;
}

class UciSession : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = std::make_unique<ScratchDir>(ScratchDir::Enter::kYes);
        ASSERT_TRUE(scratch_->Made());
        CaptureStdout([] { ResetEngineState(); });
        endByException = true;
        PinSeedSeconds(424242);
        UseUciTexts();
        // The engine hears its input during searches: a pipe that stays open, so that
        // a search hears only what a test writes into it.
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        input_  = fdopen(ends[0], "r");
        writer_ = ends[1];
        SetEngineInput(input_);
    }
    void TearDown() override {
        SetEngineInput(stdin);
        std::fclose(input_);
        close(writer_);
        endByException = false;
        scratch_.reset();
        CaptureStdout([] { ResetEngineState(); });
    }

    // Puts the whole engine back to its start, as between two processes, with the
    // texts the UCI loop chooses when it starts.
    static void ResetEngineStateQuietly() {
        CaptureStdout([] { ResetEngineState(); });
        UseUciTexts();
    }
    static void UseUciTexts() { EnterUci(); }

    // Puts text on the engine's input, to be heard during the next search.
    void Hear(const std::string& text) const {
        ASSERT_EQ(write(writer_, text.data(), text.size()), ssize_t(text.size()));
    }

    // Handles the lines one after another; returns what they printed.
    static std::string Lines(std::initializer_list<std::string> lines) {
        return CaptureStdout([&] {
            for (const std::string& line : lines) HandleUciLine(line);
        });
    }

    const std::filesystem::path& Dir() const { return scratch_->Path(); }

private:
    FILE*                       input_  = nullptr;
    int                         writer_ = -1;
    std::unique_ptr<ScratchDir> scratch_; // the working directory while the test runs
};

} // namespace quorvel::test
