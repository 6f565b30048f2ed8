// Thinking on the opponent's time under xboard. After hard, once the engine has made
// its move, it searches the position after the reply its variation expects until a
// line comes that the search cannot take in its stride. The board the GUI sees never
// changes: the expected move is taken back as soon as the search stops, and made
// again only when the opponent plays it. Then the engine's turn goes on with that
// search; any other line drops it and is handled as ever. easy (the default) turns
// pondering off.
#pragma once

namespace quorvel {

extern int ponderEnabled; // set by hard, cleared by easy

// The engine has just moved: the position after its move is the one to ponder on.
void NotePonderPosition();

// Whether the noted position is still on the board and pondering may start there.
bool PonderDue();

// Ponders on the noted position until the search stops, and takes the expected move
// back. What stopped it waits for the command loop.
void Ponder();

// Whether a search on the opponent's time is open (stopped, and waiting for a line).
bool PonderIsOpen();

// Drops the open search on the opponent's time, before a line that may set up a new
// game or position is handled.
void DropPonderSearch();

// After a move line was handled while the search on the opponent's time was open:
// when it played the expected move, the search is kept for the engine's turn (with
// the census of that position); otherwise it is dropped.
void NotePonderReply();

// For the engine's turn: whether the opponent played the expected move, so that the
// turn goes on with the open search (its census already made). Clears the hit.
bool TakePonderHit();

// Drops whatever pondering holds (a new game, the end of input, a reset).
void EndPondering();

} // namespace quorvel
