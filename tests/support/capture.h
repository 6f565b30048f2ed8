// Captures what a piece of engine code writes to standard output, by pointing the
// stdout descriptor at a temporary file for the duration of a call.
#pragma once

#include <functional>
#include <string>

namespace quorvel::test {

// Runs the function with standard output redirected and returns what it printed.
std::string CaptureStdout(const std::function<void()>& run);

} // namespace quorvel::test
