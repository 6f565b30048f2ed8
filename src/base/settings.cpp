#include "base/settings.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/platform.h"
#include "base/report.h"
#include "base/settings_registry.h"
#include "base/table_sizes.h"

namespace quorvel {

constexpr Settings kStartSettings     = StartSettings();
Settings           settings           = kStartSettings;
int32_t            lastUseResignValue = 0;

namespace {

// The row's announcement for v, ending in " (default)" when v is the row's mark.
void Announce(const SettingRow& row, int32_t v) {
    ReportFormat(ReportKind::kRemark, row.announcement, v);
    if (row.defaultMark != kNoDefaultMark)
        Report(ReportKind::kRemark, v == row.defaultMark ? " (default)\n" : "\n");
}

// A size in megabytes from the table of sizes sets the table and stops the memory
// command. Any other size changes nothing, so the table that follows is the one in
// force: the default (the size 32 gives) unless the command line, the memory command
// or an earlier entry chose another.
void ApplyTableSize(const SettingRow& row, int32_t v) {
    if (v == 0) return;
    Announce(row, v);
    const int bits = TableBitsNamed(v);
    if (bits != 0) {
        settings.*row.field           = bits;
        settings.memoryCommandAllowed = 0;
        return;
    }
    Report(ReportKind::kRemark, "[quorvel] hash size selected not supported\n");
    if (settings.*row.field == 0)
        Report(ReportKind::kRemark, "[quorvel] using default 32mb hash size\n");
    else
        ReportFormat(ReportKind::kRemark,
            "[quorvel] keeping the hash size in force (%lu entries)\n", 1UL << settings.*row.field);
}

// Applies the number v of a key to the row's setting, as the row's kind says.
void ApplyRow(const SettingRow& row, int32_t v) {
    int32_t& field = settings.*row.field;
    switch (row.kind) {
    case KeyKind::kNone:
        break;
    case KeyKind::kValue:
        field = v;
        if (v != 0) Announce(row, v);
        break;
    case KeyKind::kBounded:
        // Pawn values divide the table scaling and are doubled once by the census, so
        // only the row's range is taken; anything else keeps the value in force.
        if (v < row.minimum || v > row.maximum) {
            ReportFormat(ReportKind::kRemark, row.refusal, v, row.minimum, row.maximum, field);
            break;
        }
        field = v;
        Announce(row, v);
        break;
    case KeyKind::kResignSwitch:
        lastUseResignValue = v;
        [[fallthrough]];
    case KeyKind::kSwitch:
        if (v == 0) break;
        field = 1;
        Announce(row, v);
        break;
    case KeyKind::kResignScore:
        if (v == 0 || lastUseResignValue == 0) break;
        field = int32_t(int64_t(row.scale) * v); // wraps like the 32-bit field
        Announce(row, v);
        break;
    case KeyKind::kResignCount:
        field = v;
        if (v != 0 && lastUseResignValue != 0) Announce(row, v);
        break;
    case KeyKind::kTimeShare:
        // time divides by 100 - timeAdjust, so the share stays below 100.
        if (v == 0) break;
        if (v > row.maximum) {
            ReportFormat(ReportKind::kRemark, row.refusal, v, row.maximum + 1, field);
            break;
        }
        field = v;
        Announce(row, v);
        break;
    case KeyKind::kTableSize:
        ApplyTableSize(row, v);
        break;
    }
}

// The characters of the configuration file, at most kConfigFileMaxBytes of them even
// when the file grows while it is read.
struct ConfigText {
    FILE* file;
    long  left = kConfigFileMaxBytes;
    int   Next() { return left-- > 0 ? std::fgetc(file) : EOF; }
};

// A NUL byte separates words as a blank does, so that it never joins an entry to the
// value before it.
bool IsBlank(int c) {
    return c == '\0' || std::isspace(c);
}

// Reads one blank-delimited word of at most maxLength characters into out; the rest
// of a longer word is read and dropped. Returns false when the word was too long.
bool ReadWord(ConfigText& text, char* out, int maxLength) {
    int c = text.Next();
    while (c != EOF && IsBlank(c)) c = text.Next();
    int  n      = 0;
    bool fitted = true;
    while (c != EOF && !IsBlank(c)) {
        if (n < maxLength)
            out[n++] = char(c);
        else
            fitted = false;
        c = text.Next();
    }
    out[n] = '\0';
    return fitted;
}

// Opens the configuration file when it is one to read; otherwise prints why it is not
// read (each reason in a line of its own) and returns nullptr.
FILE* OpenConfigFile(const char* fileName) {
    FileCheck  check      = FileCheck::kMissing;
    int        openError  = 0;
    FILE*      file       = OpenRegularFile(fileName, kConfigFileMaxBytes, check, openError);
    const char kKeeping[] = "setting internal default values.";
    switch (check) {
    case FileCheck::kOpened:
        break;
    case FileCheck::kMissing:
        ReportFormat(ReportKind::kRemark, "\nNo %s file found - %s\n\n", fileName, kKeeping);
        break;
    case FileCheck::kNotRegular:
        ReportFormat(
            ReportKind::kRemark, "\n%s is not a regular file - %s\n\n", fileName, kKeeping);
        break;
    case FileCheck::kUnreadable:
        ReportFormat(ReportKind::kRemark, "\n%s cannot be read (%s) - %s\n\n", fileName,
            std::strerror(openError), kKeeping);
        break;
    case FileCheck::kTooLarge:
        ReportFormat(ReportKind::kRemark, "\n%s is larger than %ld bytes - %s\n\n", fileName,
            kConfigFileMaxBytes, kKeeping);
        break;
    }
    return file;
}

} // namespace

const SettingRow* RowOfKey(const char* key) {
    for (const SettingRow& row : kSettingRows)
        if (row.key != nullptr && std::strcmp(row.key, key) == 0) return &row;
    return nullptr;
}

bool ParseInt(const char* text, int32_t& value) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    int64_t v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        if (v <= int64_t(INT32_MAX) + 1) v = v * 10 + (*p - '0');
        ++p;
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    value = int32_t(v);
    return true;
}

void ApplyConfigKey(const char* key, const char* value) {
    const SettingRow* row = RowOfKey(key);
    if (row == nullptr) return;
    int32_t v = 0;
    if (!ParseInt(value, v)) v = 0; // text that is no number reads as 0
    ApplyRow(*row, v);
}

void ReadConfigFile(const char* fileName) {
    ResetGameSettings();
    FILE* file = OpenConfigFile(fileName);
    if (file == nullptr) return;
    ReportFormat(ReportKind::kRemark, "\n%s found. Loading values....   \n\n", fileName);
    // Every entry is an asterisk and two words, the key and its value; whatever lies
    // between entries is commentary. An unknown key is skipped with its value.
    static char key[kConfigKeyMaxLength + 1];
    static char value[kConfigValueMaxLength + 1];
    ConfigText  text { file };
    for (int c = text.Next(); c != EOF; c = text.Next()) {
        if (c != '*') continue;
        // An entry whose key or value is too long is read to its end and skipped.
        const bool keyFitted   = ReadWord(text, key, kConfigKeyMaxLength);
        const bool valueFitted = ReadWord(text, value, kConfigValueMaxLength);
        if (keyFitted && valueFitted) ApplyConfigKey(key, value);
    }
    Report(ReportKind::kRemark, "\ndone. \n\n");
    std::fclose(file);
}

void ResetGameSettings() {
    for (const SettingRow& row : kSettingRows)
        if (row.lastsOneGame) settings.*row.field = row.gameValue;
}

void ResetSettings() {
    settings           = kStartSettings;
    lastUseResignValue = 0;
}

} // namespace quorvel
