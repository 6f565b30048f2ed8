#include "xboard/search_input.h"

#include <cstdio>
#include <cstring>

#include "base/line_reader.h"
#include "base/text.h"
#include "game/pending_lines.h"
#include "game/ponder.h"
#include "game/session.h"
#include "position/game_state.h"
#include "position/move.h"
#include "search/search_host.h"
#include "search/think.h"
#include "xboard/command_loop.h"
#include "xboard/command_words.h"

namespace quorvel {

namespace {

// What the engine hears while it thinks. On its own move, quit, ? and a status
// request act at once, and so do post, nopost, time, otim and result (the game is
// over: the search ends and no move is announced, and the quit that a GUI sends after
// it is heard at once too); every other line is kept for after the move, so that a GUI's commands
// get the replies they always had (pong after the move, as the protocol asks). Behind a kept line
// only ? still acts at once: everything else, quit included, waits its turn, so that a script sent
// in one piece gets the same replies as ever. In analysis there is no move to wait for: a line that
// is not answered at once stops the search, is handled, and the analysis starts again, on the new
// position if the line brought one.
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
    if (IsBlankText(line)) return;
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
        // The end of input (the GUI has closed it, has gone, or no longer reads what
        // the engine prints): the engine's own search stops as on ?, its move is still
        // announced, and the engine ends; analysis ends at once.
        if (analyzeMode)
            AbortSearch();
        else
            RequestSearchStop();
        return;
    }
    char word[kLineBufferSize];
    NextWord(line, word);
    if (!HasPendingLines()) {
        if (IsBlankText(line)) return;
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
    // The end of input, heard again by a search that began after it, and a GUI that
    // has gone while no more lines fit (the output is still watched then).
    if (!stopSearch && (InputEnded() || (PendingLinesFull() && OutputGone()))) HearOneLine();
}

constexpr SearchHost kXboardHost = { HearDuringSearch, nullptr };

} // namespace

void PrintSearchStatus() {
    const SearchProgress p                   = CurrentSearchProgress();
    char                 move[kMoveTextSize] = "";
    if (p.current.from != kNoSquare) FormatCoordinateMove(p.current, move);
    // One write for the whole line, the move (when there is one) after a blank.
    std::printf("stat01: %d %lu %d %d %d%s%s\n", p.elapsedCentiseconds, (unsigned long)p.nodes,
        p.depth, p.movesLeft, p.totalMoves, move[0] ? " " : "", move);
}

void HearInputDuringSearches(bool on) {
    SetSearchHost(on ? &kXboardHost : nullptr);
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

} // namespace quorvel
