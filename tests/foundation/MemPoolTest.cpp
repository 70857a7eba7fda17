#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/MemPool.h"

namespace {

bool Aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % 16 == 0; }

}  // namespace

TEST(MemPool, Placement) {
    MemPool pool;
    pool.Init(128);
    EXPECT_EQ(pool.current, nullptr);
    EXPECT_EQ(pool.Alloc(0), nullptr);
    EXPECT_EQ(pool.Alloc(-4), nullptr);

    struct Piece {
        int n;
        bool newCurrent;  // the piece starts a new current block
        bool ownBlock;    // a block of its own behind the current one
        int offset;       // within the current block, when it is from the current block
        int freeAfter;
    };
    const Piece steps[] = {
        {1, true, false, 0, 112},    // rounded to 16
        {20, false, false, 16, 80},  // rounded to 32, after the first
        {100, true, false, 0, 16},   // 112 does not fit the 80 left: a new block, the rest abandoned
        {500, false, true, 0, 16},   // larger than a block: its own block, current unchanged
        {16, false, false, 112, 0},  // fills the current block exactly
        {1, true, false, 0, 112},
    };
    std::vector<std::pair<unsigned char*, int>> pieces;
    for (const Piece& s : steps) {
        char* before = pool.current;
        auto* p = static_cast<unsigned char*>(pool.Alloc(s.n));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(Aligned(p)) << s.n;
        if (s.newCurrent) {
            EXPECT_NE(pool.current, before) << s.n;
            EXPECT_EQ(reinterpret_cast<char*>(p), pool.current) << s.n;
        } else {
            EXPECT_EQ(pool.current, before) << s.n;
            if (!s.ownBlock) {
                EXPECT_EQ(reinterpret_cast<char*>(p), pool.current + s.offset) << s.n;
            }
        }
        EXPECT_EQ(pool.freeBytes, s.freeAfter) << s.n;
        pieces.emplace_back(p, s.n);
    }
    // No two pieces overlap: each keeps its own pattern.
    for (size_t i = 0; i < pieces.size(); ++i) std::memset(pieces[i].first, int(i + 1), size_t(pieces[i].second));
    for (size_t i = 0; i < pieces.size(); ++i)
        for (int j = 0; j < pieces[i].second; ++j) ASSERT_EQ(pieces[i].first[j], i + 1) << i;

    pool.FreeAll();
    EXPECT_EQ(pool.current, nullptr);
    EXPECT_EQ(pool.freeBytes, 0);
    void* again = pool.Alloc(8);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(pool.freeBytes, 112);
}

TEST(MemPool, BigPieceWithoutCurrentBlockBecomesCurrent) {
    MemPool pool;
    pool.Init(64);
    void* big = pool.Alloc(200);
    EXPECT_EQ(static_cast<char*>(big), pool.current);
    EXPECT_EQ(pool.freeBytes, 0);
    void* small = pool.Alloc(8);
    EXPECT_NE(small, big);
    EXPECT_EQ(pool.freeBytes, 48);
    std::memset(big, 0xAB, 200);
    std::memset(small, 0xCD, 8);
    EXPECT_EQ(static_cast<unsigned char*>(big)[199], 0xAB);
}

TEST(MemPool, EveryPieceIsAlignedForAnyBlockSize) {
    for (int blockSize : {50, 100, 256}) {
        MemPool pool;
        pool.Init(blockSize);
        for (int n = 1; n <= 300; n += 7) {
            void* p = pool.Alloc(n);
            ASSERT_TRUE(Aligned(p)) << "block " << blockSize << " piece " << n;
            std::memset(p, 0, size_t(n));
        }
    }
}
