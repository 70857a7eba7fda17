/*
 * Lays out image records over one block of memory and moves pixels between them row by row. A
 * layout pass first works out the pitches and the total size; a placing pass then sets the
 * pointers, relying on the pitches and the level count the first pass left in the descriptor.
 * Scaling, conversion and the rectangle functions work on level 0 alone. Copies, fills and views
 * share one span clipper that counts in 64 bits, so that a position plus a length cannot wrap.
 * Sizes and formats are tested before the first pixel is written, so a refused call leaves the
 * pixels as they were.
 */
#include "graphics/BitmapOps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/Memory.h"
#include "graphics/PixelFormat.h"

namespace {

constexpr uint64_t kPaletteBytes = 256 * 4;

// Bytes per pixel for the row copies and fills: 2, 3 or 4 by the exact depth, else 0 (not handled).
uint32_t RectPixelBytes(const PixelFormat& format) {
    // Block formats store pixels in groups, so a single pixel has no address to copy to or fill;
    // 8-bit formats reach the default and are refused as well.
    if (IsBlockFormat(format.format)) return 0;
    switch (format.bitsPerPixel) {
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
    }
}

// The part of a span [pos, pos + length) that lies inside [0, limit), as a start and a length; a negative
// position cuts the span's leading part. skipped receives how much of the span's start was cut.
bool ClipSpan(int64_t pos, int64_t length, int64_t limit, int64_t* start, int64_t* count, int64_t* skipped) {
    *skipped = 0;
    // Position -3 with length 10 and limit 5: 3 are skipped, 7 remain from position 0, and the
    // limit cuts them to 5.
    if (pos < 0) {
        *skipped = -pos;
        length += pos;
        pos = 0;
    }
    length = std::min(length, limit - pos);
    *start = pos;
    *count = length;
    // A span wholly outside ends with a count of 0 or less. The outputs are written even then, so
    // callers must test the answer before using them.
    return length > 0;
}

// Any size other than 1, 2 or 3 is copied as 4 bytes, so callers must pass a real pixel size of 1
// to 4.
void CopyRowPixels(uint8_t* dst, const uint8_t* src, uint32_t bytes, uint32_t count) {
    switch (bytes) {
    case 1: CopyPixels8(dst, src, count); break;
    case 2: CopyPixels16(dst, src, count); break;
    case 3: CopyPixels24(dst, src, count); break;
    default: CopyPixels32(dst, src, count); break;
    }
}

}  // namespace

// Clears the descriptor before reading format, so format must not refer into the same descriptor.
// A 5 x 3 palette bitmap of one level gets a pitch of 8 and answers 1024 + 3 * 8 = 1048.
uint64_t LayoutBitmap(Bitmap* pBitmap, const PixelFormat& format, uint32_t width, uint32_t height, uint32_t levels) {
    Bitmap& b = *pBitmap;
    b = Bitmap{};
    if (width == 0 || height == 0) return 0;
    levels = std::clamp<uint32_t>(levels, 1, kMaxBitmapLevels);

    uint64_t size = 0;
    uint32_t made = 0;
    auto fail = [&b]() {
        b = Bitmap{};
        return uint64_t{0};
    };
    if (IsBlockFormat(format.format)) {
        b.format.format = format.format;
        // Sizes round up to whole 4 x 4 blocks and the descriptor keeps the rounded ones: 10 x 6
        // becomes 12 x 8, which is 3 x 2 blocks.
        uint64_t sx = (uint64_t{width} + 3) & ~uint64_t{3};
        uint64_t sy = (uint64_t{height} + 3) & ~uint64_t{3};
        // The 32-bit limit also keeps bw * bh * 16 below 2^64, so the size test in the loop sees
        // the true product.
        if (sx > UINT32_MAX || sy > UINT32_MAX) return fail();
        b.sx = static_cast<uint32_t>(sx);
        b.sy = static_cast<uint32_t>(sy);
        uint64_t blockBytes = format.format == kPixelBlock8 ? 8 : 16;
        uint64_t bw = sx / 4, bh = sy / 4;
        while (made < levels) {
            uint64_t levelSize = bw * bh * blockBytes;
            if (levelSize > kMaxBitmapBytes) return fail();
            // For block formats pitch holds the bytes of the whole level, not of a row, and
            // PlaceBitmapLevels depends on it. With 8-byte blocks, 12 x 8 pixels give 48 and then
            // 8.
            b.level[made++].pitch = static_cast<uint32_t>(levelSize);
            size += levelSize;
            if (bw == 1 || bh == 1) break;
            bw /= 2;
            bh /= 2;
        }
    } else {
        uint64_t bytesPerPixel;
        if (format.format == kPixelPalette8) {
            b.format.bitsPerPixel = 8;
            b.format.format = kPixelPalette8;
            bytesPerPixel = 1;
            size = kPaletteBytes;
        } else {
            b.format = format;
            bytesPerPixel = (uint64_t{format.bitsPerPixel} + 7) / 8;
        }
        b.sx = width;
        b.sy = height;
        uint64_t w = width, h = height;
        while (made < levels) {
            uint64_t pitch = RoundPitch(w * bytesPerPixel);
            // Tested before the cast to 32 bits and before the multiplication by h, which then
            // stays within 64 bits.
            if (pitch > kMaxBitmapBytes) return fail();
            b.level[made++].pitch = static_cast<uint32_t>(pitch);
            size += h * pitch;
            if (size > kMaxBitmapBytes) return fail();
            // The chain stops at the first level with a side of 1, so no halving reaches 0: 8 x 2
            // has the levels 8 x 2 and 4 x 1.
            if (w == 1 || h == 1) break;
            w /= 2;
            h /= 2;
        }
    }
    if (size > kMaxBitmapBytes) return fail();
    b.numLevels = made;
    return size;
}

// Needs a descriptor filled by LayoutBitmap and a block of at least the size it answered; the
// block's length is not checked here.
void PlaceBitmapLevels(Bitmap* pBitmap, void* block) {
    Bitmap& b = *pBitmap;
    auto* p = static_cast<uint8_t*>(block);
    if (b.format.format == kPixelPalette8) {
        b.pPalette = reinterpret_cast<uint32_t*>(p);
        p += kPaletteBytes;
    }
    bool blocks = IsBlockFormat(b.format.format);
    for (uint32_t i = 0; i < b.numLevels && i < kMaxBitmapLevels; ++i) {
        b.level[i].pPixels = p;
        // The shift gives the same heights as the repeated halving in LayoutBitmap. A block level
        // counts as one row because its pitch is already the full size.
        uint32_t rows = blocks ? 1 : b.sy >> i;
        p += size_t{rows} * b.level[i].pitch;
    }
}

void* CreateBitmap(Bitmap* pBitmap, const PixelFormat& format, uint32_t width, uint32_t height, uint32_t levels,
                   bool allocate) {
    uint64_t size = LayoutBitmap(pBitmap, format, width, height, levels);
    // Null is also the normal answer when only the descriptor was wanted. After a failed malloc
    // the descriptor keeps its sizes and pitches but has no pixel pointers.
    if (!allocate || size == 0) return nullptr;
    void* block = std::malloc(size);
    if (!block) return nullptr;
    PlaceBitmapLevels(pBitmap, block);
    return block;
}

// Without a converter, palette indices are copied as they are and the destination's palette is
// left untouched.
bool ScaleBitmap(Bitmap* pDst, const Bitmap* pSrc, const PixelConverter* pConverter) {
    const Bitmap& s = *pSrc;
    Bitmap& d = *pDst;
    if (d.sx == 0 || d.sy == 0 || s.sx == 0 || s.sy == 0) return false;
    if (!d.level[0].pPixels || !s.level[0].pPixels) return false;
    if (IsBlockFormat(d.format.format) || IsBlockFormat(s.format.format)) return false;
    uint32_t dBytes = BytesPerPixel(d.format);
    uint32_t sBytes = BytesPerPixel(s.format);
    // The pixel sizes decide how far both sides move; a mismatch would run past a row.
    if (pConverter ? pConverter->dstBytes != dBytes || pConverter->srcBytes != sBytes : dBytes != sBytes) {
        return false;
    }

    // 16.16 fixed point, kept in 64 bits so that sizes of 65536 and more do not wrap.
    uint64_t stepX = (uint64_t{s.sx} << 16) / d.sx;
    // Both steps round down, so the last position read stays inside the source: 5 pixels to 3
    // gives a step of 109226 and reads columns 0, 1 and 3.
    uint64_t stepY = (uint64_t{s.sy} << 16) / d.sy;
    uint64_t fy = 0;
    for (uint32_t y = 0; y < d.sy; ++y, fy += stepY) {
        uint8_t* dRow = d.level[0].pPixels + size_t{y} * d.level[0].pitch;
        const uint8_t* sRow = s.level[0].pPixels + size_t(fy >> 16) * s.level[0].pitch;
        // At a step of exactly 1.0 the columns match one to one, so whole rows go at once; the
        // rows are still picked through fy.
        if (!pConverter && stepX == 0x10000) {
            CopyRowPixels(dRow, sRow, sBytes, d.sx);
            continue;
        }
        if (pConverter && stepX == 0x10000) {
            pConverter->ConvertRow(dRow, sRow, d.sx);
            continue;
        }
        uint64_t fx = 0;
        for (uint32_t x = 0; x < d.sx; ++x, fx += stepX, dRow += dBytes) {
            const uint8_t* sPixel = sRow + size_t(fx >> 16) * sBytes;
            if (pConverter) {
                pConverter->Convert(dRow, sPixel);
            } else {
                std::memcpy(dRow, sPixel, sBytes);
            }
        }
    }
    return true;
}

// memmove lets the source and destination of one call overlap, as when pixels shift within a row.
void CopyPixels8(void* dst, const void* src, uint32_t count) { std::memmove(dst, src, count); }

void CopyPixels16(void* dst, const void* src, uint32_t count) { std::memmove(dst, src, size_t{count} * 2); }

void CopyPixels24(void* dst, const void* src, uint32_t count) { std::memmove(dst, src, size_t{count} * 3); }

void CopyPixels32(void* dst, const void* src, uint32_t count) { std::memmove(dst, src, size_t{count} * 4); }

// The shifts put the low byte first on any machine, and memcpy spares dst from having to be
// aligned.
void FillPixels16(void* dst, uint32_t value, uint32_t count) {
    auto* d = static_cast<uint8_t*>(dst);
    uint8_t pixel[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    for (uint32_t i = 0; i < count; ++i, d += 2) std::memcpy(d, pixel, 2);
}

void FillPixels24(void* dst, uint32_t value, uint32_t count) {
    auto* d = static_cast<uint8_t*>(dst);
    uint8_t pixel[3] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16)};
    for (uint32_t i = 0; i < count; ++i, d += 3) std::memcpy(d, pixel, 3);
}

void FillPixels32(void* dst, uint32_t value, uint32_t count) {
    auto* d = static_cast<uint8_t*>(dst);
    uint8_t pixel[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    for (uint32_t i = 0; i < count; ++i, d += 4) std::memcpy(d, pixel, 4);
}

Bitmap* ConvertBitmap(const Bitmap* pSrc, const PixelFormat& format, uint32_t width, uint32_t height) {
    if (width == 0) width = pSrc->sx;
    if (height == 0) height = pSrc->sy;
    std::optional<PixelConverter> converter = MakePixelConverter(format, pSrc->format, pSrc->pPalette);
    // Tested before NewBitmap, so an impossible conversion allocates nothing.
    if (!converter) return nullptr;
    Bitmap* b = NewBitmap(format, width, height);
    if (b) ScaleBitmap(b, pSrc, &*converter);
    return b;
}

Bitmap* NewBitmap(const PixelFormat& format, uint32_t width, uint32_t height, size_t extraBytes) {
    Bitmap layout;
    if (LayoutBitmap(&layout, format, width, height, 1) == 0) return nullptr;
    // The layout's answer serves only as a test, since for a palette format it includes 1024 bytes
    // that are not reserved here; pPalette stays null.
    size_t pixelBytes = size_t{layout.sy} * layout.level[0].pitch;
    void* block = AllocMemory(sizeof(Bitmap) + pixelBytes + extraBytes);
    std::memset(block, 0, sizeof(Bitmap) + pixelBytes + extraBytes);
    // The descriptor is written after the memset, which would otherwise wipe it. The caller's
    // extra bytes start at sizeof(Bitmap) + pixelBytes.
    auto* b = new (block) Bitmap(layout);
    b->pPalette = nullptr;
    b->level[0].pPixels = static_cast<uint8_t*>(block) + sizeof(Bitmap);
    return b;
}

void CopyBitmapRect(Bitmap* pDst, const Bitmap* pSrc, int32_t x, int32_t y) {
    Bitmap& d = *pDst;
    const Bitmap& s = *pSrc;
    uint32_t bytes = RectPixelBytes(d.format);
    if (bytes == 0 || BytesPerPixel(s.format) != bytes || IsBlockFormat(s.format.format)) return;
    if (!d.level[0].pPixels || !s.level[0].pPixels) return;
    int64_t dx, dy, w, h, skipX, skipY;
    if (int64_t{x} >= d.sx || int64_t{y} >= d.sy) return;
    if (!ClipSpan(x, s.sx, d.sx, &dx, &w, &skipX) || !ClipSpan(y, s.sy, d.sy, &dy, &h, &skipY)) return;
    for (int64_t row = 0; row < h; ++row) {
        uint8_t* dRow = d.level[0].pPixels + size_t(dy + row) * d.level[0].pitch + size_t(dx) * bytes;
        // What was cut at the left or top is skipped in the source too: with x = -3, source column
        // 3 lands in column 0.
        const uint8_t* sRow = s.level[0].pPixels + size_t(skipY + row) * s.level[0].pitch + size_t(skipX) * bytes;
        CopyRowPixels(dRow, sRow, bytes, static_cast<uint32_t>(w));
    }
}

void FillBitmapRect(Bitmap* pDst, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t value) {
    Bitmap& d = *pDst;
    uint32_t bytes = RectPixelBytes(d.format);
    if (bytes == 0 || !d.level[0].pPixels) return;
    if (width <= 0 || height <= 0 || int64_t{x} >= d.sx || int64_t{y} >= d.sy) return;
    int64_t dx, dy, w, h, skipX, skipY;
    // The skipped amounts go unused, because a fill has no source to keep in step.
    if (!ClipSpan(x, width, d.sx, &dx, &w, &skipX) || !ClipSpan(y, height, d.sy, &dy, &h, &skipY)) return;
    for (int64_t row = 0; row < h; ++row) {
        uint8_t* dRow = d.level[0].pPixels + size_t(dy + row) * d.level[0].pitch + size_t(dx) * bytes;
        auto count = static_cast<uint32_t>(w);
        if (bytes == 4) {
            FillPixels32(dRow, value, count);
        } else if (bytes == 3) {
            FillPixels24(dRow, value, count);
        } else {
            FillPixels16(dRow, value, count);
        }
    }
}

bool ClipRect(int32_t* pX, int32_t* pY, int32_t* pWidth, int32_t* pHeight, uint32_t sx, uint32_t sy) {
    if (int64_t{*pX} >= sx || int64_t{*pY} >= sy) return false;
    // The clipped values stay in locals until both axes pass, so a miss on either one leaves the
    // caller's rectangle alone.
    int64_t dx, dy, w, h, skipX, skipY;
    if (!ClipSpan(*pX, *pWidth, sx, &dx, &w, &skipX) || !ClipSpan(*pY, *pHeight, sy, &dy, &h, &skipY)) return false;
    *pX = static_cast<int32_t>(dx);
    *pY = static_cast<int32_t>(dy);
    *pWidth = static_cast<int32_t>(w);
    *pHeight = static_cast<int32_t>(h);
    return true;
}

// pOut must not be pSrc, because it is cleared before the source is read.
Bitmap* SubBitmap(Bitmap* pOut, const Bitmap* pSrc, int32_t x, int32_t y, int32_t width, int32_t height) {
    Bitmap& out = *pOut;
    const Bitmap& s = *pSrc;
    out = Bitmap{};
    out.format = s.format;
    out.pPalette = s.pPalette;
    // The view's rows lie in the source's memory, so they keep the source's pitch however narrow
    // the view is, and writing through the view changes the source.
    out.level[0].pitch = s.level[0].pitch;
    out.numLevels = 1;
    if (!ClipRect(&x, &y, &width, &height, s.sx, s.sy)) return pOut;
    out.sx = static_cast<uint32_t>(width);
    out.sy = static_cast<uint32_t>(height);
    out.level[0].pPixels =
        s.level[0].pPixels + size_t(y) * s.level[0].pitch + size_t(x) * ((s.format.bitsPerPixel + 7) / 8);
    return pOut;
}
