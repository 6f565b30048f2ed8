#include "game/history.h"

#include <cstdio>

#include "base/settings.h"
#include "position/move.h"

namespace quorvel {

void UndoMoves(const char* countText) {
    // Nothing to take back
    if (pathLength == 0) {
        std::printf("ERROR: no moves to take back\n");
        return;
    }
    // How many half-moves: 1 for an empty text or one that is no number, else the
    // number in 16 bits, and never more than the game holds
    int32_t parsed = 1;
    if (countText[0] != '\0' && !ParseInt(countText, parsed)) parsed = 1;
    const int16_t count = int16_t(parsed);
    const int     n     = count < pathLength ? count : pathLength;
    // Each half-move is reported with its number as it is taken back
    for (int i = 0; i < n; ++i) {
        const int p = pathLength;
        int       moveNumber;
        bool      blacksMove;
        if ((sideToMove == kWhite && p % 2 == 0) || (sideToMove == kBlack && p % 2 == 1)) {
            moveNumber = (p - 1) / 2 + 1;
            blacksMove = (p - 1) % 2 == 1;
        } else {
            moveNumber = p / 2 + 1;
            blacksMove = p % 2 == 1;
        }
        std::printf("Undoing move %d.", moveNumber);
        if (blacksMove) std::printf("..");
        std::printf("%s\n", MoveTextAt(uint16_t(p - 1)));
        UnmakeMove();
    }
}

} // namespace quorvel
