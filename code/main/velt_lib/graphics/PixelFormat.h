#pragma once
// Pixel formats at work: bytes per pixel, the row pitch the engine's bitmaps use, the check of a format
// read from a file, and the converter from one format to another.

#include <cstdint>
#include <optional>

#include "graphics/BitmapOps.h"

// Bytes of one pixel of a channel or palette format: 1 up to 8 bits, 2 up to 16, 3 up to 24, else 4.
inline uint32_t BytesPerPixel(const PixelFormat& format) {
    uint32_t bits = format.bitsPerPixel;
    return bits <= 8 ? 1 : bits <= 16 ? 2 : bits <= 24 ? 3 : 4;
}

// Rows of the engine's own bitmaps are padded to a multiple of 8 bytes.
inline uint64_t RoundPitch(uint64_t rowBytes) { return (rowBytes + 7) & ~uint64_t{7}; }

// True for the formats the engine can store and hand on: channel formats of 1..32 bits whose masks are
// their bits at their shifts inside the pixel, the 8-bit palette with no masks, and the block formats.
bool IsKnownPixelFormat(const PixelFormat& format);

// Converts single pixels from one format to another. Everything that depends on the two formats (which
// case applies, shifts, masks, tables) is settled when the converter is made.
class PixelConverter {
public:
    void Convert(void* dst, const void* src) const;
    // count pixels, packed in both rows.
    void ConvertRow(void* dst, const void* src, uint32_t count) const;

    uint32_t srcBytes = 0;  // bytes per source pixel
    uint32_t dstBytes = 0;  // bytes per destination pixel

private:
    friend std::optional<PixelConverter> MakePixelConverter(const PixelFormat&, const PixelFormat&, const uint32_t*);
    friend struct PixelRows;
    enum Mode : uint8_t { kCopy, kTable, kOrMask, kChannels, kChannelsAlphaTable };
    using RowFunction = void (*)(const PixelConverter&, uint8_t* dst, const uint8_t* src, uint32_t count);

    RowFunction pRow = nullptr;  // the loop for this case and these pixel sizes
    Mode mode = kCopy;
    // kChannels: channel c is rotl(v & srcMask[c], rotate[c]) & dstMask[c]; c = 3 is alpha. A rotation
    // serves both directions: bits that wrap round land above the destination channel and are masked off.
    struct Shifts {
        uint32_t srcMask[4] = {};
        uint32_t dstMask[4] = {};
        int rotate[4] = {};
        uint32_t orMask = 0;     // added to every result (the destination's alpha where the source has none)
        uint8_t alphaShift = 0;  // kChannelsAlphaTable: table index = (v & srcMask[3]) >> alphaShift
    } shifts;
    const uint32_t* pTable = nullptr;  // kTable: the palette itself or table[]
    uint32_t table[256] = {};
};

// A converter from src to dst, or none: the destination must be a channel format and the source a
// channel or palette format. pPalette (format 1 sources) must outlive the converter.
std::optional<PixelConverter> MakePixelConverter(const PixelFormat& dst, const PixelFormat& src,
                                                 const uint32_t* pPalette);
