// The engine's turn: endgame announcement, census, search, resignation, the draw
// claim, the move announcement, its own mate, draw offers, and playing the move.
#pragma once

#include <cstdint>

#include "position/move.h"

namespace quorvel {

extern int resignCount;     // consecutive turns below the resign threshold
extern int drawOffered;     // an offer of the engine is pending
extern int futileAnnounced; // the futile-position offer was made

// Whether the position on the board would be announced as the first of the endgame.
bool EndgameAnnouncementDue();

// The depth limit of the engine's searches (a depth limit of 0 searches one iteration).
int8_t TurnDepth();

// Runs one engine turn. Returns true when the game ended by resignation or a claim.
bool EngineTurn();

// Forgets the last game's endgame, resignation count, pending offer and futile-position
// announcement, and the score of its last search, as a new game must.
void ResetTurnState();

// Whether the engine accepts the opponent's draw offer.
bool AnswerDrawOffer();

// The draw command: answers the offer with the texts of the answer.
void HandleDrawOffer();

// The analyze command's search of the current position; its move is not played.
void AnalyzePosition(int depth);

} // namespace quorvel
