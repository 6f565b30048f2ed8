#include "base/line_reader.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace quorvel {

namespace {

constexpr int kBufferSize   = 4096; // bytes read ahead at most
constexpr int kNoDescriptor = -1;

FILE* source     = stdin;
int   descriptor = STDIN_FILENO;
char  buffer[kBufferSize];
int   start       = 0;     // first unread byte
int   end         = 0;     // one past the last buffered byte
bool  inputEnded  = false; // the source has no more bytes
bool  endReported = false; // ReadInputLine has returned false

// Length of the piece at the head of the buffer, or 0 while no whole piece is there:
// up to and including a line feed, or 255 characters, or what is left at the end.
int PieceLength() {
    const int   length = end - start;
    const int   span   = length < kInputPiece ? length : kInputPiece;
    const void* feed   = std::memchr(buffer + start, '\n', size_t(span));
    if (feed != nullptr) return int(static_cast<const char*>(feed) - (buffer + start)) + 1;
    if (length >= kInputPiece) return kInputPiece;
    return inputEnded ? length : 0;
}

constexpr int kForever = -1; // poll timeout: wait as long as it takes

bool Readable(int timeoutMs) {
    pollfd watch = { descriptor, POLLIN, 0 };
    return poll(&watch, 1, timeoutMs) > 0;
}

bool IsWouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

// Reads more bytes behind the buffered ones; waits for them only when wait is set.
// Returns whether it found more bytes or the end.
bool Fill(bool wait) {
    if (inputEnded) return false;
    if (start > 0) {
        std::memmove(buffer, buffer + start, size_t(end - start));
        end -= start;
        start = 0;
    }
    const size_t room = size_t(kBufferSize - end);
    if (descriptor == kNoDescriptor) {
        const size_t n = std::fread(buffer + end, 1, room, source);
        end += int(n);
        if (n == 0) inputEnded = true;
        return true;
    }
    if (!wait && !Readable(0)) return false;
    ssize_t n = read(descriptor, buffer + end, room);
    // A signal, or a descriptor left non-blocking by whoever started us: try again
    // (after waiting for it, when waiting is allowed).
    while (n < 0 && (errno == EINTR || (IsWouldBlock() && wait && Readable(kForever))))
        n = read(descriptor, buffer + end, room);
    if (n < 0 && IsWouldBlock()) return false;
    if (n <= 0)
        inputEnded = true; // end of input, or an error that ends it as well
    else
        end += int(n);
    return true;
}

} // namespace

void SetEngineInput(FILE* stream) {
    source     = stream;
    descriptor = stream == nullptr ? kNoDescriptor : fileno(stream);
    start = end = 0;
    inputEnded  = stream == nullptr;
    endReported = false;
}

bool ReadInputLine(char line[kInputPiece + 1]) {
    line[0] = '\0';
    int length;
    while ((length = PieceLength()) == 0 && !inputEnded) Fill(true);
    if (length == 0) {
        endReported = true;
        return false;
    }
    std::memcpy(line, buffer + start, size_t(length));
    line[length] = '\0';
    start += length;
    return true;
}

bool InputWaiting() {
    while (PieceLength() == 0 && Fill(false)) { }
    return PieceLength() != 0 || (inputEnded && !endReported);
}

bool InputEnded() {
    return endReported;
}

} // namespace quorvel
