// The bench total is a signature of the search tree: the same build gives the same
// total on every run, and the committed signature records the total per depth.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "support/test_support.h"

namespace quorvel::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct BenchRun {
    int           depth = 0;
    unsigned long total = 0;
};

BenchRun RunBench(const std::vector<std::string>& args) {
    const RunResult run = RunTool(QUORVEL_BENCH_BINARY, args);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    BenchRun    result;
    std::smatch m;
    if (std::regex_search(run.output, m, std::regex(R"(^depth (\d+), \d+ positions\n)")))
        result.depth = std::stoi(m[1]);
    if (std::regex_search(run.output, m, std::regex(R"(\ntotal nodes: (\d+)\n)")))
        result.total = std::stoul(m[1]);
    EXPECT_GT(result.depth, 0) << run.output;
    EXPECT_GT(result.total, 0UL) << run.output;
    // Every position line reports a count, and the total is their sum.
    unsigned long    sum = 0;
    const std::regex line(R"(position +\d+: +(\d+) nodes)");
    for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), line);
         it != std::sregex_iterator(); ++it)
        sum += std::stoul((*it)[1]);
    EXPECT_EQ(sum, result.total) << run.output;
    return result;
}

std::map<int, unsigned long> ReadSignature() {
    std::ifstream                in(DataPath("../../tools/bench_signature.txt"));
    std::map<int, unsigned long> totals;
    const std::regex             row(R"(depth (\d+): (\d+))");
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (text.empty() || text[0] == '#') continue;
        if (std::regex_match(text, m, row)) totals[std::stoi(m[1])] = std::stoul(m[2]);
    }
    return totals;
}

TEST(BenchSignature, SameTotalOnEveryRun) {
    const BenchRun first  = RunBench({ "4" });
    const BenchRun second = RunBench({ "4" });
    EXPECT_EQ(first.depth, 4);
    EXPECT_EQ(first.total, second.total);
}

TEST(BenchSignature, TotalMatchesCommittedSignature) {
    const auto signature = ReadSignature();
    ASSERT_FALSE(signature.empty()) << "no depth lines in tools/bench_signature.txt";
    // The optimised build checks the default run; the sanitizer build, several times
    // slower, a smaller depth (both builds give the same total at every depth).
    const std::vector<std::string> args
        = kSanitized ? std::vector<std::string> { "5" } : std::vector<std::string> {};
    {
        const BenchRun run = RunBench(args);
        ASSERT_TRUE(signature.count(run.depth)) << "no signature for depth " << run.depth;
        EXPECT_EQ(run.total, signature.at(run.depth))
            << "bench total at depth " << run.depth
            << " differs from tools/bench_signature.txt: the search tree changed";
    }
}

} // namespace
} // namespace quorvel::test
