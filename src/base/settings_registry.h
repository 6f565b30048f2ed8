// The registry of settings: one row per field of Settings, and the only place a
// setting is declared. A row gives the value at process start, whether the setting
// lasts one game (and its value at the start of each), the configuration key and how
// the reader applies it, with its range and announcement, the UCI option that offers
// it, and the text of the example configuration file. The configuration reader, the
// UCI option list and its setoption handler, the reset of each new game, the example
// quorvel.ini and the tests all walk this table.
#pragma once

#include <cstdint>
#include <iterator>

#include "base/settings.h"

namespace quorvel {

// How the configuration reader applies a key's number v.
enum class KeyKind : uint8_t {
    kNone,         // no key: commands or the engine itself set the field
    kValue,        // always stored; announced when not 0
    kBounded,      // stored when within the row's range, else refused with a remark
    kSwitch,       // only ever switched on (to 1), by a v other than 0
    kResignSwitch, // a switch whose last v the two resign keys depend on
    kResignScore,  // the field takes scale * v, when v and the last use_resign are not 0
    kResignCount,  // always stored; announced only when the last use_resign is not 0
    kTimeShare,    // 0 leaves the field; above the range's maximum refused with a remark
    kTableSize,    // a size in megabytes of the table of sizes; also stops `memory`
};

// How the UCI front end offers a setting.
enum class UciForm : uint8_t {
    kNone,       // not offered
    kSpin,       // a spin of the row's UCI range
    kKeepChoice, // one choice of the keep-method combo: the chosen row 1, the others 0
    kTableSize,  // the table size, as a spin in megabytes
};

struct UciOffer {
    UciForm     form    = UciForm::kNone;
    const char* name    = nullptr; // the option's name, or the combo choice's
    int32_t     minimum = 0;
    int32_t     maximum = 0;
};

inline constexpr int32_t kNoDefaultMark = INT32_MIN; // no " (default)" after the announcement
inline constexpr int32_t kMaxPieceValue = 5000;      // the largest piece value UCI offers

struct SettingRow {
    int32_t Settings::*field;
    const char*        name;                 // the field's name, for reports and tests
    int32_t            start;                // the value at process start
    bool               lastsOneGame = false; // set to gameValue at the start of every game
    int32_t            gameValue    = 0;
    const char*        key          = nullptr; // the configuration key (none: nullptr)
    KeyKind            kind         = KeyKind::kNone;
    int32_t            minimum      = INT32_MIN;      // the values the key takes (kBounded,
    int32_t            maximum      = INT32_MAX;      // kTimeShare); the rest takes any number
    int32_t            scale        = 1;              // the factor kResignScore stores v with
    const char*        announcement = nullptr;        // printed when the key is applied, with v
    int32_t            defaultMark  = kNoDefaultMark; // v whose announcement ends in " (default)"
    const char*        refusal      = nullptr;        // printed when v is out of the range
    UciOffer           uci          = {};
    const char*        section = nullptr; // the example file's heading that begins with this row
    const char*        help    = nullptr; // the example file's paragraph above this row's entry;
                                          // "" starts a block without one, nullptr joins the last
};

inline constexpr SettingRow kSettingRows[] = {
    // The transposition table.
    { .field          = &Settings::ttSizeBits,
        .name         = "ttSizeBits",
        .start        = 0,
        .key          = "use_hashsize",
        .kind         = KeyKind::kTableSize,
        .announcement = "\n[quorvel] using hashsize %dmb selected\n",
        .uci          = { UciForm::kTableSize, "Hash", kMinHashMegabytes, kMaxHashMegabytes },
        .section      = "Transposition table",
        .help = "The size of the table in megabytes. 0 keeps the size from the command line\n"
                "(the -hash-N options), from the GUI's memory command, or the engine's own\n"
                "default of 524288 entries (10 MB). The sizes that are understood are 3, 6,\n"
                "12, 22, 32, 82 and 164, which give 2 to the power 16, 17, 18, 20, 19, 22\n"
                "and 23 entries of 20 bytes each; any other size is announced as not\n"
                "supported and changes nothing. A size given here also makes the engine\n"
                "ignore the GUI's memory command." },
    { .field = &Settings::memoryCommandAllowed, .name = "memoryCommandAllowed", .start = 1 },
    { .field          = &Settings::useNew,
        .name         = "useNew",
        .start        = 0,
        .key          = "Use_New",
        .kind         = KeyKind::kValue,
        .announcement = "\n[quorvel] hashtable keep method = new\n",
        .uci          = { UciForm::kKeepChoice, "New" },
        .help = "The replacement policy: which result an index of the table keeps when two\n"
                "positions meet there. The first of these keys (in the order New, Big1,\n"
                "BigAll, Deep, Old) that is not 0 chooses; with all of them 0 the policy is\n"
                "New. New keeps the newest result, Old the one that arrived first, Deep the\n"
                "one searched deeper, Big1 and BigAll the one with the bigger search tree.\n"
                "To choose another policy, set Use_Big1 to 0 and the one you want to 1." },
    { .field          = &Settings::useOld,
        .name         = "useOld",
        .start        = 0,
        .key          = "Use_Old",
        .kind         = KeyKind::kValue,
        .announcement = "\n[quorvel] hashtable keep method = old\n",
        .uci          = { UciForm::kKeepChoice, "Old" } },
    { .field          = &Settings::useDeep,
        .name         = "useDeep",
        .start        = 0,
        .key          = "Use_Deep",
        .kind         = KeyKind::kValue,
        .announcement = "\n[quorvel] hashtable keep method = deep\n",
        .uci          = { UciForm::kKeepChoice, "Deep" } },
    { .field          = &Settings::useBig1,
        .name         = "useBig1",
        .start        = 1,
        .key          = "Use_Big1",
        .kind         = KeyKind::kValue,
        .announcement = "\n[quorvel] hashtable keep method = big1\n",
        .uci          = { UciForm::kKeepChoice, "Big1" } },
    { .field          = &Settings::useBigAll,
        .name         = "useBigAll",
        .start        = 0,
        .key          = "Use_BigAll",
        .kind         = KeyKind::kValue,
        .announcement = "\n[quorvel] hashtable keep method = bigall\n",
        .uci          = { UciForm::kKeepChoice, "BigAll" } },
    { .field          = &Settings::showHashStats,
        .name         = "showHashStats",
        .start        = 0,
        .key          = "show_hash_stats",
        .kind         = KeyKind::kValue,
        .announcement = "\n[quorvel] show hash stats       = yes\n",
        .help         = "Print the table's counters after every search: 1 on, 0 off." },

    // Resigning and draws.
    { .field          = &Settings::useResign,
        .name         = "useResign",
        .start        = 0,
        .key          = "use_resign",
        .kind         = KeyKind::kResignSwitch,
        .announcement = "\n[quorvel] using resign selected\n",
        .section      = "Resigning and draws",
        .help = "Resigning, 1 on. Once switched on by any reading it stays on for the rest\n"
                "of the process. The engine resigns when its score has been below minus the\n"
                "resign score times 10 for resign_count of its turns in a row; resign_score\n"
                "90 gives the built-in limit of 900 (a bit more than eleven pawns). The\n"
                "resign score is only taken when use_resign was 1 at the time it is read, so\n"
                "put use_resign above it. After resigning the engine ends its process." },
    { .field          = &Settings::resignThreshold,
        .name         = "resignThreshold",
        .start        = 900,
        .key          = "resign_score",
        .kind         = KeyKind::kResignScore,
        .scale        = 10,
        .announcement = "\n[quorvel] resign score = -%d",
        .defaultMark  = 900 },
    { .field          = &Settings::resignCountLimit,
        .name         = "resignCountLimit",
        .start        = 3,
        .key          = "resign_count",
        .kind         = KeyKind::kResignCount,
        .announcement = "\n[quorvel] resign count = %d",
        .defaultMark  = 3 },
    { .field          = &Settings::useDrawOffer,
        .name         = "useDrawOffer",
        .start        = 0,
        .key          = "use_draw_offer",
        .kind         = KeyKind::kSwitch,
        .announcement = "\n[quorvel] using offer-drw selected\n",
        .help = "Offering draws, 1 on: late in a long game when the engine's score is 0 or\n"
                "worse, and once when it judges the position futile for both sides. Stays\n"
                "on once switched on." },
    { .field          = &Settings::useInsufDraw,
        .name         = "useInsufDraw",
        .start        = 0,
        .key          = "use_insuf_draw",
        .kind         = KeyKind::kSwitch,
        .announcement = "\n[quorvel] using insuf-drw selected\n",
        .help = "Claiming a draw when neither side has the material to mate, 1 on. Stays on\n"
                "once switched on. After claiming the engine ends its process." },

    // Material.
    { .field          = &Settings::pawnValue,
        .name         = "pawnValue",
        .start        = 80,
        .key          = "pawn_value",
        .kind         = KeyKind::kBounded,
        .minimum      = kMinPawnValue,
        .maximum      = kMaxPawnValue,
        .announcement = "\n[quorvel] pawn value   = %d\n",
        .refusal      = "\n[quorvel] pawn value %d refused (must be %d to %d), keeping %d\n",
        .uci          = { UciForm::kSpin, "pawn_value", kMinPawnValue, kMaxPawnValue },
        .section      = "Material values",
        .help         = "The value of each piece in the middle game and in the endgame. The pawn\n"
                        "values must stay between 1 and 500; others are refused with a message. The\n"
                        "engine doubles both pawn values once when only one pawn is left on the\n"
                        "board; a new game reads them from here again. The rook takes its endgame\n"
                        "value in both phases and the bishop its middle-game value in both, so\n"
                        "rook_value and bishop_value_endgame are read and announced but not used." },
    { .field          = &Settings::knightValue,
        .name         = "knightValue",
        .start        = 325,
        .key          = "knight_value",
        .kind         = KeyKind::kValue,
        .announcement = "\n[quorvel] knight value = %d\n",
        .uci          = { UciForm::kSpin, "knight_value", 0, kMaxPieceValue } },
    { .field          = &Settings::bishopValue,
        .name         = "bishopValue",
        .start        = 325,
        .key          = "bishop_value",
        .kind         = KeyKind::kValue,
        .announcement = "\n[quorvel] bishop value = %d\n",
        .uci          = { UciForm::kSpin, "bishop_value", 0, kMaxPieceValue } },
    // Read and announced, but no material table takes it, so UCI does not offer it.
    { .field          = &Settings::rookValue,
        .name         = "rookValue",
        .start        = 500,
        .key          = "rook_value",
        .kind         = KeyKind::kValue,
        .announcement = "\n[quorvel] rook value   = %d\n" },
    { .field          = &Settings::queenValue,
        .name         = "queenValue",
        .start        = 975,
        .key          = "queen_value",
        .kind         = KeyKind::kValue,
        .announcement = "\n[quorvel] queen value  = %d\n",
        .uci          = { UciForm::kSpin, "queen_value", 0, kMaxPieceValue } },
    { .field          = &Settings::kingValue,
        .name         = "kingValue",
        .start        = 3200,
        .key          = "king_value",
        .kind         = KeyKind::kValue,
        .announcement = "\n[quorvel] king value   = %d\n",
        .uci          = { UciForm::kSpin, "king_value", 0, kMaxPieceValue } },
    { .field          = &Settings::pawnValueEndgame,
        .name         = "pawnValueEndgame",
        .start        = 80,
        .key          = "pawn_value_endgame",
        .kind         = KeyKind::kBounded,
        .minimum      = kMinPawnValue,
        .maximum      = kMaxPawnValue,
        .announcement = "\n[quorvel] end pawn val   = %d\n",
        .refusal      = "\n[quorvel] end pawn val %d refused (must be %d to %d), keeping %d\n",
        .uci          = { UciForm::kSpin, "pawn_value_endgame", kMinPawnValue, kMaxPawnValue },
        .help         = "" },
    { .field          = &Settings::knightValueEndgame,
        .name         = "knightValueEndgame",
        .start        = 325,
        .key          = "knight_value_endgame",
        .kind         = KeyKind::kValue,
        .announcement = "\n[quorvel] end knight val = %d\n",
        .uci          = { UciForm::kSpin, "knight_value_endgame", 0, kMaxPieceValue } },
    // Read and announced, but no material table takes it, so UCI does not offer it.
    { .field          = &Settings::bishopValueEndgame,
        .name         = "bishopValueEndgame",
        .start        = 325,
        .key          = "bishop_value_endgame",
        .kind         = KeyKind::kValue,
        .announcement = "\n[quorvel] end bishop val = %d\n" },
    { .field          = &Settings::rookValueEndgame,
        .name         = "rookValueEndgame",
        .start        = 500,
        .key          = "rook_value_endgame",
        .kind         = KeyKind::kValue,
        .announcement = "\n[quorvel] end rook val   = %d\n",
        .uci          = { UciForm::kSpin, "rook_value_endgame", 0, kMaxPieceValue } },
    { .field          = &Settings::queenValueEndgame,
        .name         = "queenValueEndgame",
        .start        = 975,
        .key          = "queen_value_endgame",
        .kind         = KeyKind::kValue,
        .announcement = "\n[quorvel] end queen val  = %d\n",
        .uci          = { UciForm::kSpin, "queen_value_endgame", 0, kMaxPieceValue } },
    { .field          = &Settings::kingValueEndgame,
        .name         = "kingValueEndgame",
        .start        = 3200,
        .key          = "king_value_endgame",
        .kind         = KeyKind::kValue,
        .announcement = "\n[quorvel] end king val   = %d\n",
        .uci          = { UciForm::kSpin, "king_value_endgame", 0, kMaxPieceValue } },
    { .field          = &Settings::castlingIncentive,
        .name         = "castlingIncentive",
        .start        = 80,
        .key          = "castling_incentive",
        .kind         = KeyKind::kValue,
        .announcement = "\n[quorvel] castle bonus = %d\n",
        .uci          = { UciForm::kSpin, "castling_incentive", 0, kMaxPieceValue },
        .help         = "The bonus for castling, in the engine's units: short castling earns the\n"
                        "whole bonus, long castling half of it." },

    // Time. Every reading of the file begins by setting the share to 0, so the value
    // before the first game (60) only holds until then.
    { .field          = &Settings::timeAdjust,
        .name         = "timeAdjust",
        .start        = 60,
        .lastsOneGame = true,
        .gameValue    = 0,
        .key          = "time_adjust",
        .kind         = KeyKind::kTimeShare,
        .maximum      = kTimeAdjustLimit - 1,
        .announcement = "\n[quorvel] time adjust  = %d",
        .defaultMark  = 70,
        .refusal      = "\n[quorvel] time adjust  = %d refused (must be below %d), keeping %d\n",
        .uci          = { UciForm::kSpin, "time_adjust", 0, kTimeAdjustLimit - 1 },
        .section      = "Time",
        .help = "How much of its remaining clock the engine spends on a move. With 0 it takes\n"
                "a hundredth of the remaining time for every move; with a value n from 1 to\n"
                "99 it takes a (100 - n)-th of it, so 60 gives a fortieth and 90 a tenth.\n"
                "Values of 100 and more are refused with a message. The value is set back to\n"
                "0 at every reading of the file before the entries are applied, so 0 here\n"
                "keeps the engine's behaviour unchanged." },
    { .field = &Settings::movesPerControl, .name = "movesPerControl", .start = 40 },

    // Playing and talking to the GUI.
    { .field          = &Settings::bookthinkerMode,
        .name         = "bookthinkerMode",
        .start        = 0,
        .key          = "use_bookthinker",
        .kind         = KeyKind::kSwitch,
        .announcement = "\n[quorvel] using bookthinker selected\n",
        .section      = "Playing and talking to the GUI",
        .help = "Book thinker mode, 1 on: the white and black commands then make the engine\n"
                "play the colour they name, instead of the other one. Stays on once switched\n"
                "on." },
    { .field          = &Settings::coordinateMoves,
        .name         = "coordinateMoves",
        .start        = 0,
        .key          = "coordinate_moves",
        .kind         = KeyKind::kSwitch,
        .announcement = "\n[quorvel] using coordinate moves selected\n",
        .help         = "Announce the engine's moves in coordinate form (move e2e4, move e7e8q)\n"
                        "instead of its own text (move  e2-e4, move   0-0). Set it to 1 for a GUI or\n"
                        "match program other than xboard that does not understand the engine's text.\n"
                        "Stays on once switched on." },
    { .field = &Settings::showThinking, .name = "showThinking", .start = 1 },

    // The opening book.
    { .field          = &Settings::bookBest,
        .name         = "bookBest",
        .start        = 0,
        .key          = "book_best",
        .kind         = KeyKind::kValue,
        .announcement = "\n[quorvel] book move = the heaviest\n",
        .section      = "Opening book",
        .help = "How the engine picks a move from its opening book (Debian's gnuchess-book,\n"
                "or the book named with -book on the command line): 0 chooses among the\n"
                "book's moves at random, each as often as its weight says; 1 always plays\n"
                "the heaviest one. xboard's random command, which xboard sends at the start\n"
                "of every game, turns the random choice on (and a second one off again) for\n"
                "the rest of that game." },

    // The search's limits: sd and analyze set the depth, which every game starts at
    // the game depth; the lone-material rule lowers the cap for the rest of a game.
    { .field          = &Settings::maxSearchDepth,
        .name         = "maxSearchDepth",
        .start        = kAnalysisDepth,
        .lastsOneGame = true,
        .gameValue    = kGameDepth },
    { .field          = &Settings::depthCap,
        .name         = "depthCap",
        .start        = kGameDepth,
        .lastsOneGame = true,
        .gameValue    = kGameDepth },
    // The census's bonuses, which its material decides anew in every game.
    { .field          = &Settings::captureBonus,
        .name         = "captureBonus",
        .start        = 1,
        .lastsOneGame = true,
        .gameValue    = 1 },
    { .field          = &Settings::bishopBonus,
        .name         = "bishopBonus",
        .start        = 1,
        .lastsOneGame = true,
        .gameValue    = 1 },
};

inline constexpr int kSettingRowCount = int(std::size(kSettingRows));

// Every field of Settings has exactly one row.
constexpr bool EveryFieldHasOneRow() {
    if (size_t(kSettingRowCount) * sizeof(int32_t) != sizeof(Settings)) return false;
    for (int i = 0; i < kSettingRowCount; ++i)
        for (int j = i + 1; j < kSettingRowCount; ++j)
            if (kSettingRows[i].field == kSettingRows[j].field) return false;
    return true;
}
static_assert(EveryFieldHasOneRow(), "every field of Settings has exactly one registry row");

// The settings with every field at its value at process start.
constexpr Settings StartSettings() {
    Settings s {};
    for (const SettingRow& row : kSettingRows) s.*row.field = row.start;
    return s;
}

// The row of a configuration key (exact comparison), nullptr when the key is unknown.
const SettingRow* RowOfKey(const char* key);

} // namespace quorvel
