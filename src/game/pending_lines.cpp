/*
 * Buffers input lines in a fixed ring in arrival order: they enter at the tail and leave from the
 * head, and reading falls through to the input only once the ring is empty.
 */
#include "game/pending_lines.h"

#include <cstring>

#include "base/line_reader.h"

namespace quorvel {

namespace {
char pending[kMaxPendingLines][kLineBufferSize]; // a ring of kept lines
int  first;                                      // the oldest kept line
int  count;                                      // how many are kept
} // namespace

bool KeepLine(const char* line) {
    if (count == kMaxPendingLines) return false;
    // The tail wraps: with first at 250 and count at 10, the line goes into slot 4.
    char* slot = pending[(first + count) % kMaxPendingLines];
    std::strncpy(slot, line, kLineBufferSize - 1);
    slot[kLineBufferSize - 1] = '\0';
    ++count;
    return true;
}

bool HasPendingLines() {
    return count != 0;
}

bool PendingLinesFull() {
    return count == kMaxPendingLines;
}

bool NextCommandLine(char line[kLineBufferSize]) {
    if (count == 0) return ReadInputLine(line);
    std::memcpy(line, pending[first], kLineBufferSize);
    first = (first + 1) % kMaxPendingLines;
    --count;
    return true;
}

void ClearPendingLines() {
    first = count = 0;
}

} // namespace quorvel
