// The engine's contact with the operating system: the clock, the seconds value
// that seeds the keys, the interrupt handler, the standard streams, opening a text
// file safely and the end of the process. Tests and tools pin the clock here; input is the line
// reader's.
#pragma once

#include <cstdint>
#include <cstdio>

namespace quorvel {

// The clock that deadlines and elapsed times are read from, in whole seconds * 1000 +
// milliseconds: a monotonic clock from an arbitrary start, never the calendar time.
int64_t NowMs();

// The same clock in seconds with millisecond resolution.
double WallSeconds();

// The current time in whole seconds, as the key generator is seeded with; a value
// pinned with PinSeedSeconds is returned instead.
int64_t SeedSeconds();

// Makes SeedSeconds return the given value from now on (tools, tests).
void PinSeedSeconds(int64_t seconds);

// A seed for the choice among book moves, different in every process.
uint64_t ChoiceSeed();

// Removes the buffers of both standard streams.
void MakeStreamsUnbuffered();

// Installs OnInterrupt for SIGINT.
void InstallInterruptHandler();

// Writing to a host that has gone fails instead of ending the process: the engine
// hears that its output has gone at the next poll of its input, and ends by itself.
void IgnoreBrokenPipe();

// The SIGINT handler: it only installs itself again.
void OnInterrupt(int signalNumber);

// What OpenRegularFile found at a path.
enum class FileCheck {
    kOpened,     // a regular file, opened for reading
    kMissing,    // nothing there (or a path through something that is no directory)
    kNotRegular, // a directory, a FIFO, a device or a socket: never read
    kUnreadable, // a regular file that cannot be opened (openError says why)
    kTooLarge,   // a regular file of more than the allowed bytes
};

// Opens the file for reading only when it is a regular file of at most maxBytes; the
// check follows symbolic links. Opening never waits (a FIFO without a writer included).
// Returns the open file for kOpened, nullptr otherwise; openError receives errno
// when the open failed.
FILE* OpenRegularFile(const char* path, long maxBytes, FileCheck& check, int& openError);

// Ends the process with status 0 after flushing output. When ending by exception is
// switched on (in-process test drivers), throws ProcessEnded instead.
[[noreturn]] void EndProcess();

// Prints the allocation failure message and ends the process.
[[noreturn]] void AllocationFailed();

struct ProcessEnded { };
extern bool endByException;

} // namespace quorvel
