// The key an opening book in the Polyglot format files a position under: a Zobrist
// hash of its own, made from the format's published table of 781 random numbers, so
// that any book made by any program for that format can be read. It has nothing to
// do with the engine's own keys, which are drawn anew at every game.
#pragma once

#include <cstdint>

namespace quorvel {

// The layout of the published table: 64 numbers for each of the twelve kinds of
// piece (black pawn, white pawn, black knight, ... white king; squares a1, b1, ... h8),
// then the four castling rights, the eight en-passant files and the side to move.
inline constexpr int kPolyglotPieceKinds  = 12;
inline constexpr int kPolyglotSquares     = 64;
inline constexpr int kPolyglotCastleIndex = kPolyglotPieceKinds * kPolyglotSquares; // 768
inline constexpr int kPolyglotCastleSlots = 4; // white short, white long, black short, black long
inline constexpr int kPolyglotEnPassantIndex = kPolyglotCastleIndex + kPolyglotCastleSlots; // 772
inline constexpr int kPolyglotFiles          = 8;
inline constexpr int kPolyglotTurnIndex      = kPolyglotEnPassantIndex + kPolyglotFiles; // 780
inline constexpr int kPolyglotRandomCount    = kPolyglotTurnIndex + 1;                   // 781
static_assert(kPolyglotCastleIndex == 768 && kPolyglotTurnIndex == 780);

extern const uint64_t polyglotRandom[kPolyglotRandomCount]; // the published numbers

// The book key of the current position: every piece, the castling rights, the
// en-passant file when a pawn of the side to move stands beside the pawn that has
// just advanced two squares (whether or not the capture would be legal), and the side
// to move when it is White.
uint64_t PolyglotKey();

} // namespace quorvel
