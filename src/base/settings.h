// The engine's tunable values with their values at process start, and the reader
// of the optional configuration file that adjusts them at every new game.
#pragma once

#include <cstdint>

namespace quorvel {

struct Settings {
    int32_t memoryCommandAllowed = 1;
    int32_t ttSizeBits           = 0;
    int32_t maxSearchDepth       = 96;
    int32_t depthCap             = 80;
    int32_t resignThreshold      = 900;
    int32_t resignCountLimit     = 3;
    int32_t useResign            = 0;
    int32_t useDrawOffer         = 0;
    int32_t useInsufDraw         = 0;
    int32_t bookthinkerMode      = 0;
    int32_t showThinking         = 1;
    int32_t movesPerControl      = 40;
    int32_t timeAdjust           = 60;
    int32_t captureBonus         = 1;
    int32_t castlingIncentive    = 80;
    int32_t bishopBonus          = 1;
    int32_t pawnValue            = 80;
    int32_t knightValue          = 325;
    int32_t bishopValue          = 325;
    int32_t rookValue            = 500;
    int32_t queenValue           = 975;
    int32_t kingValue            = 3200;
    int32_t pawnValueEndgame     = 80;
    int32_t knightValueEndgame   = 325;
    int32_t bishopValueEndgame   = 325;
    int32_t rookValueEndgame     = 500;
    int32_t queenValueEndgame    = 975;
    int32_t kingValueEndgame     = 3200;
    int32_t useNew               = 0;
    int32_t useBig1              = 1;
    int32_t useBigAll            = 0;
    int32_t useDeep              = 0;
    int32_t useOld               = 0;
    int32_t showHashStats        = 0;
    int32_t coordinateMoves      = 0; // announce moves as e2e4 instead of the engine's text
};

inline constexpr int         kConfigKeySlots       = 200;
inline constexpr int         kConfigKeyWidth       = 150;
inline constexpr int         kConfigKeyMaxLength   = 119;
inline constexpr int         kConfigValueMaxLength = 3999;
inline constexpr int         kMinPawnValue         = 1;
inline constexpr int         kMaxPawnValue         = 500;
inline constexpr int         kTimeAdjustLimit      = 100; // time_adjust must stay below this
inline constexpr const char* kConfigFileName       = "quorvel.ini";

extern Settings settings;                                         // the settings in force
extern char     configKeyTable[kConfigKeySlots][kConfigKeyWidth]; // known keys, in table order
extern int32_t  lastUseResignValue; // most recent use_resign value read

// The transposition-table size for a size in megabytes from the shared table of
// pairs (3, 6, 12, 22, 32, 82, 164); 0 when the size is not one of them.
int HashSizeBitsForMegabytes(int megabytes);

// Reads a configuration file and applies each known key; always resets timeAdjust.
void ReadConfigFile(const char* fileName);

// Converts a value text and applies it to the setting the key names.
void ApplyConfigKey(const char* key, const char* value);

// Parses a decimal integer the way the engine reads numbers: leading blanks, an
// optional sign, digits; saturates at the 32-bit range. Returns false without digits.
bool ParseInt(const char* text, int32_t& value);

// Restores every setting and the reader's memory to the values at process start.
void ResetSettings();

} // namespace quorvel
