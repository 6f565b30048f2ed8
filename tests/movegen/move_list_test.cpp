// Move lists and variation nodes are reused blocks: lists alive at the same time must
// never share memory, whatever order they are released in, and the live counters must
// follow every allocation and release.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "base/memory_marks.h"
#include "movegen/move_list.h"
#include "search/variation.h"
#include "support/test_support.h"

namespace quorvel::test {
namespace {

// A list of count moves whose fields all carry the tag, so a list overwritten by
// another one shows.
std::vector<Move> Tagged(int tag, int count) {
    std::vector<Move> moves;
    for (int i = 0; i < count; ++i)
        moves.push_back(Move { Square(tag), Square(i), Piece(tag), Piece(i), uint8_t(tag) });
    return moves;
}

void ExpectTagged(const Move* list, int tag, int count) {
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(list[i].from, Square(tag)) << "list " << tag << " move " << i;
        ASSERT_EQ(list[i].to, Square(i)) << "list " << tag << " move " << i;
        ASSERT_EQ(list[i].flags, uint8_t(tag)) << "list " << tag << " move " << i;
    }
}

TEST(MoveLists, LiveListsStayApartWhileOthersAreReleasedAndReused) {
    const uint16_t before = moveListCount;
    struct Live {
        Move* list;
        int   tag;
        int   count;
    };
    std::vector<Live> live;
    int               tag = 1;
    // Released from the middle, the front and the back, then allocated again, so that
    // reused blocks come back while older lists are still alive.
    for (int round = 0; round < 4; ++round) {
        for (int k = 0; k < 6; ++k, ++tag) {
            const int  count = tag % 3 == 0 ? kMaxGeneratedMoves : 1 + (tag * 37) % 60;
            const auto moves = Tagged(tag, count);
            live.push_back({ AllocateMoveList(moves.data(), count), tag, count });
        }
        ASSERT_EQ(moveListCount, uint16_t(before + live.size()));
        for (const Live& l : live) ExpectTagged(l.list, l.tag, l.count);
        std::set<const Move*> starts;
        for (const Live& l : live) starts.insert(l.list);
        ASSERT_EQ(starts.size(), live.size()) << "two live lists share a block";
        for (size_t drop : { live.size() / 2, size_t(0), live.size() - 3 }) {
            ReleaseMoveList(live[drop].list);
            live.erase(live.begin() + long(drop));
        }
        ASSERT_EQ(moveListCount, uint16_t(before + live.size()));
    }
    for (const Live& l : live) ExpectTagged(l.list, l.tag, l.count);
    std::reverse(live.begin(), live.end());
    for (const Live& l : live) ReleaseMoveList(l.list);
    EXPECT_EQ(moveListCount, before);
    ReleaseMoveList(nullptr);
    EXPECT_EQ(moveListCount, before);
}

// A generator's block: written to its full capacity, it closes as a list cut to the
// 8-bit count and is counted live; closed with nothing written, it goes back to the pool
// uncounted and is the next block handed out.
TEST(MoveLists, OpenBlocksCloseAsListsCutToTheCountOrGoBack) {
    const uint16_t before = moveListCount;
    Move* const    block  = OpenMoveList();
    const auto     moves  = Tagged(9, kMoveBlockCapacity);
    std::copy(moves.begin(), moves.end(), block);
    EXPECT_EQ(moveListCount, before) << "an open block is not yet a list";
    Move* const list = CloseMoveList(block, kMoveBlockCapacity);
    ASSERT_EQ(list, block);
    EXPECT_EQ(moveListCount, before + 1);
    ExpectTagged(list, 9, kMaxGeneratedMoves);

    Move* const empty = OpenMoveList();
    EXPECT_NE(empty, list) << "a live list's block handed out again";
    EXPECT_EQ(CloseMoveList(empty, 0), nullptr);
    EXPECT_EQ(moveListCount, before + 1);
    Move* const again = OpenMoveList();
    EXPECT_EQ(again, empty) << "the block closed empty is reused first";
    EXPECT_EQ(CloseMoveList(again, 0), nullptr);
    ExpectTagged(list, 9, kMaxGeneratedMoves);
    ReleaseMoveList(list);
    EXPECT_EQ(moveListCount, before);
}

// A list is usable up to its count only, and not at all once released: the sanitizer
// build reports either access even though the block stays with the engine.
TEST(MoveLists, AccessPastTheCountOrAfterReleaseIsReportedBySanitizer) {
#ifdef QUORVEL_ADDRESS_SANITIZER
    const auto moves = Tagged(7, 3);
    Move*      list  = AllocateMoveList(moves.data(), 3);
    EXPECT_EQ(list[2].flags, 7);
    EXPECT_DEATH(
        {
            volatile uint8_t flags = list[3].flags;
            (void)flags;
        },
        "use-after-poison");
    ReleaseMoveList(list);
    EXPECT_DEATH(
        {
            volatile uint8_t flags = list[0].flags;
            (void)flags;
        },
        "use-after-poison");
#else
    GTEST_SKIP() << "only the address-sanitizer build marks the unused part of a block";
#endif
}

TEST(MoveLists, VariationNodesAreCountedAndFreshWhenReused) {
    SetUpPosition();
    const uint16_t before = pathMoveCount;
    const Move     e4     = FindMove("e2e4");
    const Move     d4     = FindMove("d2d4");
    // A chain of three, freed, then a chain of two built from the reused nodes: each
    // node must come back with its own move, its text and no stale successor.
    PathMove* first  = NewPathMove(e4);
    PathMove* second = NewPathMove(d4);
    PathMove* third  = NewPathMove(e4);
    ASSERT_TRUE(first != second && second != third && first != third);
    first->next  = second;
    second->next = third;
    EXPECT_EQ(pathMoveCount, uint16_t(before + 3));
    FreePath(first);
    EXPECT_EQ(pathMoveCount, before);

    PathMove* a = NewPathMove(d4);
    PathMove* b = NewPathMove(e4);
    ASSERT_NE(a, b);
    EXPECT_EQ(pathMoveCount, uint16_t(before + 2));
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_TRUE(a->move == d4);
    EXPECT_TRUE(b->move == e4);
    char text[kMoveTextSize];
    FormatMoveText(d4, text);
    EXPECT_STREQ(a->text, text);
    FormatMoveText(e4, text);
    EXPECT_STREQ(b->text, text);
    a->next = b;
    FreePath(a);
    EXPECT_EQ(pathMoveCount, before);
}

} // namespace
} // namespace quorvel::test
