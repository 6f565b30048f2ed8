// Small helpers shared by the developer tools.
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace quorvel::tools {

// Sends standard output to /dev/null until the returned descriptor is restored, so
// that the engine's own remarks (empty lines, table reports) stay out of tool output.
inline int SilenceStdout() {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null  = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    return saved;
}

inline void RestoreStdout(int saved) {
    std::fflush(stdout);
    if (saved >= 0) {
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
}

} // namespace quorvel::tools
