#include "movegen/move_list.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/memory_marks.h"
#include "base/platform.h"

namespace quorvel {

uint16_t moveListCount;
uint32_t generatorCalls;
uint32_t movesGenerated;

namespace {

// Lists are served from blocks that hold the longest list a generator can make. A
// released block goes on a free stack and is handed out again before a new one is
// taken from the general allocator, so a search allocates only as many blocks as it
// ever has lists alive at once and reuses them in the order that keeps them in cache.
// Blocks are never given back. Under the address sanitizer the moves beyond a list's
// count and the whole of a free block stay poisoned, so an access past the list's end
// or after its release is still reported.
struct ListBlock {
    ListBlock* nextFree;
    Move       moves[kMoveBlockCapacity];
};

ListBlock* freeBlocks = nullptr;

void MarkUsable(Move* moves, int count) {
    QUORVEL_UNPOISON(moves, sizeof(Move) * size_t(count));
    QUORVEL_POISON(moves + count, sizeof(Move) * size_t(kMoveBlockCapacity - count));
}

ListBlock* BlockOf(Move* list) {
    return reinterpret_cast<ListBlock*>(reinterpret_cast<char*>(list) - offsetof(ListBlock, moves));
}

ListBlock* TakeBlock() {
    ListBlock* block = freeBlocks;
    if (block != nullptr) {
        freeBlocks = block->nextFree;
    } else {
        block = static_cast<ListBlock*>(std::malloc(sizeof(ListBlock)));
        if (block == nullptr) AllocationFailed();
    }
    return block;
}

void ReturnBlock(ListBlock* block) {
    MarkUsable(block->moves, 0);
    block->nextFree = freeBlocks;
    freeBlocks      = block;
}

} // namespace

Move* AllocateMoveList(const Move* moves, int count) {
    ListBlock* block = TakeBlock();
    MarkUsable(block->moves, count);
    std::memcpy(block->moves, moves, sizeof(Move) * size_t(count));
    ++moveListCount;
    return block->moves;
}

Move* OpenMoveList() {
    ListBlock* block = TakeBlock();
    MarkUsable(block->moves, kMoveBlockCapacity);
    return block->moves;
}

Move* CloseMoveList(Move* block, int count) {
    if (count == 0) {
        ReturnBlock(BlockOf(block));
        return nullptr;
    }
    if (count > kMaxGeneratedMoves) count = kMaxGeneratedMoves;
    MarkUsable(block, count);
    ++moveListCount;
    return block;
}

void ReleaseMoveList(Move* list) {
    if (list == nullptr) return;
    ReturnBlock(BlockOf(list));
    --moveListCount;
}

} // namespace quorvel
