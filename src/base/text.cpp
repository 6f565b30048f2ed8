/*
 * Tests text for blankness with isspace and trims it with a fixed set of four characters.
 */
#include "base/text.h"

#include <cctype>

namespace quorvel {

namespace {
constexpr const char* kTrimmedCharacters = " \t\r\n";
} // namespace

bool IsBlankText(const char* text) {
    // The cast is needed because isspace is undefined for a negative char.
    for (const char* p = text; *p; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p))) return false;
    return true;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(kTrimmedCharacters);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(kTrimmedCharacters) - first + 1);
}

} // namespace quorvel
