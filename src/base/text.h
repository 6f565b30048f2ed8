// Small tests and edits of text that both front ends and the start-up share.
#pragma once

#include <string>

namespace quorvel {

// Whether the text holds nothing but white space (or nothing at all).
bool IsBlankText(const char* text);

// The text without the blanks, tabs, carriage returns and line feeds around it.
std::string Trimmed(const std::string& text);

} // namespace quorvel
