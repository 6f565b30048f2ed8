#include "uci/uci_options.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "hash/trans_table.h"
#include "uci/uci_output.h"

namespace quorvel {

bool hostOptionsChanged;

namespace {

enum class OptionKind { kSpin, kCombo, kButton };

// A tunable value of the configuration file offered under its key. The rook's middle
// game value and the bishop's endgame value are left out: the engine does not use them.
struct ValueOption {
    const char* name;
    int32_t Settings::*field;
    int32_t            defaultValue;
    int32_t            minimum;
    int32_t            maximum;
};
constexpr int32_t     kMaxPieceValue  = 5000;
constexpr ValueOption kValueOptions[] = {
    { "pawn_value", &Settings::pawnValue, 80, kMinPawnValue, kMaxPawnValue },
    { "knight_value", &Settings::knightValue, 325, 0, kMaxPieceValue },
    { "bishop_value", &Settings::bishopValue, 325, 0, kMaxPieceValue },
    { "queen_value", &Settings::queenValue, 975, 0, kMaxPieceValue },
    { "king_value", &Settings::kingValue, 3200, 0, kMaxPieceValue },
    { "pawn_value_endgame", &Settings::pawnValueEndgame, 80, kMinPawnValue, kMaxPawnValue },
    { "knight_value_endgame", &Settings::knightValueEndgame, 325, 0, kMaxPieceValue },
    { "rook_value_endgame", &Settings::rookValueEndgame, 500, 0, kMaxPieceValue },
    { "queen_value_endgame", &Settings::queenValueEndgame, 975, 0, kMaxPieceValue },
    { "king_value_endgame", &Settings::kingValueEndgame, 3200, 0, kMaxPieceValue },
    { "castling_incentive", &Settings::castlingIncentive, 80, 0, kMaxPieceValue },
    { "time_adjust", &Settings::timeAdjust, 0, 0, kTimeAdjustLimit - 1 },
};
constexpr int kValueOptionCount = int(sizeof kValueOptions / sizeof kValueOptions[0]);

// The keep methods in the order of the combo, each with the file key that chooses it.
struct KeepChoice {
    const char* name;
    int32_t Settings::*field;
};
constexpr KeepChoice kKeepChoices[]
    = { { "New", &Settings::useNew }, { "Old", &Settings::useOld }, { "Deep", &Settings::useDeep },
          { "Big1", &Settings::useBig1 }, { "BigAll", &Settings::useBigAll } };
constexpr int kDefaultKeepChoice = 3;
constexpr int kNotSet            = -1;
constexpr int kKeepChoiceCount   = int(sizeof kKeepChoices / sizeof kKeepChoices[0]);

constexpr const char* kHashName      = "Hash";
constexpr const char* kClearHashName = "Clear Hash";
constexpr const char* kKeepName      = "Keep Method";
constexpr const char* kPonderName    = "Ponder"; // the host decides when to ponder
constexpr int         kMinHashMb     = 2;
constexpr int         kMaxHashMb     = 160;
// The table sizes the command line and the configuration file offer, as index bits.
constexpr int     kListedTableBits[] = { 16, 17, 18, 19, 20, 22, 23 };
constexpr int     kEntryBytes        = int(sizeof(TtEntry));
constexpr int64_t kBytesPerMb        = 1024 * 1024;

// What the host has set, kNotSet where it has not.
int32_t hostValues[kValueOptionCount];
bool    hostValueSet[kValueOptionCount];
int     hostHashBits   = kNotSet;
int     hostKeepChoice = kNotSet;

bool SameName(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i]))
            != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Splits "name N... value V..." into the name and the value (empty when none).
void SplitNameValue(const std::string& arguments, std::string& name, std::string& value) {
    std::string text = " " + Trimmed(arguments) + " ";
    name.clear();
    value.clear();
    if (text.rfind(" name ", 0) != 0) return;
    text                = text.substr(5);
    const size_t marker = text.find(" value ");
    if (marker == std::string::npos) {
        name = Trimmed(text);
        return;
    }
    name  = Trimmed(text.substr(0, marker));
    value = Trimmed(text.substr(marker + 6));
}

bool ReadSpin(const std::string& value, int32_t minimum, int32_t maximum, int32_t& out) {
    int32_t v = 0;
    if (!ParseInt(value.c_str(), v) || v < minimum || v > maximum) return false;
    out = v;
    return true;
}

void ClearTable() {
    if (transTable != nullptr)
        std::memset(static_cast<void*>(transTable), 0, ttEntryCount * sizeof(TtEntry));
    PrintInfoString("transposition table cleared");
}

} // namespace

int HashBitsForMegabytes(int megabytes) {
    int bits = kListedTableBits[0];
    for (int b : kListedTableBits)
        if (int64_t(kEntryBytes) << b <= int64_t(megabytes) * kBytesPerMb && b > bits) bits = b;
    return bits;
}

void PrintUciOptions() {
    std::printf("option name %s type spin default %d min %d max %d\n", kHashName,
        kDefaultHashMegabytes, kMinHashMb, kMaxHashMb);
    std::printf("option name %s type button\n", kClearHashName);
    std::printf("option name %s type check default false\n", kPonderName);
    std::printf(
        "option name %s type combo default %s", kKeepName, kKeepChoices[kDefaultKeepChoice].name);
    for (const KeepChoice& choice : kKeepChoices) std::printf(" var %s", choice.name);
    std::printf("\n");
    for (const ValueOption& option : kValueOptions)
        std::printf("option name %s type spin default %d min %d max %d\n", option.name,
            option.defaultValue, option.minimum, option.maximum);
}

void SetUciOption(const std::string& arguments) {
    std::string name, value;
    SplitNameValue(arguments, name, value);
    if (SameName(name, kClearHashName)) {
        ClearTable();
        return;
    }
    if (SameName(name, kPonderName)) return;
    if (SameName(name, kHashName)) {
        int32_t mb = 0;
        if (!ReadSpin(value, kMinHashMb, kMaxHashMb, mb)) {
            PrintInfoString("Hash takes " + std::to_string(kMinHashMb) + " to "
                + std::to_string(kMaxHashMb) + " MB, not '" + value + "'");
            return;
        }
        hostHashBits       = HashBitsForMegabytes(mb);
        hostOptionsChanged = true;
        return;
    }
    if (SameName(name, kKeepName)) {
        for (int i = 0; i < kKeepChoiceCount; ++i) {
            if (!SameName(value, kKeepChoices[i].name)) continue;
            hostKeepChoice     = i;
            hostOptionsChanged = true;
            return;
        }
        PrintInfoString("Keep Method has no choice '" + value + "'");
        return;
    }
    for (int i = 0; i < kValueOptionCount; ++i) {
        const ValueOption& option = kValueOptions[i];
        if (!SameName(name, option.name)) continue;
        if (!ReadSpin(value, option.minimum, option.maximum, hostValues[i])) {
            PrintInfoString(std::string(option.name) + " takes " + std::to_string(option.minimum)
                + " to " + std::to_string(option.maximum) + ", not '" + value + "'");
            return;
        }
        hostValueSet[i]    = true;
        hostOptionsChanged = true;
        return;
    }
    PrintInfoString("unknown option '" + name + "'");
}

void ApplyHostOptions() {
    if (hostHashBits != kNotSet) settings.ttSizeBits = hostHashBits;
    if (hostKeepChoice != kNotSet)
        for (int i = 0; i < kKeepChoiceCount; ++i)
            settings.*kKeepChoices[i].field = i == hostKeepChoice ? 1 : 0;
    for (int i = 0; i < kValueOptionCount; ++i)
        if (hostValueSet[i]) settings.*kValueOptions[i].field = hostValues[i];
    hostOptionsChanged = false;
}

void ResetHostOptions() {
    for (bool& set : hostValueSet) set = false;
    hostHashBits       = kNotSet;
    hostKeepChoice     = kNotSet;
    hostOptionsChanged = false;
}

} // namespace quorvel
