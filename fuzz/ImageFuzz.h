#pragma once
// An image reader's two calls over arbitrary bytes. Besides the sanitizers' own checks it holds the reader
// to its protocol: the size call leaves the stream usable where it was; the filled bitmap answers the same
// size and keeps its palette and every level inside the block. The block is read whole and level 0 is
// converted, as the texture and bitmap code will do with it.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/FileStream.h"
#include "graphics/BitmapFile.h"
#include "graphics/PixelFormat.h"

namespace imagefuzz {

// Every byte of the block is read, so that the sanitizers see any byte the reader left outside it.
inline uint32_t lastChecksum = 0;

// Larger images are valid but only slow the runs down.
constexpr uint32_t kMaxBlock = 1u << 20;

inline bool Inside(const uint8_t* p, size_t n, const uint8_t* block, size_t size) {
    return p >= block && n <= size && static_cast<size_t>(p - block) <= size - n;
}

inline void CheckBitmap(const Bitmap& b, const uint8_t* block, uint32_t size) {
    if (b.numLevels < 1 || b.numLevels > static_cast<uint32_t>(kMaxBitmapLevels)) std::abort();
    if (b.format.format == kPixelPalette8 && !Inside(reinterpret_cast<const uint8_t*>(b.pPalette), 1024, block, size)) {
        std::abort();
    }
    bool blocks = IsBlockFormat(b.format.format);
    for (uint32_t i = 0; i < b.numLevels; ++i) {
        size_t rows = blocks ? 1 : b.sy >> i;
        size_t rowBytes = blocks ? b.level[i].pitch : size_t{b.sx >> i} * BytesPerPixel(b.format);
        if (rows == 0 || rowBytes == 0) continue;
        if (!blocks && rowBytes > b.level[i].pitch) std::abort();
        if (!Inside(b.level[i].pPixels, (rows - 1) * b.level[i].pitch + rowBytes, block, size)) std::abort();
    }
}

inline void Run(BitmapReader reader, const uint8_t* data, size_t size) {
    if (size > INT_MAX) return;
    FileStream stream;
    stream.OpenMemory(data, static_cast<int>(size));
    Bitmap bitmap;
    uint32_t need = reader(&stream, &bitmap, nullptr);
    if (stream.Tell() != 0 || stream.GetError() != kStreamOk) std::abort();
    if (need == 0 || need > kMaxBlock) return;

    auto* block = static_cast<uint8_t*>(std::malloc(need));
    if (!block) return;
    uint32_t got = reader(&stream, &bitmap, block);
    if (got != 0) {
        if (got != need) std::abort();
        CheckBitmap(bitmap, block, need);
        uint32_t sum = 0;
        for (uint32_t i = 0; i < need; ++i) sum += block[i];
        lastChecksum = sum;

        auto converter = MakePixelConverter(kPixelFormatArgb32, bitmap.format, bitmap.pPalette);
        if (converter) {
            uint32_t pixels[8 * 8];
            Bitmap small;
            CreateBitmap(&small, kPixelFormatArgb32, 8, 8, 1, false);
            small.level[0].pPixels = reinterpret_cast<uint8_t*>(pixels);
            small.level[0].pitch = 8 * 4;
            ScaleBitmap(&small, &bitmap, &*converter);
        }
    }
    std::free(block);
}

}  // namespace imagefuzz
