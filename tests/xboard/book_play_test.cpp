// The opening book in play, through the engine's binary: when a game move comes from
// the book and when it is searched, how the choice follows book_best and random, the
// UCI options, and a book file that cannot be used.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "book/book_fixture.h"
#include "support/test_support.h"

namespace quorvel::test {
namespace {

constexpr uint64_t kStartKey = 0x463b96181691fc9cULL; // the book key of the initial position

// A book of the initial position: 1.e4 weighs 1, 1.d4 weighs 3.
std::vector<BookEntry> StartBook() {
    return { { kStartKey, BookMoveWord("e2e4"), 1, 0 }, { kStartKey, BookMoveWord("d2d4"), 3, 0 } };
}

const std::regex  kAnyBookLine(R"(\n 0 0 0 0 [de]2[de]4 \(book move, weight [13] of 4\)\n)");
const std::string kBestBookLine = "\n 0 0 0 0 d2d4 (book move, weight 3 of 4)\nmove d2d4\n";

// Under xboard a move on the clock comes from the book, the heaviest with book_best or
// after random has been toggled off again, one by weight otherwise; a fixed depth, a
// fixed time per move and analysis search, and so does the engine without a book.
TEST(BookPlay, XboardTakesGameMovesOnTheClockFromTheBook) {
    const BookFile    book(StartBook());
    const std::string best    = "*book_best 1\n";
    const std::string clocked = "level 40 5 0\ntime 3000\notim 3000\ngo\n";
    enum class Expect { kBest, kAnyBookMove, kSearch };
    const struct {
        const char*        name;
        const std::string* ini;
        std::string        commands;
        bool               withBook;
        Expect             expect;
    } cases[] = {
        { "book_best", &best, clocked, true, Expect::kBest },
        { "random twice", nullptr, "random\nrandom\n" + clocked, true, Expect::kBest },
        { "random over book_best", &best, "random\n" + clocked, true, Expect::kAnyBookMove },
        { "by weight", nullptr, clocked, true, Expect::kAnyBookMove },
        { "sd", &best, "sd 2\n" + clocked, true, Expect::kSearch },
        { "st", &best, "level 40 5 0\nst 1\ntime 3000\ngo\n", true, Expect::kSearch },
        { "analyze", &best, "analyze\n", true, Expect::kSearch },
        { "no book", &best, clocked, false, Expect::kSearch },
    };
    for (const auto& c : cases) {
        const std::vector<std::string> args = c.withBook
            ? std::vector<std::string> { "-book", book.Path() }
            : std::vector<std::string> {};
        const std::string out = RunEngine("xboard\nnew\n" + c.commands, args, c.ini).output;
        switch (c.expect) {
        case Expect::kBest:
            EXPECT_NE(out.find(kBestBookLine), std::string::npos) << c.name << "\n" << out;
            break;
        case Expect::kAnyBookMove:
            EXPECT_TRUE(std::regex_search(out, kAnyBookLine)) << c.name << "\n" << out;
            break;
        case Expect::kSearch:
            EXPECT_EQ(out.find("(book move,"), std::string::npos) << c.name << "\n" << out;
            EXPECT_TRUE(std::regex_search(out, std::regex(R"(\n 1 -?\d+ \d+ \d+ )")))
                << c.name << "\n"
                << out;
            break;
        }
    }
    // Out of the book the engine searches: after 1.d4 h5 the book holds nothing.
    const std::string out = RunEngine(
        "xboard\nnew\n" + clocked + "h7h5\ntime 3000\n", { "-book", book.Path() }, &best)
                                .output;
    ASSERT_NE(out.find(kBestBookLine), std::string::npos) << out;
    EXPECT_EQ(out.find("(book move,"), out.rfind("(book move,")) << out;
    EXPECT_TRUE(
        std::regex_search(out.substr(out.find(kBestBookLine)), std::regex(R"(\n 1 -?\d+ )")))
        << out;
}

// A file that is no usable book is named in one line, and everything else the engine
// prints is what it prints without a book.
TEST(BookPlay, AnUnusableFileLeavesTheEngineWithoutABook) {
    const BookFile truncated(StartBook(), 3), unsorted({ StartBook()[0], { 1, 0, 1, 0 } }),
        empty({}), good(StartBook());
    const std::string input    = "xboard\nnew\nlevel 40 5 0\ntime 3000\nnopost\nsd 1\ngo\nping 1\n";
    const std::string baseline = RunEngine(input).output;
    const struct {
        std::string path;
        std::string line;
    } cases[] = {
        { truncated.Path(), "is not a whole number of 16-byte entries" },
        { unsorted.Path(), "does not list its entries in the order of their keys" },
        { empty.Path(), "holds no entries" },
        { good.Path() + ".missing", "cannot be read" },
    };
    for (const auto& c : cases) {
        const std::string out = RunEngine(input, { "-book", c.path }).output;
        const std::string line
            = "\n[quorvel] no opening book: the file " + c.path + " " + c.line + "\n";
        const size_t at = out.find(line);
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_EQ(out.substr(0, at) + out.substr(at + line.size()), baseline) << c.path;
    }
    const std::string out = RunEngine(input, { "-book", good.Path() }).output;
    EXPECT_NE(
        out.find("\n[quorvel] opening book " + good.Path() + ": 2 entries\n"), std::string::npos)
        << out;
}

// Under UCI the book is offered as OwnBook and Book File; a go on the clock alone takes
// its move from the book, one with a depth, a time per move, a node count, a mate to
// find or a list of root moves searches.
TEST(BookPlay, UciOffersTheBookAndUsesItOnTheClock) {
    const BookFile    book(StartBook());
    const std::string best     = "*book_best 1\n";
    const std::string withBook = RunEngine("uci\n", { "-book", book.Path() }).output;
    EXPECT_NE(withBook.find("option name OwnBook type check default true\n"), std::string::npos);
    EXPECT_NE(withBook.find("option name Book File type string default " + book.Path() + "\n"),
        std::string::npos);
    const std::string without = RunEngine("uci\n").output;
    EXPECT_NE(without.find("option name OwnBook type check default false\n"), std::string::npos);
    EXPECT_NE(
        without.find("option name Book File type string default <empty>\n"), std::string::npos);

    const std::string bookLine = "info string book move d2d4, weight 3 of 4\nbestmove d2d4\n";
    const struct {
        std::vector<std::string> args;
        std::string              commands;
        bool                     fromBook;
    } cases[] = {
        { { "-book", book.Path() }, "go wtime 30000 btime 30000\n", true },
        { {}, "setoption name Book File value " + book.Path() + "\ngo wtime 30000 btime 30000\n",
            true },
        { { "-book", book.Path() },
            "setoption name OwnBook value false\ngo wtime 30000 btime 30000\n", false },
        { { "-book", book.Path() }, "go depth 2 wtime 30000 btime 30000\n", false },
        { { "-book", book.Path() }, "go movetime 200\n", false },
        { { "-book", book.Path() }, "go nodes 5000 wtime 30000 btime 30000\n", false },
        { { "-book", book.Path() }, "go wtime 30000 btime 30000 mate 2\n", false },
        { { "-book", book.Path() }, "go wtime 30000 btime 30000 searchmoves e2e4\n", false },
    };
    for (const auto& c : cases) {
        const std::string out = RunEngine("uci\n" + c.commands.substr(0, c.commands.rfind("go"))
                + "position startpos\n" + c.commands.substr(c.commands.rfind("go")),
            c.args, &best)
                                    .output;
        EXPECT_EQ(out.find(bookLine) != std::string::npos, c.fromBook) << c.commands << "\n" << out;
        EXPECT_NE(out.find("\nbestmove "), std::string::npos) << c.commands << "\n" << out;
    }
}

} // namespace
} // namespace quorvel::test
