#include "game/census.h"

#include <cstring>

#include "base/settings.h"
#include "game/engine_turn.h"
#include "game/fen.h"
#include "position/game_state.h"
#include "position/pst.h"

namespace quorvel {

int pawnValuesDoubled;
int bishopPairBonus;
int rookBonus;
int insufficientMaterial;
int futilePosition;

namespace {
constexpr uint32_t kEndgameMaterial = 5000; // each side's material at most this: the endgame

// The pawn values as they stood before the last-pawn doubling, so that a new game
// can take them back.
int32_t pawnValueBeforeDoubling;
int32_t pawnValueEndgameBeforeDoubling;

int* const kFlags[kCensusFlagCount]
    = { &whiteBareKing, &whiteOnlyPawns, &blackBareKing, &blackOnlyPawns, &pawnValuesDoubled,
          &bishopPairBonus, &rookBonus, &insufficientMaterial, &futilePosition };

SourceTable* const kScaledTables[kScaledTableCount] = { &whitePawnEndgameTable,
    &blackPawnEndgameTable, &whiteRookTable, &blackRookTable, &whitePawnLongCastleTable,
    &blackPawnLongCastleTable, &whitePawnTable, &blackPawnTable, &kingTable };

// The settings that the census and the search's depth cap change, with the pawn values
// kept from before the doubling.
int32_t* const kChangedSettings[kChangedSettingCount] = { &settings.pawnValue,
    &settings.pawnValueEndgame, &settings.bishopBonus, &settings.captureBonus, &settings.depthCap,
    &pawnValueBeforeDoubling, &pawnValueEndgameBeforeDoubling };

// The values are stored in 16 bits; a configured value beyond them keeps its low bits.
void SetBothColours(Piece kind, int64_t value) {
    pieceValue[kind]              = uint16_t(value);
    pieceValue[kind | kColourBit] = uint16_t(value);
}
} // namespace

PieceCounts CountPieces() {
    PieceCounts n {};
    for (int sq = kA1; sq <= kH8; ++sq) {
        const Piece p = board[sq];
        if (p == kEmpty || p >= kOffBoard) continue;
        const int c = p & kColourBit;
        if (p & kPawn)
            ++n.pawns[c];
        else if (p & kKnight)
            ++n.knights[c];
        else if (p & kBishop)
            ++n.bishops[c];
        else if (p & kRook)
            ++n.rooks[c];
        else if (p & kQueen)
            ++n.queens[c];
    }
    return n;
}

void RebuildPieceValues() {
    std::memset(pieceValue, 0, sizeof pieceValue);
    const int halfPawn    = settings.pawnValue / 2;
    const int bishopExtra = settings.bishopBonus ? (bishopPairBonus ? 2 * halfPawn : halfPawn) : 0;
    const int rookExtra   = rookBonus ? halfPawn : 0;
    SetBothColours(kPawn, endgameReached ? settings.pawnValueEndgame : settings.pawnValue);
    SetBothColours(kKnight, endgameReached ? settings.knightValueEndgame : settings.knightValue);
    // The sums are formed in 64 bits: the configured values have no upper limit.
    SetBothColours(kBishop, int64_t(settings.bishopValue) + bishopExtra);
    SetBothColours(kRook, int64_t(settings.rookValueEndgame) + rookExtra);
    SetBothColours(kQueen, endgameReached ? settings.queenValueEndgame : settings.queenValue);
    SetBothColours(kKing, endgameReached ? settings.kingValueEndgame : settings.kingValue);
}

void MaterialCensus() {
    // The pieces of each side, the kings left out
    const PieceCounts n  = CountPieces();
    const int         wu = n.pawns[kWhite] + n.knights[kWhite] + n.bishops[kWhite] + n.rooks[kWhite]
        + n.queens[kWhite];
    const int bu = n.pawns[kBlack] + n.knights[kBlack] + n.bishops[kBlack] + n.rooks[kBlack]
        + n.queens[kBlack];
    const int total = wu + bu;

    // A side with a bare king or only pawns: the search then lowers its depth cap
    if (wu == 0) whiteBareKing = 1;
    if (n.knights[kWhite] + n.bishops[kWhite] + n.rooks[kWhite] + n.queens[kWhite] == 0
        && n.pawns[kWhite] > 0)
        whiteOnlyPawns = 1;
    if (bu == 0) blackBareKing = 1;
    if (n.knights[kBlack] + n.bishops[kBlack] + n.rooks[kBlack] + n.queens[kBlack] == 0
        && n.pawns[kBlack] > 0)
        blackOnlyPawns = 1;

    // With one pawn left on the board the pawns double their worth, once a game
    if (!pawnValuesDoubled && n.pawns[kWhite] + n.pawns[kBlack] == 1) {
        pawnValuesDoubled              = 1;
        pawnValueBeforeDoubling        = settings.pawnValue;
        pawnValueEndgameBeforeDoubling = settings.pawnValueEndgame;
        settings.pawnValue *= 2;
        settings.pawnValueEndgame *= 2;
    }

    // Bonuses for the engine's pair of rooks or of bishops when the opponent has more
    // pieces of another kind
    const int e = computerSide & kColourBit;
    const int o = e ^ 1;
    if (n.queens[o] > n.queens[e]) {
        if (n.rooks[e] == 2) rookBonus = 1;
        if (n.bishops[e] == 2) bishopPairBonus = 1;
    }
    if (n.bishops[o] > n.bishops[e] && n.rooks[e] == 2) rookBonus = 1;
    if (n.rooks[o] > n.rooks[e] && n.bishops[e] == 2) settings.bishopBonus = 1;
    if (n.knights[o] > n.knights[e] && n.bishops[e] == 2) settings.bishopBonus = 1;

    // A bonus lapses once the engine has lost the pieces it rewards
    if (settings.bishopBonus && n.bishops[e] < 2) {
        settings.bishopBonus = 0;
        bishopPairBonus      = 0;
    }
    if (rookBonus && n.rooks[e] < 2) rookBonus = 0;

    // From the first census on, a capture earns its bonus in the positional sum
    settings.captureBonus = 40;

    // No mating material left: the engine may claim the draw
    if (settings.useInsufDraw && endgameReached) {
        const bool minorOnly = total == 1
            && n.bishops[kWhite] + n.bishops[kBlack] + n.knights[kWhite] + n.knights[kBlack] == 1;
        if (total == 0 || minorOnly) insufficientMaterial = 1;
    }

    // Futile material: one piece each (rook against rook, White's rook against
    // Black's bishop, knight against knight), or two knights, which cannot force mate
    // even on one side. Two rooks or two bishops on one side can.
    const bool rookEach      = n.rooks[kWhite] == 1 && n.rooks[kBlack] == 1;
    const bool rookAndBishop = n.rooks[kWhite] == 1 && n.bishops[kBlack] == 1;
    const bool twoKnights    = n.knights[kWhite] + n.knights[kBlack] == 2;
    if (total == 2 && (rookEach || rookAndBishop || twoKnights)) {
        futilePosition = 1;
        drawOffered    = 1;
    }

    // New material values, the totals they make, and the tables scaled to the pawn
    RebuildPieceValues();
    for (uint8_t c = 0; c < kColourCount; ++c) materialTotal[c] = MaterialFromScratch(c);
    ScaleOwnTables(PawnDivisor(pieceValue[kPawn | kWhite]));
}

bool EndgameDue() {
    return !endgameReached && uint32_t(materialTotal[kWhite]) <= kEndgameMaterial
        && uint32_t(materialTotal[kBlack]) <= kEndgameMaterial;
}

bool UpdateEndgameFlag() {
    if (!EndgameDue()) return false;
    endgameReached = 1;
    return true;
}

void ResetCensus() {
    if (pawnValuesDoubled) {
        settings.pawnValue        = pawnValueBeforeDoubling;
        settings.pawnValueEndgame = pawnValueEndgameBeforeDoubling;
    }
    whiteBareKing = whiteOnlyPawns = blackBareKing = blackOnlyPawns = 0;
    pawnValuesDoubled = bishopPairBonus = rookBonus = 0;
    insufficientMaterial = futilePosition = 0;
}

CensusState SaveCensusState() {
    CensusState state;
    std::memcpy(state.pieceValue, pieceValue, sizeof pieceValue);
    std::memcpy(state.materialTotal, materialTotal, sizeof materialTotal);
    for (int i = 0; i < kCensusFlagCount; ++i) state.flags[i] = *kFlags[i];
    state.drawOffered = drawOffered;
    for (int i = 0; i < kChangedSettingCount; ++i) state.settings[i] = *kChangedSettings[i];
    for (int i = 0; i < kScaledTableCount; ++i) state.scaledTables[i] = *kScaledTables[i];
    return state;
}

void RestoreCensusState(const CensusState& state) {
    std::memcpy(pieceValue, state.pieceValue, sizeof pieceValue);
    std::memcpy(materialTotal, state.materialTotal, sizeof materialTotal);
    for (int i = 0; i < kCensusFlagCount; ++i) *kFlags[i] = state.flags[i];
    drawOffered = state.drawOffered;
    for (int i = 0; i < kChangedSettingCount; ++i) *kChangedSettings[i] = state.settings[i];
    for (int i = 0; i < kScaledTableCount; ++i) *kScaledTables[i] = state.scaledTables[i];
}

} // namespace quorvel
