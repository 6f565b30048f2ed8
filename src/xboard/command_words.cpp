/*
 * Scans command lines in place with a moving pointer: words end at whitespace, and the pointer
 * returned after one word is where the next read starts. Numbers are parsed from the text behind
 * the first word.
 */
#include "xboard/command_words.h"

#include <cctype>
#include <cstring>

#include "base/settings.h"

namespace quorvel {

namespace {
// The characters no move word holds: a line with any of them is no move.
constexpr const char* kNonMoveCharacters = "ijklmopstuvwxyz90";
} // namespace

const char* AfterFirstWord(const char* line) {
    const char* p = line;
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

const char* NextWord(const char* text, char out[kLineBufferSize]) {
    out[0]        = '\0';
    const char* p = text;
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    int n = 0;
    // One byte is kept for the terminator; a longer word is cut, and the returned pointer stands
    // at its remainder.
    while (*p && !std::isspace(static_cast<unsigned char>(*p)) && n < kLineBufferSize - 1)
        out[n++] = *p++;
    out[n] = '\0';
    return p;
}

int ReadNumbers(const char* line, int32_t* values[], int count) {
    const char* p = AfterFirstWord(line);
    for (int i = 0; i < count; ++i) {
        int32_t v;
        if (!ParseInt(p, v)) return i;
        *values[i] = v;
        while (std::isspace(static_cast<unsigned char>(*p))) ++p;
        // Steps over the number just parsed, sign included, so 12-3 gives 12 and then -3.
        if (*p == '+' || *p == '-') ++p;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    }
    return count;
}

bool ReadNumber(const char* line, int32_t& value) {
    int32_t* targets[1] = { &value };
    return ReadNumbers(line, targets, 1) == 1;
}

void FirstWord(const char* line, char word[kLineBufferSize]) {
    NextWord(line, word);
}

bool IsMoveLine(const char* line) {
    // The entire line is tested, arguments too: e7e8q passes, while hint fails on its i.
    return std::strpbrk(line, kNonMoveCharacters) == nullptr;
}

bool IsWord(const char* word, const char* command) {
    return std::strcmp(word, command) == 0;
}

} // namespace quorvel
