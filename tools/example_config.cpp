// Prints the example configuration file (doc/quorvel.ini) from the registry of
// settings: the introduction, then a heading for every section of the registry and,
// for every row with a key, its paragraph and its entry with the value that changes
// nothing. `cmake --build build --target example-config` writes the file; a test
// checks that the file in the repository is what this prints.
#include <cstdio>
#include <string>

#include "base/settings_registry.h"

namespace {

using namespace quorvel;

constexpr const char* kIntroduction
    = "Example configuration file for the Quorvel chess engine\n"
      "=======================================================\n"
      "\n"
      "Copy this file into the directory the engine runs in (the working directory\n"
      "that your GUI starts it in, for example the directory given to xboard with\n"
      "-fd) under the name quorvel.ini, and edit the values you want to change.\n"
      "As shipped it changes nothing: every entry below holds the engine's built-in\n"
      "value, so the engine plays exactly as it does without a configuration file.\n"
      "\n"
      "The engine reads the file at the start of every game (the \"new\" command, or\n"
      "the first \"go\"), so an edit takes effect at the next game without a restart.\n"
      "It prints one line for every entry whose value is not 0.\n"
      "\n"
      "The format: an entry is an asterisk followed by a key and a value, separated\n"
      "by blanks or line ends. Everything else in the file is commentary and is\n"
      "ignored, so commentary must never contain an asterisk. Keys are case\n"
      "sensitive and unknown keys are skipped without a word. Values are whole\n"
      "numbers; a value that is no number counts as 0. When a key appears twice,\n"
      "the later entry wins. Scores and material values are in the engine's units,\n"
      "in which a pawn is worth 80 unless pawn_value says otherwise.\n";

// The value whose entry leaves the setting as a game without the file would have it.
int32_t NeutralValue(const SettingRow& row) {
    switch (row.kind) {
    case KeyKind::kValue:
    case KeyKind::kBounded:
    case KeyKind::kResignCount:
        return row.start; // stored always, so the entry must restore the start value
    case KeyKind::kResignScore:
        return row.start / row.scale;
    case KeyKind::kTimeShare:
        return row.gameValue; // the reading sets the game value before the entries
    case KeyKind::kNone:
    case KeyKind::kSwitch:
    case KeyKind::kResignSwitch:
    case KeyKind::kTableSize:
        break;
    }
    return 0; // a switch or a size of 0 leaves the setting as it is
}

} // namespace

int main() {
    std::string text = kIntroduction;
    for (const SettingRow& row : kSettingRows) {
        if (row.key == nullptr) continue;
        if (row.section != nullptr)
            text += std::string("\n\n") + row.section + "\n"
                + std::string(std::char_traits<char>::length(row.section), '-') + "\n";
        if (row.help != nullptr) {
            text += "\n";
            if (row.help[0] != '\0') text += std::string(row.help) + "\n\n";
        }
        text += std::string("*") + row.key + " " + std::to_string(NeutralValue(row)) + "\n";
    }
    std::fputs(text.c_str(), stdout);
    return 0;
}
