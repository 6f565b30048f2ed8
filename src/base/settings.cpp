#include "base/settings.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace quorvel {

Settings settings;
char     configKeyTable[kConfigKeySlots][kConfigKeyWidth]
    = { "use_bookthinker", "use_resign", "pawn_value", "knight_value", "bishop_value", "rook_value",
          "queen_value", "king_value", "Use_New", "Use_Big1", "Use_BigAll", "Use_Deep", "Use_Old",
          "show_hash_stats", "castling_incentive", "use_draw_offer", "use_hashsize", "time_adjust",
          "resign_count", "resign_score", "pawn_value_endgame", "knight_value_endgame",
          "bishop_value_endgame", "rook_value_endgame", "queen_value_endgame", "king_value_endgame",
          "use_insuf_draw", "coordinate_moves" };
int32_t lastUseResignValue = 0;

namespace {

bool configKeySeen[kConfigKeySlots]; // which keys the current reading has met

struct HashSizePair {
    int megabytes;
    int bits;
};
constexpr HashSizePair kHashSizes[]
    = { { 3, 16 }, { 6, 17 }, { 12, 18 }, { 22, 20 }, { 32, 19 }, { 82, 22 }, { 164, 23 } };

void PrintDefaultSuffix(int v, int defaultValue) {
    std::printf(v == defaultValue ? " (default)\n" : "\n");
}

// Switches that a file can only turn on.
struct SwitchKey {
    const char* key;
    int32_t Settings::*field;
    const char*        message;
};
const SwitchKey kSwitchKeys[] = {
    { "use_bookthinker", &Settings::bookthinkerMode, "\n[quorvel] using bookthinker selected\n" },
    { "use_draw_offer", &Settings::useDrawOffer, "\n[quorvel] using offer-drw selected\n" },
    { "use_insuf_draw", &Settings::useInsufDraw, "\n[quorvel] using insuf-drw selected\n" },
    { "coordinate_moves", &Settings::coordinateMoves,
        "\n[quorvel] using coordinate moves selected\n" },
};

// Values that a file always stores, announced when not 0.
struct ValueKey {
    const char* key;
    int32_t Settings::*field;
    const char*        message;
};
const ValueKey kValueKeys[] = {
    { "knight_value", &Settings::knightValue, "\n[quorvel] knight value = %d\n" },
    { "bishop_value", &Settings::bishopValue, "\n[quorvel] bishop value = %d\n" },
    { "rook_value", &Settings::rookValue, "\n[quorvel] rook value   = %d\n" },
    { "queen_value", &Settings::queenValue, "\n[quorvel] queen value  = %d\n" },
    { "king_value", &Settings::kingValue, "\n[quorvel] king value   = %d\n" },
    { "knight_value_endgame", &Settings::knightValueEndgame, "\n[quorvel] end knight val = %d\n" },
    { "bishop_value_endgame", &Settings::bishopValueEndgame, "\n[quorvel] end bishop val = %d\n" },
    { "rook_value_endgame", &Settings::rookValueEndgame, "\n[quorvel] end rook val   = %d\n" },
    { "queen_value_endgame", &Settings::queenValueEndgame, "\n[quorvel] end queen val  = %d\n" },
    { "king_value_endgame", &Settings::kingValueEndgame, "\n[quorvel] end king val   = %d\n" },
    { "castling_incentive", &Settings::castlingIncentive, "\n[quorvel] castle bonus = %d\n" },
    { "Use_New", &Settings::useNew, "\n[quorvel] hashtable keep method = new\n" },
    { "Use_Big1", &Settings::useBig1, "\n[quorvel] hashtable keep method = big1\n" },
    { "Use_BigAll", &Settings::useBigAll, "\n[quorvel] hashtable keep method = bigall\n" },
    { "Use_Deep", &Settings::useDeep, "\n[quorvel] hashtable keep method = deep\n" },
    { "Use_Old", &Settings::useOld, "\n[quorvel] hashtable keep method = old\n" },
    { "show_hash_stats", &Settings::showHashStats, "\n[quorvel] show hash stats       = yes\n" },
};

// Pawn values divide the table scaling and are doubled once by the census, so
// only 1 to 500 are taken; anything else keeps the value in force.
void ApplyPawnValue(int32_t& field, int v, const char* message, const char* name) {
    if (v < kMinPawnValue || v > kMaxPawnValue) {
        std::printf("\n[quorvel] %s %d refused (must be %d to %d), keeping %d\n", name, v,
            kMinPawnValue, kMaxPawnValue, field);
        return;
    }
    field = v;
    std::printf(message, v);
}

bool ApplySpecialKey(const char* key, int v) {
    if (std::strcmp(key, "use_resign") == 0) {
        lastUseResignValue = v;
        if (v != 0) {
            settings.useResign = 1;
            std::printf("\n[quorvel] using resign selected\n");
        }
    } else if (std::strcmp(key, "resign_score") == 0) {
        if (v != 0 && lastUseResignValue != 0) {
            settings.resignThreshold = int32_t(int64_t(10) * v); // wraps like the 32-bit field
            std::printf("\n[quorvel] resign score = -%d", v);
            PrintDefaultSuffix(v, 900);
        }
    } else if (std::strcmp(key, "resign_count") == 0) {
        settings.resignCountLimit = v;
        if (v != 0 && lastUseResignValue != 0) {
            std::printf("\n[quorvel] resign count = %d", v);
            PrintDefaultSuffix(v, 3);
        }
    } else if (std::strcmp(key, "time_adjust") == 0) {
        if (v == 0) return true;
        if (v >= kTimeAdjustLimit) {
            std::printf("\n[quorvel] time adjust  = %d refused (must be below %d), keeping %d\n", v,
                kTimeAdjustLimit, settings.timeAdjust);
            return true;
        }
        settings.timeAdjust = v;
        std::printf("\n[quorvel] time adjust  = %d", v);
        PrintDefaultSuffix(v, 70);
    } else if (std::strcmp(key, "pawn_value") == 0) {
        ApplyPawnValue(settings.pawnValue, v, "\n[quorvel] pawn value   = %d\n", "pawn value");
    } else if (std::strcmp(key, "pawn_value_endgame") == 0) {
        ApplyPawnValue(
            settings.pawnValueEndgame, v, "\n[quorvel] end pawn val   = %d\n", "end pawn val");
    } else if (std::strcmp(key, "use_hashsize") == 0) {
        if (v == 0) return true;
        std::printf("\n[quorvel] using hashsize %dmb selected\n", v);
        const int bits = HashSizeBitsForMegabytes(v);
        if (bits == 0) {
            std::printf("[quorvel] hash size selected not supported\n");
            std::printf("[quorvel] using default 32mb hash size\n");
        } else {
            settings.ttSizeBits           = bits;
            settings.memoryCommandAllowed = 0;
        }
    } else {
        return false;
    }
    return true;
}

// Reads one blank-delimited word of at most maxLength characters into out; the rest
// of a longer word is read and dropped. Returns false when the word was too long.
bool ReadWord(FILE* file, char* out, int maxLength) {
    int c = std::fgetc(file);
    while (c != EOF && std::isspace(c)) c = std::fgetc(file);
    int  n      = 0;
    bool fitted = true;
    while (c != EOF && !std::isspace(c)) {
        if (n < maxLength)
            out[n++] = char(c);
        else
            fitted = false;
        c = std::fgetc(file);
    }
    out[n] = '\0';
    return fitted;
}

} // namespace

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

int HashSizeBitsForMegabytes(int megabytes) {
    for (const HashSizePair& pair : kHashSizes)
        if (pair.megabytes == megabytes) return pair.bits;
    return 0;
}

void ApplyConfigKey(const char* key, const char* value) {
    int32_t v = 0;
    if (!ParseInt(value, v)) v = 0;
    for (const SwitchKey& k : kSwitchKeys) {
        if (std::strcmp(key, k.key) != 0) continue;
        if (v != 0) {
            settings.*k.field = 1;
            std::printf("%s", k.message);
        }
        return;
    }
    for (const ValueKey& k : kValueKeys) {
        if (std::strcmp(key, k.key) != 0) continue;
        settings.*k.field = v;
        if (v != 0) std::printf(k.message, v);
        return;
    }
    ApplySpecialKey(key, v);
}

void ReadConfigFile(const char* fileName) {
    // 1. Reset
    settings.timeAdjust = 0;
    for (bool& seen : configKeySeen) seen = false;
    // 2. - 3. Open
    FILE* file = std::fopen(fileName, "r");
    if (file == nullptr) {
        std::printf("\nNo %s file found - setting internal default values.\n\n", fileName);
        return;
    }
    std::printf("\n%s found. Loading values....   \n\n", fileName);
    // 4. Entries
    static char key[kConfigKeyMaxLength + 1];
    static char value[kConfigValueMaxLength + 1];
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (c != '*') continue;
        // An entry whose key or value is too long is read to its end and skipped.
        const bool keyFitted   = ReadWord(file, key, kConfigKeyMaxLength);
        const bool valueFitted = ReadWord(file, value, kConfigValueMaxLength);
        if (!keyFitted || !valueFitted) continue;
        for (int slot = 0; slot < kConfigKeySlots; ++slot) {
            if (configKeyTable[slot][0] != '\0' && std::strcmp(configKeyTable[slot], key) == 0) {
                ApplyConfigKey(key, value);
                configKeySeen[slot] = true;
                break;
            }
        }
    }
    // 5. Done
    std::printf("\ndone. \n\n");
    std::fclose(file);
}

void ResetSettings() {
    settings           = Settings {};
    lastUseResignValue = 0;
}

} // namespace quorvel
