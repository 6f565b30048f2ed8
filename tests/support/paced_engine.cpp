/*
 * Runs the engine as a child process joined by two pipes and lets a test alternate writes with
 * bounded waits. No thread reads in the background: output moves from the pipe into output_ only
 * inside Collect, which the waits, Pause and WaitForExit call. Text is only ever appended there,
 * so a mark, being an offset into it, stays valid. A descriptor of -1 stands for a closed end, and
 * status_ turns non-negative once the child has been reaped with a result.
 */
#include "support/paced_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/test_support.h"

namespace quorvel::test {

namespace {

constexpr int    kReadChunk    = 4096;
constexpr double kMsPerSecond  = 1000.0;
constexpr int    kExitPollMs   = 5;
constexpr double kDrainSeconds = 1; // after the exit, for output still in the pipe

using Clock = std::chrono::steady_clock;

double SecondsLeft(Clock::time_point deadline) {
    return std::chrono::duration<double>(deadline - Clock::now()).count();
}

Clock::time_point After(double seconds) {
    // Clock counts in whole ticks, so fractional seconds need the explicit cast.
    return Clock::now()
        + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

} // namespace

PacedEngine::PacedEngine(const std::vector<std::string>& args, const std::string* ini) {
    std::signal(SIGPIPE, SIG_IGN); // an engine that ended must not end the test with it
    if (!dir_.Made()) {
        ADD_FAILURE() << "no scratch directory";
        return;
    }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // child starts.
    if (ini != nullptr) std::ofstream(dir_.Path() / "quorvel.ini", std::ios::binary) << *ini;
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
        ADD_FAILURE() << "no pipes";
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        // _exit skips the exit handlers and stdio buffers copied from the test process, which exit
        // would run and flush a second time.
        if (chdir(dir_.Path().c_str()) != 0) _exit(127);
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        // Were the child to keep in[1], it would hold its own input open and not see the end of it
        // after CloseInput.
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(QUORVEL_BINARY));
        argv.push_back(const_cast<char*>(kNoBookOption));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(QUORVEL_BINARY, argv.data());
        _exit(127);
    }
    // The parent must drop its copy of out[1], or read would not report the end of output when the
    // engine exits.
    close(in[0]);
    close(out[1]);
    toEngine_   = in[1];
    fromEngine_ = out[0];
}

PacedEngine::~PacedEngine() {
    CloseInput();
    // A child already reaped is left alone, since its process id may by now belong to another
    // process.
    if (pid_ > 0 && status_ < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (fromEngine_ >= 0) close(fromEngine_);
}

void PacedEngine::Send(const std::string& line) {
    const std::string text = line + "\n";
    size_t            done = 0;
    // write may accept only part of the text, so the loop goes on from done. After CloseInput the
    // line is dropped silently.
    while (toEngine_ >= 0 && done < text.size()) {
        const ssize_t n = write(toEngine_, text.data() + done, text.size() - done);
        if (n <= 0) break; // the engine has gone; what it printed tells the rest
        done += size_t(n);
    }
}

void PacedEngine::SendLines(const std::string& lines) {
    size_t from = 0;
    for (size_t at = lines.find('\n'); at != std::string::npos; at = lines.find('\n', from)) {
        Send(lines.substr(from, at - from));
        from = at + 1;
    }
}

bool PacedEngine::Collect(double waitSeconds) {
    if (fromEngine_ < 0) {
        // Nothing is read once the output is closed: only the time passes.
        std::this_thread::sleep_for(std::chrono::duration<double>(waitSeconds));
        return false;
    }
    // This returns without waiting, so WaitForCount and Pause test ended_ themselves.
    if (ended_) return false;
    pollfd    watch = { fromEngine_, POLLIN, 0 };
    // The cast truncates, so one millisecond is added: 0.0004 s becomes 1 ms, not a zero timeout
    // that would make callers spin.
    const int ms    = waitSeconds <= 0 ? 0 : int(waitSeconds * kMsPerSecond) + 1;
    if (poll(&watch, 1, ms) <= 0) return false;
    char          chunk[kReadChunk];
    const ssize_t n = read(fromEngine_, chunk, sizeof chunk);
    // A closed pipe also wakes poll, and read then returns 0.
    if (n <= 0) {
        ended_ = true;
        return false;
    }
    output_.append(chunk, size_t(n));
    return true;
}

bool PacedEngine::WaitFor(const std::string& text, size_t mark, double timeoutSeconds) {
    return WaitForCount(text, 1, mark, timeoutSeconds);
}

bool PacedEngine::WaitForCount(
    const std::string& text, int count, size_t mark, double timeoutSeconds) {
    const auto deadline = After(timeoutSeconds);
    for (;;) {
        // Counting over everything since the mark finds text that was split between two reads. The
        // mark must not lie beyond the end of output_, or substr throws.
        if (CountOf(output_.substr(mark), text) >= count) return true;
        const double left = SecondsLeft(deadline);
        if (left <= 0 || ended_) break;
        Collect(left);
    }
    if (CountOf(output_.substr(mark), text) >= count) return true;
    ADD_FAILURE() << "no \"" << text << "\" (" << count << " times) within " << timeoutSeconds
                  << " s; printed since the mark:\n"
                  << output_.substr(mark);
    return false;
}

void PacedEngine::Pause(double seconds) {
    const auto deadline = After(seconds);
    // Collect returns as soon as something arrives, so it is called again until the time is used
    // up.
    for (double left = seconds; left > 0; left = SecondsLeft(deadline)) {
        if (ended_) {
            std::this_thread::sleep_for(std::chrono::duration<double>(left));
            break;
        }
        Collect(left);
    }
}

void PacedEngine::CloseInput() {
    if (toEngine_ >= 0) close(toEngine_);
    toEngine_ = -1;
}

void PacedEngine::CloseOutput() {
    if (fromEngine_ >= 0) close(fromEngine_);
    fromEngine_ = -1;
}

int PacedEngine::WaitForExit(double timeoutSeconds) {
    if (status_ >= 0 || pid_ <= 0) return status_;
    const auto deadline = After(timeoutSeconds);
    for (;;) {
        int status = 0;
        // The process can be gone while its last output is still in the pipe, so that is read
        // before returning. Draining stops at the end of output or after kDrainSeconds of silence.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            while (fromEngine_ >= 0 && Collect(kDrainSeconds)) { }
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        if (SecondsLeft(deadline) <= 0) break;
        // Reading doubles as the delay between checks, and it keeps an engine blocked on a full
        // pipe from never reaching its exit.
        Collect(double(kExitPollMs) / kMsPerSecond);
    }
    ADD_FAILURE() << "the engine did not end within " << timeoutSeconds << " s; printed:\n"
                  << output_;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    status_ = -1;
    // Clearing the id keeps the destructor from signalling a reaped process and makes later calls
    // return -1 at once.
    pid_    = -1;
    return -1;
}

} // namespace quorvel::test
