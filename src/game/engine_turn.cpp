#include "game/engine_turn.h"

#include <cstdio>
#include <cstring>

#include "base/report.h"
#include "base/settings.h"
#include "game/book_play.h"
#include "game/census.h"
#include "game/edit.h"
#include "game/engine_search.h"
#include "game/ponder.h"
#include "game/session.h"
#include "movegen/attacks.h"
#include "position/board.h"
#include "position/game_state.h"
#include "search/clock.h"
#include "search/search_host.h"
#include "search/think.h"

namespace quorvel {

int resignCount;
int drawOffered;
int futileAnnounced;

namespace {

constexpr int16_t kOwnMateScore      = 9999;
constexpr int     kDrawOfferMoves    = 240;
constexpr int16_t kDrawAcceptScore   = -300;
constexpr int     kOfferClearings[5] = { 300, 320, 340, 360, 380 };

// A position the engine can neither search nor play in: one that is no legal chess
// position (tested before every search, since a colour word can turn a legal set-up
// into one with the side not to move in check), one that stands for a refused
// set-up, or a game whose path is full.
bool Playable() {
    return !setUpRefused && PositionIsPlayable();
}

bool RefuseUnplayable() {
    if (!Playable()) {
        std::printf("Error (position not playable): edit a legal position first\n");
    } else if (pathLength >= kMaxGamePly) {
        std::printf("Error (game too long): no more moves\n");
    } else {
        return false;
    }
    forceMode    = 1;
    computerSide = kBlack;
    return true;
}

// Returns true when the engine resigns.
bool ConsiderResigning() {
    if (!settings.useResign || analyzeMode) return false;
    if (int64_t(bestScore) < -int64_t(settings.resignThreshold)
        && resignCount < settings.resignCountLimit) {
        std::printf(
            "[quorvel] score is %d | concede score is -%d\n", bestScore, settings.resignThreshold);
        if (icsMode)
            std::printf("tellics whisper [quorvel] score is %d | concede score is -%d\n", bestScore,
                settings.resignThreshold);
        ++resignCount;
        if (resignCount == settings.resignCountLimit) {
            std::printf("resign\n");
            if (icsMode) std::printf("tellics say I resign\n");
            return true;
        }
    } else {
        resignCount = 0;
    }
    return false;
}

void Announce(const Move& move) {
    FormatMoveText(move, commandWord);
    if (settings.coordinateMoves) {
        char coordinates[kMoveTextSize];
        FormatCoordinateMove(move, coordinates);
        std::printf("move %s\n", coordinates);
    } else {
        std::printf("move %s\n", commandWord);
    }
    if (icsMode) std::printf("tellics whisper kibitz %s\n", commandWord);
    std::printf("\nbest move score = %0.2f\n", bestScore / 100.0);
    if (icsMode) std::printf("tellics whisper kibitz best move score = %0.2f\n", bestScore / 100.0);
}

void OfferDraw() {
    std::printf("\noffer draw\n");
    if (icsMode) std::printf("tellics say offer draw\n");
}

void ConsiderDrawOffers() {
    if (!settings.useDrawOffer || analyzeMode) return;
    const int n       = receivedMoveCount;
    const int pending = drawOffered;
    if (n >= kDrawOfferMoves && bestScore <= 0 && pending == 0) {
        OfferDraw();
        drawOffered = 1;
    } else if (futilePosition && !futileAnnounced) {
        std::printf("\n[Quorvel] futile position\n");
        OfferDraw();
        futileAnnounced = 1;
    }
    for (int clearing : kOfferClearings)
        if (n == clearing) drawOffered = 0;
}

} // namespace

bool EndgameAnnouncementDue() {
    return !analyzeMode && EndgameDue();
}

int8_t TurnDepth() {
    return int8_t(settings.maxSearchDepth) == 0 ? 1 : int8_t(settings.maxSearchDepth);
}

bool EngineTurn() {
    // After a ponder hit the position was prepared (no endgame announcement was due,
    // the census ran) and searched on the opponent's time: that search goes on.
    const bool ponderHit = TakePonderHit();
    if (RefuseUnplayable()) {
        DropSearch();
        return false;
    }
    // The search, after the endgame notice and the census (a ponder hit resumes the
    // search the engine began on the opponent's time), or the book's move
    Move move     = {};
    bool fromBook = false;
    if (ponderHit) {
        ResumeEngineSearch(move, bestScore);
    } else {
        SearchOrder order;
        order.depthLimit            = TurnDepth();
        order.endgame               = analyzeMode ? EndgameStep::kLeave : EndgameStep::kAnnounce;
        order.bookMove              = XboardTurnMayUseBook();
        const SearchOutcome outcome = RunEngineSearch(order, bestScore);
        move                        = outcome.best;
        fromBook                    = outcome.fromBook;
        if (fromBook) PrintXboardBookLine(outcome.bookChoice, outcome.bookWeights);
    }
    EndIfQuitHeard();
    // No move: mate or stalemate was announced above, or the game ended
    // while the engine thought
    if (move.from == kNoSquare || (!fromBook && SearchWasAborted())) return false;
    // Resigning or claiming a draw ends the game instead of a move
    if (ConsiderResigning()) return true;
    if (insufficientMaterial && settings.useInsufDraw) {
        std::printf("[Quorvel] claiming draw (insufficient material)\n");
        std::printf("game is a draw\n");
        return true;
    }
    // The move is announced; a mate by it ends the game with the board as the GUI's
    Announce(move);
    if (bestScore == kOwnMateScore) {
        std::printf("\ncomputer mates\n");
        MakeMove(move); // the GUI's board shows the mate: a later undo starts from it
        computerSide = kBlack;
        forceMode    = 1;
        return false;
    }
    // Draw offers go with the move, which is then played
    ConsiderDrawOffers();
    MakeMove(move);
    NotePonderPosition();
    return false;
}

void ResetTurnState() {
    endgameReached = resignCount = drawOffered = futileAnnounced = 0;

    bestScore = 0;
}

bool AnswerDrawOffer() {
    return drawOffered || bestScore <= kDrawAcceptScore;
}

void HandleDrawOffer() {
    if (AnswerDrawOffer()) {
        OfferDraw();
        return;
    }
    // Under a GUI any line with these words reads as an offer: decline by saying nothing.
    if (xboardMode) return;
    std::printf("\ndraw offer declined!\n");
    std::printf("Quorvel is still optimistic about it's chances\n");
    std::printf("to win!\n");
    if (icsMode) {
        std::printf("tellics say draw offer declined!\n");
        std::printf("tellics say still optimistic about my chances\n");
    }
}

void AnalyzePosition(int depth) {
    if (!Playable()) {
        std::printf("Error (position not playable): edit a legal position first\n");
        return;
    }
    SearchOrder order;
    order.depthLimit = int8_t(depth);
    order.census     = false;
    RunEngineSearch(order, bestScore);
}

} // namespace quorvel
