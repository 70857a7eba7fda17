/*
 * Hands out small pieces from the end of a current block and frees them all together by walking
 * the chain of blocks. Init sets the block size and must come before small requests can share
 * blocks; it also frees whatever the pool held.
 */
#include "foundation/MemPool.h"

#include "foundation/Memory.h"

char* MemPool::NewBlock(size_t dataSize, char* next) {
    auto* header = static_cast<BlockHeader*>(AllocMemory(sizeof(BlockHeader) + dataSize));
    header->pNext = next;
    return reinterpret_cast<char*>(header + 1);
}

void MemPool::Init(int newBlockSize) {
    FreeAll();
    blockSize = newBlockSize;
}

void* MemPool::Alloc(int n) {
    if (n <= 0) return nullptr;
    // Rounds up to a multiple of 16: a request for 20 bytes takes 32.
    size_t size = (static_cast<size_t>(n) + kAlignment - 1) & ~(kAlignment - 1);
    if (size <= static_cast<size_t>(freeBytes)) {
        // The free bytes lie at the block's end: with a block of 1024 and 960 free, the piece
        // starts at offset 64.
        char* piece = current + blockSize - freeBytes;
        freeBytes -= static_cast<int>(size);
        return piece;
    }
    if (size <= static_cast<size_t>(blockSize)) {
        // The rest of the previous block is abandoned.
        current = NewBlock(static_cast<size_t>(blockSize), current);
        freeBytes = blockSize - static_cast<int>(size);
        return current;
    }
    if (!current) {
        current = NewBlock(size, nullptr);
        // No room is left in this block, so the next small request starts a regular one.
        freeBytes = 0;
        return current;
    }
    // Linked in behind the current block, which keeps serving small pieces.
    BlockHeader* currentHeader = HeaderOf(current);
    char* big = NewBlock(size, currentHeader->pNext);
    currentHeader->pNext = big;
    return big;
}

void MemPool::FreeAll() {
    for (char* block = current; block;) {
        BlockHeader* header = HeaderOf(block);
        // The link lives inside the block, so it is read before the block is freed.
        block = header->pNext;
        FreeMemory(header);
    }
    current = nullptr;
    freeBytes = 0;
}
