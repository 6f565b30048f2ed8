// The transposition table: its set-up report, the store and probe rules of every
// replacement method in the one- and two-slot table, the counters, the value
// encoding with mate distances, and the move codes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/platform.h"
#include "base/settings.h"
#include "hash/trans_table.h"
#include "position/move.h"
#include "search/stats.h"
#include "search/think.h"
#include "support/capture.h"
#include "support/test_support.h"

namespace quorvel::test {
namespace {

// Checks the table through its globals: InitTransTable reads the settings, prints a report and
// sets the size and keep method, after which StoreTable and ProbeTable work under those values.
// Tests that want another rule change twoLevelTable, keepMethod or useFlag after InitTransTable,
// not before. startPly sets the age of entries, and pathLength minus startPly the distance used
// for mate values. Report builds the expected set-up text for 2^bits entries of 20 bytes, and
// Holder and StoredValue decode a raw slot, so that stores can be checked without ProbeTable.
std::string Report(int bits, const char* method) {
    const unsigned long entries = 1ul << bits;
    return "Choosing default transpo 1\nChoosing default ref 1\nChoosing default nrTtBits "
        + std::to_string(bits)
        + "\nChoosing default twoLevelTable 1\nChoosing default ttValue 1\n"
          "Choosing default ttMove 1\nChoosing default timeStamp 1\nChoosing default useFlag 1\n"
          "\nSettings\n--------\nRefutation table   : true\nTransposition table: true\n"
          "\nClearing entries with age 721 ply\nKeepmethod   : "
        + method
        + "\nTwoLevelTable: true\nUseTtValue   : true\nUseTtMove    : true\n"
          "useFlag      : true\ntimeStamp    : true\nInitializing transposition table ("
        + std::to_string(entries) + " entries * 20) --> " + std::to_string(entries * 20)
        + " bytes\n";
}

// Gives each test an empty table of 256 entries, counters at zero and a game at ply 0. The
// settings are reset at the end, since they are global and would carry a changed size or method
// into the next test.
class TransTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        CaptureStdout([] { SetUpPosition(); });
        // Has to come before InitTransTable, which takes the size from here. With 8 bits and two
        // slots to an index there are 128 indices, so nrTtBits is 7.
        settings.ttSizeBits = 8;
        CaptureStdout([] { InitTransTable(); });
        ResetSearchStats();
        startPly   = 0;
        pathLength = 0;
    }
    void TearDown() override {
        FreeTransTable();
        ResetSettings();
        startPly   = 0;
        pathLength = 0;
    }
};

// A configured size of 0 stands for the default of 19 bits, so the first two rows must print the
// same report.
TEST_F(TransTableTest, SetUpReportForTheDefaultAndTheSmallestSize) {
    struct Case {
        int         configured, bits;
        const char* method;
    };
    const Case cases[] = { { 0, 19, "Big1" }, { 19, 19, "Big1" }, { 8, 8, "Big1" } };
    for (const Case& c : cases) {
        settings.ttSizeBits   = c.configured;
        const std::string out = CaptureStdout([] { InitTransTable(); });
        EXPECT_EQ(out, Report(c.bits, c.method)) << c.configured;
        // Two slots share an index, so the index has one bit less than the entry count: 19 bits
        // give 524288 entries and 262144 indices.
        EXPECT_EQ(nrTtBits, c.bits - 1);
        EXPECT_EQ(ttEntryCount, uint64_t(1) << c.bits);
        // Every entry is empty.
        int occupied = 0;
        // The low two bits of the tag hold the bound, and 0 there marks an empty slot.
        for (uint64_t i = 0; i < ttEntryCount; ++i) occupied += (transTable[i].tag & 3) != 0;
        EXPECT_EQ(occupied, 0);
    }
    // Report works out its own numbers, so the default size is compared once with figures written
    // out in full: 524288 * 20 = 10485760, at the very end of the text.
    EXPECT_EQ(std::string(Report(19, "Big1")).find("(524288 entries * 20) --> 10485760 bytes"),
        Report(19, "Big1").size()
            - std::string("(524288 entries * 20) --> 10485760 bytes\n").size());
}

// Several switches may be on at once and the first in a fixed order decides: New wins over the
// others, Big1 over Deep, BigAll over Deep and Old, and Deep over Old. With none set the method is
// New.
TEST_F(TransTableTest, KeepMethodFollowsTheConfigurationOrder) {
    struct Case {
        int         useNew, useBig1, useBigAll, useDeep, useOld;
        KeepMethod  method;
        const char* name;
    };
    const Case cases[] = {
        { 0, 1, 0, 0, 0, kKeepBig1, "Big1" },
        { 1, 1, 1, 1, 1, kKeepNew, "New" },
        { 0, 0, 1, 1, 1, kKeepBigAll, "BigAll" },
        { 0, 0, 0, 1, 1, kKeepDeep, "Deep" },
        { 0, 0, 0, 0, 1, kKeepOld, "Old" },
        { 0, 0, 0, 0, 0, kKeepNew, "New" },
        { 0, 1, 0, 1, 0, kKeepBig1, "Big1" },
    };
    for (const Case& c : cases) {
        settings.useNew       = c.useNew;
        settings.useBig1      = c.useBig1;
        settings.useBigAll    = c.useBigAll;
        settings.useDeep      = c.useDeep;
        settings.useOld       = c.useOld;
        const std::string out = CaptureStdout([] { InitTransTable(); });
        EXPECT_EQ(keepMethod, c.method) << c.name;
        EXPECT_EQ(out, Report(8, c.name));
    }
}

// The limit in the message is on the index bits, which are one less than the configured size. A
// setting of 7 leaves 6 and is refused, while the 8 used by the fixture leaves 7 and passes.
TEST_F(TransTableTest, SevenBitsEndTheProcessWithTheErrorLine) {
    for (const int bits : { 7, 1, -3 }) {
        settings.ttSizeBits     = bits;
        // Makes the end of the process arrive as a ProcessEnded exception, so that the test
        // program survives it. It is switched off again right after the call.
        endByException          = true;
        bool              ended = false;
        const std::string out   = CaptureStdout([&] {
            // Caught inside the lambda, so that the capture finishes normally and returns the text
            // printed before the end.
            try {
                InitTransTable();
            } catch (const ProcessEnded&) {
                ended = true;
            }
        });
        endByException          = false;
        EXPECT_TRUE(ended) << bits;
        const std::string tail = "\n\nERROR: nrTtBits must be at least 7.\n";
        ASSERT_GE(out.size(), tail.size());
        EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << bits;
        // The full report is compared for 7 only. Report shifts by bits, which is undefined for a
        // negative count such as -3.
        if (bits == 7) {
            EXPECT_EQ(out, Report(7, "Big1") + "\nERROR: nrTtBits must be at least 7.\n");
        }
    }
}

// Keys on one index of the 128-index table: the low 7 bits agree.
const HashKey      kA { 0x00000105, 0x11111111 };
const HashKey      kB { 0x00000205, 0x22222222 };
const HashKey      kC { 0x00000305, 0x33333333 };
const HashKey      kA2 { 0x00000105, 0x44444444 }; // A's low half, another high half
// The low 7 bits of the keys: 0x105, 0x205 and 0x305 all leave 5, so they compete for the same two
// slots.
constexpr uint32_t kIndex = 0x05;

struct Store {
    const HashKey* key;
    int            depth;
    uint8_t        flag;
    // The size of the searched subtree, which Big1 and BigAll compare.
    uint32_t       count;
    int16_t        value;
};

struct Expect {
    const HashKey* first; // nullptr for an empty slot
    const HashKey* second;
    int16_t        firstValue, secondValue;
};

struct ReplacementCase {
    const char*        what;
    int                twoLevel;
    KeepMethod         method;
    // Copied to useFlag: when on, an exact value may replace a bound in the one-slot table
    // whatever the keep method says.
    int                flagRule;
    std::vector<Store> stores;
    Expect             expected;
};

// Names the key stored in a slot by returning the address of its constant, so that the tests can
// compare pointers, with nullptr for an empty slot.
const HashKey* Holder(const TtEntry& e) {
    if ((e.tag & 3) == 0) return nullptr;
    // A slot belongs to a key when the high half is equal and the tag agrees from bit nrTtBits
    // upwards. The lower key bits need no check, as they are the index. For kA the tag part is
    // 0x105 >> 7 = 2.
    for (const HashKey* k : { &kA, &kB, &kC, &kA2 })
        if (e.keyHigh == k->hi && (e.tag >> nrTtBits) == (k->lo >> nrTtBits)) return k;
    return &kC + 1000; // something that matches no key
}

// The value lies in the low 15 bits, shifted up by 16000 so that it is never negative there: a
// field of 16001 reads as 1. A mate distance added by the store is not taken out here.
int16_t StoredValue(const TtEntry& e) {
    return int16_t(int(e.moveValue & 0x7FFF) - 16000);
}

// Plays short series of stores on one index and looks at which key ends up in which slot. With two
// slots the loser of the first slot goes to the second, whose former entry is lost: under New, the
// stores A, B, C leave A and C. In the row beyond the cap, A's depth 40 is kept as 31, so B with
// 32 counts as deeper and pushes A down.
TEST_F(TransTableTest, ReplacementRules) {
    const Move            none {};
    const ReplacementCase cases[] = {
        { "same position rewritten", 1, kKeepOld, 1,
            { { &kA, 5, kBoundExact, 100, 1 }, { &kA, 2, kBoundUpper, 5, 2 } },
            { &kA, nullptr, 2, 0 } },
        { "New: another position goes to the second slot", 1, kKeepNew, 1,
            { { &kA, 5, kBoundExact, 100, 1 }, { &kB, 9, kBoundExact, 1000, 2 },
                { &kC, 9, kBoundExact, 1000, 3 } },
            { &kA, &kC, 1, 3 } },
        { "Old: the first slot keeps the first arrival", 1, kKeepOld, 1,
            { { &kA, 5, kBoundLower, 100, 1 }, { &kB, 30, kBoundExact, 99999, 2 } },
            { &kA, &kB, 1, 2 } },
        { "Deep: a shallower result goes to the second slot", 1, kKeepDeep, 1,
            { { &kA, 5, kBoundExact, 100, 1 }, { &kB, 4, kBoundExact, 99999, 2 } },
            { &kA, &kB, 1, 2 } },
        { "Deep: an equal depth pushes the first entry down", 1, kKeepDeep, 1,
            { { &kA, 5, kBoundExact, 100, 1 }, { &kB, 5, kBoundExact, 1, 2 } },
            { &kB, &kA, 2, 1 } },
        { "Deep: beyond the cap the uncapped depth counts", 1, kKeepDeep, 1,
            { { &kA, 40, kBoundExact, 100, 1 }, { &kB, 32, kBoundExact, 1, 2 } },
            { &kB, &kA, 2, 1 } },
        { "Big1: a smaller subtree goes to the second slot", 1, kKeepBig1, 1,
            { { &kA, 5, kBoundExact, 100, 1 }, { &kB, 9, kBoundExact, 99, 2 } },
            { &kA, &kB, 1, 2 } },
        { "Big1: an equal subtree pushes the first entry down", 1, kKeepBig1, 1,
            { { &kA, 5, kBoundExact, 100, 1 }, { &kB, 1, kBoundUpper, 100, 2 } },
            { &kB, &kA, 2, 1 } },
        { "BigAll orders like Big1", 1, kKeepBigAll, 1,
            { { &kA, 5, kBoundExact, 100, 1 }, { &kB, 1, kBoundUpper, 101, 2 },
                { &kC, 1, kBoundUpper, 50, 3 } },
            { &kB, &kC, 2, 3 } },
        { "a second-slot copy of the first slot's position is overwritten", 1, kKeepBig1, 1,
            { { &kA, 5, kBoundExact, 100, 1 }, { &kB, 5, kBoundExact, 10, 2 },
                { &kB, 5, kBoundExact, 20, 3 } },
            { &kA, &kB, 1, 3 } },
        { "a key with another high half is another position", 1, kKeepNew, 1,
            { { &kA, 5, kBoundExact, 100, 1 }, { &kA2, 5, kBoundExact, 100, 2 } },
            { &kA, &kA2, 1, 2 } },
        { "one slot, Old: another position is never stored", 0, kKeepOld, 1,
            { { &kA, 5, kBoundExact, 100, 1 }, { &kB, 30, kBoundExact, 99999, 2 } },
            { &kA, nullptr, 1, 0 } },
        { "one slot, Old: the same position is rewritten", 0, kKeepOld, 1,
            { { &kA, 5, kBoundExact, 100, 1 }, { &kA, 1, kBoundUpper, 1, 2 } },
            { &kA, nullptr, 2, 0 } },
        { "one slot, New replaces", 0, kKeepNew, 0,
            { { &kA, 5, kBoundExact, 100, 1 }, { &kB, 1, kBoundUpper, 1, 2 } },
            { &kB, nullptr, 2, 0 } },
        { "one slot, Deep keeps the deeper", 0, kKeepDeep, 1,
            { { &kA, 5, kBoundLower, 100, 1 }, { &kB, 4, kBoundLower, 1000, 2 },
                { &kC, 5, kBoundLower, 1, 3 } },
            { &kC, nullptr, 3, 0 } },
        { "one slot, Big1 keeps the bigger", 0, kKeepBig1, 1,
            { { &kA, 5, kBoundLower, 100, 1 }, { &kB, 9, kBoundLower, 99, 2 },
                { &kC, 1, kBoundLower, 100, 3 } },
            { &kC, nullptr, 3, 0 } },
        { "one slot, exact over a bound with the flag rule", 0, kKeepOld, 1,
            { { &kA, 9, kBoundUpper, 1000, 1 }, { &kB, 1, kBoundExact, 1, 2 } },
            { &kB, nullptr, 2, 0 } },
        { "one slot, exact over exact follows the method", 0, kKeepOld, 1,
            { { &kA, 9, kBoundExact, 1000, 1 }, { &kB, 1, kBoundExact, 1, 2 } },
            { &kA, nullptr, 1, 0 } },
        { "one slot, a bound over exact follows the method", 0, kKeepDeep, 1,
            { { &kA, 9, kBoundExact, 1000, 1 }, { &kB, 1, kBoundLower, 1, 2 } },
            { &kA, nullptr, 1, 0 } },
        { "one slot, without the flag rule", 0, kKeepOld, 0,
            { { &kA, 9, kBoundUpper, 1000, 1 }, { &kB, 1, kBoundExact, 1, 2 } },
            { &kA, nullptr, 1, 0 } },
        { "the flag rule is for the one-slot table only", 1, kKeepOld, 1,
            { { &kA, 9, kBoundUpper, 1000, 1 }, { &kB, 1, kBoundExact, 1, 2 } },
            { &kA, &kB, 1, 2 } },
    };
    for (const ReplacementCase& c : cases) {
        // Empties the table for the next row. It also sets the method from the settings again, so
        // the row's own values have to follow it.
        CaptureStdout([] { InitTransTable(); });
        twoLevelTable = c.twoLevel;
        keepMethod    = c.method;
        useFlag       = c.flagRule;
        ResetSearchStats();
        // Stores are stamped 0 while startPly is 0, so no entry is old and only the replacement
        // rules decide.
        for (const Store& s : c.stores)
            StoreTable(*s.key, s.depth, s.flag, none, s.value, s.count, 0);
        const TtEntry& first  = TableSlot(kIndex, 0);
        const TtEntry& second = TableSlot(kIndex, 1);
        EXPECT_EQ(Holder(first), c.expected.first) << c.what;
        EXPECT_EQ(Holder(second), c.expected.second) << c.what;
        // An empty slot has no value worth comparing, so the 0 given in such rows is not looked
        // at.
        if (c.expected.first) {
            EXPECT_EQ(StoredValue(first), c.expected.firstValue) << c.what;
        }
        if (c.expected.second) {
            EXPECT_EQ(StoredValue(second), c.expected.secondValue) << c.what;
        }
        // A store that the table turns away still counts as a write: the rows for one slot under
        // Old expect 2 with only one position kept.
        EXPECT_EQ(tableStats.writes, c.stores.size()) << c.what;
        // Every other entry stays empty.
        int occupied = 0;
        for (uint64_t i = 0; i < ttEntryCount; ++i) occupied += (transTable[i].tag & 3) != 0;
        // Catches a store that landed on another index, which the two slots above would not show.
        EXPECT_EQ(occupied, (c.expected.first != nullptr) + (c.expected.second != nullptr))
            << c.what;
    }
}

// An entry is old once more than 720 plies lie between its stamp and the current ply: stamp 200 is
// still good at 920 and old at 921. An empty slot never counts as old.
TEST_F(TransTableTest, OldEntriesGiveWay) {
    struct Case {
        uint8_t flag;
        uint8_t stamp;
        int     ply;
        bool    old;
    };
    const Case cases[] = { { kBoundExact, 0, 720, false }, { kBoundExact, 0, 721, true },
        { kBoundEmpty, 0, 5000, false }, { kBoundLower, 200, 920, false },
        { kBoundLower, 200, 921, true } };
    for (const Case& c : cases) {
        TtEntry e {};
        e.tag = c.flag;
        EXPECT_EQ(IsOldEntry(e, c.stamp, c.ply), c.old) << int(c.stamp) << " " << c.ply;
    }
    // An old first entry is replaced even under Old, and moves to the second slot.
    const Move none {};
    keepMethod = kKeepOld;
    StoreTable(kA, 5, kBoundExact, none, 1, 100, 0);
    // A was stamped 0, so at ply 721 it is old and loses the first slot although Old would
    // otherwise keep it there.
    startPly = 721;
    StoreTable(kB, 1, kBoundUpper, none, 2, 1, 721);
    EXPECT_EQ(Holder(TableSlot(kIndex, 0)), &kB);
    EXPECT_EQ(Holder(TableSlot(kIndex, 1)), &kA);
    // Giving way by age is not a collision; the counter is for a position kept out of the first
    // slot by the keep method.
    EXPECT_EQ(tableStats.collisions, 0u);
    // With stamps switched off only the method is left, so B stays in front under Old and storing
    // C counts as a collision.
    timeStamp = 0;
    StoreTable(kC, 1, kBoundUpper, none, 3, 1, 721);
    EXPECT_EQ(Holder(TableSlot(kIndex, 0)), &kB);
    EXPECT_EQ(tableStats.collisions, 1u);
}

// A small table keeps the age stamps in bytes of their own, a large one in the slots'
// tags. At both sizes a stamp never counts as key bits, an old entry gives way and
// takes its stamp along into the second slot, and the clearing of old entries reads it
// there.
TEST_F(TransTableTest, StampsAgeEntriesInSmallAndLargeTables) {
    // Keys on index 5 of both tables; kNear is kOld but for bit 15, the large table's
    // lowest key bit in the tag.
    const HashKey kOld { 0x00010005, 0x11111111 };
    // With 16 bits configured the index takes 15 bits, so bit 15 is the first one kept in the tag.
    // If a stamp spilled into it, this key could be taken for kOld.
    const HashKey kNear { 0x00018005, 0x11111111 };
    const HashKey kNew { 0x00020005, 0x22222222 };
    const HashKey kLast { 0x00030005, 0x33333333 };
    const Move    none {};
    // The smaller size keeps stamps apart from the slots and the larger one inside the tags, so
    // both layouts go through the same steps.
    for (const int bits : { 8, 16 }) {
        settings.ttSizeBits = bits;
        CaptureStdout([] { InitTransTable(); });
        ResetSearchStats();
        startPly = 0;
        ProbeResult r {};
        // Every stamp bit set: the same position is still found and rewritten in place.
        StoreTable(kOld, 5, kBoundExact, none, 1, 100, 255);
        EXPECT_TRUE(ProbeTable(kOld, r)) << bits;
        EXPECT_FALSE(ProbeTable(kNear, r)) << bits;
        StoreTable(kOld, 5, kBoundExact, none, 2, 100, 255);
        ASSERT_TRUE(ProbeTable(kOld, r)) << bits;
        EXPECT_EQ(r.value, 2) << bits;
        // An empty second slot shows that the entry was rewritten where it was and not stored
        // again beside itself.
        EXPECT_EQ(TableSlot(5, 1).tag & kTagBoundMask, kBoundEmpty) << bits;

        // Not yet old: the keep method decides. Old: the entry moves to the second slot.
        ClearTransTable();
        // Set inside the loop because InitTransTable chooses the method anew for each size.
        keepMethod = kKeepOld;
        StoreTable(kOld, 5, kBoundExact, none, 1, 100, 0);
        // At exactly the limit kOld is not yet old, so kNew goes to the second slot and counts as
        // the one collision. One ply later kOld gives way: kLast takes the first slot, kOld moves
        // down and kNew is lost.
        startPly = kTtAgeLimit;
        StoreTable(kNew, 1, kBoundUpper, none, 2, 1, startPly);
        startPly = kTtAgeLimit + 1;
        StoreTable(kLast, 1, kBoundUpper, none, 3, 1, startPly);
        EXPECT_EQ(tableStats.collisions, 1u) << bits;
        EXPECT_TRUE(ProbeTable(kLast, r)) << bits;
        EXPECT_TRUE(ProbeTable(kOld, r)) << bits;
        EXPECT_FALSE(ProbeTable(kNew, r)) << bits;
        // kOld can only be cleared here if its stamp moved to the second slot with it; kLast
        // carries a recent stamp and stays.
        ClearOldTableEntries(startPly);
        EXPECT_FALSE(ProbeTable(kOld, r)) << bits;
        EXPECT_TRUE(ProbeTable(kLast, r)) << bits;
    }
}

// reads counts the slots looked at, not the probes, and the step table gives running totals: a hit
// in the first slot adds one, and a hit in the second or a miss on both adds two.
TEST_F(TransTableTest, ProbeCountsReadsAndHits) {
    const Move  none {};
    ProbeResult r {};
    struct Step {
        const HashKey* key;
        bool           found;
        uint32_t       reads, hits;
    };
    // Empty first slot: one read.
    EXPECT_FALSE(ProbeTable(kA, r));
    // A miss sets the depth to -1, so that the result cannot pass for an entry of depth 0.
    EXPECT_EQ(r.depth, -1);
    EXPECT_EQ(tableStats.reads, 1u);
    StoreTable(kA, 7, kBoundLower, none, 123, 4567, 0);
    // B's subtree of 10 is smaller than A's 4567, so under the default Big1 it lands in the second
    // slot, which the steps below count on.
    StoreTable(kB, 3, kBoundUpper, none, -50, 10, 0);
    const Step steps[] = {
        { &kA, true, 2, 1 },  // first slot: one read
        { &kB, true, 4, 2 },  // second slot: two reads
        { &kC, false, 6, 2 }, // miss on both slots: two reads
        { &kA2, false, 8, 2 },
    };
    for (const Step& s : steps) {
        EXPECT_EQ(ProbeTable(*s.key, r), s.found);
        EXPECT_EQ(tableStats.reads, s.reads);
        EXPECT_EQ(tableStats.hits, s.hits);
    }
    ASSERT_TRUE(ProbeTable(kA, r));
    EXPECT_EQ(r.depth, 7);
    EXPECT_EQ(r.flag, kBoundLower);
    EXPECT_EQ(r.value, 123);
    EXPECT_EQ(r.nodes, 4567u);
    // The one-slot table reads once on a miss.
    twoLevelTable        = 0;
    // B is still in the second slot, but the one-slot table does not look there.
    const uint32_t reads = tableStats.reads;
    EXPECT_FALSE(ProbeTable(kB, r));
    EXPECT_EQ(tableStats.reads, reads + 1);
    twoLevelTable = 1;
    // A depth above 31 is stored as 31.
    StoreTable(kA, 45, kBoundExact, none, 0, 1, 0);
    ASSERT_TRUE(ProbeTable(kA, r));
    EXPECT_EQ(r.depth, 31);
}

// The marks answer most probes without the slots; every answer and count stays the
// slots' own, also for keys whose marks agree, after old entries are cleared and after
// the whole table is.
TEST_F(TransTableTest, MarksAnswerAsTheSlotsWould) {
    const Move    none {};
    // The mark comes from the top byte of the high half. This key shares A's index 5 and top byte
    // 0x11 but differs in the other bits, so the mark agrees and only the slot itself can refuse
    // it.
    const HashKey sameMarkAsA { 0x00000185, 0x11000000 }; // A's index and mark
    const HashKey sameMarkAsB { 0x00000285, 0x22000000 }; // B's index and mark
    const HashKey topByteZero { 0x00000385, 0x00ABCDEF }; // top bytes 0 and 1 share mark 1
    const HashKey topByteOne { 0x00000385, 0x01ABCDEF };
    StoreTable(kA, 7, kBoundLower, none, 123, 4567, 0);
    StoreTable(kB, 3, kBoundUpper, none, -50, 10, 0);
    struct Step {
        const HashKey* key;
        int            twoLevel;
        bool           found;
        uint32_t       reads;
    };
    const Step steps[] = {
        { &sameMarkAsA, 1, false, 2 },
        { &sameMarkAsB, 1, false, 2 },
        { &kC, 1, false, 2 },
        { &sameMarkAsA, 0, false, 1 },
        { &kB, 0, false, 1 },
        { &kA, 1, true, 1 },
        { &kB, 1, true, 2 },
    };
    ProbeResult r {};
    for (const Step& s : steps) {
        twoLevelTable        = s.twoLevel;
        // Taken anew for each step, so that the expected reads stand for one probe and not for a
        // running total.
        const uint32_t reads = tableStats.reads;
        EXPECT_EQ(ProbeTable(*s.key, r), s.found) << s.key->hi << " " << s.twoLevel;
        EXPECT_EQ(tableStats.reads - reads, s.reads) << s.key->hi << " " << s.twoLevel;
    }
    twoLevelTable = 1;
    // Goes to the second slot in place of B, since A has the larger subtree. The next probe then
    // meets an equal mark with another key behind it and must miss.
    StoreTable(topByteZero, 2, kBoundExact, none, 9, 1, 0);
    EXPECT_FALSE(ProbeTable(topByteOne, r));
    EXPECT_TRUE(ProbeTable(topByteZero, r));

    // Old entries cleared: the first slot reads as empty again and takes the next store.
    ClearOldTableEntries(kTtAgeLimit + 1);
    uint32_t reads = tableStats.reads;
    EXPECT_FALSE(ProbeTable(kA, r));
    // One read means that the first slot counts as empty again. A mark left behind by the clearing
    // would show up here or in the store that follows.
    EXPECT_EQ(tableStats.reads - reads, 1u);
    StoreTable(kC, 1, kBoundExact, none, 5, 1, 0);
    EXPECT_EQ(Holder(TableSlot(kIndex, 0)), &kC);
    EXPECT_TRUE(ProbeTable(kC, r));

    // The whole table cleared.
    ClearTransTable();
    reads = tableStats.reads;
    EXPECT_FALSE(ProbeTable(kC, r));
    EXPECT_EQ(tableStats.reads - reads, 1u);
    EXPECT_EQ(CountFilledEntries(), 0u);
}

// The slots, their marks and stamps lie in the block that the memory settings count.
TEST_F(TransTableTest, MarksAndStampsLieInTheCountedBlock) {
    // Compared as integers because the arrays have different element types. The order in the block
    // is slots, then one mark byte per slot, then one stamp byte per slot, and the last stamp must
    // still lie within kTableEntryBytes per entry.
    const auto      start = reinterpret_cast<uintptr_t>(transTable);
    const uintptr_t end   = start + ttEntryCount * uint64_t(kTableEntryBytes);
    const auto      marks = reinterpret_cast<uintptr_t>(tableMarks);
    EXPECT_GE(marks, start + ttEntryCount * sizeof(TtEntry));
    EXPECT_GE(reinterpret_cast<uintptr_t>(tableStamps), marks + ttEntryCount);
    EXPECT_LE(reinterpret_cast<uintptr_t>(tableStamps) + ttEntryCount, end);
}

// Mate values are stored relative to the position and read relative to the root: 9990 stored at
// distance 3 is kept as 9993 and reads as 9988 at distance 5. Negative ones mirror this, so -9995
// at 5 is kept as -10000 and reads as -9998 at 2. The value -9899 is just outside the mate range
// and stays as it is, and so do the extremes of 16000 either way.
TEST_F(TransTableTest, ValuesRoundTripWithMateDistances) {
    struct Case {
        int16_t value;
        int     storeDistance, readDistance;
        int     raw;  // the stored 15-bit field
        int16_t read; // value read back
    };
    const Case cases[] = {
        { 0, 0, 0, 16000, 0 },
        { 123, 5, 9, 16123, 123 },
        { -9899, 4, 1, 16000 - 9899, -9899 },
        { -16000, 0, 0, 0, -16000 },
        { 16000, 0, 0, 32000, 16000 },
        { -16000, 3, 3, 0, -16000 },
        { 16000, 3, 7, 32000, 16000 },
        { 9990, 3, 5, 16000 + 9993, 9990 + 3 - 5 },
        { 9990, 3, 3, 16000 + 9993, 9990 },
        { 9900, 0, 2, 16000 + 9900, 9898 },
        { -9995, 5, 2, 16000 - 10000, -9995 - 5 + 2 },
        { -9900, 1, 1, 16000 - 9901, -9900 },
    };
    const Move none {};
    for (const Case& c : cases) {
        CaptureStdout([] { InitTransTable(); });
        // A start other than 0 shows that the distance is pathLength minus startPly and not
        // pathLength alone.
        startPly   = 10;
        pathLength = uint16_t(10 + c.storeDistance);
        StoreTable(kA, 3, kBoundExact, none, c.value, 1, 10);
        EXPECT_EQ(int(TableSlot(kIndex, 0).moveValue & 0x7FFF), c.raw) << c.value;
        // Moves to another depth of the search between store and probe, as when one position is
        // reached by lines of different length.
        pathLength = uint16_t(10 + c.readDistance);
        ProbeResult r {};
        ASSERT_TRUE(ProbeTable(kA, r));
        EXPECT_EQ(r.value, c.read)
            << c.value << " stored at " << c.storeDistance << " read at " << c.readDistance;
    }
    pathLength = 0;
}

// Every move of the perft positions survives the trip through the move codes.
TEST_F(TransTableTest, MovesRoundTripThroughTheCodes) {
    std::ifstream in(DataPath("perft.epd"));
    int           moves = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        // The position is the part before the first semicolon; the rest of the line is not used
        // here.
        CaptureStdout([&] { SetUpPosition(line.substr(0, line.find(';'))); });
        CaptureStdout([] { InitTransTable(); });
        uint32_t n = 0;
        for (const Move& m : LegalMoves()) {
            // Each move under its own index.
            const HashKey key { n, 0xABCD0000u + n };
            ++n;
            // The move is the only thing of interest, so depth, value and count are the same for
            // each store.
            StoreTable(key, 1, kBoundExact, m, 0, 1, 0);
            ProbeResult r {};
            ASSERT_TRUE(ProbeTable(key, r));
            EXPECT_TRUE(r.move == m) << line << " move " << CoordinateTexts({ m })[0]
                                     << " came back as " << CoordinateTexts({ r.move })[0];
            ++moves;
        }
    }
    // Without this the test would pass with nothing checked if the data file could not be opened,
    // since the loop would not run at all.
    EXPECT_GT(moves, 400);
}

} // namespace
} // namespace quorvel::test
