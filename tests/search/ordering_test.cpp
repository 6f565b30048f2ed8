// Move ordering: the comparison, the lazy heap of the searches, the full sort of the
// root list and the table's move at the root.
#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "game/session.h"
#include "search/ordering.h"
#include "search/root_order.h"
#include "search/search_setup.h"

namespace quorvel::test {
namespace {

// White: king e1, queen d1, rook a1, knight f3, pawns b7 and c4. Black: king e8,
// rook a8, queen d5, knight e4, pawn g5.
const char* kOrderFen = "r3k3/1P6/8/3q2p1/2P1n3/5N2/8/R2QK3 w - - 0 1";

// Ranks lie 16 apart and files 1 apart, so "d5" gives kA1 + 3 + 64. The name must hold a file
// letter and a rank digit; nothing is checked here, so a caller whose name may be empty has to
// test it first.
Square SquareOf(const char* name) {
    return Square(kA1 + (name[0] - 'a') + 16 * (name[1] - '1'));
}

// A row sets a stronger rule against weaker ones. With g5 as the recapture square, f3g5 wins only
// a pawn yet must beat c4d5, which wins the queen. With no such square, d1d5 must beat f3g5
// because its victim is larger, although its capturer is larger too.
TEST(MoveOrdering, MoveBetterFollowsRecaptureThenPromotionVictimMoverHistory) {
    struct Case {
        const char* name;
        const char* lastTo; // square the opponent just moved to, "" for none
        const char* better;
        const char* worse;
    } cases[] = {
        { "recapture before a queen promotion", "d5", "d1d5", "b7b8q" },
        { "recaptures: pawn before queen", "d5", "c4d5", "d1d5" },
        { "recapture of a pawn before capture of a queen", "g5", "f3g5", "c4d5" },
        { "queen promotion before capture of a queen", "", "b7b8q", "d1d5" },
        { "capturing promotion before plain promotion", "", "b7a8q", "b7b8q" },
        { "queen promotion before knight promotion", "", "b7b8q", "b7b8n" },
        { "larger victim whatever the capturer", "", "d1d5", "f3g5" },
        { "same victim: pawn before queen", "", "c4d5", "d1d5" },
        { "capture before quiet move", "", "f3g5", "c4c5" },
        { "quiet: pawn before knight", "", "c4c5", "f3d4" },
        { "quiet: knight before queen", "", "f3d4", "d1d3" },
        { "quiet: queen before king", "", "d1d3", "e1f1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpSearch(kOrderFen);
        // With all counters at zero, history cannot decide a row, so the quiet rows rest on the
        // moving piece alone.
        std::memset(historyTable, 0, sizeof historyTable);
        const Move x = FindMove(c.better), y = FindMove(c.worse);
        // A row with an empty lastTo must run with no recapture square at all, or its captures
        // could be ranked as recaptures.
        lastMoveTo = kNoSquare;
        if (*c.lastTo) lastMoveTo = SquareOf(c.lastTo);
        EXPECT_TRUE(MoveBetter(x, y));
        // The reverse must fail as well: a comparison that answered true for both orders would
        // pass the line above, but it would be no strict order for the heap and the sort to work
        // with.
        EXPECT_FALSE(MoveBetter(y, x));
    }
}

// f3d4 and f3h4 are both quiet moves of one knight, so the history counter is the only thing left
// that can tell them apart.
TEST(MoveOrdering, HistorySeparatesMovesOfTheSamePiece) {
    SetUpSearch(kOrderFen);
    std::memset(historyTable, 0, sizeof historyTable);
    const Move a = FindMove("f3d4"), b = FindMove("f3h4");
    // Equal counters: neither goes first.
    EXPECT_FALSE(MoveBetter(a, b));
    EXPECT_FALSE(MoveBetter(b, a));
    // Counters are indexed by colour, from square and to square; 5 against 0 puts f3h4 first.
    historyTable[kWhite][b.from][b.to] = 5;
    EXPECT_TRUE(MoveBetter(b, a));
    EXPECT_FALSE(MoveBetter(a, b));
    // The other colour's counters do not count for White.
    historyTable[kWhite][b.from][b.to] = 0;
    historyTable[kBlack][a.from][a.to] = 9;
    EXPECT_FALSE(MoveBetter(a, b));
}

TEST(MoveOrdering, TwoRecapturesAreNotToldApartByPromotion) {
    SetUpSearch(kOrderFen);
    std::memset(historyTable, 0, sizeof historyTable);
    // Both moves go from b7 to a8, so they share a single history counter and differ only in the
    // promotion piece. That difference counts while a8 is not the recapture square and stops
    // counting once it is.
    const Move queen = FindMove("b7a8q"), knight = FindMove("b7a8n");
    lastMoveTo = kNoSquare;
    EXPECT_TRUE(MoveBetter(queen, knight));
    EXPECT_FALSE(MoveBetter(knight, queen));
    // Both take back on a8: same mover, same counter, so neither goes first.
    lastMoveTo = SquareOf("a8");
    EXPECT_FALSE(MoveBetter(queen, knight));
    EXPECT_FALSE(MoveBetter(knight, queen));
}

// Moves with random fields over the pieces of the position, random history counters.
std::vector<Move> RandomMoves(int n, std::mt19937& rng) {
    std::vector<Square> occupied;
    // The walk from kA1 to kH8 also crosses the cells between the ranks, since a rank takes 16
    // numbers but has 8 squares. The test on bit 0x80 drops cells that carry it, and empty squares
    // are dropped too. Pieces of both colours remain.
    for (int sq = kA1; sq <= kH8; ++sq)
        if (board[sq] != kEmpty && (board[sq] & 0x80) == 0) occupied.push_back(Square(sq));
    const Piece victims[] = { kEmpty, Piece(kPawn | kBlack), Piece(kKnight | kBlack),
        Piece(kRook | kBlack), Piece(kQueen | kBlack) };
    // Three of the five entries are empty, so about two moves in five promote, whatever piece
    // stands on the from square. The moves need not be legal, only comparable.
    const Piece promotions[]
        = { kEmpty, kEmpty, kEmpty, Piece(kKnight | kWhite), Piece(kQueen | kWhite) };
    std::vector<Move> moves(n);
    for (Move& m : moves) {
        // A move does not carry its piece; that is looked up on the board by the from square,
        // which therefore has to be occupied.
        m.from                                 = occupied[rng() % occupied.size()];
        m.to                                   = Square(kA1 + (rng() % 8) + 16 * (rng() % 8));
        m.captured                             = victims[rng() % 5];
        m.promotion                            = promotions[rng() % 5];
        m.flags                                = m.captured ? kFlagCapture : 0;
        // Counters from 0 to 3 make ties frequent. Moves with the same from and to squares share
        // one counter, and the last one drawn sets it. The side to move must be set up before this
        // runs, and clearing the table afterwards would lose these values.
        historyTable[sideToMove][m.from][m.to] = uint16_t(rng() % 4);
    }
    return moves;
}

auto Fields(const Move& m) {
    return std::make_tuple(m.from, m.to, m.captured, m.promotion, m.flags);
}

// Puts the moves in a fixed order by their fields, so that two lists compare equal exactly when
// they hold the same moves the same number of times. This shows that no move was lost or doubled,
// whatever order it came out in.
std::vector<std::tuple<Square, Square, Piece, Piece, uint8_t>> Sorted(const std::vector<Move>& v) {
    std::vector<std::tuple<Square, Square, Piece, Piece, uint8_t>> f;
    for (const Move& m : v) f.push_back(Fields(m));
    std::sort(f.begin(), f.end());
    return f;
}

// History stays fixed during a round here, so each pick must be a true best of what remains. When
// counters change between picks that no longer has to hold, and the later test compares with
// PlainHeap instead.
TEST(MoveOrdering, HeapYieldsAMoveNoRemainingMoveBeats) {
    std::mt19937 rng(7);
    for (int round = 0; round < 5; ++round) {
        SetUpSearch(kOrderFen);
        std::memset(historyTable, 0, sizeof historyTable);
        const Square r         = round % 2 ? SquareOf("d5") : kNoSquare;
        lastMoveTo             = r;
        std::vector<Move> list = RandomMoves(200, rng);
        // The heap reorders the list in place, so the original has to be copied before the build.
        const auto        all  = list;
        std::vector<Move> taken;
        MoveHeap          heap;
        BuildMoveHeap(heap, list.data(), int(list.size()));
        // v is the index of the last move still in the heap. After a pick the taken move is in
        // slot 0 and the others in slots 1 to v: the first pick of 200 is checked against 199
        // moves, the last against none.
        for (int v = int(list.size()) - 1; v >= 0; --v) {
            const Move x = NextHeapMove(heap);
            for (int j = 1; j <= v; ++j)
                ASSERT_FALSE(MoveBetter(list[j], x)) << "round " << round << " step " << v;
            taken.push_back(x);
            DoneHeapMove(heap, v);
        }
        EXPECT_EQ(Sorted(taken), Sorted(all));
    }
}

// The lazy heap in its plain form: the build sifts every inner node but the root, and
// each pick sifts the root with the comparison as it stands at the pick.
struct PlainHeap {
    std::vector<Move> list;
    explicit PlainHeap(std::vector<Move> moves)
        : list(std::move(moves)) {
        // Starts at the last node with a child and stops before the root. Eight moves sift nodes
        // 3, 2 and 1; three or fewer sift nothing, and the first pick does all the work.
        for (int i = int(list.size()) / 2 - 1; i >= 1; --i) Sift(i, int(list.size()) - 1);
    }
    // Lifts the element out and moves better children up into the gap until none beats it. The
    // index last is inclusive. Ties matter for matching the real heap: equal children choose the
    // left one, and a child equal to the element leaves it where it is.
    void Sift(int i, int last) {
        const Move e = list[i];
        for (;;) {
            int c = 2 * i + 1;
            if (c > last) break;
            if (c < last && MoveBetter(list[c + 1], list[c])) ++c;
            if (!MoveBetter(list[c], e)) break;
            list[i] = list[c];
            i       = c;
        }
        list[i] = e;
    }
    Move Next(int v) {
        if (v > 0) Sift(0, v);
        return list[0];
    }
    // Only moves the last remaining element to the root, without sifting. The sift waits for the
    // following Next, which is called with v one smaller and so sees any counters rewarded in
    // between.
    void Done(int v) {
        if (v > 0) list[0] = list[v];
    }
};

TEST(MoveOrdering, HeapPicksAsThePlainHeapWhileHistoryChangesBetweenPicks) {
    // While a move is searched, deeper nodes reward counters of either side; the heap
    // must take the next move by the counters as they are then, as the plain heap does.
    // With few distinct keys the move at the top depends on where the tied moves lie
    // in the tree, which the build must find without sifting.
    struct Case {
        const char* name;
        int         rewardEvery; // reward after every n-th pick, 0 for never
        bool        ownSide;     // the rewards go to the side to move's counters
        bool        ties;        // only three distinct keys among the moves
    } cases[] = {
        { "no rewards", 0, true, false },
        { "rewards of the other side only", 1, false, false },
        { "a reward after every pick", 1, true, false },
        { "a reward after every seventh pick", 7, true, false },
        { "ties, no rewards", 0, true, true },
        { "ties, a reward after every third pick", 3, true, true },
    };
    std::mt19937 rng(5);
    for (const Case& c : cases) {
        for (const int n : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 40, 200, 255, 300 }) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(n) + " moves");
            SetUpSearch(kOrderFen);
            std::memset(historyTable, 0, sizeof historyTable);
            lastMoveTo              = n % 2 ? SquareOf("d5") : kNoSquare;
            std::vector<Move> moves = RandomMoves(n, rng);
            if (c.ties) {
                // One mover, no counters, a victim of two kinds or none: three keys.
                const Square from = moves[0].from;
                for (Move& m : moves) {
                    m.from      = from;
                    m.promotion = kEmpty;
                    m.captured  = (m.to & 3) == 0 ? Piece(kPawn | kBlack)
                         : (m.to & 3) == 1        ? Piece(kQueen | kBlack)
                                                  : kEmpty;
                    m.flags     = m.captured ? kFlagCapture : 0;
                }
                std::memset(historyTable, 0, sizeof historyTable);
            }
            std::vector<Move> rewarded; // the move rewarded after each pick, in turn
            for (int i = 0; i < n; ++i) rewarded.push_back(moves[rng() % n]);
            const uint8_t side   = c.ownSide ? sideToMove : Opponent(sideToMove);
            auto          reward = [&](int pick) {
                if (c.rewardEvery != 0 && pick % c.rewardEvery == 0)
                    RewardHistory(side, rewarded[pick], int(rng() % 4));
            };
            uint16_t counters[kColourCount][kSquareSlots][kSquareSlots];
            std::memcpy(counters, historyTable, sizeof counters);
            const std::mt19937 depths = rng;

            PlainHeap         plain(moves);
            std::vector<Move> expected;
            for (int v = n - 1; v >= 0; --v) {
                expected.push_back(plain.Next(v));
                reward(n - 1 - v);
                plain.Done(v);
            }

            std::memcpy(historyTable, counters, sizeof counters);
            rng                    = depths;
            std::vector<Move> list = moves;
            std::vector<Move> taken;
            MoveHeap          heap;
            BuildMoveHeap(heap, list.data(), n);
            for (int v = n - 1; v >= 0; --v) {
                taken.push_back(NextHeapMove(heap));
                reward(n - 1 - v);
                DoneHeapMove(heap, v);
            }
            ASSERT_EQ(taken.size(), expected.size());
            for (size_t i = 0; i < taken.size(); ++i)
                ASSERT_EQ(Fields(taken[i]), Fields(expected[i])) << "pick " << i;
        }
    }
}

TEST(MoveOrdering, SiftKeepsTiesInPlace) {
    SetUpSearch(kOrderFen);
    std::memset(historyTable, 0, sizeof historyTable);
    lastMoveTo = kNoSquare;
    // Three equal quiet knight moves: sifting never moves an element.
    std::vector<Move> list   = { FindMove("f3d4"), FindMove("f3h4"), FindMove("f3h2") };
    const auto        before = list;
    // Sifts the root, index 0, with 2 as the last index in the heap, so both children are compared
    // with it.
    SiftMoveHeap(list.data(), 0, 2);
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(Fields(list[i]), Fields(before[i]));
}

TEST(RootOrdering, SortLeavesNoLaterMoveBetterThanAnEarlierOne) {
    std::mt19937 rng(11);
    for (const int n : { 1, 2, 3, 7, 200, 255 }) {
        SCOPED_TRACE(n);
        SetUpSearch(kOrderFen);
        std::memset(historyTable, 0, sizeof historyTable);
        lastMoveTo             = n % 2 ? SquareOf("d5") : kNoSquare;
        std::vector<Move> list = RandomMoves(n, rng);
        const auto        all  = list;
        SortRootMoves(list.data(), n);
        // Checks every pair and not just neighbours: 255 moves give 32385 pairs. Equal moves may
        // stand in either order.
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                ASSERT_FALSE(MoveBetter(list[j], list[i])) << i << "," << j;
        EXPECT_EQ(Sorted(list), Sorted(all));
    }
}

// Kind of piece a move moves, as a rank of the ordering (pawn first, king last).
int MoverCode(const Move& m) {
    // Reads the board as it stands, so the move must not have been made yet, or its from square
    // would no longer hold the piece.
    return board[m.from] & 0x7E;
}

TEST(RootOrdering, RecapturesFirstThenCapturesThenQuietMovesByMover) {
    // Black's knight takes on e5; White can take back with two pawns and a knight.
    SetUpSearch("4k3/8/2n5/4P3/3P1P2/5N2/8/3QK3 b - - 0 1");
    // The capture is played as a real move, and the counters are cleared only afterwards, so the
    // order rests on the fixed rules alone.
    MakeMove(FindMove("c6e5"));
    std::memset(historyTable, 0, sizeof historyTable);
    std::vector<Move> list = LegalMoves();
    SortRootMoves(list.data(), int(list.size()));
    const auto texts = CoordinateTexts(list);
    ASSERT_GE(texts.size(), 4u);
    // The two pawn recaptures tie, so their order is left open and they are compared as a set; the
    // knight's recapture must follow in third place.
    EXPECT_EQ(std::set<std::string>(texts.begin(), texts.begin() + 2),
        (std::set<std::string> { "d4e5", "f4e5" }));
    EXPECT_EQ(texts[2], "f3e5");
    bool quiet = false;
    int  mover = 0;
    for (size_t i = 3; i < list.size(); ++i) {
        const bool q = list[i].captured == kEmpty && list[i].promotion == kEmpty;
        EXPECT_TRUE(q || !quiet) << "capture after a quiet move: " << texts[i];
        if (q) {
            // The first quiet move has no quiet move before it and only sets the rank that later
            // ones may not fall below.
            if (quiet) {
                EXPECT_GE(MoverCode(list[i]), mover) << texts[i];
            }
            mover = MoverCode(list[i]);
        }
        quiet = quiet || q;
    }
    EXPECT_EQ(board[list.back().from] & kKing, kKing) << "king moves come last";
}

struct FetchCase {
    const char* name;
    int         useTtMove;
    const char* stored; // a legal move, or "" for one from an empty square
    bool        toHead;
    bool        reported;
};

TEST(RootOrdering, TableMoveGoesToTheHeadOrIsReported) {
    const FetchCase cases[] = {
        { "legal move to the head", 1, "f3h4", true, false },
        { "legal move kept in place without UseTtMove", 0, "f3h4", false, false },
        { "move from an empty square", 1, "", false, true },
        { "reported also without UseTtMove", 0, "", false, true },
    };
    for (const FetchCase& c : cases) {
        for (const int xboard : { 0, 1 }) {
            SCOPED_TRACE(std::string(c.name) + (xboard ? " (xboard)" : ""));
            SetUpSearch(kOrderFen);
            xboardMode = xboard;
            std::memset(historyTable, 0, sizeof historyTable);
            Move stored {};
            if (*c.stored) {
                stored = FindMove(c.stored);
            } else {
                stored.from = SquareOf("h3"); // empty
                stored.to   = Square(stored.from + 16);
            }
            StoreTable(keyHistory[pathLength], 3, kBoundExact, stored, 0, 0, startPly);
            std::vector<Move> sorted = LegalMoves();
            SortRootMoves(sorted.data(), int(sorted.size()));
            std::vector<Move> list = sorted;
            UseTtMove              = c.useTtMove;
            ResetSearchStats();
            const std::string out
                = CaptureStdout([&] { FetchTableMove(list.data(), int(list.size())); });
            if (c.reported) {
                const std::string prefix = xboard ? "# Illegal move: #" : "Illegal move: #";
                EXPECT_EQ(out.substr(0, prefix.size()), prefix) << out;
                EXPECT_EQ(CountLines(out, xboard ? "# " : "Illegal move: "), 1) << out;
                EXPECT_EQ(stats.illegalTtMoves, 1u);
            } else {
                EXPECT_EQ(out, "");
                EXPECT_EQ(stats.illegalTtMoves, 0u);
            }
            std::vector<Move> expect = sorted;
            if (c.toHead) {
                const auto it = std::find_if(
                    expect.begin(), expect.end(), [&](const Move& m) { return m == stored; });
                ASSERT_NE(it, expect.end());
                std::rotate(expect.begin(), it, it + 1);
            }
            EXPECT_EQ(CoordinateTexts(list), CoordinateTexts(expect));
        }
    }
}

TEST(RootOrdering, FittingMoveOutsideTheListIsIgnoredSilently) {
    SetUpSearch(kOrderFen);
    std::memset(historyTable, 0, sizeof historyTable);
    // Knight f3 to f5: own piece on the from square, empty target, but no such move.
    Move odd {};
    odd.from = FindMove("f3h4").from;
    // Adding 32 goes up two ranks on the same file. Unlike the stored move from empty h3, which is
    // reported, this one starts from a square with a piece of the side to move, so neither a
    // remark nor a change of order is expected.
    odd.to   = Square(odd.from + 32);
    StoreTable(keyHistory[pathLength], 3, kBoundExact, odd, 0, 0, startPly);
    std::vector<Move> list = LegalMoves();
    SortRootMoves(list.data(), int(list.size()));
    const auto        before = CoordinateTexts(list);
    const std::string out = CaptureStdout([&] { FetchTableMove(list.data(), int(list.size())); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(CoordinateTexts(list), before);
}

} // namespace
} // namespace quorvel::test
