// Every fixed buffer, stack and table of the engine at its bound:
//   move list        255 moves (8-bit count); no chess position reaches it, an edited
//                    one gets far beyond the 218 of reachable positions
//   root slots       256 variations, one per root move
//   ply stack        1280 entries: 1000 for the game, the rest for the search, which
//                    hands over to the quiescence search two plies before its end
//   line buffer      256 bytes: 255 characters and a NUL per read
//   table size       2^26 entries at most, 2^8 at least (smaller sizes end the process);
//                    a table that cannot be had ends the process with a message
//   counters         moveListCount and pathMoveCount return to 0 after every search
//   memory           new games do not make the process grow; the GUI's memory value
//                    bounds the whole process
// The configuration reader's bounds (keys of 119, values of 3999 characters) are
// tested with the reader; the line pieces of 255 characters with the hostile input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <sys/resource.h>
#include <tuple>
#include <vector>

#include "base/line_reader.h"
#include "base/memory_marks.h"
#include "base/platform.h"
#include "base/settings.h"
#include "game/engine_turn.h"
#include "game/fen.h"
#include "game/initialise.h"
#include "hash/trans_table.h"
#include "main/reset.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "position/board.h"
#include "position/move.h"
#include "search/think.h"
#include "search/variation.h"
#include "support/capture.h"
#include "support/test_support.h"
#include "uci/uci_output.h"
#include "xboard/command_loop.h"
#include "xboard/xboard_report.h"

namespace quorvel::test {
namespace {

class ResourceBounds : public ::testing::Test {
protected:
    void SetUp() override {
        std::fflush(stdout);
        ResetEngineState();
        PrepareEngineTables(kTestSeed);
    }
    void TearDown() override {
        ResetEngineState(); // frees the table and leaves no state for the next test
    }
};

// Fifteen White queens and a king against a Black king walled in by three knights:
// not a position any game reaches (it has more queens than promotions allow), but one
// that edit accepts. Counted independently of the engine: 239 queen moves and the
// White king's 2 moves.
constexpr const char* kQueenSquares[15]
    = { "a3", "a8", "b1", "b6", "c4", "d2", "d7", "e5", "f3", "f8", "g1", "g6", "h3", "h4", "h6" };
constexpr int kQueenPositionMoves = 241;

Square SquareOf(const char* name) {
    return MakeSquare(name[0] - 'a' + 1, name[1] - '0');
}

void SetUpManyQueens() {
    ClearBoard();
    ASSERT_TRUE(PlacePiece(Piece(kKing | kWhite), SquareOf("a1")));
    for (const char* sq : kQueenSquares)
        ASSERT_TRUE(PlacePiece(Piece(kQueen | kWhite), SquareOf(sq)));
    ASSERT_TRUE(PlacePiece(Piece(kKing | kBlack), SquareOf("h8")));
    for (const char* sq : { "g8", "g7", "h7" })
        ASSERT_TRUE(PlacePiece(Piece(kKnight | kBlack), SquareOf(sq)));
    sideToMove = kWhite;
    // A 17th piece of a colour is refused, and refused without a trace.
    EXPECT_FALSE(PlacePiece(Piece(kQueen | kWhite), SquareOf("e1")));
    EXPECT_EQ(board[SquareOf("e1")], kEmpty);
    EXPECT_EQ(pieceCount[kWhite], kMaxPiecesPerSide);
    ASSERT_TRUE(PositionIsConsistent("many queens", false));
}

TEST_F(ResourceBounds, MoveListHoldsFarMoreThanAnyGamePosition) {
    SetUpManyQueens();
    Move*         list  = nullptr;
    const uint8_t count = GenerateMoves(list);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(count, kQueenPositionMoves);
    EXPECT_GT(count, 218) << "beyond the largest count of a reachable position";
    EXPECT_LE(count, kMaxGeneratedMoves);
    EXPECT_EQ(moveListCount, 1);
    // Every move is different and leaves the own king safe.
    std::set<std::tuple<int, int, int>> seen;
    for (int i = 0; i < count; ++i) {
        const Move m = list[i];
        EXPECT_TRUE(seen.emplace(m.from, m.to, m.promotion).second) << "move " << i << " twice";
        MakeMove(m);
        EXPECT_FALSE(IsAttacked(kingSquare[kWhite], kBlack)) << "move " << i;
        UnmakeMove();
    }
    ReleaseMoveList(list);
    EXPECT_EQ(moveListCount, 0);
    EXPECT_TRUE(PositionIsConsistent("after the walk", false));
}

TEST_F(ResourceBounds, ARootMoveForEverySlotAndNothingLeftAllocated) {
    settings.ttSizeBits = 16;
    CaptureStdout([] { InitTransTable(); });
    SetUpManyQueens();
    Move    best  = {};
    int16_t score = 0;
    CaptureStdout([&] { Think(2, best, score); });
    EXPECT_EQ(rootMoveCount, kQueenPositionMoves);
    EXPECT_NE(best.from, kNoSquare);
    EXPECT_EQ(moveListCount, 0);
    EXPECT_EQ(pathMoveCount, 0);
    for (PathMove* slot : rootPaths) EXPECT_EQ(slot, nullptr);
}

// King walks that keep both kings apart, made directly, as far as the stack goes.
void WalkKings(int plies) {
    std::string error;
    ASSERT_TRUE(LoadFen("8/8/3k4/8/8/3K4/8/8 w - - 0 1", error)) << error;
    for (int ply = 0; ply < plies; ++ply) {
        Move*         list  = nullptr;
        const uint8_t count = GenerateMoves(list);
        ASSERT_GT(count, 0);
        MakeMove(list[ply % count]);
        ReleaseMoveList(list);
    }
}

// The game path ends at 1000 half-moves, but the stack is checked at its real end: a
// search started near it must hand over to the quiescence search and stop there.
TEST_F(ResourceBounds, SearchesStopAtTheEndOfThePlyStack) {
    for (int start : { kMaxGamePly, kPlyStackSize - 12, kPlyStackSize - 3 }) {
        SCOPED_TRACE(start);
        SetUp();
        settings.ttSizeBits = 16;
        CaptureStdout([] { InitTransTable(); });
        WalkKings(start);
        ASSERT_EQ(pathLength, start);
        const HashKey key   = keyHistory[pathLength];
        Move          best  = {};
        int16_t       score = 0;
        CaptureStdout([&] { Think(12, best, score); });
        EXPECT_NE(best.from, kNoSquare);
        EXPECT_EQ(pathLength, start);
        EXPECT_TRUE(keyHistory[pathLength] == key);
        EXPECT_EQ(moveListCount, 0);
        EXPECT_EQ(pathMoveCount, 0);
        EXPECT_TRUE(PositionIsConsistent("after the search", false));
    }
}

// ReadInputLine writes at most 256 bytes, whatever the line's length, and hands a
// long line over in pieces of 255 characters.
TEST_F(ResourceBounds, LineReadsStayInTheirBuffer) {
    struct Case {
        size_t length;
        size_t firstPiece;
    };
    for (const Case c : { Case { 254, 255 }, Case { 255, 255 }, Case { 256, 255 },
             Case { 10000, 255 }, Case { 0, 1 } }) {
        SCOPED_TRACE(c.length);
        std::string text = std::string(c.length, 'q') + "\n";
        FILE*       in   = fmemopen(text.data(), text.size(), "r");
        ASSERT_NE(in, nullptr);
        SetEngineInput(in);
        char buffer[kLineBufferSize + 64];
        std::memset(buffer, '#', sizeof buffer);
        ASSERT_TRUE(ReadInputLine(buffer));
        EXPECT_EQ(std::strlen(buffer), std::min(c.length + 1, c.firstPiece));
        for (size_t i = kLineBufferSize; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], '#') << "byte " << i << " written";
        size_t total = std::strlen(buffer);
        while (ReadInputLine(buffer)) total += std::strlen(buffer);
        EXPECT_EQ(total, text.size());
        SetEngineInput(stdin);
        std::fclose(in);
    }
}

TEST_F(ResourceBounds, TableSizeIsClampedAboveAndRefusedBelow) {
    // Above: the size is taken as 2^26 entries (1.3 GB, cleared as every new table is).
    settings.ttSizeBits      = kMaxTtBits + 4;
    const std::string report = CaptureStdout([] { InitTransTable(); });
    EXPECT_EQ(ttEntryCount, uint64_t(1) << kMaxTtBits);
    EXPECT_EQ(nrTtBits, kMaxTtBits - 1);
    EXPECT_NE(report.find("Choosing default nrTtBits 26\n"), std::string::npos) << report;
    FreeTransTable();
    // The smallest size that works: 2^8 entries, 7 index bits.
    settings.ttSizeBits = kMinTtIndexBits + 1;
    CaptureStdout([] { InitTransTable(); });
    EXPECT_EQ(ttEntryCount, uint64_t(1) << (kMinTtIndexBits + 1));
    // One below ends the process with its message (here by exception).
    settings.ttSizeBits     = kMinTtIndexBits;
    endByException          = true;
    bool              ended = false;
    const std::string out   = CaptureStdout([&] {
        try {
            InitTransTable();
        } catch (const ProcessEnded&) {
            ended = true;
        }
    });
    endByException          = false;
    EXPECT_TRUE(ended);
    EXPECT_NE(out.find("\nERROR: nrTtBits must be at least 7.\n"), std::string::npos) << out;
}

#ifdef QUORVEL_ADDRESS_SANITIZER
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// The process's address space in bytes, from the kernel.
uint64_t AddressSpaceBytes() {
    std::ifstream status("/proc/self/status");
    std::string   line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return uint64_t(std::stoull(line.substr(7))) * 1024;
    return 0;
}

// The largest table cannot be had when the address space is nearly full: the process
// ends with the allocation failure's message, and under either protocol the message
// reaches the host after the size report, as the front end writes its lines. (The
// address sanitizer's allocator does not return null, so it is left out there.)
TEST_F(ResourceBounds, TableAllocationFailureReachesTheHost) {
    if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's allocator ends the process itself";
    constexpr uint64_t kHeadroom = uint64_t(256) << 20; // far less than the largest table
    const std::string  size      = "Initializing transposition table (67108864 entries * 20) --> "
                                   "1342177280 bytes";
    const std::string  failure   = "ERROR: malloc van ptr mislukt";
    struct Case {
        const char* protocol;
        ReportSink  renderer;
        std::string expectedEnd;
    } cases[] = {
        { "xboard", RenderXboardReport, size + failure + "\n" },
        { "uci", RenderUciReport, "info string " + size + "\ninfo string " + failure + "\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        const ReportSink before = SetReportSink(c.renderer);
        settings.ttSizeBits     = kMaxTtBits;
        rlimit saved {};
        ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
        rlimit tight      = saved;
        tight.rlim_cur    = rlim_t(AddressSpaceBytes() + kHeadroom);
        endByException    = true;
        bool        ended = false;
        std::string out   = CaptureStdout([&] {
            ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
            try {
                InitTransTable();
            } catch (const ProcessEnded&) {
                ended = true;
            }
            setrlimit(RLIMIT_AS, &saved);
        });
        endByException    = false;
        SetReportSink(before);
        EXPECT_TRUE(ended);
        EXPECT_EQ(transTable, nullptr);
        ASSERT_GE(out.size(), c.expectedEnd.size()) << out;
        EXPECT_EQ(out.substr(out.size() - c.expectedEnd.size()), c.expectedEnd) << out;
    }
}

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string   line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Many games in one process: every new game frees what the last one held. Under the
// address sanitizer freed memory stays in quarantine, so there only the counters are
// checked (its leak checker covers the rest when the engine exits).
TEST_F(ResourceBounds, NewGamesDoNotMakeTheProcessGrow) {
    auto playGames = [](int games) {
        CaptureStdout([&] {
            for (int g = 0; g < games; ++g) {
                HandleLine("new\n");
                HandleLine("sd 1\n");
                HandleLine("e2e4\n");
                if (computerSide == sideToMove) EngineTurn();
                HandleLine("undo\n");
                HandleLine("remove\n");
            }
        });
    };
    ResetEngineState();
    playGames(10);
    const long before = ResidentKilobytes();
    playGames(100);
    const long after = ResidentKilobytes();
    EXPECT_EQ(moveListCount, 0);
    EXPECT_EQ(pathMoveCount, 0);
    if (!kAddressSanitizer) {
        EXPECT_LT(after - before, 8 * 1024) << before << " kB before, " << after << " kB after";
    }
}

// The GUI's memory value is the limit of the whole engine: after memory N and a search,
// the process's peak resident size stays within N megabytes, with the largest table
// that does (68 is xboard's default; at 164 the 160 MB table leaves less than a
// megabyte to spare). The sanitizer's shadow memory would count too, so there only
// the table size is checked.
TEST(MemoryCommand, TheWholeEngineFitsWithinIt) {
    struct Row {
        int         megabytes;
        const char* table;
    };
    const Row rows[]
        = { { 68, "Choosing default nrTtBits 20\n" }, { 164, "Choosing default nrTtBits 23\n" } };
    for (const Row& row : rows) {
        const RunResult run
            = RunEngine("xboard\nmemory " + std::to_string(row.megabytes) + "\nnew\nsd 6\ngo\n");
        EXPECT_NE(run.output.find(row.table), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("\nmove "), std::string::npos) << run.output;
        if (!kAddressSanitizer) {
            EXPECT_LE(run.peakKilobytes, long(row.megabytes) * 1024) << "memory " << row.megabytes;
        }
    }
}

} // namespace
} // namespace quorvel::test
