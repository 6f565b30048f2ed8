#include "xboard/command_loop.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/line_reader.h"
#include "base/platform.h"
#include "base/settings.h"
#include "base/table_sizes.h"
#include "base/version.h"
#include "game/edit.h"
#include "game/engine_turn.h"
#include "game/history.h"
#include "game/initialise.h"
#include "game/move_input.h"
#include "game/pending_lines.h"
#include "game/ponder.h"
#include "game/session.h"
#include "hash/trans_table.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/move.h"
#include "search/clock.h"
#include "search/search_host.h"
#include "search/think.h"

namespace quorvel {

namespace {

// The characters no move word holds: a line with any of them is no move.
constexpr const char* kNonMoveCharacters = "ijklmopstuvwxyz90";
constexpr int8_t      kAnalyzeDepth      = 96;

// A colour word names the sides but leaves starting to think to go or to the next
// move: xboard sends black, then white, then go before the engine's first move as
// White, and each colour word alone would otherwise have set the engine moving.
int heldByColourWord;

// Moves, edit, setboard and analyze before the first new still need the square tables,
// keys and piece values that only initialisation builds; without them the board is
// empty, has no moves and reads as a stalemate. Force mode stays as it was.
void EnsureInitialised() {
    if (engineInitialised) return;
    const int force = forceMode;
    InitialiseEngine();
    engineInitialised = 1;
    forceMode         = force;
}

bool analysisPending; // analysis mode has a position that is not being searched

void RunAnalysis();

const char* AfterFirstWord(const char* line) {
    const char* p = line;
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

// Copies the next blank-delimited word of text into out (cleared first).
const char* NextWord(const char* text, char out[kLineBufferSize]) {
    out[0]        = '\0';
    const char* p = text;
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    int n = 0;
    while (*p && !std::isspace(static_cast<unsigned char>(*p)) && n < kLineBufferSize - 1)
        out[n++] = *p++;
    out[n] = '\0';
    return p;
}

// Reads the integers after the first word, as a scanf format of %d fields would: the
// fields are filled in order, each starting right after the digits of the one before,
// until one does not parse ("level 40 0:30 0" fills only the first two). Returns how
// many were read.
int ReadNumbers(const char* line, int32_t* values[], int count) {
    const char* p = AfterFirstWord(line);
    for (int i = 0; i < count; ++i) {
        int32_t v;
        if (!ParseInt(p, v)) return i;
        *values[i] = v;
        while (std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (*p == '+' || *p == '-') ++p;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    }
    return count;
}

bool ReadNumber(const char* line, int32_t& value) {
    int32_t* targets[1] = { &value };
    return ReadNumbers(line, targets, 1) == 1;
}

// The status line of a search in progress: elapsed centiseconds, nodes, depth, root
// moves left and in all, and the root move being searched.
void PrintSearchStatus() {
    const SearchProgress p                   = CurrentSearchProgress();
    char                 move[kMoveTextSize] = "";
    if (p.current.from != kNoSquare) FormatCoordinateMove(p.current, move);
    // One write for the whole line, the move (when there is one) after a blank.
    std::printf("stat01: %d %lu %d %d %d%s%s\n", p.elapsedCentiseconds, (unsigned long)p.nodes,
        p.depth, p.movesLeft, p.totalMoves, move[0] ? " " : "", move);
}

// The table's commands. A handler returns false when the word is not a command in
// the current state, so that the line goes on to the later entries and move input.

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

bool OnSd(const char* line) {
    int32_t depth = settings.maxSearchDepth; // a missing number keeps the depth in force
    ReadNumber(line, depth);
    ApplyDepthOnlyBudget();
    settings.maxSearchDepth = DepthLimitFor(depth);
    std::printf("\ndepth set to %d\n", depth);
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

bool OnSt(const char* line) {
    int32_t seconds = moveTimeBudget; // a missing number multiplies the budget in force
    ReadNumber(line, seconds);
    ApplyMoveTimeCommand(int64_t(seconds) * kMsPerSecond);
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
    settings.maxSearchDepth = kAnalyzeDepth;
    RunAnalysis();
    return true;
}

bool OnTime(const char* line) {
    ReadNumber(line, engineClock);
    ApplyTimeCommand(engineClock);
    return true;
}

// level MPS BASE INC: the moves per control, the base time in minutes (of xboard's
// minutes:seconds the minutes are kept) and the increment in seconds, which may have a
// fraction (xboard sends 0.1). The words are read in order until one does not parse;
// what is not read keeps its value.
bool OnLevel(const char* line) {
    char        words[3][kLineBufferSize];
    const char* p = AfterFirstWord(line);
    for (char* word : words) p = NextWord(p, word);
    ClockControl control { levelMoves, incrementMs, 0 };
    if (ParseInt(words[0], settings.movesPerControl)) {
        control.movesPerControl = settings.movesPerControl;
        char*        end        = words[2];
        const double seconds    = ParseInt(words[1], engineClock) ? std::strtod(words[2], &end) : 0;
        if (end != words[2] && std::isfinite(seconds)) {
            const double ms     = std::clamp(seconds * kMsPerSecond, 0.0, double(INT32_MAX));
            control.incrementMs = int64_t(ms);
            clockIncrement      = int32_t(ms / kMsPerSecond);
        }
    }
    ApplyLevelCommand(control);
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
    { "random", OnNothing },
    { "xboard", OnXboard },
    { "setboard", OnSetboard },
};

bool IsBlankLine(const char* line) {
    for (const char* p = line; *p; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p))) return false;
    return true;
}

// What the engine hears while it thinks. On its own move, quit, ? and a status
// request act at once, and so do post, nopost, time, otim and result (the game is
// over: the search ends and no move is announced, and the quit that a GUI sends after
// it is heard at once too); every other line is kept for after the move, so that a GUI's commands
// get the replies they always had (pong after the move, as the protocol asks). Behind a kept line
// only ? still acts at once: everything else, quit included, waits its turn, so that a script sent
// in one piece gets the same replies as ever. In analysis there is no move to wait for: a line that
// is not answered at once stops the search, is handled, and the analysis starts again, on the new
// position if the line brought one.
bool IsWord(const char* word, const char* command) {
    return std::strcmp(word, command) == 0;
}

bool ActsAtOnce(const char* word) {
    static constexpr const char* kAtOnce[] = { "post", "nopost", "time", "otim", "result" };
    for (const char* command : kAtOnce)
        if (IsWord(word, command)) return true;
    return analyzeMode && IsWord(word, "ping");
}

// On the opponent's time every line stops the search, except those that leave the
// position and the engine's role alone, which are handled at once; quit and the end
// of input stop it too. The line that stopped it is handled once the expected move is
// taken back.
void HearDuringPonder() {
    char line[kLineBufferSize];
    if (!ReadInputLine(line)) {
        AbortSearch();
        return;
    }
    char word[kLineBufferSize];
    NextWord(line, word);
    if (IsWord(word, "quit")) {
        quitHeard = true;
        AbortSearch();
        return;
    }
    if (IsBlankLine(line)) return;
    if (LeavesPonderRunning(word)) {
        HandleLine(line);
        return;
    }
    KeepLine(line);
    AbortSearch();
}

void HearOneLine() {
    if (ponderSearchRunning) {
        HearDuringPonder();
        return;
    }
    char line[kLineBufferSize];
    if (!ReadInputLine(line)) {
        // The end of input: the engine's own move is still made; analysis ends.
        if (analyzeMode) AbortSearch();
        return;
    }
    char word[kLineBufferSize];
    NextWord(line, word);
    if (!HasPendingLines()) {
        if (IsBlankLine(line)) return;
        if (IsWord(word, "quit")) {
            quitHeard = true;
            AbortSearch();
            return;
        }
        if (IsWord(word, "?") || IsWord(word, ".")) {
            if (!xboardMode) std::printf("\n> ");
            if (IsWord(word, "."))
                PrintSearchStatus();
            else if (!analyzeMode)
                RequestSearchStop(); // analysis never moves
            return;
        }
        if (ActsAtOnce(word)) {
            HandleLine(line);
            // The game is over: the engine's search ends without a move.
            if (IsWord(word, "result") && !analyzeMode) AbortSearch();
            return;
        }
    } else if (IsWord(word, "?")) {
        if (!analyzeMode) RequestSearchStop();
        return;
    }
    KeepLine(line);
    if (analyzeMode) AbortSearch();
}

// Hears every line that is waiting, until the search is stopped (what comes after
// that is read by the loop) or no more lines can be kept (the rest waits in the stream).
void HearDuringSearch() {
    while (!stopSearch && !PendingLinesFull() && InputWaiting()) HearOneLine();
    // The end of input, heard again by a search that began after it.
    if (!stopSearch && InputEnded()) HearOneLine();
}

constexpr SearchHost kXboardHost = { HearDuringSearch, nullptr };

// Analysis searches the position until a line interrupts it, or until its depth
// limit or its budget ends it; then it waits for the position to change. Every
// search of the analysis gets the whole analysis budget.
void RunAnalysis() {
    analysisPending = false;
    ApplyAnalyzeBudget(); // new, for one, sets it to 0
    AnalyzePosition(kAnalyzeDepth);
    EndIfQuitHeard();
    if (SearchStopWasRequested() && !InputEnded()) analysisPending = true;
}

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

void FirstWord(const char* line, char word[kLineBufferSize]) {
    NextWord(line, word);
}

bool IsMoveLine(const char* line) {
    return std::strpbrk(line, kNonMoveCharacters) == nullptr;
}

void HandleLine(const char* line) {
    // Empty lines and lines of blanks are passed over
    if (line[0] == '\n' || IsBlankLine(line)) return;
    // At a terminal the prompt comes before the line's output
    if (!xboardMode) std::printf("\n> ");
    // The first word chooses the command; a handler may decline (a word that only
    // looks like a command)
    NextWord(line, commandWord);
    for (const Command& command : kCommands)
        if (std::strcmp(commandWord, command.word) == 0 && command.handler(line)) return;
    // Anything else is a move, or an unknown command once a move was counted
    if (IsMoveLine(line)) {
        EnsureInitialised();
        if (ParseMove()) heldByColourWord = 0;
        return;
    }
    if (receivedMoveCount != 0) std::printf("Error (unknown command): %s\n", commandWord);
}

bool LeavesPonderRunning(const char* word) {
    // The clock before the opponent's move, the thinking switch, ping (answered at
    // once: there is no move to wait for) and the commands that do nothing here.
    static constexpr const char* kRunning[] = { "time", "otim", "post", "nopost", "ping", "hard",
        "?", "computer", "accepted", "rejected", "random" };
    for (const char* command : kRunning)
        if (std::strcmp(word, command) == 0) return true;
    return false;
}

void HandleLineWhilePondering(const char* line) {
    char word[kLineBufferSize];
    FirstWord(line, word);
    if (word[0] == '\0' || LeavesPonderRunning(word)) {
        HandleLine(line);
        return;
    }
    // Only a move can bring the pondered position; any other line may set up a new
    // game or position, so the search gives everything back first.
    if (!IsMoveLine(line)) {
        DropPonderSearch();
        HandleLine(line);
        return;
    }
    HandleLine(line);
    NotePonderReply();
}

bool EngineIsToMove() {
    return computerSide == sideToMove && !forceMode && !heldByColourWord;
}

void HearInputDuringSearches(bool on) {
    SetSearchHost(on ? &kXboardHost : nullptr);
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
