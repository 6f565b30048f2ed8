// The engine's tunable values with their values at process start, and the reader
// of the optional configuration file that adjusts them at every new game.
#pragma once

#include <cstdint>

namespace quorvel {

inline constexpr int8_t kAnalysisDepth = 96; // analysis runs until the front end stops it
inline constexpr int8_t kGameDepth     = 80; // the depth limit of a new game's searches

// The settings in force, all 32-bit integers. Their values at process start, their
// configuration keys and UCI options and which of them last one game are in the
// registry (settings_registry.h), one row per field.
struct Settings {
    int32_t memoryCommandAllowed; // the GUI's memory command may set the table size
    int32_t ttSizeBits;           // the table's index bits; 0 lets the table choose
    int32_t maxSearchDepth;       // the depth sd and analyze set
    int32_t depthCap;             // the depth no search passes in this game
    int32_t resignThreshold;      // the engine resigns below minus this score
    int32_t resignCountLimit;     // losing turns in a row before it resigns
    int32_t useResign;            // resigning is on
    int32_t useDrawOffer;         // offering draws is on
    int32_t useInsufDraw;         // claiming draws without mating material is on
    int32_t bookthinkerMode;      // white and black make the engine play that colour
    int32_t showThinking;         // thinking lines are printed (post)
    int32_t movesPerControl;      // the moves of a time control (level)
    int32_t timeAdjust;           // a move takes a (100 - timeAdjust)-th of the clock
    int32_t captureBonus;         // the positional bonus of a capture
    int32_t castlingIncentive;    // the bonus for castling short, half for long
    int32_t bishopBonus;          // the bishops earn the census's bonus
    int32_t pawnValue;            // material values of the middle game
    int32_t knightValue;
    int32_t bishopValue;
    int32_t rookValue;
    int32_t queenValue;
    int32_t kingValue;
    int32_t pawnValueEndgame; // material values of the endgame
    int32_t knightValueEndgame;
    int32_t bishopValueEndgame;
    int32_t rookValueEndgame;
    int32_t queenValueEndgame;
    int32_t kingValueEndgame;
    int32_t useNew; // the table's keep methods: the first one set chooses
    int32_t useBig1;
    int32_t useBigAll;
    int32_t useDeep;
    int32_t useOld;
    int32_t showHashStats;   // the table's counters are printed after each search
    int32_t coordinateMoves; // announce moves as e2e4 instead of the engine's text
    int32_t bookBest;        // play the heaviest book move, not one by weight at random
};

inline constexpr int         kConfigKeyMaxLength   = 119;
inline constexpr int         kConfigValueMaxLength = 3999;
inline constexpr int         kMinPawnValue         = 1;
inline constexpr int         kMaxPawnValue         = 500;
inline constexpr int         kTimeAdjustLimit      = 100; // time_adjust must stay below this
inline constexpr int         kMinHashMegabytes     = 2;   // the table sizes UCI's Hash takes
inline constexpr int         kMaxHashMegabytes     = 160;
inline constexpr const char* kConfigFileName       = "quorvel.ini";
// The largest configuration file read, in bytes: reading it takes a small part of a
// second, and a larger one is not read at all, so no file can hold up a new game.
inline constexpr long kConfigFileMaxBytes = 1L << 20;

extern Settings       settings;           // the settings in force
extern const Settings kStartSettings;     // every setting at its value at process start
extern int32_t        lastUseResignValue; // most recent use_resign value read

// Reads a configuration file and applies each known key. It begins by putting the
// settings that last one game at their values for a new game (timeAdjust among them),
// since it is read at the start of every game. Only a regular file of at most kConfigFileMaxBytes
// is read; anything else is reported in a line of its own and changes nothing else.
void ReadConfigFile(const char* fileName);

// Converts a value text and applies it to the setting the key names.
void ApplyConfigKey(const char* key, const char* value);

// Parses a decimal integer the way the engine reads numbers: leading blanks, an
// optional sign, digits; saturates at the 32-bit range. Returns false without digits.
bool ParseInt(const char* text, int32_t& value);

// Puts the settings that last one game at their values for a new game.
void ResetGameSettings();

// Restores every setting and the reader's memory to the values at process start.
void ResetSettings();

} // namespace quorvel
