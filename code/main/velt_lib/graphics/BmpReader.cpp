// Windows BMP: uncompressed 8-bit (palette) and 24-bit images with a 40-byte info header.

#include <cstring>

#include "foundation/DataStream.h"
#include "graphics/BitmapFile.h"
#include "graphics/BitmapFileFields.h"

namespace {

constexpr int kHeaderSize = 54;  // file header and info header

}  // namespace

uint32_t ReadBmp(DataStream* stream, Bitmap* pBitmap, void* block) {
    *pBitmap = Bitmap{};
    uint8_t h[kHeaderSize];
    if (!PeekBytes(stream, h, kHeaderSize)) return 0;

    uint16_t bits = Le16(h + 28);
    if (h[0] != 'B' || h[1] != 'M' || Le32(h + 30) != 0 || (bits != 8 && bits != 24)) return 0;
    auto width = static_cast<int32_t>(Le32(h + 18));
    auto height = static_cast<int32_t>(Le32(h + 22));
    // A negative height marks a file stored top row first.
    bool topDown = height < 0;
    if (width <= 0 || height == 0 || height == INT32_MIN) return 0;
    uint32_t rows = topDown ? static_cast<uint32_t>(-height) : static_cast<uint32_t>(height);
    uint32_t colours = 0;
    if (bits == 8) {
        colours = Le32(h + 46);
        if (colours == 0) colours = 256;
        if (colours > 256) return 0;  // more than the palette holds
    }

    uint64_t size = LayoutBitmap(pBitmap, bits == 24 ? kPixelFormatRgb24 : kPixelFormatPalette8,
                                 static_cast<uint32_t>(width), rows, 1);
    if (size == 0 || !block) return static_cast<uint32_t>(size);
    PlaceBitmapLevels(pBitmap, block);

    stream->Seek(kHeaderSize);
    uint64_t stored = uint64_t{static_cast<uint32_t>(width)} * (bits / 8);
    stored = (stored + 3) & ~uint64_t{3};
    if (bits == 8) {
        uint8_t entries[256 * 4];
        stream->Read(entries, static_cast<int>(colours * 4));
        for (uint32_t i = 0; i < 256; ++i) {
            // Entries the file does not give stay opaque white.
            pBitmap->pPalette[i] = i < colours ? 0xFF000000u | Le32(entries + 4 * i) : 0xFFFFFFFFu;
        }
    }
    BitmapLevel& level = pBitmap->level[0];
    for (uint32_t i = 0; i < rows; ++i) {
        uint32_t row = topDown ? i : rows - 1 - i;
        uint8_t* dst = level.pPixels + size_t{row} * level.pitch;
        stream->Read(dst, static_cast<int>(stored));
        std::memset(dst + stored, 0, level.pitch - stored);
    }
    return static_cast<uint32_t>(size);
}
