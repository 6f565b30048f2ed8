/*
 * Settles which opening book is open and whether a move is taken from it. PrepareBook opens or
 * closes the file, and ProbeBook then answers only while the book is ready, letting
 * BookChoiceAtRandom pick the manner of choice. The random toggle and the depth flag are globals
 * that last until ForgetBookRequests clears them.
 */
#include "game/book_play.h"

#include <filesystem>

#include "base/report.h"
#include "base/settings.h"
#include "position/game_state.h"
#include "search/clock.h"

namespace quorvel {

std::string bookFileName;
bool        ownBookEnabled   = true;
int         bookRandomToggle = kRandomNotSent;
bool        fixedDepthAsked;

namespace {

const char* FaultText(BookState state) {
    switch (state) {
    case BookState::kUnreadable:
        return "cannot be read";
    case BookState::kNoEntries:
        return "holds no entries";
    case BookState::kTruncated:
        return "is not a whole number of 16-byte entries";
    case BookState::kUnsorted:
        return "does not list its entries in the order of their keys";
    default:
        return "";
    }
}

} // namespace

std::string DefaultBookFile() {
    // Passing an error code makes a failed lookup return false instead of throwing, so it counts
    // as no book.
    std::error_code ec;
    return std::filesystem::exists(kDebianBookPath, ec) ? kDebianBookPath : "";
}

void PrepareBook() {
    const std::string wanted = ownBookEnabled ? bookFileName : "";
    if (wanted.empty()) {
        CloseBook();
        return;
    }
    // Any state but kNone settles this path, faults included, so the same file is neither reopened
    // nor reported again.
    if (wanted == CurrentBookPath() && CurrentBookState() != BookState::kNone) return;
    const BookState state = OpenBook(wanted);
    if (state == BookState::kReady)
        ReportFormat(ReportKind::kRemark, "\n[quorvel] opening book %s: %llu entries\n",
            wanted.c_str(), (unsigned long long)BookEntryCount());
    else
        ReportFormat(ReportKind::kRemark, "\n[quorvel] no opening book: the file %s %s\n",
            wanted.c_str(), FaultText(state));
}

void ForgetBookRequests() {
    bookRandomToggle = kRandomNotSent;
    fixedDepthAsked  = false;
}

void ToggleBookRandom() {
    // From kRandomNotSent (-1) the first command gives 1, the next 0, then 1 again; -1 comes back
    // only through ForgetBookRequests.
    bookRandomToggle = bookRandomToggle == 1 ? 0 : 1;
}

bool BookChoiceAtRandom() {
    if (bookRandomToggle != kRandomNotSent) return bookRandomToggle == 1;
    return settings.bookBest == 0;
}

bool ProbeBook(BookMove& chosen, uint32_t& totalWeight) {
    if (CurrentBookState() != BookState::kReady) return false;
    const std::vector<BookMove> moves = BookMovesHere();
    // Set only past the ready test: after the early return the caller's value is unchanged.
    // Weights 30 and 10 give 40.
    totalWeight                       = 0;
    for (const BookMove& m : moves) totalWeight += m.weight;
    return ChooseBookMove(moves, BookChoiceAtRandom(), chosen);
}

bool XboardTurnMayUseBook() {
    return !analyzeMode && !fixedDepthAsked
        && (budgetSource == BudgetSource::kClock || budgetSource == BudgetSource::kNone);
}

void PrintXboardBookLine(const BookMove& chosen, uint32_t totalWeight) {
    if (!settings.showThinking) return;
    char text[kMoveTextSize];
    FormatMoveText(chosen.move, text);
    // The zeros fill xboard's ply, score, time and node fields, as no search ran.
    ReportFormat(ReportKind::kThinking, " 0 0 0 0 %s (book move, weight %u of %u)\n", text,
        unsigned(chosen.weight), unsigned(totalWeight));
}

} // namespace quorvel
