#include "uci/uci_loop.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <sstream>

#include "base/line_reader.h"
#include "base/platform.h"
#include "base/settings.h"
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

constexpr size_t      kMaxUciLine   = 65536;
constexpr size_t      kMaxKeptLines = 256; // lines kept from one search at most
constexpr const char* kAuthor       = "Orlavin";

bool                    gameStarted;   // a new game has been prepared
bool                    quitRequested; // quit arrived; the process ends after the search
bool                    stopReceived;  // stop arrived during the current search
bool                    untilStop;     // the current search ends only by stop (or the hit)
bool                    pondering;     // the current search ponders until ponderhit or stop
GoLimits                searchLimits;  // the limits of the current search
bool                    uciStarted;    // the UCI front end renders the reports
ReportSink              sinkBeforeUci; // the renderer registered before it
std::deque<std::string> deferredLines; // lines that arrived during a search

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

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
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

// Input during a search: a whole line is read and handled. The end of input stops a
// search that only stop could end and leaves a limited one to finish; either gives
// its move.
void HearDuringSearch() {
    std::string line;
    if (!ReadUciLine(line)) {
        if (untilStop) {
            stopReceived = true;
            RequestSearchStop();
        }
        return;
    }
    HandleUciLineDuringSearch(line);
}

constexpr SearchHost kUciHost = { HearDuringSearch, ReportUciVariation };

void OnGo(const std::string& arguments) {
    if (!gameStarted) StartGame();
    const GoLimits limits = ReadGoLimits(arguments);
    searchLimits          = limits;
    stopReceived          = false;
    untilStop             = SearchesUntilStop(limits);
    pondering             = limits.ponder;
    SetSearchHost(&kUciHost);
    const GoResult result = SearchForGo(limits);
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
        // The expected move came: the same search goes on, timed from now; one that
        // has already ended gives its move at once. With no limit of its own the
        // search still runs until stop (or the end of input).
        pondering           = false;
        searchLimits.ponder = false;
        untilStop           = SearchesUntilStop(searchLimits);
        stopReceived        = !untilStop;
        ApplyPonderHit(searchLimits);
    } else if (deferredLines.size() < kMaxKeptLines) {
        deferredLines.push_back(line);
    } else {
        PrintInfoString(
            "too many lines during the search; left out: " + line.substr(0, kInputPiece));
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
    gameStarted = quitRequested = stopReceived = untilStop = pondering = false;
    searchLimits                                                       = GoLimits {};
    deferredLines.clear();
    ResetHostOptions();
}

} // namespace quorvel
