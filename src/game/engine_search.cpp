/*
 * Carries out a search order in a fixed sequence: the endgame switch, the census, then the first
 * that applies of a book move, a search on the opponent's time and an ordinary search. Each of
 * these fills only its own part of the outcome, so the caller tells them apart by fromBook, noMove
 * and ponderEnd.
 */
#include "game/engine_search.h"

#include "base/report.h"
#include "game/book_play.h"
#include "game/census.h"
#include "movegen/attacks.h"
#include "position/board.h"
#include "position/game_state.h"

namespace quorvel {

void AnnounceNoMove() {
    // With no legal move left, an attacked king makes it mate and an unattacked one stalemate.
    if (IsAttacked(kingSquare[sideToMove], Opponent(sideToMove))) {
        Report(ReportKind::kGameEnd, "[Quorvel] Mate\n");
        Report(ReportKind::kGameEnd, "computer mates\n");
    } else {
        Report(ReportKind::kGameEnd, "[Quorvel] Stalemate\n");
        Report(ReportKind::kGameEnd, "game is a draw\n");
    }
    computerSide = kBlack;
    forceMode    = 1;
}

SearchOutcome RunEngineSearch(const SearchOrder& order, int16_t& score) {
    // The endgame switch and the census prepare the piece values of the search.
    if (order.endgame == EndgameStep::kAnnounce) {
        if (UpdateEndgameFlag()) Report(ReportKind::kRemark, "\n[Quorvel] endgame reached\n");
    } else if (order.endgame == EndgameStep::kSet) {
        UpdateEndgameFlag();
    }
    if (order.census) MaterialCensus();
    SearchOutcome outcome;
    if (order.bookMove && !order.opponentsTime
        && ProbeBook(outcome.bookChoice, outcome.bookWeights)) {
        outcome.best     = outcome.bookChoice.move;
        outcome.fromBook = true;
        expectedReply    = Move {};
        score            = 0;
        return outcome;
    }
    if (order.opponentsTime) {
        // best stays empty and noMove false here; the move comes later from ResumeEngineSearch or
        // FinishEngineSearch.
        outcome.ponderEnd = PonderSearch(order.depthLimit, score);
        return outcome;
    }
    outcome.noMove = !Think(order.depthLimit, outcome.best, score);
    if (outcome.noMove && order.announceNoMove) AnnounceNoMove();
    return outcome;
}

void ResumeEngineSearch(Move& best, int16_t& score) {
    ResumeSearch(best, score);
}

void FinishEngineSearch(Move& best, int16_t& score) {
    FinishSearch(best, score);
}

} // namespace quorvel
