// The words of an xboard command line: the first word, the text after it, the
// numbers after it as the protocol writes them, and whether a line is a move.
#pragma once

#include <cstdint>

#include "game/session.h"

namespace quorvel {

// The text after the first blank-delimited word of the line.
const char* AfterFirstWord(const char* line);

// Copies the next blank-delimited word of text into out (cleared first); returns the
// text after it.
const char* NextWord(const char* text, char out[kLineBufferSize]);

// Copies the first blank-delimited word of the line into word (empty when none).
void FirstWord(const char* line, char word[kLineBufferSize]);

// Reads the integers after the first word, as a scanf format of %d fields would: the
// fields are filled in order, each starting right after the digits of the one before,
// until one does not parse ("level 40 0:30 0" fills only the first two). Returns how
// many were read.
int ReadNumbers(const char* line, int32_t* values[], int count);

// The first integer after the first word; value is left alone when there is none.
bool ReadNumber(const char* line, int32_t& value);

// Whether the word is the command.
bool IsWord(const char* word, const char* command);

// Whether the line goes to move input when no command word takes it: it holds none of
// the characters that no move word contains.
bool IsMoveLine(const char* line);

} // namespace quorvel
