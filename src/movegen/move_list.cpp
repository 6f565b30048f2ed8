#include "movegen/move_list.h"

#include <cstdlib>
#include <cstring>

#include "main/platform.h"

namespace quorvel {

uint16_t moveListCount;
uint32_t generatorCalls;
uint32_t movesGenerated;

Move* AllocateMoveList(const Move* moves, int count) {
    Move* list = static_cast<Move*>(std::malloc(sizeof(Move) * size_t(count)));
    if (list == nullptr) AllocationFailed();
    std::memcpy(list, moves, sizeof(Move) * size_t(count));
    ++moveListCount;
    return list;
}

void ReleaseMoveList(Move* list) {
    if (list == nullptr) return;
    std::free(list);
    --moveListCount;
}

} // namespace quorvel
