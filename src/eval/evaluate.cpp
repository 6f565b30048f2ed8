#include "eval/evaluate.h"

#include "eval/legal.h"
#include "hash/trans_table.h"
#include "movegen/attacks.h"
#include "search/stats.h"
#include "search/think.h"

namespace quorvel {

int16_t Evaluate(int8_t ttDepth, int16_t ttValue, uint8_t ttFlag, uint32_t ttNodes) {
    // 1. Probe on request. The legal-move test neither reads nor changes what the probe
    // reads or counts, so it runs between the request for the table's slots (the parent
    // asked for them when its move list was made) and the probe itself, which then
    // finds them in the cache.
    const bool probe        = ttDepth == kProbeRequest;
    const bool hasLegalMove = HasLegalMove();
    if (probe) {
        ProbeResult found;
        ttDepth = kNoTableResult;
        if (transpo && ProbeTable(keyHistory[pathLength], found)) {
            ttDepth = found.depth;
            ttValue = found.value;
            ttFlag  = found.flag;
            ttNodes = found.nodes;
        }
    }
    // 2. - 4. Mate, stalemate, check
    const uint8_t s = sideToMove, o = Opponent(s);
    if (!hasLegalMove)
        return checkCount != 0 ? int16_t(int(pathLength) - int(startPly) - kMateScore) : 0;
    if (checkCount != 0) return int16_t(-kInfinity);
    // 5. Balance, truncated to 16 bits
    int16_t v = int16_t(
        (materialTotal[s] + positionalScore[s]) - (materialTotal[o] + positionalScore[o]));
    // 6. Table result
    if (UseTtValue && ttDepth != kNoTableResult) {
        if (keepMethod == kKeepBigAll) {
            stats.nodes += ttNodes;
            stats.creditedNodes += ttNodes;
        }
        if (ttFlag == kBoundUpper && ttValue < v)
            v = ttValue;
        else if (ttFlag == kBoundLower && ttValue > v)
            v = ttValue;
        else if (ttFlag == kBoundExact)
            v = ttValue;
    }
    return v;
}

} // namespace quorvel
