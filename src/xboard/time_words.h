// The words that set the limits of the engine's searches: level (moves, base time
// and increment of the time control), time (the engine's clock), st (a fixed time per
// move) and sd (a depth limit). otim, the opponent's clock, changes nothing.
#pragma once

namespace quorvel {

bool OnLevel(const char* line);
bool OnTime(const char* line);
bool OnSt(const char* line);
bool OnSd(const char* line);

} // namespace quorvel
