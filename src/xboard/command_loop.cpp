#include "xboard/command_loop.h"

#include <cstdio>
#include <cstring>

#include "base/line_reader.h"
#include "base/text.h"
#include "game/engine_search.h"
#include "game/engine_turn.h"
#include "game/initialise.h"
#include "game/move_input.h"
#include "game/pending_lines.h"
#include "game/ponder.h"
#include "game/session.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/move.h"
#include "search/clock.h"
#include "search/search_host.h"
#include "xboard/command_words.h"
#include "xboard/commands.h"
#include "xboard/search_input.h"

namespace quorvel {

int  heldByColourWord;
bool analysisPending;

void EnsureInitialised() {
    if (engineInitialised) return;
    const int force = forceMode;
    InitialiseEngine();
    engineInitialised = 1;
    forceMode         = force;
}

void RunAnalysis() {
    analysisPending = false;
    ApplyAnalyzeBudget(); // new, for one, sets it to 0
    AnalyzePosition(kAnalysisDepth);
    EndIfQuitHeard();
    if (SearchStopWasRequested() && !InputEnded()) analysisPending = true;
}

namespace {

// The position as far as analysis cares: it starts again when this changes.
struct PositionMark {
    Piece   cells[kBoardCells];
    uint8_t side;
    int     ply;
    HashKey key;
    bool    operator==(const PositionMark&) const = default;
};

PositionMark MarkPosition() {
    PositionMark mark;
    std::memcpy(mark.cells, board, sizeof board);
    mark.side = sideToMove;
    mark.ply  = pathLength;
    mark.key  = keyHistory[pathLength];
    return mark;
}

} // namespace

void HandleLine(const char* line) {
    // Empty lines and lines of blanks are passed over
    if (line[0] == '\n' || IsBlankText(line)) return;
    // At a terminal the prompt comes before the line's output
    if (!xboardMode) std::printf("\n> ");
    // The first word chooses the command; a handler may decline (a word that only
    // looks like a command)
    NextWord(line, commandWord);
    if (RunCommand(commandWord, line)) return;
    // Anything else is a move, or an unknown command once a move was counted
    if (IsMoveLine(line)) {
        EnsureInitialised();
        if (ParseMove()) heldByColourWord = 0;
        return;
    }
    if (receivedMoveCount != 0) std::printf("Error (unknown command): %s\n", commandWord);
}

bool EngineIsToMove() {
    return computerSide == sideToMove && !forceMode && !heldByColourWord;
}

void ServeCommands() {
    HearInputDuringSearches(true);
    for (;;) {
        if (EngineIsToMove()) {
            if (EngineTurn()) break;
            continue;
        }
        if (analyzeMode && analysisPending && !HasPendingLines()) {
            RunAnalysis();
            continue;
        }
        if (PonderDue()) {
            Ponder();
            continue;
        }
        if (!NextCommandLine(inputLine)) break;
        if (PonderIsOpen()) {
            HandleLineWhilePondering(inputLine);
            continue;
        }
        const PositionMark before = MarkPosition();
        HandleLine(inputLine);
        if (analyzeMode) {
            forceMode = 1; // analysis never plays, whatever the line was
            if (!(MarkPosition() == before)) analysisPending = true;
        }
    }
    EndPondering();
    HearInputDuringSearches(false);
}

void CommandLoop(const char* firstLine) {
    forceMode = 1;
    KeepLine(firstLine);
    ServeCommands();
}

void ResetProtocolState() {
    ResetGameState();
    inputLine[0] = commandWord[0] = '\0';
    forceMode                     = 0;
    computerSide                  = kBlack;
    analyzeMode = xboardMode = icsMode = engineInitialised = 0;
    receivedMoveCount = blackToMoveHint = positionEdited = 0;
    analysisPending = quitHeard = false;
    ponderSearchRunning         = false;
    ponderEnabled               = 0;
    EndPondering();
    ClearPendingLines();
    HearInputDuringSearches(false);
    engineClock = clockIncrement = memorySize = 0;
    bestScore                                 = 0;
    heldByColourWord                          = 0;
    ResetTimeControl();
}

} // namespace quorvel
