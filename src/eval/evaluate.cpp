/*
 * Scores the position from globals; checkCount must be current, as HasLegalMove leaves it.
 */
#include "eval/evaluate.h"

#include "movegen/attacks.h"
#include "position/board.h"
#include "position/move.h"

namespace quorvel {

int16_t Evaluate(bool hasLegalMove) {
    const uint8_t side = sideToMove, other = Opponent(side);
    // Mated three plies past the root gives 3 - 10000 = -9997, so a later mate scores better for
    // the mated side.
    if (!hasLegalMove)
        return checkCount != 0 ? int16_t(int(pathLength) - int(startPly) - kMateScore) : 0;
    if (checkCount != 0) return int16_t(-kInfinity);
    return int16_t((materialTotal[side] + positionalScore[side])
        - (materialTotal[other] + positionalScore[other]));
}

} // namespace quorvel
