// Principal variations: chains of PathMove nodes, each with a move and its text,
// their allocation and release, and the thinking line printed per iteration.
#pragma once

#include <cstdint>

#include "position/move.h"

namespace quorvel {

// Quiescence marks noted on a node whose text is not formed yet (see MarkQuiescent).
inline constexpr uint8_t kMarkedQuiescent      = 1;
inline constexpr uint8_t kMarkCutLastCharacter = 2;

// A node of a variation. Its text is formed when it is first read (PathText): most
// nodes are given up unread, so the node keeps what the text depends on, as it stood
// when the node took its move, and the quiescence marks made before the first read.
struct PathMove {
    mutable char    text[kMoveTextSize]; // empty until formed
    Move            move;
    PathMove*       next;
    MoveTextContext context; // of the move, from the position before it
    mutable uint8_t marks;   // kMarkedQuiescent, kMarkCutLastCharacter before the text is formed
};

extern uint16_t pathMoveCount; // variation nodes allocated and not yet freed

// A new node for a move of the current position (not yet made); the text it will show
// is the one the move has now.
PathMove* NewPathMove(const Move& m);

// The node takes the move m of the current position (not yet made) in place of its own,
// with the text m has now.
void SetPathMove(PathMove* node, const Move& m);

// The node's seven-character text, formed at the first read.
const char* PathText(const PathMove* node);

// Marks a variation head that comes from the capture search: its text takes a leading
// dot and loses its last character (a head marked already stays as it is).
void MarkQuiescent(PathMove* node);

// Takes the mark away again: the dot goes, the text moves back and ends in a blank.
void UnmarkQuiescent(PathMove* node);

// Frees every node of a chain, the last first.
void FreePath(PathMove* chain);

// Cuts the chain at its first move that is not legal where it stands, replayed from
// the current position (the nodes from there on are freed). The board, the check
// state and the generator's counters are left as they were.
void CutAtIllegalMove(PathMove*& chain);

// Prints the chain: with coordinate moves (the default) on one line, the moves in
// coordinate notation a blank apart; with the engine's own text, the texts in rows of
// six, the last row padded.
void PrintPath(const PathMove* chain);

// The chain's moves in coordinate notation, a blank apart, on one line.
void PrintCoordinatePath(const PathMove* chain);

// The thinking line of an iteration and, in ICS mode, its copy.
void PrintThinkingLine(int d, int v, const PathMove* chain);

} // namespace quorvel
