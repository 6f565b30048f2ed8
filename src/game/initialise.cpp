#include "game/initialise.h"

#include <cstring>

#include "base/settings.h"
#include "game/book_play.h"
#include "game/census.h"
#include "game/edit.h"
#include "game/engine_search.h"
#include "game/engine_turn.h"
#include "game/move_input.h"
#include "game/session.h"
#include "hash/trans_table.h"
#include "movegen/attacks.h"
#include "movegen/move_list.h"
#include "position/board.h"
#include "position/game_state.h"
#include "position/keys.h"
#include "position/move.h"
#include "position/pst.h"
#include "search/clock.h"
#include "search/ordering.h"
#include "search/stats.h"
#include "search/think.h"
#include "search/variation.h"

namespace quorvel {

void InitialiseEngine() {
    ForgetLastGame();
    ReadConfigFile(kConfigFileName);
    PrepareNewGame();
}

void ForgetLastGame() {
    // A new game starts as the first game of the process does: nothing the census,
    // the engine's turn or the search learnt from the last game's material carries
    // over (the settings that last one game are reset by the configuration reading
    // that follows). The piece-square tables keep their scaling, which accumulates
    // over games.
    ResetCensus();
    ResetTurnState();
    ForgetBookRequests();
    longCastleFlag = 0;
}

void PrepareNewGame() {
    nodeLimit = kNoNodeLimit;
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
    ScaleOwnTables(PawnDivisor(endgameReached ? settings.pawnValueEndgame : settings.pawnValue));
    editedPositionPlayable = 1;
    setUpRefused           = 0;
    skipEmptyMove          = 1;
    forceMode              = 0;
    receivedMoveCount      = 0;
    ResetTimeControl();
    PrepareBook();
}

} // namespace quorvel
