// The opening book: a file in the Polyglot format, the one most engines and GUIs
// read and that Debian's gnuchess-book package ships. The file is a list of 16-byte
// entries sorted by key, each written big-endian: the position's book key (see
// polyglot_key.h), a move, its weight and a learning value the engine does not use.
// The book is checked once when it is opened and read entry by entry when a position
// is looked up, so a book of any size costs no memory. This folder prints nothing:
// the front ends word what it finds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "position/move.h"

namespace quorvel {

inline constexpr int         kBookEntryBytes = 16;
inline constexpr const char* kDebianBookPath = "/usr/share/games/gnuchess/book.bin";

// What opening a book file found.
enum class BookState : uint8_t {
    kNone,       // no book was named
    kReady,      // the book is in use
    kUnreadable, // the file cannot be opened or read
    kNoEntries,  // the file holds no entry
    kTruncated,  // the file's size is not a whole number of entries
    kUnsorted,   // the entries are not in the order of their keys
};

struct BookEntry {
    uint64_t key;
    uint16_t move;
    uint16_t weight;
    uint32_t learn;
};

// A book move that is legal in the current position, with its weight.
struct BookMove {
    Move     move;
    uint16_t weight;
};

// Takes the named file as the book after checking it whole; an empty name means no
// book. On any fault the engine has no book and the state says why.
BookState OpenBook(const std::string& path);

// Forgets the book in use.
void CloseBook();

BookState          CurrentBookState();
const std::string& CurrentBookPath(); // the file last opened (or tried)
uint64_t           BookEntryCount();  // entries of the book in use, 0 without one

// Decodes the entry of the 16 bytes at bytes.
BookEntry DecodeBookEntry(const unsigned char* bytes);

// The entries of the book in use filed under the key, in the file's order.
std::vector<BookEntry> BookEntriesFor(uint64_t key);

// The engine's move for a book move of the current position (castling is written
// as the king taking its own rook, e1h1, in the book), when it is legal here.
bool EngineMoveForBookMove(uint16_t bookMove, Move& move);

// The legal moves the book gives the current position with a weight above 0, in
// the file's order; a move the book lists twice counts once, with the larger weight.
std::vector<BookMove> BookMovesHere();

// Seeds the generator of the weighted choice.
void SeedBookChoice(uint64_t seed);

// Chooses among moves: with atRandom each with a chance in proportion to its
// weight, otherwise the first of those with the largest weight. False when empty.
bool ChooseBookMove(const std::vector<BookMove>& moves, bool atRandom, BookMove& chosen);

} // namespace quorvel
