/*
 * Gives tests two ways to exercise the engine: through its global state in this process, and as a
 * separate program run to its end. In-process tests call SetUpPosition first, since LegalMoves and
 * FindMove work on whatever position is current. RunEngine and RunTool each make a scratch
 * directory and hand it to RunProcess, which reads the output into the result before the directory
 * is removed.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "base/settings.h"
#include "game/engine_turn.h"
#include "game/fen.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "position/pst.h"
#include "support/scratch_dir.h"
#include "xboard/command_loop.h"
#include "xboard/xboard_report.h"

namespace quorvel::test {

namespace {
// The tests read the engine's reports as the xboard front end writes them, on standard
// output, as the engine does from its start; the UCI front end's tests switch to its
// renderer and back.
[[maybe_unused]] const ReportSink kRendererBefore = SetReportSink(RenderXboardReport);
} // namespace

void SetUpPosition(const std::string& fen) {
    ResetSettings();
    RestoreSourceTables();
    computerSide = kBlack;
    forceMode    = 0;
    std::fflush(stdout);
    PrepareEngineTables(kTestSeed);
    engineInitialised = 1; // the tables stand ready: moves need no initialisation first
    std::string       error;
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    // A failed assertion returns from this function only; the calling test goes on unless it
    // checks for the failure.
    ASSERT_TRUE(LoadFen(fen.empty() ? start : fen, error)) << error << " in " << fen;
}

std::vector<Move> LegalMoves() {
    Move*             list  = nullptr;
    const uint8_t     count = GenerateMoves(list);
    // The moves are copied out before the generator's list is released, so the caller's vector
    // does not depend on it.
    std::vector<Move> moves(list, list + count);
    ReleaseMoveList(list);
    return moves;
}

std::vector<std::string> CoordinateTexts(const std::vector<Move>& moves) {
    std::vector<std::string> texts;
    for (const Move& m : moves) {
        char text[kMoveTextSize];
        FormatCoordinateMove(m, text);
        texts.emplace_back(text);
    }
    return texts;
}

Move FindMove(const std::string& coordinates) {
    for (const Move& m : LegalMoves()) {
        char text[kMoveTextSize];
        FormatCoordinateMove(m, text);
        if (coordinates == text) return m;
    }
    ADD_FAILURE() << "no legal move " << coordinates;
    // The failure recorded above does not stop the test, so the caller goes on with a
    // value-initialised move.
    return Move {};
}

namespace {

// Input and output go through files rather than pipes, so a child that prints a lot cannot block
// while the parent only waits. The child changes directory before it opens the files and starts
// the binary, so workDir must be absolute, and a relative binary path would be resolved inside it.
RunResult RunProcess(const std::string& binary, const std::vector<std::string>& args,
    const std::string& input, const std::string& workDir, double timeoutSeconds) {
    RunResult         result;
    const std::string inPath  = workDir + "/stdin.txt";
    const std::string outPath = workDir + "/stdout.txt";
    {
        // The inner scope closes the stream, which flushes the input to disk before the child
        // opens it.
        std::ofstream in(inPath, std::ios::binary);
        in << input;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(workDir.c_str()) != 0) _exit(127);
        const int in  = open(inPath.c_str(), O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int           status = 0;
    struct rusage usage { };
    for (;;) {
        // wait4 reaps the child like waitpid and also delivers its resource usage, from which the
        // peak size is taken.
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The killed child is still reaped, so status and usage are filled in and what it
            // printed so far is returned with the failure.
            wait4(pid, &status, 0, &usage);
            ADD_FAILURE() << binary << " did not finish within " << timeoutSeconds << " s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A normal exit gives its own code, 127 when execv failed. Death by a signal gives 128 plus
    // its number, so a run killed at the timeout by SIGKILL (9) reports 137.
    result.exitStatus    = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Linux gives ru_maxrss in kilobytes, so no conversion is needed.
    result.peakKilobytes = usage.ru_maxrss;
    std::ifstream out(outPath, std::ios::binary);
    result.output.assign(std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>());
    return result;
}

} // namespace

RunResult RunEngine(const std::string& input, const std::vector<std::string>& args,
    const std::string* ini, double timeoutSeconds) {
    const ScratchDir dir;
    if (!dir.Made()) {
        ADD_FAILURE() << "no scratch directory";
        return {};
    }
    if (ini != nullptr) std::ofstream(dir.Path() / "quorvel.ini", std::ios::binary) << *ini;
    std::vector<std::string> withoutBook = { kNoBookOption };
    withoutBook.insert(withoutBook.end(), args.begin(), args.end());
    return RunProcess(QUORVEL_BINARY, withoutBook, input, dir.Path().string(), timeoutSeconds);
}

RunResult RunTool(
    const std::string& binary, const std::vector<std::string>& args, double timeoutSeconds) {
    const ScratchDir dir;
    if (!dir.Made()) {
        ADD_FAILURE() << "no scratch directory";
        return {};
    }
    // The tool gets an empty input file, so reading standard input meets the end at once.
    return RunProcess(binary, args, "", dir.Path().string(), timeoutSeconds);
}

std::string DataPath(const std::string& name) {
    return std::string(QUORVEL_TEST_DATA) + "/" + name;
}

bool DeepTestsEnabled() {
    // Only the variable's presence counts: an empty value or "0" enables the deep tests as well.
    return std::getenv("QUORVEL_DEEP") != nullptr;
}

} // namespace quorvel::test
