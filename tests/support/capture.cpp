/*
 * Redirects at descriptor level, with a flush of stdout before each swap, and reads the file back
 * by path once the original descriptor is restored.
 */
#include "support/capture.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace quorvel::test {

std::string CaptureStdout(const std::function<void()>& run) {
    char      path[] = "/tmp/quorvel-capture-XXXXXX";
    const int file   = mkstemp(path);
    if (file < 0) throw std::runtime_error("cannot create a capture file");
    // Text buffered before the call would otherwise end up in the file and count as captured.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(file, STDOUT_FILENO);
    close(file);
    {
        // Restores the descriptor even when the code under test throws.
        struct Restore {
            int saved;
            ~Restore() {
                // The buffered tail of the output must reach the file before the swap back.
                std::fflush(stdout);
                dup2(saved, STDOUT_FILENO);
                close(saved);
            }
        } restore { saved };
        run();
    }
    std::ifstream in(path, std::ios::binary);
    std::string   text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(path);
    return text;
}

} // namespace quorvel::test
