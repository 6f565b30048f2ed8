// The engine's one output path. The engine's own units never write to standard
// output: they hand every text they have for the user to Report, with its kind, and
// the front end speaking renders it. The xboard command loop writes each text as it
// is, the UCI front end turns its lines into info string lines, and the tools register
// nothing, so that reports are dropped. A text may hold several lines or part of one;
// the texts of one kind follow each other as they came.
#pragma once

#include <cstdint>

namespace quorvel {

enum class ReportKind : uint8_t {
    kRemark,      // what the engine does or read: settings, set-up, its separating empty lines
    kTableReport, // the transposition table's switches, size and statistics
    kThinking,    // a thinking line of the search, or its note on why it stopped
    kGameEnd,     // the game's end on the board: mate or stalemate
    kError,       // an error text: a fault found in the engine or in what it was given
    kDiagnostic,  // a diagnostic of the search, which a GUI shows as a comment
};

// A front end's renderer of reports.
using ReportSink = void (*)(ReportKind kind, const char* text);

// Registers the renderer of the front end speaking (nullptr: reports are dropped, as
// at process start). Returns the renderer registered before.
ReportSink SetReportSink(ReportSink sink);

// Hands a text to the renderer registered, if any.
void Report(ReportKind kind, const char* text);

// The same for a text formatted as printf formats it.
void ReportFormat(ReportKind kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace quorvel
