// VQM, the engine's own image file: a pixel format record, the size, and up to twelve mip levels stored
// as they lie in memory (rows of a given length, or whole compressed blocks).

#include <algorithm>
#include <cstring>

#include "foundation/DataStream.h"
#include "graphics/BitmapFile.h"
#include "graphics/BitmapFileFields.h"
#include "graphics/PixelFormat.h"

namespace {

constexpr int kFixedHeader = 76;  // magic, spare word, pixel format, width, height, level count
constexpr uint32_t kPaletteBytes = 1024;

struct VqmHeader {
    PixelFormat format;
    uint32_t width = 0, height = 0;
    uint32_t numStored = 0;                // levels in the file
    uint32_t numLevels = 0;                // levels used, at most twelve
    uint32_t size[kMaxBitmapLevels] = {};  // per level: bytes of a stored row, or of the whole level for blocks
};

// Reads the header from the stream's position; false when it is not a VQM file the engine can use. The
// stream is then past the level sizes.
bool ReadVqmHeader(DataStream* stream, VqmHeader* pHeader) {
    if (!HasBytes(stream, kFixedHeader)) return false;
    uint8_t h[kFixedHeader];
    stream->Read(h, kFixedHeader);
    if (std::memcmp(h, "VQM ", 4) != 0) return false;
    VqmHeader& v = *pHeader;
    uint32_t* words = &v.format.bitsPerPixel;
    for (int i = 0; i < 14; ++i) words[i] = Le32(h + 8 + 4 * i);
    static_assert(sizeof(PixelFormat) == 14 * sizeof(uint32_t));
    v.width = Le32(h + 64);
    v.height = Le32(h + 68);
    v.numStored = Le32(h + 72);
    // Only formats the engine knows: the rest of it trusts the masks and the depth.
    if (!IsKnownPixelFormat(v.format) || v.width == 0 || v.height == 0 || v.numStored == 0) return false;
    if (!HasBytes(stream, uint64_t{v.numStored} * 4)) return false;
    v.numLevels = std::min<uint32_t>(v.numStored, kMaxBitmapLevels);
    uint8_t sizes[kMaxBitmapLevels * 4];
    stream->Read(sizes, static_cast<int>(v.numLevels * 4));
    for (uint32_t i = 0; i < v.numLevels; ++i) v.size[i] = Le32(sizes + 4 * i);
    stream->Seek(stream->Tell() + static_cast<int>((v.numStored - v.numLevels) * 4));
    return true;
}

// Fills the descriptor from the header and answers the block size, or 0 when a level does not fit.
uint64_t LayoutVqm(const VqmHeader& v, Bitmap* pBitmap) {
    Bitmap& b = *pBitmap;
    b.format = v.format;
    b.sx = v.width;
    b.sy = v.height;
    b.numLevels = v.numLevels;
    uint64_t offset = 0;
    if (IsBlockFormat(v.format.format)) {
        // A level must hold at least the blocks its size needs, or the device would read past it.
        uint64_t blockBytes = v.format.format == kPixelBlock8 ? 8 : 16;
        uint64_t bw = (uint64_t{v.width} + 3) / 4, bh = (uint64_t{v.height} + 3) / 4;
        for (uint32_t i = 0; i < v.numLevels; ++i) {
            uint64_t needed = std::max<uint64_t>(bw >> i, 1) * std::max<uint64_t>(bh >> i, 1) * blockBytes;
            if (v.size[i] < needed) return 0;
            b.level[i].pitch = v.size[i];
            offset += v.size[i];
        }
    } else {
        uint64_t bytesPerPixel = (uint64_t{v.format.bitsPerPixel} + 7) / 8;
        if (v.format.format == kPixelPalette8) offset = kPaletteBytes;
        uint64_t w = v.width, h = v.height;
        for (uint32_t i = 0; i < v.numLevels; ++i, w /= 2, h /= 2) {
            uint64_t pitch = RoundPitch(w * bytesPerPixel);
            if (pitch > kMaxBitmapBytes) return 0;
            // A stored row longer than the row in memory would run into the next one.
            if (h > 0 && v.size[i] > pitch) return 0;
            b.level[i].pitch = static_cast<uint32_t>(pitch);
            offset += pitch * h;
            if (offset > kMaxBitmapBytes) return 0;
        }
    }
    return offset > kMaxBitmapBytes ? 0 : offset;
}

// The bytes the file stores after the header: the palette and every level.
uint64_t StoredBytes(const VqmHeader& v) {
    uint64_t bytes = v.format.format == kPixelPalette8 ? kPaletteBytes : 0;
    bool blocks = IsBlockFormat(v.format.format);
    for (uint32_t i = 0; i < v.numLevels; ++i) bytes += uint64_t{v.size[i]} * (blocks ? 1 : v.height >> i);
    return bytes;
}

}  // namespace

uint32_t ReadVqm(DataStream* stream, Bitmap* pBitmap, void* block) {
    *pBitmap = Bitmap{};
    int start = stream->Tell();
    VqmHeader v;
    uint64_t size = 0;
    if (ReadVqmHeader(stream, &v)) size = LayoutVqm(v, pBitmap);
    // The levels' sizes are believed only as far as the file holds what they say.
    if (size != 0 && !HasBytes(stream, StoredBytes(v))) size = 0;
    if (size == 0 || !block) {
        stream->Seek(start);
        if (size == 0) *pBitmap = Bitmap{};
        return static_cast<uint32_t>(size);
    }

    PlaceBitmapLevels(pBitmap, block);
    if (v.format.format == kPixelPalette8) {
        uint8_t entries[kPaletteBytes];
        stream->Read(entries, kPaletteBytes);
        for (int i = 0; i < 256; ++i) pBitmap->pPalette[i] = Le32(entries + 4 * i);
    }
    bool blocks = IsBlockFormat(v.format.format);
    for (uint32_t i = 0; i < v.numLevels; ++i) {
        BitmapLevel& level = pBitmap->level[i];
        if (blocks) {
            stream->Read(level.pPixels, static_cast<int>(v.size[i]));
            continue;
        }
        // Stored rows may be shorter than the padded rows in memory; the rest of a row is cleared.
        uint32_t rows = v.height >> i;
        for (uint32_t r = 0; r < rows; ++r) {
            uint8_t* row = level.pPixels + size_t{r} * level.pitch;
            stream->Read(row, static_cast<int>(v.size[i]));
            std::memset(row + v.size[i], 0, level.pitch - v.size[i]);
        }
    }
    return stream->GetError() == kStreamOk ? static_cast<uint32_t>(size) : 0;
}
