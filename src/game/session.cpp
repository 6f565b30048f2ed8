/*
 * Defines the state shared across the GUI session and turns a quit noted during a search into an
 * orderly end of the process once that search has returned.
 */
#include "game/session.h"

#include <cstdio>

#include "base/platform.h"
#include "base/report.h"
#include "game/ponder.h"
#include "movegen/move_list.h"
#include "position/game_state.h"
#include "search/variation.h"

namespace quorvel {

char    inputLine[kLineBufferSize];
char    commandWord[kLineBufferSize];
int     xboardMode;
int     engineInitialised;
int     blackToMoveHint;
int32_t memorySize;
int16_t bestScore;
bool    ponderSearchRunning;
bool    quitHeard;

void SayTerminating() {
    std::printf("\nquorvel terminating!\n");
    if (icsMode) std::printf("tellics say quorvel terminating!\n");
}

void PrintAllocationCounts() {
    // The casts make the arguments match %d whatever integer type the counters have.
    ReportFormat(ReportKind::kRemark, "Allocated move lists: %d\n", int(moveListCount));
    ReportFormat(ReportKind::kRemark, "Allocated path moves: %d\n", int(pathMoveCount));
}

// Ponder calls this last, after taking the expected move back; with no quit noted it returns at
// once.
void EndIfQuitHeard() {
    if (!quitHeard) return;
    quitHeard = false;
    EndPondering();
    // The search has given everything back: the counters show it, as at the end of input.
    if (!xboardMode) std::printf("\n> ");
    SayTerminating();
    PrintAllocationCounts();
    EndProcess();
}

} // namespace quorvel
