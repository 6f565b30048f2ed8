// The transposition table: results of earlier searches by position, with their
// depth, bound, best move and subtree size, in one or two slots per index under a
// selectable replacement policy. Also the switches of the refutation lines.
#pragma once

#include <cstdint>

#include "base/table_sizes.h"
#include "position/keys.h"
#include "position/move.h"

namespace quorvel {

enum KeepMethod : int { kKeepNew = 0, kKeepOld = 1, kKeepDeep = 2, kKeepBig1 = 3, kKeepBigAll = 4 };

struct TtEntry {
    uint32_t tag;          // bound flag (bits 0-1), depth (2-6), key low bits n-31
    uint32_t keyHigh;      // the key's high half
    uint32_t moveValue;    // move codes (bits 15-31) and value + 16000 (bits 0-14)
    uint32_t subtreeNodes; // size of the subtree that produced the result
    uint8_t  stamp;        // low 8 bits of startPly when written
};
static_assert(sizeof(TtEntry) == kTableEntryBytes, "a table entry is 20 bytes");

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
extern TtEntry*   transTable;    // 2^(nrTtBits + 1) entries: every first slot, then every second
extern uint64_t   ttEntryCount;  // entries allocated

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

// Slot 0 (first) or 1 (second) of an index. The first slots lie together in the
// table's first half: they are what nearly every probe reads, and packed they take half
// the cache that slot pairs would (pairs side by side measured about 10 % slower).
inline TtEntry& TableSlot(uint32_t index, int level) {
    return transTable[index + (uint32_t(level) << nrTtBits)];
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

// Asks the processor to fetch both slots of the key's index ahead of a probe; reads and
// changes nothing. The index is the probe's, so the addresses lie inside the table.
inline void PrefetchTableSlots(const HashKey& key) {
    if (transTable == nullptr) return;
    const TtEntry* const first = &TableSlot(TableIndex(key), 0);
    PrefetchLine(first);
    PrefetchLine(first + (uint32_t(1) << nrTtBits)); // the second slot, half a table on
}

// Fetches ahead the slots of every child in a move list of the current position, from
// approximate keys: the fetches are hints, they read and change nothing.
inline void PrefetchChildSlots(const Move* list, int count) {
    if (transTable == nullptr) return;
    const HashKey shared = KeySharedByChildren();
    for (int i = 0; i < count; ++i) PrefetchTableSlots(ApproximateKeyAfter(list[i], shared));
}

// The probe of an index whose first slot holds an entry (see ProbeTable).
bool ProbeOccupiedIndex(const HashKey& key, uint32_t index, ProbeResult& out);

// Looks the key up; on a hit fills the result with the stored data and decoded move.
// Most probes of a search meet an empty first slot: that answer is inline here, the
// rest is ProbeOccupiedIndex.
inline bool ProbeTable(const HashKey& key, ProbeResult& out) {
    out.depth = -1;
    if (transTable == nullptr) return false;
    const uint32_t i = TableIndex(key);
    if ((TableSlot(i, 0).tag & kTagBoundMask) == kBoundEmpty) {
        ++tableStats.reads;
        return false;
    }
    return ProbeOccupiedIndex(key, i, out);
}

void StoreTable(const HashKey& key, int depth, uint8_t flag, const Move& move, int16_t value,
    uint32_t count, uint16_t stamp);

bool IsOldEntry(const TtEntry& entry, int ply);

// Releases the table (tests and the end of in-process runs).
void FreeTransTable();

} // namespace quorvel
