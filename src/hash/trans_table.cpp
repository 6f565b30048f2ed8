#include "hash/trans_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/platform.h"
#include "base/report.h"
#include "base/settings.h"

namespace quorvel {

int        transpo;
int        ref;
int        nrTtBits;
int        twoLevelTable;
int        UseTtValue;
int        UseTtMove;
int        useFlag;
int        timeStamp;
KeepMethod keepMethod   = kKeepNew;
int        ttAgeLimit   = kTtAgeLimit;
TtEntry*   transTable   = nullptr;
uint8_t*   tableMarks   = nullptr;
uint8_t*   tableStamps  = nullptr;
uint64_t   ttEntryCount = 0;
TableStats tableStats;

namespace {

// Layout of the two packed words. The tag holds the bound in its lowest bits, the depth in bits 2
// to 6 and the key's bits from nrTtBits up. moveValue holds the value in bits 0 to 14, flags in 15
// to 17, promotion in 18 and 19, target square in 20 to 25 and origin in 26 to 31.
constexpr uint32_t kFlagMask      = kTagBoundMask;
constexpr int      kDepthShift    = 2;
constexpr uint32_t kDepthMask     = 31;
constexpr uint32_t kValueMask     = 0x7FFF;
constexpr int      kFromShift     = 26;
constexpr int      kToShift       = 20;
constexpr int      kPromoShift    = 18;
constexpr int      kFlagsShift    = 15;
constexpr uint8_t  kFlagsList[8]  = { 0, 1, 2, 4, 24, 16, 32, 48 };
constexpr Piece    kPromoKinds[4] = { kKnight, kBishop, kRook, kQueen };

uint8_t squareToCode[kSquareSlots];
Square  codeToSquare[64];
uint8_t promotionToCode[kPieceCodeCount];
uint8_t flagsToCode[64];

const char* Bool(int v) {
    return v ? "true" : "false";
}

uint32_t IndexMask() {
    return (uint32_t(1) << nrTtBits) - 1;
}

// The index bits are not compared, since the slot's place implies them. Emptiness is not tested: a
// zeroed slot would match a key whose compared bits are all 0, so callers check the bound
// themselves.
bool HoldsKey(const TtEntry& e, const HashKey& key) {
    return e.keyHigh == key.hi && (e.tag >> nrTtBits) == (key.lo >> nrTtBits);
}

int Distance() {
    return int(pathLength) - int(startPly);
}

// Mate values are held relative to the node. The window ends +-16000 are no mate
// distances: they pass unchanged, since moving -16000 further out would leave the
// 15-bit field and come back as a large positive value.
int16_t ValueToStore(int16_t value) {
    if (value >= kValueOffset || value <= -kValueOffset) return value;
    if (value >= kMateThreshold) return int16_t(value + Distance());
    // Being mated at distance 7 scores 7 - kMateScore. Stored at distance 3 it becomes 4 -
    // kMateScore, four plies from the node, and read at distance 5 it becomes 9 - kMateScore.
    if (value <= -kMateThreshold) return int16_t(value - Distance());
    return value;
}

int16_t ValueFromStore(int16_t value) {
    if (value >= kValueOffset || value <= -kValueOffset) return value;
    if (value >= kMateThreshold) return int16_t(value - Distance());
    if (value <= -kMateThreshold) return int16_t(value + Distance());
    return value;
}

// The captured piece is not packed, because DecodeMove can recover it from the position.
uint32_t EncodeMove(const Move& m) {
    return uint32_t(squareToCode[m.from % kSquareSlots]) << kFromShift
        | uint32_t(squareToCode[m.to % kSquareSlots]) << kToShift
        | uint32_t(promotionToCode[m.promotion & 0x7F]) << kPromoShift
        | uint32_t(flagsToCode[m.flags & 63]) << kFlagsShift;
}

// Must run before the move is made: the promoted piece takes its colour from sideToMove and an
// ordinary captured piece is read from the target square.
Move DecodeMove(uint32_t moveValue) {
    Move m {};
    m.from      = codeToSquare[(moveValue >> kFromShift) & 63];
    m.to        = codeToSquare[(moveValue >> kToShift) & 63];
    m.flags     = kFlagsList[(moveValue >> kFlagsShift) & 7];
    // Promotion code 0 means a knight as well as no promotion, so the flag has to decide.
    m.promotion = (m.flags & kFlagPromotion)
        ? Piece(kPromoKinds[(moveValue >> kPromoShift) & 3] | sideToMove)
        : kEmpty;
    if (m.flags & kFlagCapture)
        m.captured = (m.flags & kFlagEnPassant) ? Piece(Opponent(sideToMove) | kPawn) : board[m.to];
    return m;
}

int EntryDepth(const TtEntry& e) {
    return int((e.tag >> kDepthShift) & kDepthMask);
}

// Writes an entry into a slot with its mark and stamp.
void WriteSlot(std::size_t slot, const TtEntry& entry, uint8_t mark, uint8_t stamp) {
    transTable[slot]  = entry;
    tableMarks[slot]  = mark;
    tableStamps[slot] = stamp;
}

// Moves the first slot's entry, mark and stamp into the second slot of the pair.
void MoveToSecondSlot(std::size_t first) {
    WriteSlot(first + 1, transTable[first], tableMarks[first], tableStamps[first]);
}

// The bytes of the table's block for its entries.
std::size_t BlockBytes(uint64_t entries) {
    return std::size_t(entries) * std::size_t(kTableEntryBytes);
}

} // namespace

const char* KeepMethodName(KeepMethod method) {
    static const char* const kNames[5] = { "New", "Old", "Deep", "Big1", "BigAll" };
    return kNames[method];
}

void BuildMoveCodeTables() {
    for (int sq = 0; sq < kSquareSlots; ++sq) squareToCode[sq] = 0;
    for (int file = 1; file <= 8; ++file)
        for (int rank = 1; rank <= 8; ++rank) {
            // Codes run up one file after another: e4 gets 8 * 4 + 3 = 35.
            const uint8_t code                   = uint8_t(8 * (file - 1) + (rank - 1));
            squareToCode[MakeSquare(file, rank)] = code;
            codeToSquare[code]                   = MakeSquare(file, rank);
        }
    for (int p = 0; p < kPieceCodeCount; ++p)
        promotionToCode[p] = (p & kKnight) ? 0
            : (p & kBishop)                ? 1
            : (p & kRook)                  ? 2
            : (p & kQueen)                 ? 3
                                           : 0;
    // Combinations missing from kFlagsList stay at code 0 and are decoded as no flags.
    for (int f = 0; f < 64; ++f) flagsToCode[f] = 0;
    for (uint8_t code = 0; code < 8; ++code) flagsToCode[kFlagsList[code]] = code;
}

void InitTransTable() {
    // Every table feature is on: both tables, two slots per index, stored values and
    // moves, bounds and the age stamp
    transpo       = 1;
    ref           = 1;
    twoLevelTable = 1;
    UseTtValue    = 1;
    UseTtMove     = 1;
    useFlag       = 1;
    timeStamp     = 1;
    ttAgeLimit    = kTtAgeLimit;
    int bits      = settings.ttSizeBits == 0 ? kDefaultTtBits : settings.ttSizeBits;
    if (bits < 1) bits = 1;
    if (bits > kMaxTtBits) bits = kMaxTtBits;
    nrTtBits   = bits;
    keepMethod = settings.useNew ? kKeepNew
        : settings.useBig1       ? kKeepBig1
        : settings.useBigAll     ? kKeepBigAll
        : settings.useDeep       ? kKeepDeep
        : settings.useOld        ? kKeepOld
                                 : kKeepNew;

    // The report of what was chosen; the GUI's debug log shows it at every new game
    ReportFormat(ReportKind::kTableReport, "Choosing default transpo %d\n", transpo);
    ReportFormat(ReportKind::kTableReport, "Choosing default ref %d\n", ref);
    ReportFormat(ReportKind::kTableReport, "Choosing default nrTtBits %d\n", nrTtBits);
    ReportFormat(ReportKind::kTableReport, "Choosing default twoLevelTable %d\n", twoLevelTable);
    ReportFormat(ReportKind::kTableReport, "Choosing default ttValue %d\n", UseTtValue);
    ReportFormat(ReportKind::kTableReport, "Choosing default ttMove %d\n", UseTtMove);
    ReportFormat(ReportKind::kTableReport, "Choosing default timeStamp %d\n", timeStamp);
    ReportFormat(ReportKind::kTableReport, "Choosing default useFlag %d\n", useFlag);
    Report(ReportKind::kTableReport, "\nSettings\n");
    Report(ReportKind::kTableReport, "--------\n");
    ReportFormat(ReportKind::kTableReport, "Refutation table   : %s\n", Bool(ref));
    ReportFormat(ReportKind::kTableReport, "Transposition table: %s\n", Bool(transpo));
    if (transpo) {
        ReportFormat(
            ReportKind::kTableReport, "\nClearing entries with age %d ply\n", ttAgeLimit + 1);
        ReportFormat(ReportKind::kTableReport, "Keepmethod   : %s\n", KeepMethodName(keepMethod));
        ReportFormat(ReportKind::kTableReport, "TwoLevelTable: %s\n", Bool(twoLevelTable));
        ReportFormat(ReportKind::kTableReport, "UseTtValue   : %s\n", Bool(UseTtValue));
        ReportFormat(ReportKind::kTableReport, "UseTtMove    : %s\n", Bool(UseTtMove));
        ReportFormat(ReportKind::kTableReport, "useFlag      : %s\n", Bool(useFlag));
        ReportFormat(ReportKind::kTableReport, "timeStamp    : %s\n", Bool(timeStamp));
    }

    // Every game starts with an empty table of the size in force: a table of another
    // size replaces the old one (a failed allocation ends the engine), one of the same
    // size is kept. Either way it is cleared here, which also brings all its pages into
    // the process now: a new block's pages would otherwise be taken one by one by the
    // first searches of the game, each page's first write waiting for the kernel to
    // clear it, on the clock.
    const uint64_t entries = uint64_t(1) << bits;
    ReportFormat(ReportKind::kTableReport, "Initializing transposition table (%lu entries * %d)",
        (unsigned long)entries, kTableEntryBytes);
    ReportFormat(ReportKind::kTableReport, " --> %lu bytes", (unsigned long)BlockBytes(entries));
    if (transTable == nullptr || entries != ttEntryCount) {
        FreeTransTable();
        char* const block = static_cast<char*>(AllocateLargeBlock(BlockBytes(entries)));
        if (block == nullptr) AllocationFailed();
        transTable   = reinterpret_cast<TtEntry*>(block);
        tableMarks   = reinterpret_cast<uint8_t*>(block + entries * kSlotBytes);
        tableStamps  = tableMarks + entries;
        ttEntryCount = entries;
    }
    ClearTransTable();
    Report(ReportKind::kTableReport, "\n");

    // The index leaves one bit for the pair of slots; too small a table ends the engine
    nrTtBits = bits - 1;
    if (nrTtBits < kMinTtIndexBits) {
        ReportFormat(
            ReportKind::kError, "\nERROR: nrTtBits must be at least %d.\n", kMinTtIndexBits);
        EndProcess();
    }
}

void FreeTransTable() {
    ReleaseLargeBlock(transTable, BlockBytes(ttEntryCount));
    transTable   = nullptr;
    tableMarks   = nullptr;
    tableStamps  = nullptr;
    ttEntryCount = 0;
}

void ClearTransTable() {
    if (transTable != nullptr)
        std::memset(static_cast<void*>(transTable), 0, BlockBytes(ttEntryCount));
}

void ClearOldTableEntries(int ply) {
    for (uint64_t slot = 0; slot < ttEntryCount; ++slot)
        if (IsOldEntry(transTable[slot], tableStamps[slot], ply)) {
            transTable[slot].tag = 0;
            tableMarks[slot]     = kEmptyMark;
        }
}

// The first slot holds an entry and a mark allows the key: one read when it is the
// key's (or the table has one slot per index), two when the second slot is looked at
// as well.
bool ProbeOccupiedIndex(const HashKey& key, uint32_t i, ProbeResult& out) {
    const TtEntry* found = nullptr;
    const TtEntry& first = TableSlot(i, 0);
    if (HoldsKey(first, key)) {
        ++tableStats.reads;
        found = &first;
    } else if (!twoLevelTable) {
        ++tableStats.reads;
        return false;
    } else {
        tableStats.reads += 2;
        const TtEntry& second = TableSlot(i, 1);
        if ((second.tag & kFlagMask) == kBoundEmpty || !HoldsKey(second, key)) return false;
        found = &second;
    }
    ++tableStats.hits;
    out.depth = int8_t(EntryDepth(*found));
    out.flag  = uint8_t(found->tag & kFlagMask);
    out.value = ValueFromStore(int16_t(int(found->moveValue & kValueMask) - kValueOffset));
    out.nodes = found->subtreeNodes;
    out.move  = DecodeMove(found->moveValue);
    return true;
}

bool IsOldEntry(const TtEntry& entry, uint8_t stamp, int ply) {
    return (entry.tag & kFlagMask) != kBoundEmpty && ttAgeLimit + int(stamp) < ply;
}

void StoreTable(const HashKey& key, int depth, uint8_t flag, const Move& move, int16_t value,
    uint32_t count, uint16_t stamp) {
    if (transTable == nullptr) return;
    ++tableStats.writes;
    const int cappedDepth = depth > kMaxStoredDepth ? kMaxStoredDepth : (depth < 0 ? 0 : depth);
    TtEntry   n;
    n.tag     = (key.lo & ~IndexMask()) | uint32_t(cappedDepth << kDepthShift) | (flag & kFlagMask);
    n.keyHigh = key.hi;
    n.moveValue    = EncodeMove(move) | (uint32_t(ValueToStore(value) + kValueOffset) & kValueMask);
    n.subtreeNodes = count;
    const uint8_t  mark  = (flag & kFlagMask) == kBoundEmpty ? kEmptyMark : SlotMark(key);
    const uint8_t  age   = uint8_t(stamp);
    const size_t   first = SlotNumber(TableIndex(key), 0);
    const TtEntry& E     = transTable[first];

    // An empty entry, or one of the same position, simply takes the new result
    if ((E.tag & kFlagMask) == kBoundEmpty || HoldsKey(E, key)) {
        WriteSlot(first, n, mark, age);
        return;
    }
    // With two slots an old first entry moves to the second; otherwise the keep method
    // decides which result stays first
    if (twoLevelTable) {
        if (timeStamp && IsOldEntry(E, tableStamps[first], startPly)) {
            MoveToSecondSlot(first);
            WriteSlot(first, n, mark, age);
            return;
        }
        ++tableStats.collisions;
        bool preferNew = false;
        switch (keepMethod) {
        case kKeepDeep:
            preferNew = depth >= EntryDepth(E);
            break;
        case kKeepBig1:
        case kKeepBigAll:
            preferNew = count >= E.subtreeNodes;
            break;
        case kKeepNew:
        case kKeepOld:
            preferNew = false;
            break;
        }
        if (preferNew) MoveToSecondSlot(first);
        WriteSlot(preferNew ? first : first + 1, n, mark, age);
        return;
    }
    // With one slot an old entry gives way, otherwise the keep method decides
    if (timeStamp && IsOldEntry(E, tableStamps[first], startPly)) {
        WriteSlot(first, n, mark, age);
        return;
    }
    ++tableStats.collisions;
    if (useFlag && flag == kBoundExact && (E.tag & kFlagMask) != kBoundExact) {
        WriteSlot(first, n, mark, age);
        return;
    }
    bool write = false;
    switch (keepMethod) {
    case kKeepNew:
        write = true;
        break;
    case kKeepDeep:
        write = depth >= EntryDepth(E);
        break;
    case kKeepBig1:
    case kKeepBigAll:
        write = count >= E.subtreeNodes;
        break;
    case kKeepOld:
        write = false;
        break;
    }
    if (write) WriteSlot(first, n, mark, age);
}

} // namespace quorvel
