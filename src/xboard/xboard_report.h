// How the xboard front end renders the engine's reports: every text exactly as the
// engine gave it, and a diagnostic of the search after the comment mark that a GUI
// (after the xboard command) shows such lines with.
#pragma once

#include "base/report.h"

namespace quorvel {

inline constexpr const char* kGuiRemarkPrefix = "# "; // a GUI shows such lines as comments

void RenderXboardReport(ReportKind kind, const char* text);

} // namespace quorvel
