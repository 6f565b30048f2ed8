// The transposition table: results of earlier searches by position, with their
// depth, bound, best move and subtree size, in one or two slots per index under a
// selectable replacement policy. Also the switches of the refutation lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/table_sizes.h"
#include "position/keys.h"
#include "position/move.h"

namespace quorvel {

enum KeepMethod : int { kKeepNew = 0, kKeepOld = 1, kKeepDeep = 2, kKeepBig1 = 3, kKeepBigAll = 4 };

// One slot: the result of a search of one position. Its mark lies apart from it, and
// so does its age stamp in a table too small to hold the stamp in the tag (see the
// block's layout below).
struct TtEntry {
    uint32_t tag;          // bound flag (bits 0-1), depth (2-6), stamp (7-14), key bits n-31
    uint32_t keyHigh;      // the key's high half
    uint32_t moveValue;    // move codes (bits 15-31) and value + 16000 (bits 0-14)
    uint32_t subtreeNodes; // size of the subtree that produced the result
};
inline constexpr std::size_t kSlotBytes      = 16;
inline constexpr std::size_t kCacheLineBytes = 64;
static_assert(sizeof(TtEntry) == kSlotBytes, "a slot is 16 bytes");

// The table's block is kTableEntryBytes per entry, as the memory settings count them,
// and holds in turn: the slots, the two of an index side by side in 32 bytes (a pair
// never straddles a cache line, the block being aligned); one mark byte per slot; one
// age stamp byte per slot; two bytes per entry stay unused. A slot's mark is
// kEmptyMark while the slot is empty, otherwise SlotMark of the key it holds. The
// marks of a table are a sixteenth of its slots' size: they stay in the cache where
// the slots cannot, and most probes of a search (an empty first slot, or no mark equal
// to the key's) have their answer from the marks alone, without a read from memory.
//
// The tag holds the key's bits from the index's width up, so with an index of at least
// kMinStampInTagBits bits (tables of 2^16 entries and more) its bits 7-14 are free and
// hold the slot's stamp: a store then reads and writes the slot pair's cache line and
// the marks' only, and the stamp bytes of the block stay unused (tableStamps is
// nullptr). A smaller table keeps its stamps in the stamp bytes, which, as small as
// the table, stay in the cache. Nothing compares the tag's stamp bits with a key: the
// key comparison shifts the tag right by the index's width first.
inline constexpr std::size_t kSlotPlacesBytes = kSlotBytes + 2; // slot, mark and stamp
static_assert(kSlotPlacesBytes <= std::size_t(kTableEntryBytes),
    "a slot with its mark and stamp fits in the memory counted for an entry");

// Bound flags.
inline constexpr uint8_t  kBoundEmpty   = 0;
inline constexpr uint8_t  kBoundExact   = 1;
inline constexpr uint8_t  kBoundUpper   = 2;
inline constexpr uint8_t  kBoundLower   = 3;
inline constexpr uint32_t kTagBoundMask = 3; // the bound flag's bits of an entry's tag

inline constexpr int     kDefaultTtBits  = 19;
inline constexpr int     kMinTtIndexBits = 7;
inline constexpr int     kMaxTtBits      = 26; // larger configured sizes are taken as this
inline constexpr int     kMaxStoredDepth = 31;
inline constexpr int16_t kMateThreshold  = 9900;
inline constexpr int     kValueOffset    = 16000;
inline constexpr int     kTtAgeLimit     = 720;
inline constexpr int     kSlotsPerIndex  = 2;
static_assert(kCacheLineBytes % (kSlotsPerIndex * kSlotBytes) == 0,
    "a slot pair never straddles a cache line");
inline constexpr int      kTagStampShift     = 7; // the stamp's place in the tag, above the depth
inline constexpr int      kStampBits         = 8;
inline constexpr uint32_t kTagStampMask      = ((uint32_t(1) << kStampBits) - 1) << kTagStampShift;
inline constexpr int      kMinStampInTagBits = kTagStampShift + kStampBits; // index bits
static_assert(kMinStampInTagBits <= kMaxTtBits - 1, "large tables hold the stamp in the tag");
inline constexpr uint8_t kEmptyMark = 0;
inline constexpr int     kMarkShift = 24; // the mark is the key's top byte (never 0)

extern int        transpo;       // the table is in use
extern int        ref;           // the searches try the incoming variation first
extern int        nrTtBits;      // index bits n once set up
extern int        twoLevelTable; // each index has a second slot
extern int        UseTtValue;    // stored values may end a node or narrow its window
extern int        UseTtMove;     // the stored move is searched first
extern int        useFlag;       // one-slot table: an exact result displaces a bound
extern int        timeStamp;     // old entries give way when stored over
extern KeepMethod keepMethod;    // the replacement policy in force
extern int        ttAgeLimit;    // age in half-moves beyond which an entry is old
extern TtEntry*   transTable;    // 2^(nrTtBits + 1) slots: the two of each index in turn
extern uint8_t*   tableMarks;    // one per slot, in the same order: kEmptyMark or the key's mark
extern uint8_t*   tableStamps;   // one per slot in the same order (startPly's low 8 bits when
                                 // written), or nullptr where the stamps lie in the tags
extern uint64_t ttEntryCount;    // entries allocated

// What the table counted in the current or last search.
struct TableStats {
    uint32_t reads;
    uint32_t hits;
    uint32_t writes;
    uint32_t collisions;
};
extern TableStats tableStats;

struct ProbeResult {
    int8_t   depth; // -1 when not found
    int16_t  value;
    uint8_t  flag;
    uint32_t nodes;
    Move     move;
};

const char* KeepMethodName(KeepMethod method);

// Sets the switches, prints the report and allocates a new cleared table.
void InitTransTable();

// Fills the square, promotion and flags code tables in both directions.
void BuildMoveCodeTables();

// The index of a key: its low bits, as many as nrTtBits.
inline uint32_t TableIndex(const HashKey& key) {
    return key.lo & ((uint32_t(1) << nrTtBits) - 1);
}

// The number of slot 0 (first) or 1 (second) of an index, which also numbers its mark
// and stamp. The two slots of an index lie side by side, so that the probe of a large
// table, which finds the first slot taken and reads on into the second, costs one
// cache line where slots half a table apart cost two. The index is widened before it
// is scaled, so that the slot's address is one scaled step from the table's.
inline std::size_t SlotNumber(uint32_t index, int level) {
    return (std::size_t(index) << 1) + std::size_t(level);
}

inline TtEntry& TableSlot(uint32_t index, int level) {
    return transTable[SlotNumber(index, level)];
}

// The mark of a key: its top byte, with 0 (kEmptyMark) taken as 1. Keys with different
// marks differ, so a slot whose mark is not the key's does not hold it.
inline uint8_t SlotMark(const HashKey& key) {
    const uint8_t top = uint8_t(key.hi >> kMarkShift);
    return uint8_t(top | uint8_t(top == kEmptyMark));
}

// Asks the processor to fetch the cache line of an address. GCC counts
// __builtin_prefetch free of effects and drops it when it sits in a loop inlined into
// the search (the move list's fetches were lost that way), so on x86-64 the instruction
// is issued as volatile assembly, which no optimisation removes.
inline void PrefetchLine(const void* address) {
#if defined(__x86_64__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address);
#endif
}

// Asks the processor to fetch the marks of the key's index ahead of a probe, which
// reads them first (both lie in one cache line); reads and changes nothing.
inline void PrefetchTableMarks(const HashKey& key) {
    if (transTable == nullptr) return;
    PrefetchLine(&tableMarks[SlotNumber(TableIndex(key), 0)]);
}

// Asks the processor to fetch the key's slot pair (one cache line) ahead of a store,
// which reads the first slot and its stamp (in the tag, or in the small table's
// cached stamp bytes); reads and changes nothing.
inline void PrefetchTableSlots(const HashKey& key) {
    if (transTable == nullptr) return;
    PrefetchLine(&transTable[SlotNumber(TableIndex(key), 0)]);
}

// Fetches ahead what the probes of every child in a move list of the current position
// read first, the marks of its index, from approximate keys: the fetches are hints,
// they read and change nothing.
inline void PrefetchChildSlots(const Move* list, int count) {
    if (transTable == nullptr) return;
    const HashKey shared = KeySharedByChildren();
    for (int i = 0; i < count; ++i) PrefetchTableMarks(ApproximateKeyAfter(list[i], shared));
}

// As PrefetchChildSlots, and each child's slot pair too, for children above the
// horizon: such a child asks for its pair at entry (it stores into it at the end and
// reads it on a matching mark), and a fetch with the marks comes a whole node earlier.
inline void PrefetchFullWidthChildSlots(const Move* list, int count) {
    if (transTable == nullptr) return;
    const HashKey shared = KeySharedByChildren();
    for (int i = 0; i < count; ++i) {
        const std::size_t first = SlotNumber(TableIndex(ApproximateKeyAfter(list[i], shared)), 0);
        PrefetchLine(&tableMarks[first]);
        PrefetchLine(&transTable[first]);
    }
}

// The probe of an index whose first slot holds an entry (see ProbeTable).
bool ProbeOccupiedIndex(const HashKey& key, uint32_t index, ProbeResult& out);

// Looks the key up; on a hit fills the result with the stored data and decoded move.
// Most probes of a search meet an empty first slot or marks that are not the key's:
// those answers come from the marks, inline here (a read is counted for each slot the
// answer covers, as if the slots had been read); the rest is ProbeOccupiedIndex.
// The marks decide with one branch, on whether a slot may hold the key, rarely taken:
// in a large table the marks' line is often still on its way when the probe reads it,
// and the work after the probe goes on while it comes, where a branch on which of the
// answers applies would be mispredicted about half the time and throw that work away.
// The second slot is looked at only when the first holds an entry, so its mark
// counts only then.
inline bool ProbeTable(const HashKey& key, ProbeResult& out) {
    out.depth = -1;
    if (transTable == nullptr) return false;
    const uint32_t       i      = TableIndex(key);
    const uint8_t* const marks  = &tableMarks[SlotNumber(i, 0)];
    const uint8_t        mark   = SlotMark(key);
    const unsigned       second = unsigned(twoLevelTable != 0) & unsigned(marks[0] != kEmptyMark);
    const unsigned mayMatch = unsigned(marks[0] == mark) | (second & unsigned(marks[1] == mark));
    if (__builtin_expect(mayMatch != 0, 0)) return ProbeOccupiedIndex(key, i, out);
    tableStats.reads += 1 + second;
    return false;
}

void StoreTable(const HashKey& key, int depth, uint8_t flag, const Move& move, int16_t value,
    uint32_t count, uint16_t stamp);

// Whether an entry written with the stamp is older than the age limit at the ply.
bool IsOldEntry(const TtEntry& entry, uint8_t stamp, int ply);

// Empties every slot whose entry is old at the ply.
void ClearOldTableEntries(int ply);

// Empties every slot of the table.
void ClearTransTable();

// Releases the table (tests and the end of in-process runs).
void FreeTransTable();

} // namespace quorvel
