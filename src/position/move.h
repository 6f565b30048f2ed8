// The move record, the per-ply stack that remembers every position on the path
// from the game's first position to the current search node, and the two
// operations that walk that path incrementally.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "position/board.h"
#include "position/keys.h"

namespace quorvel {

// Move flags.
inline constexpr uint8_t kFlagDoublePush  = 1;
inline constexpr uint8_t kFlagShortCastle = 2;
inline constexpr uint8_t kFlagLongCastle  = 4;
inline constexpr uint8_t kFlagEnPassant   = 8;
inline constexpr uint8_t kFlagCapture     = 16;
inline constexpr uint8_t kFlagPromotion   = 32;

// Castling-rights bits.
inline constexpr uint8_t kWhiteShort = 1;
inline constexpr uint8_t kWhiteLong  = 2;
inline constexpr uint8_t kBlackShort = 4;
inline constexpr uint8_t kBlackLong  = 8;
inline constexpr uint8_t kAllRights  = kWhiteShort | kWhiteLong | kBlackShort | kBlackLong;

inline constexpr Square kNoEnPassant = 1; // epSquare value meaning "none"

// Path limits. A game may hold kMaxGamePly half-moves; the stack has room above that
// for the deepest search (iterations are capped at 80) and its capture sequences.
inline constexpr int kMaxGamePly   = 1000;
inline constexpr int kPlyStackSize = 1280;
inline constexpr int kMoveTextSize = 8; // seven characters and a NUL

struct Move {
    Square  from;
    Square  to;
    Piece   captured;
    Piece   promotion;
    uint8_t flags;

    friend bool operator==(const Move& a, const Move& b);
};

// Where the five fields fill the first seven bytes of an eight-byte record, two moves
// compare as two words with the padding byte masked out: one test in place of five.
inline constexpr bool kMoveIsOneWord = sizeof(Move) == sizeof(uint64_t) && offsetof(Move, to) == 2
    && offsetof(Move, captured) == 4 && offsetof(Move, promotion) == 5 && offsetof(Move, flags) == 6
    && std::endian::native == std::endian::little;
inline constexpr uint64_t kMoveFieldBytes = 0x00FFFFFFFFFFFFFF; // all but the padding byte

inline bool operator==(const Move& a, const Move& b) {
    if constexpr (kMoveIsOneWord) {
        uint64_t x, y;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        return ((x ^ y) & kMoveFieldBytes) == 0;
    } else {
        return a.from == b.from && a.to == b.to && a.captured == b.captured
            && a.promotion == b.promotion && a.flags == b.flags;
    }
}

extern HashKey  keyHistory[kPlyStackSize];       // key of the position at each ply
extern uint8_t  castleRights[kPlyStackSize];     // castling rights at each ply
extern Square   epSquare[kPlyStackSize];         // square passed by a double push, 1 = none
extern uint16_t lastIrreversible[kPlyStackSize]; // ply of the latest pawn move or capture
extern uint16_t firstPlyClock;            // half-moves without pawn move or capture before ply 0
extern Move     moveStack[kPlyStackSize]; // move made from each ply (below validPlies)
extern char     moveTextStack[kPlyStackSize][kMoveTextSize]; // texts of moveStack, "" until read
extern uint16_t pathLength;                                  // ply of the current position
extern uint16_t startPly;    // pathLength at the root of the current search; mate distances and
                             // table entry ages count from it
extern uint16_t validPlies;  // moveStack is valid below this ply
extern Square   lastMoveTo;  // to-square of the latest move, 0 at ply 0
extern char     captureMark; // separator of the last formatted capture

// What the text of a move depends on besides the move: the piece that moves and who
// is to move, which colour the engine plays and whether it is in force mode.
struct MoveTextContext {
    Piece   mover;
    uint8_t sideToMove;
    uint8_t computerSide;
    bool    forceMode;
};
extern MoveTextContext moveTextContext[kPlyStackSize]; // context of moveStack's texts

// Writes the seven-character text of a move of the current position (not yet made).
void FormatMoveText(const Move& m, char text[kMoveTextSize]);

// What the text of a move of the current position (not yet made) depends on, as it
// stands now; FormatInContext writes the text that FormatMoveText would have written then.
MoveTextContext CurrentTextContext(const Move& m);
void FormatInContext(const Move& m, const MoveTextContext& context, char text[kMoveTextSize]);

// The text of the move made from a ply below validPlies, as it read when the move was
// made: MakeMove keeps what the text depends on and the text is formed at its first read.
const char* MoveTextAt(uint16_t ply);

// The key the position would have after a move of the current position, leaving out
// the castling rights the move ends, a double push's en-passant key, promotion and the
// square of an en-passant victim: close enough to fetch a child's table slots ahead,
// never to identify it. movedKey is the current key with the side-to-move key and the
// current en-passant key taken out, the part every child shares.
inline HashKey ApproximateKeyAfter(const Move& m, const HashKey& movedKey) {
    const HashKey* const mover  = hashTableByCode[board[m.from] & (kPieceCodeCount - 1)];
    const HashKey* const victim = hashTableByCode[m.captured & (kPieceCodeCount - 1)];
    return movedKey ^ mover[m.from] ^ mover[m.to] ^ victim[m.to];
}

// The part of the key that every child of the current position shares (see above).
inline HashKey KeySharedByChildren() {
    HashKey key = keyHistory[pathLength] ^ movedHash;
    if (epSquare[pathLength] != kNoEnPassant)
        key ^= enPassantHashTable[FileOf(epSquare[pathLength])];
    return key;
}

// Writes a move of the current position in coordinate notation (e2e4, e1g1, e7e8q).
void FormatCoordinateMove(const Move& m, char text[kMoveTextSize]);

// Plays a move generated for the current position; pathLength grows by one.
void MakeMove(const Move& m);

// Takes back the move at moveStack[pathLength - 1].
void UnmakeMove();

} // namespace quorvel
