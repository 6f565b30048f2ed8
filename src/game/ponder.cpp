#include "game/ponder.h"

#include <cstring>

#include "base/line_reader.h"
#include "game/census.h"
#include "game/edit.h"
#include "game/engine_search.h"
#include "game/engine_turn.h"
#include "game/pending_lines.h"
#include "game/session.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "position/game_state.h"
#include "position/keys.h"
#include "position/move.h"
#include "search/clock.h"
#include "search/think.h"

namespace quorvel {

int ponderEnabled;

namespace {

// The position after the engine's move, on which pondering may start.
struct PonderPosition {
    bool     due;
    uint16_t ply;
    HashKey  key;
};

// The search on the opponent's time that is open, and what it expects.
struct OpenPonder {
    bool        open;
    bool        hit;         // the opponent played the expected move
    Move        expected;    // the reply pondered on
    uint16_t    ply;         // the ply the reply is played from
    HashKey     key;         // the key of the position after it
    CensusState afterCensus; // the census of that position, for the engine's turn
};

PonderPosition noted;
OpenPonder     ponder;

void Drop() {
    DropSearch();
    ponder.open = ponder.hit = false;
}

} // namespace

void NotePonderPosition() {
    noted = { true, pathLength, keyHistory[pathLength] };
}

bool PonderDue() {
    return noted.due && ponderEnabled && !forceMode && !analyzeMode && !InputEnded()
        && sideToMove != computerSide && !HasPendingLines() && pathLength == noted.ply
        && keyHistory[pathLength] == noted.key;
}

void Ponder() {
    noted.due = false;
    Drop();
    const Move reply = expectedReply;
    if (reply.from == kNoSquare || !PositionIsPlayable() || pathLength + 1 >= kMaxGamePly
        || !IsLegalMove(reply))
        return;
    const CensusState before = SaveCensusState();
    MakeMove(reply);
    // The first position of the endgame is announced and changes the piece values at
    // the engine's turn; the engine does not ponder on it, so the turn stays as it is.
    if (!EndgameAnnouncementDue()) {
        SearchOrder order;
        order.depthLimit    = TurnDepth();
        order.opponentsTime = true;
        int16_t lastScore   = bestScore;
        ponderSearchRunning = true;
        const PonderEnd end = RunEngineSearch(order, lastScore).ponderEnd;
        ponderSearchRunning = false;
        if (end != PonderEnd::kNoSearch) {
            ponder = { true, false, reply, uint16_t(pathLength - 1), keyHistory[pathLength],
                SaveCensusState() };
        }
    }
    UnmakeMove();
    RestoreCensusState(before);
    EndIfQuitHeard();
}

void DropPonderSearch() {
    Drop();
}

void NotePonderReply() {
    const bool hit = pathLength == ponder.ply + 1 && moveStack[ponder.ply] == ponder.expected
        && keyHistory[pathLength] == ponder.key && sideToMove == computerSide && !forceMode
        && SearchIsOpen();
    if (!hit) {
        Drop();
        return;
    }
    RestoreCensusState(ponder.afterCensus);
    ponder.hit = true;
}

bool TakePonderHit() {
    const bool hit = ponder.hit && SearchIsOpen();
    if (!hit) Drop();
    ponder.open = ponder.hit = false; // the turn takes the open search over
    return hit;
}

bool PonderIsOpen() {
    return ponder.open && SearchIsOpen();
}

void EndPondering() {
    Drop();
    noted.due = false;
}

} // namespace quorvel
