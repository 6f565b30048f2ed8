/*
 * Passes texts to one process-wide callback, first formatting printf-style ones at their full
 * length; without a callback they are dropped unformatted.
 */
#include "base/report.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace quorvel {

namespace {
ReportSink reportSink = nullptr; // the renderer of the front end speaking
} // namespace

ReportSink SetReportSink(ReportSink sink) {
    const ReportSink before = reportSink;
    reportSink              = sink;
    return before;
}

void Report(ReportKind kind, const char* text) {
    if (reportSink != nullptr) reportSink(kind, text);
}

void ReportFormat(ReportKind kind, const char* format, ...) {
    if (reportSink == nullptr) return;
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    // The measuring pass uses up arguments, so the writing pass needs its own copy.
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    if (length < 0) {
        va_end(again);
        return;
    }
    std::string text(size_t(length), '\0');
    // For a length of 2 the size passed is 3: the closing NUL lands on the string's own
    // terminator.
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    reportSink(kind, text.c_str());
}

} // namespace quorvel
