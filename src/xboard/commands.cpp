#include "xboard/commands.h"

#include <cstdio>
#include <cstring>

#include "base/platform.h"
#include "base/settings.h"
#include "base/table_sizes.h"
#include "base/version.h"
#include "game/book_play.h"
#include "game/edit.h"
#include "game/engine_search.h"
#include "game/engine_turn.h"
#include "game/history.h"
#include "game/initialise.h"
#include "game/move_input.h"
#include "game/ponder.h"
#include "game/session.h"
#include "position/game_state.h"
#include "position/keys.h"
#include "position/move.h"
#include "search/clock.h"
#include "xboard/command_loop.h"
#include "xboard/command_words.h"
#include "xboard/search_input.h"
#include "xboard/time_words.h"

namespace quorvel {

namespace {

bool OnQuit(const char*) {
    SayTerminating();
    EndProcess();
}

bool OnExit(const char*) {
    if (!analyzeMode) return false;
    analyzeMode     = 0;
    analysisPending = false;
    return true;
}

// The status request of analysis; between two searches of an analysis it reports the
// last one. Outside analysis the full stop goes on to move input, as ever.
bool OnStatus(const char*) {
    if (!analyzeMode) return false;
    PrintSearchStatus();
    return true;
}

bool OnGo(const char*) {
    if (!engineInitialised) {
        InitialiseEngine();
        engineInitialised = 1;
    }
    computerSide     = sideToMove;
    forceMode        = 0;
    heldByColourWord = 0;
    ApplyGoCommand();
    return true;
}

bool OnNew(const char*) {
    engineInitialised = 1;
    InitialiseEngine();
    forceMode         = 0;
    computerSide      = kBlack;
    receivedMoveCount = 0;
    heldByColourWord  = 0;
    if (icsMode) std::printf("tellics say Thanks for playing me!\n");
    return true;
}

bool OnProtover(const char*) {
    std::printf("feature colors=1\n");
    std::printf("feature myname=\"Quorvel %s by Orlavin\"\n", kEngineVersion);
    std::printf("feature time=1\n");
    std::printf("feature pause=0\n");
    std::printf("feature sigint=0\n");
    std::printf("feature sigterm=0\n");
    std::printf("feature reuse=0\n");
    std::printf("feature draw=1\n");
    std::printf("feature random=0\n");
    std::printf("feature variants=\"normal\"\n");
    std::printf("feature setboard=1\n");
    std::printf("feature ping=1\n");
    std::printf("feature ics=1\n");
    std::printf("feature memory=1\n");
    std::printf("feature name=1\n");
    std::printf("feature analyze=1\n");
    std::printf("feature done=1\n");
    return true;
}

bool OnVariant(const char* line) {
    char name[kLineBufferSize];
    NextWord(AfterFirstWord(line), name);
    if (std::strcmp(name, "normal") != 0) std::printf("unknown variant\n");
    return true;
}

// What the engine holds besides the transposition table, in megabytes: its code and
// libraries, the stack, the ply stacks and the move lists and variations of a search.
// Measured as the peak resident size (VmHWM) of a Release build after a search to depth
// 9 from the start position, less the table: 4.4 MB with the 1.25 MB table and 83.2 MB
// with the 80 MB one, so 3.2 MB either way, rounded up to whole megabytes.
constexpr int64_t kOtherMemoryMegabytes = 4;

// The protocol's memory value is the limit of the engine's whole memory in megabytes:
// the largest table that fits beside the rest, or the smallest when none does.
int MemoryBits(int32_t megabytes) {
    return TableBitsFitting(megabytes, kOtherMemoryMegabytes * kBytesPerMegabyte);
}

// A memory command without a number (or with a word that is none) leaves the table
// size as it was, as every command's missing number does.
bool OnMemory(const char* line) {
    if (!settings.memoryCommandAllowed) return true;
    if (!ReadNumber(line, memorySize)) return true;
    settings.ttSizeBits = MemoryBits(memorySize);
    return true;
}

bool OnIcs(const char* line) {
    icsMode = std::strlen(line) > 4 && line[4] == '-' ? 0 : 1;
    return true;
}

bool OnTold(const char* line) {
    std::printf("tellics kibitz %s\n", std::strlen(line) > 5 ? line + 5 : "");
    std::printf("tellics draw\n");
    return true;
}

bool OnNothing(const char*) {
    return true;
}

bool OnEdit(const char*) {
    EnsureInitialised();
    EditPosition();
    return true;
}

bool OnSetboard(const char* line) {
    EnsureInitialised();
    SetBoard(AfterFirstWord(line));
    return true;
}

// In force mode the GUI uses white and black to set the side to move: black before
// edit sets up a position with Black to move when 1.a3 cannot do it, and the colour
// words it sends before go end with the side that is to move. The side's key goes
// with it. Only a position without moves on its path may change hands this way: taking
// back a move relies on the sides alternating along the path.
void PutOnMoveInForceMode(uint8_t side) {
    if (!forceMode || sideToMove == side || pathLength != 0) return;
    sideToMove = side;
    keyHistory[pathLength] ^= movedHash;
}

bool OnWhite(const char*) {
    computerSide     = (settings.bookthinkerMode || positionEdited) ? kWhite : kBlack;
    heldByColourWord = 1;
    PutOnMoveInForceMode(kWhite);
    return true;
}

bool OnBlack(const char*) {
    computerSide     = (settings.bookthinkerMode || positionEdited) ? kBlack : kWhite;
    heldByColourWord = 1;
    PutOnMoveInForceMode(kBlack);
    ++receivedMoveCount;
    return true;
}

// The word a2a3 as the first move of all, before any move was counted (a GUI that
// starts the engine as Black and opens with 1.a3): the hint that Black is to move is
// kept, and the move is played when it is legal here. Later it is an ordinary move.
bool OnFirstMoveA2a3(const char*) {
    if (receivedMoveCount != 0) return false;
    EnsureInitialised();
    blackToMoveHint = 1;
    if (ParseMoveSilently()) heldByColourWord = 0;
    return true;
}

bool OnForce(const char*) {
    computerSide = kBlack;
    forceMode    = 1;
    return true;
}

bool OnDraw(const char*) {
    HandleDrawOffer();
    return true;
}

// The game is over: the engine plays no more moves until a new game or go.
bool OnResult(const char*) {
    computerSide = kBlack;
    forceMode    = 1;
    return true;
}

bool OnUndo(const char* line) {
    char count[kLineBufferSize];
    NextWord(AfterFirstWord(line), count);
    UndoMoves(count);
    return true;
}

bool OnRemove(const char*) {
    UndoMoves("2");
    return true;
}

bool OnPing(const char* line) {
    int32_t n = 0; // a missing number answers pong 0
    ReadNumber(line, n);
    std::printf("pong %d\n", n);
    return true;
}

bool OnName(const char* line) {
    char name[kLineBufferSize];
    NextWord(AfterFirstWord(line), name);
    std::printf("opponent's name is %s\n", name);
    if (icsMode) std::printf("tellics say Quorvel is playing %s\n", name);
    return true;
}

bool OnAnalyze(const char*) {
    EnsureInitialised();
    analyzeMode = 1;
    ApplyAnalyzeBudget();
    forceMode               = 1;
    settings.maxSearchDepth = kAnalysisDepth;
    RunAnalysis();
    return true;
}

bool OnPost(const char*) {
    settings.showThinking = 1;
    std::printf("Thinking output (pv lines) is on\n");
    return true;
}

bool OnNopost(const char*) {
    settings.showThinking = 0;
    std::printf("Thinking output (pv lines) is off\n");
    return true;
}

bool OnRandom(const char*) {
    ToggleBookRandom();
    return true;
}

bool OnEasy(const char*) {
    ponderEnabled = 0;
    return true;
}

bool OnHard(const char*) {
    ponderEnabled = 1;
    return true;
}

bool OnXboard(const char*) {
    xboardMode = 1;
    std::printf("feature done=0\n");
    return true;
}

struct Command {
    const char* word;
    bool (*handler)(const char* line);
};

const Command kCommands[] = {
    { "quit", OnQuit },
    { "exit", OnExit },
    { ".", OnStatus },
    { "go", OnGo },
    { "new", OnNew },
    { "sd", OnSd },
    { "protover", OnProtover },
    { "variant", OnVariant },
    { "memory", OnMemory },
    { "ics", OnIcs },
    { "told", OnTold },
    { "whispered", OnNothing },
    { "heardkibitz", OnNothing },
    { "heardshout", OnNothing },
    { "heardsshout", OnNothing },
    { "rating", OnNothing },
    { "edit", OnEdit },
    { "white", OnWhite },
    { "black", OnBlack },
    { "a2a3", OnFirstMoveA2a3 },
    { "force", OnForce },
    { "draw", OnDraw },
    { "result", OnResult },
    { "st", OnSt },
    { "undo", OnUndo },
    { "remove", OnRemove },
    { "ping", OnPing },
    { "name", OnName },
    { "analyze", OnAnalyze },
    { "time", OnTime },
    { "level", OnLevel },
    { "easy", OnEasy },
    { "hard", OnHard },
    { "accepted", OnNothing },
    { "?", OnNothing }, // heard only while the engine thinks
    { "computer", OnNothing },
    { "otim", OnNothing },
    { "post", OnPost },
    { "nopost", OnNopost },
    { "rejected", OnNothing },
    { "random", OnRandom },
    { "xboard", OnXboard },
    { "setboard", OnSetboard },
};

} // namespace

bool RunCommand(const char* word, const char* line) {
    for (const Command& command : kCommands)
        if (std::strcmp(word, command.word) == 0 && command.handler(line)) return true;
    return false;
}

} // namespace quorvel
