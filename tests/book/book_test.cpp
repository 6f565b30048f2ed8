// The opening book: the book key of a position, the reading of a book file and its
// faults, the mapping of book moves onto the engine's moves, and the choice of a move.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/book_fixture.h"
#include "book/polyglot_key.h"
#include "movegen/generate.h"
#include "position/move.h"
#include "support/test_support.h"

namespace quorvel::test {
namespace {

void PlayMoves(const std::string& moves) {
    std::istringstream in(moves);
    for (std::string word; in >> word;) MakeMove(FindMove(word));
}

std::string Coordinates(const Move& move) {
    char text[kMoveTextSize];
    FormatCoordinateMove(move, text);
    return text;
}

// The book keys the format's description gives, the en-passant cases included: after
// 1.e4 and 2.e5 f5 no black pawn, then a white one, can take; after ...b4 and c4 a
// black pawn can.
TEST(BookKeyTest, MatchesTheFormatsPublishedKeys) {
    EXPECT_EQ(polyglotRandom[0], 0x9D39247E33776D41ULL);
    EXPECT_EQ(std::set<uint64_t>(polyglotRandom, polyglotRandom + kPolyglotRandomCount).size(),
        size_t(kPolyglotRandomCount));
    const struct {
        const char* moves;
        uint64_t    key;
    } cases[] = {
        { "", 0x463b96181691fc9cULL },
        { "e2e4", 0x823c9b50fd114196ULL },
        { "e2e4 d7d5", 0x0756b94461c50fb0ULL },
        { "e2e4 d7d5 e4e5", 0x662fafb965db29d4ULL },
        { "e2e4 d7d5 e4e5 f7f5", 0x22a48b5a8e47ff78ULL },
        { "e2e4 d7d5 e4e5 f7f5 e1e2", 0x652a607ca3f242c1ULL },
        { "e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", 0x00fdd303c946bdd9ULL },
        { "a2a4 b7b5 h2h4 b5b4 c2c4", 0x3c8123ea7b067637ULL },
        { "a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", 0x5c3f9b829b279560ULL },
    };
    for (const auto& c : cases) {
        SetUpPosition();
        PlayMoves(c.moves);
        EXPECT_EQ(PolyglotKey(), c.key) << "after '" << c.moves << "'";
    }
    // The same positions set up from a FEN carry the same keys.
    SetUpPosition("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3");
    EXPECT_EQ(PolyglotKey(), 0x22a48b5a8e47ff78ULL);
    SetUpPosition("rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4");
    EXPECT_EQ(PolyglotKey(), 0x00fdd303c946bdd9ULL);
}

// Positions looked up in Debian's book (gnuchess-book), with the moves and the shares
// of their weights that Polyglot's own dump of that book shows, castling both ways
// for both colours among them.
TEST(BookFileTest, LooksUpPositionsOfTheDebianBook) {
    if (!std::filesystem::exists(kDebianBookPath)) GTEST_SKIP() << "gnuchess-book is missing";
    ASSERT_EQ(OpenBook(kDebianBookPath), BookState::kReady);
    EXPECT_EQ(BookEntryCount(), 180358u);
    SetUpPosition();
    std::map<std::string, int> weights;
    for (const BookMove& m : BookMovesHere()) weights[Coordinates(m.move)] = m.weight;
    EXPECT_EQ(weights["e2e4"], 12135);
    EXPECT_EQ(weights["d2d4"], 11257);
    EXPECT_EQ(weights["g1f3"], 3745);
    EXPECT_EQ(weights["c2c4"], 3294);
    const struct {
        const char* moves;
        const char* bookMove;
        int         percent;
    } cases[] = {
        { "", "e2e4", 39 },
        { "e2e4", "e7e5", 30 },
        { "e2e4 e7e5 g1f3", "b8c6", 91 },
        { "e2e4 b7b6 d2d4 e7e6 f1d3 c8b7 g1f3 c7c5 c2c3 g8f6 d1e2 f8e7", "e1g1", 100 },
        { "e2e4 c7c6 d2d4 d7d6 b1c3 g7g6 c1e3 f8g7 d1d2 b7b5 f2f3 g8f6", "e1c1", 16 },
        { "b1c3 c7c5 g1f3 b8c6 d2d4 c5d4 f3d4 g8f6 e2e4 d7d6 c1g5 e7e6 d1d2 a7a6 f1e2 c8d7 "
          "e1c1 f8e7 f2f4 d8c7 d4b3",
            "e8c8", 100 },
    };
    for (const auto& c : cases) {
        SetUpPosition();
        PlayMoves(c.moves);
        int total = 0, weight = -1;
        for (const BookMove& m : BookMovesHere()) {
            total += m.weight;
            if (Coordinates(m.move) == c.bookMove) weight = m.weight;
        }
        ASSERT_GT(weight, 0) << c.bookMove << " after '" << c.moves << "'";
        EXPECT_EQ((weight * 100 + total / 2) / total, c.percent)
            << c.bookMove << " after '" << c.moves << "'";
    }
    // A position the book does not hold.
    SetUpPosition();
    PlayMoves("a2a3 h7h5 h2h4 a7a5");
    EXPECT_TRUE(BookEntriesFor(PolyglotKey()).empty());
    EXPECT_TRUE(BookMovesHere().empty());
    CloseBook();
}

// Castling is written as the king's move onto its own rook; a king that has no right
// to castle makes no castling, nor does a rook that stands where the king would. Entries
// whose move is not legal here, or that weigh 0, are left out; a promotion needs its
// piece.
TEST(BookFileTest, MapsBookMovesOntoTheEnginesMoves) {
    const struct {
        const char*              fen;
        std::vector<std::string> book;   // coordinates as the book writes them (q: queen)
        std::vector<std::string> engine; // the legal moves they give, in the book's order
    } cases[] = {
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", { "e1h1", "e1a1", "e1f1", "e8h8" },
            { "e1g1", "e1c1", "e1f1" } },
        { "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", { "e8h8", "e8a8", "e1h1" }, { "e8g8", "e8c8" } },
        { "r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", { "e1h1", "e1a1", "e1g1" }, {} },
        { "k7/8/8/8/8/8/8/4R1K1 w - - 0 1", { "e1h1", "e1a1" }, { "e1a1" } },
        { "4k3/P7/8/8/8/8/8/K7 w - - 0 1", { "a7a8q", "a7a8n", "a7a8", "a7b8q" },
            { "a7a8q", "a7a8n" } },
    };
    constexpr int kPromotions[] = { 0, 1, 4 }; // none, knight, queen as the book numbers them
    for (const auto& c : cases) {
        SetUpPosition(c.fen);
        const uint64_t         key = PolyglotKey();
        std::vector<BookEntry> entries;
        for (const std::string& m : c.book) {
            const int promotion = m.size() < 5 ? kPromotions[0]
                : m[4] == 'n'                  ? kPromotions[1]
                                               : kPromotions[2];
            entries.push_back(BookEntry { key, BookMoveWord(m, promotion), 10, 0 });
        }
        entries.push_back(BookEntry { key, BookMoveWord("a1a2"), 0, 0 }); // weighs nothing
        BookFile file(entries);
        ASSERT_EQ(OpenBook(file.Path()), BookState::kReady) << c.fen;
        std::vector<std::string> found;
        for (const BookMove& m : BookMovesHere()) found.push_back(Coordinates(m.move));
        EXPECT_EQ(found, c.engine) << c.fen;
        for (const BookMove& m : BookMovesHere()) {
            const std::string text    = Coordinates(m.move);
            const bool        isShort = text == "e1g1" || text == "e8g8";
            const bool        isLong  = text == "e1c1" || text == "e8c8";
            EXPECT_EQ((m.move.flags & kFlagShortCastle) != 0, isShort) << text;
            EXPECT_EQ((m.move.flags & kFlagLongCastle) != 0, isLong) << text;
        }
    }
    CloseBook();
}

// Only a file of whole entries sorted by key is a book; anything else leaves the
// engine without one, and looking up a position then finds nothing.
TEST(BookFileTest, RefusesMissingTruncatedAndUnsortedFiles) {
    SetUpPosition();
    const uint64_t  start = PolyglotKey();
    const BookEntry low { 1, BookMoveWord("e2e4"), 5, 0 },
        here { start, BookMoveWord("d2d4"), 5, 0 }, high { ~0ULL, BookMoveWord("c2c4"), 5, 0 };
    BookFile good({ low, here, high }), truncated({ low, here, high }, 1),
        unsorted({ high, here, low }), empty({});
    const struct {
        std::string path;
        BookState   state;
    } cases[] = {
        { good.Path(), BookState::kReady },
        { good.Path() + ".missing", BookState::kUnreadable },
        { std::filesystem::temp_directory_path().string(), BookState::kUnreadable },
        { truncated.Path(), BookState::kTruncated },
        { unsorted.Path(), BookState::kUnsorted },
        { empty.Path(), BookState::kNoEntries },
        { "", BookState::kNone },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OpenBook(c.path), c.state) << c.path;
        EXPECT_EQ(CurrentBookState(), c.state) << c.path;
        const bool ready = c.state == BookState::kReady;
        EXPECT_EQ(BookEntryCount(), ready ? 3u : 0u) << c.path;
        EXPECT_EQ(BookMovesHere().size(), ready ? 1u : 0u) << c.path;
    }
    CloseBook();
}

// The weighted choice takes each move about as often as its share of the weights;
// the other choice always takes the first of the heaviest.
TEST(BookChoiceTest, WeighsTheChoice) {
    SetUpPosition();
    const std::vector<BookMove> moves  = { { FindMove("e2e4"), 6 }, { FindMove("d2d4"), 3 },
         { FindMove("c2c4"), 1 }, { FindMove("g1f3"), 6 } };
    constexpr int               kDraws = 16000;
    for (const uint64_t seed : { 1ULL, 20270102ULL }) {
        SeedBookChoice(seed);
        std::map<std::string, int> counts;
        BookMove                   chosen {};
        for (int i = 0; i < kDraws; ++i) {
            ASSERT_TRUE(ChooseBookMove(moves, true, chosen));
            ++counts[Coordinates(chosen.move)];
        }
        // Expected 6000, 3000, 1000, 6000; a few standard deviations (at most 61) apart.
        EXPECT_NEAR(counts["e2e4"], 6000, 250) << seed;
        EXPECT_NEAR(counts["d2d4"], 3000, 250) << seed;
        EXPECT_NEAR(counts["c2c4"], 1000, 150) << seed;
        EXPECT_NEAR(counts["g1f3"], 6000, 250) << seed;
    }
    BookMove best {};
    ASSERT_TRUE(ChooseBookMove(moves, false, best));
    EXPECT_EQ(Coordinates(best.move), "e2e4");
    EXPECT_FALSE(ChooseBookMove({}, true, best));
}

} // namespace
} // namespace quorvel::test
