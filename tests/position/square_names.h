// Square names for the tests: "e4" -> the board index of e4.
#pragma once

#include <string>

#include "position/board.h"

namespace quorvel::test {

inline Square Sq(const std::string& name) {
    return MakeSquare(name[0] - 'a' + 1, name[1] - '0');
}

} // namespace quorvel::test
