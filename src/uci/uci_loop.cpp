#include "uci/uci_loop.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <sstream>

#include "base/line_reader.h"
#include "base/platform.h"
#include "base/settings.h"
#include "base/text.h"
#include "base/version.h"
#include "game/initialise.h"
#include "game/session.h"
#include "position/game_state.h"
#include "search/search_host.h"
#include "search/think.h"
#include "uci/uci_go.h"
#include "uci/uci_options.h"
#include "uci/uci_output.h"
#include "uci/uci_position.h"

namespace quorvel {

namespace {

constexpr size_t      kMaxUciLine = 65536;
constexpr const char* kAuthor     = "Orlavin";

bool                    gameStarted;   // a new game has been prepared
bool                    quitRequested; // quit arrived; the process ends after the search
bool                    stopReceived;  // stop arrived during the current search
bool                    untilStop;     // the current search ends only by stop (or the hit)
bool                    pondering;     // the current search ponders until ponderhit or stop
bool                    ponderHit;     // ponderhit came for the current ponder search
GoLimits                searchLimits;  // the limits of the current search
bool                    uciStarted;    // the UCI front end renders the reports
ReportSink              sinkBeforeUci; // the renderer registered before it
std::deque<std::string> deferredLines; // lines that arrived during a search, every one

// A new game: the configuration file, the host's options over it, then the rest of
// the preparation. The engine's reports become info string lines; the thinking lines
// and the end-of-search statistics of the configuration are xboard texts and stay off.
void StartGame() {
    ForgetLastGame();
    ReadConfigFile(kConfigFileName);
    ApplyHostOptions();
    settings.showThinking  = 0;
    settings.showHashStats = 0;
    PrepareNewGame();
    EndUciReportLine();
    gameStarted = true;
}

void OnUci(const std::string&) {
    std::printf("id name Quorvel %s\n", kEngineVersion);
    std::printf("id author %s\n", kAuthor);
    PrintUciOptions();
    std::printf("uciok\n");
}

void OnIsReady(const std::string&) {
    if (!gameStarted) StartGame();
    std::printf("readyok\n");
}

void OnSetOption(const std::string& arguments) {
    SetUciOption(arguments);
}

void OnNewGame(const std::string&) {
    StartGame();
}

void OnPosition(const std::string& arguments) {
    // The position is set from scratch, so changed options may start a new game here.
    if (!gameStarted || hostOptionsChanged) StartGame();
    SetUciPosition(arguments);
}

// After a search that may only end by stop, waits for it; the end of input counts as
// a stop, so that a script's search still gives its move.
void WaitForStop() {
    std::string line;
    while (!stopReceived && !quitRequested) {
        if (!ReadUciLine(line)) return;
        HandleUciLineDuringSearch(line);
    }
}

// Input during a search: a whole line is read and handled. The end of input (the
// host has closed it, has gone, or no longer reads what the engine prints) stops the
// search as stop does: the move it has is given, and the engine ends.
void HearUciInput() {
    std::string line;
    if (!ReadUciLine(line)) {
        stopReceived = true;
        RequestSearchStop();
        return;
    }
    HandleUciLineDuringSearch(line);
}

constexpr SearchHost kUciHost = { HearUciInput, ReportUciVariation };

void OnGo(const std::string& arguments) {
    if (!gameStarted) StartGame();
    const GoLimits limits = ReadGoLimits(arguments);
    searchLimits          = limits;
    stopReceived          = false;
    untilStop             = SearchesUntilStop(limits);
    pondering             = limits.ponder;
    ponderHit             = false;
    SetSearchHost(&kUciHost);
    GoResult result = SearchForGo(limits);
    if (limits.ponder) {
        // The ponder search stopped at the hit, at the stop or by its own rules: once
        // the host has sent one of the first two, it goes on or hands back its move.
        std::string line;
        while (pondering && !stopReceived && !quitRequested && ReadUciLine(line))
            HandleUciLineDuringSearch(line);
        if (quitRequested) {
            DropSearch();
            analyzeMode = 0;
        } else {
            result = EndPonderSearch(searchLimits, ponderHit);
        }
    }
    if (untilStop) WaitForStop();
    SetSearchHost(nullptr);
    if (quitRequested) return; // the host has gone: no move is owed
    PrintBestMove(result.best, result.ponder.from != kNoSquare ? &result.ponder : nullptr);
}

void OnQuit(const std::string&) {
    quitRequested = true;
}

void OnNothing(const std::string&) { }

struct UciCommand {
    const char* word;
    void (*handler)(const std::string& arguments);
};

const UciCommand kUciCommands[] = {
    { "uci", OnUci },
    { "isready", OnIsReady },
    { "setoption", OnSetOption },
    { "ucinewgame", OnNewGame },
    { "position", OnPosition },
    { "go", OnGo },
    { "quit", OnQuit },
    { "stop", OnNothing },      // no search is running
    { "ponderhit", OnNothing }, // no search is running
    { "debug", OnNothing },
    { "register", OnNothing },
};

void SplitCommand(const std::string& line, std::string& word, std::string& arguments) {
    const std::string text  = Trimmed(line);
    const size_t      blank = text.find_first_of(" \t");
    word                    = text.substr(0, blank);
    arguments               = blank == std::string::npos ? "" : text.substr(blank + 1);
}

} // namespace

bool IsUciCommand(const char* line) {
    return Trimmed(line) == "uci";
}

bool ReadUciLine(std::string& line) {
    line.clear();
    char piece[kInputPiece + 1];
    bool readAny = false;
    while (ReadInputLine(piece)) {
        readAny           = true;
        const size_t n    = std::strlen(piece);
        const bool   ends = n > 0 && piece[n - 1] == '\n';
        if (line.size() < kMaxUciLine) line.append(piece, ends ? n - 1 : n);
        if (ends) break;
    }
    if (line.size() > kMaxUciLine) line.resize(kMaxUciLine);
    return readAny;
}

void HandleUciLine(const std::string& line) {
    std::string word, arguments;
    SplitCommand(line, word, arguments);
    if (word.empty()) return;
    for (const UciCommand& command : kUciCommands) {
        if (word != command.word) continue;
        command.handler(arguments);
        return;
    }
    PrintInfoString("unknown command '" + word + "'");
}

void HandleUciLineDuringSearch(const std::string& line) {
    std::string word, arguments;
    SplitCommand(line, word, arguments);
    if (word.empty()) return;
    if (word == "stop") {
        stopReceived = true;
        RequestSearchStop();
    } else if (word == "quit") {
        quitRequested = true;
        AbortSearch();
    } else if (word == "isready") {
        std::printf("readyok\n");
    } else if (word == "ponderhit") {
        if (!pondering) return;
        // The expected move came: the search stops at once and goes on as the timed
        // search of the go, its time starting now; one that has already ended gives
        // its move at once. With no limit of its own the search still runs until stop
        // (or the end of input).
        pondering           = false;
        ponderHit           = true;
        searchLimits.ponder = false;
        untilStop           = SearchesUntilStop(searchLimits);
        stopReceived        = !untilStop;
        AbortSearch();
    } else {
        deferredLines.push_back(line);
    }
}

void EnterUci() {
    if (!uciStarted) sinkBeforeUci = SetReportSink(RenderUciReport);
    uciStarted     = true;
    separatorLines = 0; // a UCI host reads nothing but its own lines
}

void StartUci(const char* firstLine) {
    // The banner ends with the terminal's prompt; the replies start on a line of their own.
    std::printf("\n");
    EnterUci();
    HandleUciLine(firstLine);
}

bool RunNextUciLine() {
    if (quitRequested) return false;
    std::string line;
    if (!deferredLines.empty()) {
        line = deferredLines.front();
        deferredLines.pop_front();
    } else if (!ReadUciLine(line)) {
        return false;
    }
    HandleUciLine(line);
    return !quitRequested;
}

void UciLoop(const char* firstLine) {
    StartUci(firstLine);
    while (RunNextUciLine()) { }
    // After quit or at the end of input, with every search given back: the allocation
    // counters show that nothing is left over.
    PrintAllocationCounts();
    EndUciReportLine();
    EndProcess();
}

void ResetUciState() {
    // The front end that spoke before renders the reports again.
    if (uciStarted) SetReportSink(sinkBeforeUci);
    uciStarted  = false;
    gameStarted = quitRequested = stopReceived = untilStop = pondering = ponderHit = false;
    searchLimits                                                                   = GoLimits {};
    deferredLines.clear();
    ResetHostOptions();
}

} // namespace quorvel
