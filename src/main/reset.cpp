/*
 * Rewinds the engine's globals by assignment and byte-wise clearing, grouped by area in file-local
 * helpers that ResetEngineState runs in turn. Game control goes first, since the settings written
 * after it must have the last word. The keys and the transposition table are left blank, so a new
 * game has to be prepared before the next search.
 */
#include "main/reset.h"

#include <cstring>

#include "base/settings.h"
#include "game/census.h"
#include "game/edit.h"
#include "game/engine_turn.h"
#include "game/move_input.h"
#include "game/session.h"
#include "hash/trans_table.h"
#include "movegen/attacks.h"
#include "movegen/move_list.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/move.h"
#include "position/pst.h"
#include "search/clock.h"
#include "search/ordering.h"
#include "search/stats.h"
#include "search/think.h"
#include "search/variation.h"
#include "uci/uci_loop.h"
#include "xboard/command_loop.h"

namespace quorvel {

namespace {

// Takes the object by reference so that sizeof covers a whole array; given a pointer variable, it
// would clear only the pointer.
template <typename T> void Zero(T& object) {
    std::memset(static_cast<void*>(&object), 0, sizeof(object));
}

void ResetPosition() {
    Zero(board);
    Zero(pieceList);
    Zero(pieceCount);
    Zero(pieceIndex);
    Zero(kingSquare);
    sideToMove = kWhite;
    Zero(materialTotal);
    Zero(positionalScore);
    Zero(knightTargets);
    Zero(diagonalRays);
    Zero(orthogonalRays);
    Zero(pawnPushTargets);
    Zero(pawnCaptureTargets);
    Zero(pinDirection);
    Zero(pieceLetters);
    Zero(keyHistory);
    Zero(castleRights);
    Zero(epSquare);
    Zero(lastIrreversible);
    firstPlyClock = 0;
    Zero(moveStack);
    Zero(moveTextStack);
    Zero(moveTextContext);
    pathLength  = 0;
    validPlies  = 0;
    lastMoveTo  = kNoSquare;
    captureMark = '-';
    Zero(checkers);
    checkCount = 0;
}

// Leaves no usable keys: GenerateKeys has to run before a position is set up, as in
// InitialiseEngine.
void ResetKeys() {
    Zero(pawnHashTable);
    Zero(knightHashTable);
    Zero(bishopHashTable);
    Zero(rookHashTable);
    Zero(queenHashTable);
    Zero(kingHashTable);
    Zero(enPassantHashTable);
    Zero(castlingHashTable);
    Zero(movedHash);
}

// The census and the engine's turn forget the last game as every new game makes them
// do; the settings they touch are put back afterwards with all the others.
void ResetGameControl() {
    ResetCensus();
    ResetTurnState();
    Zero(pieceValue);
    editedPositionPlayable = 1;
    setUpRefused           = 0;
    // These are process-start values; InitialiseEngine raises skipEmptyMove to 1 for a game.
    skipEmptyMove = longCastleFlag = 0;
}

void ResetSearchState() {
    stopSearch        = 0;
    startPly          = 0;
    shortestMateFound = 0;
    // Only forgets the pointer; nothing is freed here.
    rootMoves         = nullptr;
    rootMoveCount     = 0;
    Zero(rootPaths);
    rootLines             = 1;
    mateLimitPlies        = 0;
    rootMovesAllowedCount = 0;
    // Read from the constant start settings, so the cap does not depend on what settings holds
    // now.
    searchDepthCap        = kStartSettings.depthCap;
    searchElapsed         = 0;
    searchDeadline        = 0;
    searchStartTime       = 0;
    ApplyLevelCommand(); // no level: sudden death without increment
    Zero(historyTable);
    ResetSearchStats();
    nodeLimit      = kNoNodeLimit;
    moveListCount  = 0;
    generatorCalls = 0;
    movesGenerated = 0;
    pathMoveCount  = 0;
}

// With nrTtBits at 0 the mask in TableIndex is (1 << 0) - 1 = 0, so each key maps to index 0 until
// a width is set again.
void ResetTransTable() {
    FreeTransTable();
    transpo = ref = nrTtBits = twoLevelTable = 0;
    UseTtValue = UseTtMove = useFlag = timeStamp = 0;
    keepMethod                                   = kKeepNew;
    ttAgeLimit                                   = kTtAgeLimit;
}

} // namespace

void ResetEngineState() {
    ResetGameControl(); // first: the census may put back pawn values that ResetSettings sets
    ResetSettings();
    ResetProtocolState();
    ResetUciState();
    ResetPosition();
    ResetKeys();
    ResetSearchState();
    ResetTransTable();
    RestoreSourceTables();
}

} // namespace quorvel
