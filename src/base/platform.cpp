#include "base/platform.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "base/memory_marks.h"
#include "base/report.h"

#include <sys/mman.h>

namespace quorvel {

bool endByException = false;

namespace {
bool    seedPinned    = false;
int64_t pinnedSeconds = 0;
} // namespace

// The steady clock: a step of the system clock (a time server's correction, a date
// set by hand) must not stretch a search past its deadline or cut it short.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double WallSeconds() {
    const int64_t ms = NowMs();
    return double(ms / 1000) + double(ms % 1000) / 1000.0;
}

uint64_t ChoiceSeed() {
    std::random_device source;
    return (uint64_t(source()) << 32) ^ source();
}

int64_t SeedSeconds() {
    return seedPinned ? pinnedSeconds : int64_t(std::time(nullptr));
}

void PinSeedSeconds(int64_t seconds) {
    seedPinned    = true;
    pinnedSeconds = seconds;
}

void MakeStreamsUnbuffered() {
    std::setbuf(stdout, nullptr);
    std::setbuf(stdin, nullptr);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
}

void OnInterrupt(int signalNumber) {
    std::signal(signalNumber, OnInterrupt);
}

void InstallInterruptHandler() {
    std::signal(SIGINT, OnInterrupt);
}

void IgnoreBrokenPipe() {
    std::signal(SIGPIPE, SIG_IGN);
}

// The file is opened before it is examined, so that what is examined is what is read;
// the open does not wait, since a FIFO opened for reading would otherwise wait for a
// writer. Only then is the kind known, and anything but a regular file is closed again.
FILE* OpenRegularFile(const char* path, long maxBytes, FileCheck& check, int& openError) {
    openError         = 0;
    struct stat found = {};
    const int   fd    = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        openError = errno;
        if (openError == ENOENT || openError == ENOTDIR)
            check = FileCheck::kMissing;
        else if (stat(path, &found) == 0 && !S_ISREG(found.st_mode))
            check = FileCheck::kNotRegular; // a socket, or a device without a driver
        else
            check = FileCheck::kUnreadable;
        return nullptr;
    }
    check = FileCheck::kOpened;
    if (fstat(fd, &found) != 0)
        check = FileCheck::kUnreadable;
    else if (!S_ISREG(found.st_mode))
        check = FileCheck::kNotRegular;
    else if (found.st_size > maxBytes)
        check = FileCheck::kTooLarge;
    FILE* file = check == FileCheck::kOpened ? fdopen(fd, "r") : nullptr;
    if (file == nullptr) {
        if (check == FileCheck::kOpened) {
            openError = errno;
            check     = FileCheck::kUnreadable;
        }
        close(fd);
    }
    return file;
}

void EndProcess() {
    std::fflush(stdout);
    if (endByException) throw ProcessEnded {};
    std::exit(0);
}

namespace {

constexpr size_t kHugePageBytes = size_t(2) << 20;

size_t RoundedToHugePages(size_t bytes) {
    return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

} // namespace

// An anonymous mapping is zeroed by the system and reaches physical memory only where
// it is touched, as a calloc of this size would. One huge page more than needed is
// mapped so that an aligned start can be cut out of it; the rest is unmapped again.
// Under the address sanitizer the block comes from calloc, whose bounds it checks.
void* AllocateLargeBlock(size_t bytes) {
    if (bytes == 0) return nullptr;
#if defined(QUORVEL_ADDRESS_SANITIZER)
    return std::calloc(bytes, 1);
#endif
    const size_t size   = RoundedToHugePages(bytes);
    const size_t mapped = size + kHugePageBytes;
    if (size < bytes || mapped < size) return nullptr;
    void* const raw
        = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start   = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    if (aligned > start) munmap(raw, aligned - start);
    if (start + mapped > aligned + size)
        munmap(reinterpret_cast<void*>(aligned + size), start + mapped - aligned - size);
    void* const block = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
    madvise(block, size, MADV_HUGEPAGE); // only advice: without huge pages it stays as it is
#endif
    return block;
}

void ReleaseLargeBlock(void* block, size_t bytes) {
#if defined(QUORVEL_ADDRESS_SANITIZER)
    std::free(block);
    return;
#endif
    if (block != nullptr) munmap(block, RoundedToHugePages(bytes));
}

void AllocationFailed() {
    Report(ReportKind::kError, "ERROR: malloc van ptr mislukt\n");
    EndProcess();
}

bool InputIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

} // namespace quorvel
