#include "game/move_input.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "game/session.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "position/game_state.h"
#include "position/move.h"
#include "search/clock.h"

namespace quorvel {

int skipEmptyMove;

namespace {

constexpr int kPromotionLetterIndex = 5; // in the rewritten word e7-e8q

bool IsPromotionLetter(char c) {
    return c != '\0' && std::strchr("qQrRnNbB", c) != nullptr;
}

template <size_t N> bool IsOneOf(const char* word, const char* const (&words)[N]) {
    for (const char* w : words)
        if (std::strcmp(word, w) == 0) return true;
    return false;
}

// e2e4 -> e2-e4: the from-square, a hyphen and the to-square, as far as the word
// has them; with keepLetter a promotion letter stays after the to-square.
void Hyphenate(const char* word, char* out, bool keepLetter) {
    int n = 0;
    for (int i = 0; i < 2 && word[i] != '\0'; ++i) out[n++] = word[i];
    if (n == 2) {
        out[n++] = '-';
        for (int i = 2; i < 4 && word[i] != '\0'; ++i) out[n++] = word[i];
        if (keepLetter && n == 5) out[n++] = word[4];
    }
    out[n] = '\0';
}

void Rewrite(char* word) {
    char       out[kLineBufferSize];
    const bool letter = std::strlen(word) >= 5 && IsPromotionLetter(word[4]);
    if (sideToMove == computerSide) {
        // A coordinate castling word names its king's square, so it castles only for
        // the colour whose king starts there: e1c1 with Black to move is a queen's move.
        static const char* const kShort[kColourCount][3]
            = { { "e8g8", "O-O", "o-o" }, { "e1g1", "O-O", "o-o" } };
        static const char* const kLong[kColourCount][3]
            = { { "e8c8", "O-O-O", "o-o-o" }, { "e1c1", "O-O-O", "o-o-o" } };
        const uint8_t rights = castleRights[pathLength];
        const bool    white  = sideToMove == kWhite;
        if (IsOneOf(word, kShort[sideToMove]) && (rights & (white ? kWhiteShort : kBlackShort))) {
            std::strcpy(word, "0-0");
            return;
        }
        if (IsOneOf(word, kLong[sideToMove]) && (rights & (white ? kWhiteLong : kBlackLong))) {
            std::strcpy(word, "0-0-0");
            longCastleFlag = 1;
            return;
        }
    }
    Hyphenate(word, out, letter);
    std::strcpy(word, out);
}

// Whether a move text, its leading blanks skipped, begins with the word; a promotion
// letter is compared without regard to case.
bool TextBeginsWith(const char* text, const char* word) {
    while (*text == ' ') ++text;
    for (int i = 0; word[i] != '\0'; ++i) {
        char a = text[i], b = word[i];
        if (a == '\0') return false;
        if (i == kPromotionLetterIndex) {
            a = char(std::tolower(static_cast<unsigned char>(a)));
            b = char(std::tolower(static_cast<unsigned char>(b)));
        }
        if (a != b) return false;
    }
    return true;
}

bool Match(const char* word) {
    Move*         list   = nullptr;
    const uint8_t count  = GenerateMoves(list);
    bool          played = false;
    for (int i = 0; i < count && !played; ++i) {
        char text[kMoveTextSize];
        FormatMoveText(list[i], text);
        if (TextBeginsWith(text, word)) {
            MakeMove(list[i]);
            ++receivedMoveCount;
            played = true;
        }
    }
    ReleaseMoveList(list);
    return played;
}

bool ParseMoveWord(bool report) {
    char* word = commandWord;
    // An empty word: the first one after a new game is passed over silently
    if (word[0] == '\0') {
        if (skipEmptyMove)
            skipEmptyMove = 0;
        else if (report)
            std::printf("Error: (move required)\n");
        return false;
    }
    // The game's path has a fixed length; a move beyond it is refused.
    if (pathLength >= kMaxGamePly) {
        if (report) std::printf("Error (game too long): %s\n", word);
        return false;
    }
    // Coordinates become the engine's move text; a word with a hyphen is that text
    // already, except in force mode, where every word is rewritten
    if (forceMode || std::strchr(word, '-') == nullptr) Rewrite(word);
    // The first legal move whose text begins with the word is played
    if (Match(word)) return true;
    if (report) std::printf("Error (ambiguous move): %s\n", word);
    return false;
}

} // namespace

bool ParseMove() {
    return ParseMoveWord(true);
}

bool ParseMoveSilently() {
    return ParseMoveWord(false);
}

} // namespace quorvel
