/*
 * Turns the words of a position command into a played-out game: the FEN fields are joined and
 * loaded first, then each move word is looked up among the generated moves and played. Every
 * lookup uses the board left by the move before it, so the words must be taken in order.
 */
#include "uci/uci_position.h"

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "game/fen.h"
#include "movegen/generate.h"
#include "movegen/move_list.h"
#include "uci/uci_output.h"

namespace quorvel {

namespace {

constexpr int kFenFields       = 6;
constexpr int kLastPlayablePly = kMaxGamePly - 1; // the search needs the ply stack above

bool LoadGameStart(const std::vector<std::string>& fields, std::string& error) {
    std::string fen;
    for (const std::string& field : fields) fen += (fen.empty() ? "" : " ") + field;
    const bool loaded = SetUpFen(fen, error);
    EndUciReportLine();
    return loaded;
}

} // namespace

bool FindCoordinateMove(const std::string& word, Move& move) {
    std::string wanted;
    for (char c : word) wanted += char(std::tolower(static_cast<unsigned char>(c)));
    Move*         list  = nullptr;
    const uint8_t count = GenerateMoves(list);
    bool          found = false;
    for (int i = 0; i < count && !found; ++i) {
        // The whole text has to match, so E7E8Q, lowered above, finds e7e8q. The loop ends through
        // found instead of returning, so the list is released on every path.
        if (UciMoveText(list[i]) != wanted) continue;
        move  = list[i];
        found = true;
    }
    ReleaseMoveList(list);
    return found;
}

void SetUciPosition(const std::string& arguments) {
    std::istringstream       in(arguments);
    std::string              word;
    std::vector<std::string> fields;
    in >> word;
    if (word == "startpos") {
        std::istringstream start(kStartFen);
        for (std::string field; start >> field;) fields.push_back(field);
        in >> word;
    } else if (word == "fen") {
        // Words beyond the sixth field are read but dropped, up to moves or the end.
        while (in >> word && word != "moves")
            if (int(fields.size()) < kFenFields) fields.push_back(word);
    } else {
        PrintInfoString("position needs startpos or fen, not '" + word + "'");
        return;
    }
    std::string error;
    if (!LoadGameStart(fields, error)) {
        PrintInfoString("illegal FEN (" + error + "); the position stays as it was");
        return;
    }
    // Without a move list, word still holds the last word read, so nothing is played.
    if (word != "moves") return;
    while (in >> word) {
        Move move {};
        // Tested before the lookup, so moves already played stay on the board.
        if (pathLength >= kLastPlayablePly) {
            PrintInfoString("game too long: moves from " + word + " on are left out");
            return;
        }
        if (!FindCoordinateMove(word, move)) {
            PrintInfoString("illegal move " + word + ": it and the moves after it are left out");
            return;
        }
        MakeMove(move);
    }
}

} // namespace quorvel
