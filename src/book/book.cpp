/*
 * Checks a book file once, then answers lookups from disk. OpenBook runs CheckFile and records the
 * path, state and entry count that the lookups share. BookMovesHere hands the position's key to
 * BookEntriesFor, which halves its way to the first match, and has EngineMoveForBookMove turn the
 * book's moves into generated ones. ChooseBookMove picks from such a list, at random from the
 * sequence that SeedBookChoice starts.
 */
#include "book/book.h"

#include <cstdio>
#include <filesystem>
#include <sys/types.h>

#include "book/polyglot_key.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"

namespace quorvel {

namespace {

// The fields of a book move: to-file, to-rank, from-file, from-rank (each 3 bits,
// 0 for the a-file and the first rank), then the promotion piece.
constexpr int      kBookFieldBits     = 3;
constexpr uint16_t kBookFieldMask     = 7;
constexpr int      kToRankShift       = 3;
constexpr int      kFromFileShift     = 6;
constexpr int      kFromRankShift     = 9;
constexpr int      kPromotionShift    = 12;
// Indexed by the promotion field, so the order is part of the format; 0 stands for no promotion.
constexpr Piece    kBookPromotions[5] = { kEmpty, kKnight, kBishop, kRook, kQueen };
static_assert(kFromFileShift == 2 * kBookFieldBits && kPromotionShift == 4 * kBookFieldBits);

// Entries read at a time while the file is checked.
constexpr int kCheckChunkEntries = 4096;

// entryCount is above 0 only while state is kReady. CloseBook leaves path alone, so a closed or
// refused book can still be named.
BookState   state = BookState::kNone;
std::string path;       // the file last opened or tried
uint64_t    entryCount; // entries of the book in use
uint64_t    choiceSeed = 1;

uint64_t ReadBigEndian(const unsigned char* bytes, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

// Reads the entry at an index of an open book file.
bool ReadEntry(std::FILE* file, uint64_t index, BookEntry& entry) {
    unsigned char bytes[kBookEntryBytes];
    if (fseeko(file, off_t(index * kBookEntryBytes), SEEK_SET) != 0
        || std::fread(bytes, 1, kBookEntryBytes, file) != size_t(kBookEntryBytes))
        return false;
    entry = DecodeBookEntry(bytes);
    return true;
}

// Reads the whole file once: its size must be a whole number of entries and the
// keys must never fall from one entry to the next, as the lookup's halving needs.
BookState CheckFile(std::FILE* file, uint64_t& count) {
    if (fseeko(file, 0, SEEK_END) != 0) return BookState::kUnreadable;
    const off_t size = ftello(file);
    if (size < 0) return BookState::kUnreadable;
    if (size == 0) return BookState::kNoEntries;
    if (size % kBookEntryBytes != 0) return BookState::kTruncated;
    count = uint64_t(size) / kBookEntryBytes;
    if (fseeko(file, 0, SEEK_SET) != 0) return BookState::kUnreadable;
    static unsigned char chunk[kCheckChunkEntries * kBookEntryBytes];
    // Starting from 0 lets the first key pass whatever it is, and previous carries over between
    // chunks, so a fall across their boundary is found too. Equal keys pass, since a position may
    // have several moves.
    uint64_t             previous = 0;
    for (uint64_t done = 0; done < count;) {
        const uint64_t want = count - done < kCheckChunkEntries ? count - done : kCheckChunkEntries;
        if (std::fread(chunk, kBookEntryBytes, want, file) != want) return BookState::kUnreadable;
        for (uint64_t i = 0; i < want; ++i) {
            const uint64_t key = ReadBigEndian(chunk + i * kBookEntryBytes, sizeof(uint64_t));
            if (key < previous) return BookState::kUnsorted;
            previous = key;
        }
        done += want;
    }
    return BookState::kReady;
}

// The next number of the choice's generator (splitmix64: every seed gives a full,
// well-mixed sequence).
uint64_t NextChoiceNumber() {
    uint64_t z = (choiceSeed += 0x9E3779B97F4A7C15ULL);
    z          = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z          = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The book counts files and ranks from 0, MakeSquare from 1. The move e2e4 is 796: shifts 6 and 9
// give 4 and 1, hence file 5 and rank 2.
Square BookSquare(uint16_t bookMove, int fileShift, int rankShift) {
    return MakeSquare(((bookMove >> fileShift) & kBookFieldMask) + 1,
        ((bookMove >> rankShift) & kBookFieldMask) + 1);
}

} // namespace

BookState OpenBook(const std::string& name) {
    CloseBook();
    path = name;
    if (name.empty()) return state;
    std::error_code ec;
    // With the error_code a failed query gives false instead of an exception. Directories stop
    // here, as fopen can open one for reading on Linux.
    if (!std::filesystem::is_regular_file(name, ec)) return state = BookState::kUnreadable;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) return state = BookState::kUnreadable;
    uint64_t count = 0;
    state          = CheckFile(file, count);
    std::fclose(file);
    if (state == BookState::kReady) entryCount = count;
    return state;
}

void CloseBook() {
    state      = BookState::kNone;
    entryCount = 0;
}

BookState CurrentBookState() {
    return state;
}

const std::string& CurrentBookPath() {
    return path;
}

uint64_t BookEntryCount() {
    return entryCount;
}

BookEntry DecodeBookEntry(const unsigned char* bytes) {
    return BookEntry { ReadBigEndian(bytes, 8), uint16_t(ReadBigEndian(bytes + 8, 2)),
        uint16_t(ReadBigEndian(bytes + 10, 2)), uint32_t(ReadBigEndian(bytes + 12, 4)) };
}

std::vector<BookEntry> BookEntriesFor(uint64_t key) {
    std::vector<BookEntry> entries;
    if (state != BookState::kReady) return entries;
    // Each lookup opens the file afresh, while entryCount dates from OpenBook, so the file must
    // stay as it was when checked.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return entries;
    // The first entry whose key is not below the one looked for, by halving.
    uint64_t  low = 0, high = entryCount;
    BookEntry entry {};
    // With keys 5, 7, 7, 9 and key 7, middle 2 sets high to 2, middle 1 sets high to 1 and middle
    // 0 sets low to 1, the first 7.
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        if (!ReadEntry(file, middle, entry)) break;
        if (entry.key < key)
            low = middle + 1;
        else
            high = middle;
    }
    for (uint64_t i = low; i < entryCount && ReadEntry(file, i, entry) && entry.key == key; ++i)
        entries.push_back(entry);
    std::fclose(file);
    return entries;
}

bool EngineMoveForBookMove(uint16_t bookMove, Move& move) {
    const Square from           = BookSquare(bookMove, kFromFileShift, kFromRankShift);
    Square       to             = BookSquare(bookMove, 0, kToRankShift);
    const int    promotionIndex = (bookMove >> kPromotionShift) & kBookFieldMask;
    if (promotionIndex >= int(sizeof kBookPromotions)) return false;
    const Piece promotion = kBookPromotions[promotionIndex];
    // Castling: the king from its home square onto its own rook's.
    if (board[from] == Piece(kKing | sideToMove) && (from == kE1 || from == kE8)) {
        // From e1, h1 becomes g1 and a1 becomes c1, the king's target square that the generated
        // move is compared by.
        if (to == from + 3) to = Square(from + 2);
        if (to == from - 4) to = Square(from - 2);
    }
    Move*         list  = nullptr;
    const uint8_t count = GenerateMoves(list);
    bool          found = false;
    // The loop stops through found rather than a return, so the list is released whether or not a
    // move matches. Without a match, move stays untouched.
    for (int i = 0; i < count && !found; ++i) {
        const Move& m = list[i];
        if (m.from == from && m.to == to && (m.promotion & kKindMask) == promotion) {
            move  = m;
            found = true;
        }
    }
    ReleaseMoveList(list);
    return found;
}

std::vector<BookMove> BookMovesHere() {
    std::vector<BookMove> moves;
    if (state != BookState::kReady) return moves;
    for (const BookEntry& entry : BookEntriesFor(PolyglotKey())) {
        Move move {};
        if (entry.weight == 0 || !EngineMoveForBookMove(entry.move, move)) continue;
        bool listed = false;
        // Duplicates are compared after conversion because two codings can mean one move: with the
        // king on e1, e1h1 and e1g1 both end on g1.
        for (BookMove& known : moves)
            if (known.move == move) {
                listed = true;
                if (entry.weight > known.weight) known.weight = entry.weight;
            }
        if (!listed) moves.push_back(BookMove { move, entry.weight });
    }
    return moves;
}

void SeedBookChoice(uint64_t seed) {
    choiceSeed = seed;
}

bool ChooseBookMove(const std::vector<BookMove>& moves, bool atRandom, BookMove& chosen) {
    if (moves.empty()) return false;
    chosen = moves.front();
    if (!atRandom) {
        for (const BookMove& m : moves)
            if (m.weight > chosen.weight) chosen = m;
        return true;
    }
    uint64_t total = 0;
    for (const BookMove& m : moves) total += m.weight;
    // The total must not be 0; BookMovesHere ensures that by dropping entries of weight 0. With
    // weights 3 and 1 the pick is 0 to 3: 0 to 2 take the first move, and 3 less 3 leaves 0, which
    // takes the second.
    uint64_t pick = NextChoiceNumber() % total;
    for (const BookMove& m : moves) {
        if (pick < m.weight) {
            chosen = m;
            break;
        }
        pick -= m.weight;
    }
    return true;
}

} // namespace quorvel
