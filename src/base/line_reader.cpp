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

// Standard output is watched beside the input: an error or a hang-up there (the host
// has closed the pipe it reads the engine from, or has gone) ends the input as well,
// since nothing the engine says can reach the host any more. Asking for no event
// reports only those conditions. A descriptor that is not open is not watched again.
bool watchOutput = true;

void DropInput() {
    start = end = 0;
    inputEnded  = true;
}

// Waits at most timeoutMs for input; returns whether the input has bytes or its end,
// or the output has gone (the input is then ended).
bool Readable(int timeoutMs) {
    pollfd    watch[2] = { { descriptor, POLLIN, 0 }, { STDOUT_FILENO, 0, 0 } };
    const int count    = watchOutput && descriptor != STDOUT_FILENO ? 2 : 1;
    int       ready    = poll(watch, nfds_t(count), timeoutMs);
    while (ready < 0 && errno == EINTR) ready = poll(watch, nfds_t(count), timeoutMs);
    if (count == 2 && (watch[1].revents & POLLNVAL)) watchOutput = false;
    if (count == 2 && (watch[1].revents & (POLLERR | POLLHUP))) {
        DropInput();
        return true;
    }
    // A failed poll leaves the answer to a read that may wait, which waits or reports
    // the error; one that may not wait reads nothing.
    if (ready < 0) return timeoutMs == kForever;
    return ready > 0 && watch[0].revents != 0;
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
    // Waiting, too, goes through poll, so that the output's end is heard while the
    // engine waits for a command.
    while (!Readable(wait ? kForever : 0))
        if (!wait) return false;
    if (inputEnded) return true;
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

bool OutputGone() {
    if (!watchOutput) return false;
    pollfd watch = { STDOUT_FILENO, 0, 0 };
    if (poll(&watch, 1, 0) <= 0) return false;
    if (watch.revents & POLLNVAL) watchOutput = false;
    if (!(watch.revents & (POLLERR | POLLHUP))) return false;
    DropInput();
    return true;
}

} // namespace quorvel
