// Windows BMP: uncompressed 8-bit (palette) and 24-bit images. The info header is the 40-byte one or one
// of its longer versions (52, 56, 108 and 124 bytes, which today's tools write), or the 12-byte core
// header of the oldest files.

#include <algorithm>
#include <cstring>

#include "foundation/DataStream.h"
#include "graphics/BitmapFile.h"
#include "graphics/BitmapFileFields.h"

namespace {

constexpr int kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kLargestInfoHeader = 124;
constexpr int kHeaderSize = kFileHeaderSize + kInfoHeaderSize;

// What the headers say.
struct BmpLayout {
    int32_t width = 0, height = 0;
    uint16_t bits = 0;
    uint32_t colours = 0;        // palette entries the file gives (8 bits)
    uint32_t paletteEntry = 4;   // bytes per palette entry
    uint64_t paletteOffset = 0;  // from the start of the file
    uint64_t pixelOffset = 0;
};

bool ReadLayout(DataStream* stream, BmpLayout* pLayout) {
    uint8_t h[kHeaderSize];
    uint8_t core[kFileHeaderSize + kCoreHeaderSize];
    if (!PeekBytes(stream, core, sizeof core) || core[0] != 'B' || core[1] != 'M') return false;
    uint32_t infoSize = Le32(core + 14);
    BmpLayout& l = *pLayout;
    if (infoSize == kCoreHeaderSize) {
        l.width = Le16(core + 18);
        l.height = Le16(core + 20);
        l.bits = Le16(core + 24);
        l.paletteEntry = 3;
    } else {
        if (infoSize < kInfoHeaderSize || infoSize > kLargestInfoHeader) return false;
        if (!PeekBytes(stream, h, kHeaderSize)) return false;
        if (Le32(h + 30) != 0) return false;  // compressed
        l.width = static_cast<int32_t>(Le32(h + 18));
        l.height = static_cast<int32_t>(Le32(h + 22));
        l.bits = Le16(h + 28);
        l.colours = Le32(h + 46);
        if (l.colours == 0) l.colours = 256;
    }
    if (l.bits != 8 && l.bits != 24) return false;
    l.paletteOffset = kFileHeaderSize + uint64_t{infoSize};
    if (infoSize == kCoreHeaderSize) {
        // The core header gives no count: the palette fills the space before the pixels.
        uint32_t pixelOffset = Le32(core + 10);
        l.colours = pixelOffset > l.paletteOffset ? (pixelOffset - static_cast<uint32_t>(l.paletteOffset)) / 3 : 0;
        if (l.colours > 256) l.colours = 256;
    }
    if (l.bits == 8 && l.colours > 256) return false;  // more than the palette holds
    if (l.bits != 8) l.colours = 0;
    if (infoSize == kInfoHeaderSize) {
        // The 40-byte header is read as it always was: the pixels follow the palette.
        l.pixelOffset = l.paletteOffset + uint64_t{l.colours} * l.paletteEntry;
    } else {
        // Longer headers carry more than the fields above: the pixels are where the file header says.
        l.pixelOffset = Le32(core + 10);
        if (l.pixelOffset < l.paletteOffset + uint64_t{l.colours} * l.paletteEntry ||
            l.pixelOffset > static_cast<uint64_t>(stream->Size()))
            return false;
    }
    return true;
}

}  // namespace

uint32_t ReadBmp(DataStream* stream, Bitmap* pBitmap, void* block) {
    *pBitmap = Bitmap{};
    BmpLayout l;
    if (!ReadLayout(stream, &l)) return 0;
    // A negative height marks a file stored top row first.
    bool topDown = l.height < 0;
    if (l.width <= 0 || l.height == 0 || l.height == INT32_MIN) return 0;
    uint32_t rows = topDown ? static_cast<uint32_t>(-l.height) : static_cast<uint32_t>(l.height);

    // Rows are stored in whole 4-byte words; the last one may come without its padding. A header whose
    // pixels cannot be in the file is not believed.
    uint64_t used = uint64_t{static_cast<uint32_t>(l.width)} * (l.bits / 8);
    uint64_t stored = (used + 3) & ~uint64_t{3};
    if (l.pixelOffset + stored * (rows - 1) + used > static_cast<uint64_t>(std::max(stream->Size(), 0))) return 0;

    uint64_t size = LayoutBitmap(pBitmap, l.bits == 24 ? kPixelFormatRgb24 : kPixelFormatPalette8,
                                 static_cast<uint32_t>(l.width), rows, 1);
    if (size == 0 || !block) return static_cast<uint32_t>(size);
    PlaceBitmapLevels(pBitmap, block);

    if (l.bits == 8) {
        uint8_t entries[256 * 4] = {};
        stream->Seek(static_cast<int>(l.paletteOffset));
        stream->Read(entries, static_cast<int>(l.colours * l.paletteEntry));
        for (uint32_t i = 0; i < 256; ++i) {
            const uint8_t* e = entries + l.paletteEntry * i;
            // Entries the file does not give stay opaque white.
            pBitmap->pPalette[i] = i < l.colours ? 0xFF000000u | e[2] << 16 | e[1] << 8 | e[0] : 0xFFFFFFFFu;
        }
    }
    stream->Seek(static_cast<int>(l.pixelOffset));
    BitmapLevel& level = pBitmap->level[0];
    for (uint32_t i = 0; i < rows; ++i) {
        uint32_t row = topDown ? i : rows - 1 - i;
        uint8_t* dst = level.pPixels + size_t{row} * level.pitch;
        stream->Read(dst, static_cast<int>(used));
        if (i + 1 < rows) stream->Seek(stream->Tell() + static_cast<int>(stored - used));
        std::memset(dst + used, 0, level.pitch - used);
    }
    // A file that ends early is no image (the reader declines).
    return stream->GetError() == kStreamOk ? static_cast<uint32_t>(size) : 0;
}
