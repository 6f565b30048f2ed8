/*
 * Answers the uci command with the option lines and keeps what setoption sends until a game start
 * can use it. The rows of kSettingRows drive both directions: they supply names and ranges for the
 * listing, and they are searched again when a value comes in. An accepted row value goes into
 * hostValues at its row's index, and hostOptionsChanged makes the next position command start a
 * new game. That start reads the configuration file first and calls ApplyHostOptions afterwards,
 * so the host's values overwrite the file's. The book options bypass these arrays and write their
 * globals directly.
 */
#include "uci/uci_options.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "base/settings_registry.h"
#include "base/table_sizes.h"
#include "base/text.h"
#include "game/book_play.h"
#include "hash/trans_table.h"
#include "uci/uci_output.h"

namespace quorvel {

// Raised by options that need a new game and lowered by ApplyHostOptions, so several setoption
// lines in a row cost a single game start.
bool hostOptionsChanged;

namespace {

constexpr const char* kClearHashName = "Clear Hash";
constexpr const char* kKeepName      = "Keep Method"; // the combo of the keep-choice rows
constexpr const char* kPonderName    = "Ponder";      // the host decides when to ponder
constexpr const char* kOwnBookName   = "OwnBook";
constexpr const char* kBookFileName  = "Book File";
constexpr const char* kEmptyString   = "<empty>"; // how UCI writes an empty string value

// What the host has set, by registry row: the value each row takes at a new game.
int32_t hostValues[kSettingRowCount];
// A separate flag is needed because 0 is a real value: a keep-choice row that was not chosen
// stores 0 and must still override the configuration file.
bool    hostValueSet[kSettingRowCount];

bool SameName(const std::string& a, const char* b) {
    // Equal lengths are required first, which keeps b[i] inside b in the loop.
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i]))
            != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Splits "name N... value V..." into the name and the value (empty when none).
void SplitNameValue(const std::string& arguments, std::string& name, std::string& value) {
    // The added blanks let the keywords match at either end: "name Book File value" still contains
    // " value " and yields an empty value. The first " value " splits the text, so a later one
    // belongs to the value.
    std::string text = " " + Trimmed(arguments) + " ";
    name.clear();
    value.clear();
    if (text.rfind(" name ", 0) != 0) return;
    // Five characters are " name"; the blank after it stays, so the marker is found even when no
    // name stands before it.
    text                = text.substr(5);
    const size_t marker = text.find(" value ");
    if (marker == std::string::npos) {
        name = Trimmed(text);
        return;
    }
    name  = Trimmed(text.substr(0, marker));
    value = Trimmed(text.substr(marker + 6));
}

// Writes out once the range check has passed, so a refused value leaves the caller's variable
// alone.
bool ReadSpin(const std::string& value, int32_t minimum, int32_t maximum, int32_t& out) {
    int32_t v = 0;
    if (!ParseInt(value.c_str(), v) || v < minimum || v > maximum) return false;
    out = v;
    return true;
}

void ClearTable() {
    ClearTransTable();
    PrintInfoString("transposition table cleared");
}

// The default a host sees: the value the setting has when a game starts.
int32_t HostDefault(const SettingRow& row) {
    return row.lastsOneGame ? row.gameValue : row.start;
}

// The reply to a value outside the option's range (or no number at all).
void RefuseRange(const UciOffer& offer, const char* unit, const std::string& value) {
    PrintInfoString(std::string(offer.name) + " takes " + std::to_string(offer.minimum) + " to "
        + std::to_string(offer.maximum) + unit + ", not '" + value + "'");
}

// The combo of the keep-choice rows: the chosen one set, the others clear.
void ChooseKeepMethod(const std::string& value) {
    const SettingRow* chosen = nullptr;
    for (const SettingRow& row : kSettingRows)
        if (row.uci.form == UciForm::kKeepChoice && SameName(value, row.uci.name)) chosen = &row;
    // An unknown choice returns before the arrays are touched, so an earlier choice stays in
    // force.
    if (chosen == nullptr) {
        PrintInfoString("Keep Method has no choice '" + value + "'");
        return;
    }
    // The rows not chosen are marked as set too; otherwise a method switched on by the
    // configuration file would stay on beside the chosen one.
    for (int i = 0; i < kSettingRowCount; ++i) {
        if (kSettingRows[i].uci.form != UciForm::kKeepChoice) continue;
        hostValues[i]   = &kSettingRows[i] == chosen ? 1 : 0;
        hostValueSet[i] = true;
    }
    hostOptionsChanged = true;
}

} // namespace

void PrintUciOptions() {
    for (const SettingRow& row : kSettingRows)
        if (row.uci.form == UciForm::kTableSize)
            std::printf("option name %s type spin default %d min %d max %d\n", row.uci.name,
                kDefaultHashMegabytes, row.uci.minimum, row.uci.maximum);
    std::printf("option name %s type button\n", kClearHashName);
    std::printf("option name %s type check default false\n", kPonderName);
    std::printf("option name %s type check default %s\n", kOwnBookName,
        bookFileName.empty() ? "false" : "true");
    std::printf("option name %s type string default %s\n", kBookFileName,
        bookFileName.empty() ? kEmptyString : bookFileName.c_str());
    std::printf("option name %s type combo default", kKeepName);
    // The default is pieced together from the rows, so the line names one default only while
    // exactly one keep-choice row has a non-zero HostDefault.
    for (const SettingRow& row : kSettingRows)
        if (row.uci.form == UciForm::kKeepChoice && HostDefault(row) != 0)
            std::printf(" %s", row.uci.name);
    for (const SettingRow& row : kSettingRows)
        if (row.uci.form == UciForm::kKeepChoice) std::printf(" var %s", row.uci.name);
    std::printf("\n");
    for (const SettingRow& row : kSettingRows)
        if (row.uci.form == UciForm::kSpin)
            std::printf("option name %s type spin default %d min %d max %d\n", row.uci.name,
                HostDefault(row), row.uci.minimum, row.uci.maximum);
}

void SetUciOption(const std::string& arguments) {
    std::string name, value;
    SplitNameValue(arguments, name, value);
    // The fixed names are compared before the registry rows, so they win over a row of the same
    // name.
    if (SameName(name, kClearHashName)) {
        ClearTable();
        return;
    }
    if (SameName(name, kPonderName)) return;
    if (SameName(name, kOwnBookName)) {
        if (SameName(value, "true") || SameName(value, "false")) {
            ownBookEnabled     = SameName(value, "true");
            hostOptionsChanged = true;
        } else {
            PrintInfoString("OwnBook is true or false, not '" + value + "'");
        }
        return;
    }
    if (SameName(name, kBookFileName)) {
        bookFileName       = value == kEmptyString ? "" : value;
        hostOptionsChanged = true;
        return;
    }
    if (SameName(name, kKeepName)) {
        ChooseKeepMethod(value);
        return;
    }
    for (int i = 0; i < kSettingRowCount; ++i) {
        const SettingRow& row = kSettingRows[i];
        if (row.uci.form == UciForm::kNone || row.uci.form == UciForm::kKeepChoice
            || !SameName(name, row.uci.name))
            continue;
        const bool megabytes = row.uci.form == UciForm::kTableSize;
        int32_t    v         = 0;
        if (!ReadSpin(value, row.uci.minimum, row.uci.maximum, v)) {
            RefuseRange(row.uci, megabytes ? " MB" : "", value);
            return;
        }
        // The field takes the table size in bits, so the megabytes are converted here; the default
        // of 10 MB, for example, stands for the 19-bit table.
        hostValues[i]   = megabytes ? TableBitsFitting(v, 0) : v;
        // Recorded even for a row that takes effect at once, so that the value is laid over the
        // configuration file again at later game starts.
        hostValueSet[i] = true;
        // Analysis hosts change the number of lines between searches of one position:
        // such a value holds from the next go and starts no new game.
        if (row.uciAtOnce)
            settings.*row.field = v;
        else
            hostOptionsChanged = true;
        return;
    }
    PrintInfoString("unknown option '" + name + "'");
}

void ApplyHostOptions() {
    for (int i = 0; i < kSettingRowCount; ++i)
        if (hostValueSet[i]) settings.*kSettingRows[i].field = hostValues[i];
    // Lowered here so that the next position command does not start another game for the same
    // options.
    hostOptionsChanged = false;
}

void ResetHostOptions() {
    // The old numbers stay in hostValues, where ApplyHostOptions skips them while the flag is
    // clear.
    for (bool& set : hostValueSet) set = false;
    hostOptionsChanged = false;
}

} // namespace quorvel
