#pragma once
// A block allocator for many small pieces that are freed all at once. The memory is not cleared.

#include <cstddef>

class MemPool {
public:
    // Every piece starts on this boundary, so any scalar or SSE value may live in it.
    static constexpr size_t kAlignment = 16;

    MemPool() = default;
    ~MemPool() { FreeAll(); }
    MemPool(const MemPool&) = delete;
    MemPool& operator=(const MemPool&) = delete;

    void Init(int newBlockSize);
    // n bytes rounded up to the alignment; null for n <= 0. A request larger than the block size
    // gets a block of its own.
    void* Alloc(int n);
    // Frees every block; the pool is then empty and reusable.
    void FreeAll();

    int blockSize = 0;
    int freeBytes = 0;        // free bytes at the end of the current block
    char* current = nullptr;  // data of the current block

private:
    // Each block's data is preceded by a link to the next older block's data, padded to the
    // alignment so the data stays aligned.
    struct BlockHeader {
        alignas(kAlignment) char* pNext;
    };
    static_assert(sizeof(BlockHeader) == kAlignment);
    static BlockHeader* HeaderOf(char* blockData) { return reinterpret_cast<BlockHeader*>(blockData) - 1; }
    static char* NewBlock(size_t dataSize, char* next);
};
