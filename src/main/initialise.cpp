/*
 * Prepares the globals for a new game in one fixed run, configuration first, so that the
 * assignments at its end override what was set before them.
 */
#include "main/initialise.h"

#include "eval/pst.h"
#include "hash/trans_table.h"
#include "main/settings.h"
#include "movegen/move_list.h"
#include "position/board.h"
#include "position/keys.h"
#include "protocol/census.h"
#include "protocol/command_loop.h"
#include "protocol/edit.h"
#include "protocol/engine_turn.h"
#include "protocol/move_input.h"
#include "search/variation.h"

namespace quorvel {

void InitialiseEngine() {
    ReadConfigFile(kConfigFileName);
    InitTransTable();
    GenerateKeys();
    CheckKeys();
    ClearBoard();
    BuildSquareTables();
    FillPieceLetters();
    RebuildPieceValues();
    moveListCount = 0;
    pathMoveCount = 0;
    SetupInitialPosition();
    BuildMoveCodeTables();
    // A nonzero endgameReached at this point selects the endgame pawn value for the divisor.
    ScaleOwnTables(PawnDivisor(endgameReached ? settings.pawnValueEndgame : settings.pawnValue));
    editedPositionPlayable  = 1;
    skipEmptyMove           = 1;
    forceMode               = 0;
    // Replaces any earlier limit, including one set while the configuration was read.
    settings.maxSearchDepth = 80;
    receivedMoveCount       = 0;
    moveTimeBudget          = 0;
}

} // namespace quorvel
