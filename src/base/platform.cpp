#include "base/platform.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>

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

void EndProcess() {
    std::fflush(stdout);
    if (endByException) throw ProcessEnded {};
    std::exit(0);
}

void AllocationFailed() {
    std::printf("ERROR: malloc van ptr mislukt\n");
    EndProcess();
}

} // namespace quorvel
