// The options a UCI host sees: the table size, a button that empties the table,
// the table's keep method and the tunable values of the configuration file under
// their file keys. A value the host sets is kept and laid over the configuration
// file at every new game, so the host's choice wins.
#pragma once

#include <string>

namespace quorvel {

inline constexpr int kDefaultHashMegabytes = 10; // the 19-bit table

extern bool hostOptionsChanged; // an option set since the last new game awaits it

// Prints the option lines of the uci reply.
void PrintUciOptions();

// Handles the words after "setoption": name ... [value ...].
void SetUciOption(const std::string& arguments);

// Lays every value the host has set over the settings (after the configuration file).
void ApplyHostOptions();

// Forgets every value the host has set (in-process drivers between runs).
void ResetHostOptions();

} // namespace quorvel
