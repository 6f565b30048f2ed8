// Every field of Settings by name, so that tests can compare all settings at once.
#pragma once

#include <cstdint>

#include "base/settings.h"

namespace quorvel::test {

// Holds a pointer to member rather than an address, so one loop can read the same field from any
// Settings object, as s.*member.
struct SettingsField {
    const char* name;
    // Only int32_t fields fit this type; a field of another type could not be listed and would
    // upset the size check below.
    int32_t Settings::*member;
};

// A field added to Settings needs a row here under its own name; the build stops until the count
// agrees.
inline constexpr SettingsField kSettingsFields[] = {
    { "memoryCommandAllowed", &Settings::memoryCommandAllowed },
    { "ttSizeBits", &Settings::ttSizeBits },
    { "maxSearchDepth", &Settings::maxSearchDepth },
    { "depthCap", &Settings::depthCap },
    { "resignThreshold", &Settings::resignThreshold },
    { "resignCountLimit", &Settings::resignCountLimit },
    { "useResign", &Settings::useResign },
    { "useDrawOffer", &Settings::useDrawOffer },
    { "useInsufDraw", &Settings::useInsufDraw },
    { "bookthinkerMode", &Settings::bookthinkerMode },
    { "showThinking", &Settings::showThinking },
    { "movesPerControl", &Settings::movesPerControl },
    { "timeAdjust", &Settings::timeAdjust },
    { "captureBonus", &Settings::captureBonus },
    { "castlingIncentive", &Settings::castlingIncentive },
    { "bishopBonus", &Settings::bishopBonus },
    { "pawnValue", &Settings::pawnValue },
    { "knightValue", &Settings::knightValue },
    { "bishopValue", &Settings::bishopValue },
    { "rookValue", &Settings::rookValue },
    { "queenValue", &Settings::queenValue },
    { "kingValue", &Settings::kingValue },
    { "pawnValueEndgame", &Settings::pawnValueEndgame },
    { "knightValueEndgame", &Settings::knightValueEndgame },
    { "bishopValueEndgame", &Settings::bishopValueEndgame },
    { "rookValueEndgame", &Settings::rookValueEndgame },
    { "queenValueEndgame", &Settings::queenValueEndgame },
    { "kingValueEndgame", &Settings::kingValueEndgame },
    { "useNew", &Settings::useNew },
    { "useBig1", &Settings::useBig1 },
    { "useBigAll", &Settings::useBigAll },
    { "useDeep", &Settings::useDeep },
    { "useOld", &Settings::useOld },
    { "showHashStats", &Settings::showHashStats },
    { "coordinateMoves", &Settings::coordinateMoves },
};
// Rows times four bytes must equal the size of the struct: 35 rows make 140 bytes. This holds
// while Settings has nothing but int32_t fields, which leave no padding. Only the count is
// compared, so each field must stand in exactly one row.
static_assert(
    sizeof(kSettingsFields) / sizeof(kSettingsFields[0]) * sizeof(int32_t) == sizeof(Settings),
    "every field of Settings is listed");

} // namespace quorvel::test
