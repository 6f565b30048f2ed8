// The real engine binary driven the way a GUI drives it: a line is written, then the
// test waits for a reply (or lets time pass), then writes the next. Every wait has a
// generous bound and says whether its text came, so that a slow machine makes a test
// slower, never wrong; a wait that runs out fails the test with what was printed.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "support/scratch_dir.h"

namespace quorvel::test {

inline constexpr double kPacedTimeout = 60; // seconds any single wait may take at most

class PacedEngine {
public:
    // Starts the engine in a new scratch directory with the arguments (and a
    // quorvel.ini when one is given).
    explicit PacedEngine(
        const std::vector<std::string>& args = {}, const std::string* ini = nullptr);
    ~PacedEngine();
    PacedEngine(const PacedEngine&)            = delete;
    PacedEngine& operator=(const PacedEngine&) = delete;

    // Writes the line and its line feed to the engine's standard input.
    void Send(const std::string& line);

    // Sends each line-feed-terminated line of the text in turn, as Send does.
    void SendLines(const std::string& lines);

    // Waits until the output printed since the mark holds text. Returns whether it came
    // within the timeout; when it did not, the test fails with the output.
    bool WaitFor(const std::string& text, size_t mark, double timeoutSeconds = kPacedTimeout);

    // Waits until the output since the mark holds text count times.
    bool WaitForCount(
        const std::string& text, int count, size_t mark, double timeoutSeconds = kPacedTimeout);

    // Lets the engine run for a while, collecting what it prints.
    void Pause(double seconds);

    // Closes the engine's standard input (the end of input).
    void CloseInput();

    // Closes the end of the pipe the engine's standard output is read from: the host
    // no longer listens. Nothing is collected after it.
    void CloseOutput();

    // Waits for the process to end; returns its exit status, or -1 when it had to be
    // killed after the timeout (which fails the test).
    int WaitForExit(double timeoutSeconds = kPacedTimeout);

    // Everything printed so far, and the place the next output will start at (a mark).
    const std::string& Output() const { return output_; }
    size_t             Mark() const { return output_.size(); }
    std::string        Since(size_t mark) const { return output_.substr(mark); }

private:
    // Reads what is available, waiting at most the given time for it. Returns whether
    // it read anything; notes the end of the engine's output.
    bool Collect(double waitSeconds);

    ScratchDir  dir_;
    pid_t       pid_        = -1;
    int         toEngine_   = -1;
    int         fromEngine_ = -1;
    bool        ended_      = false;
    int         status_     = -1;
    std::string output_;
};

} // namespace quorvel::test
