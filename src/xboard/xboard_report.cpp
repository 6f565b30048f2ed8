/*
 * Writes each report to stdout with no newline added, prefixing a diagnostic only while xboardMode
 * is set.
 */
#include "xboard/xboard_report.h"

#include <cstdio>

#include "game/session.h"

namespace quorvel {

void RenderXboardReport(ReportKind kind, const char* text) {
    if (kind == ReportKind::kDiagnostic && xboardMode) std::fputs(kGuiRemarkPrefix, stdout);
    std::fputs(text, stdout);
}

} // namespace quorvel
