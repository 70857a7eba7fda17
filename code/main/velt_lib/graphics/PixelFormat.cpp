#include "graphics/PixelFormat.h"

#include <cstring>

namespace {

uint32_t ChannelMask(uint32_t bits, uint32_t shift) {
    return static_cast<uint32_t>(((uint64_t{1} << bits) - 1) << shift);
}

bool IsKnownChannel(uint32_t mask, uint32_t bits, uint32_t shift, uint32_t bitsPerPixel) {
    if (mask == 0) return bits == 0;
    return bits >= 1 && bits <= 32 && shift < 32 && uint64_t{bits} + shift <= bitsPerPixel &&
           mask == ChannelMask(bits, shift);
}

inline uint32_t LoadPixel(const uint8_t* p, uint32_t bytes) {
    switch (bytes) {
        case 1: return p[0];
        case 2: return p[0] | uint32_t{p[1]} << 8;
        case 3: return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
        default: return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    }
}

inline void StorePixel(uint8_t* p, uint32_t v, uint32_t bytes) {
    p[0] = static_cast<uint8_t>(v);
    if (bytes > 1) p[1] = static_cast<uint8_t>(v >> 8);
    if (bytes > 2) p[2] = static_cast<uint8_t>(v >> 16);
    if (bytes > 3) p[3] = static_cast<uint8_t>(v >> 24);
}

// A palette entry's 8-bit channel (at bit 16, 8 or 0) cut or widened to bits and placed at shift.
uint32_t PlacePaletteChannel(uint32_t entry, uint32_t top, uint32_t bits, uint32_t shift) {
    if (bits == 0) return 0;  // the destination lacks the channel
    uint64_t x = entry & (uint32_t{0xFF} << (top - 8));
    int right = static_cast<int>(top) - static_cast<int>(bits);
    x = right >= 0 ? x >> right : x << -right;
    return static_cast<uint32_t>(x << shift);
}

}  // namespace

bool IsKnownPixelFormat(const PixelFormat& f) {
    if (IsBlockFormat(f.format)) return true;
    if (f.format == kPixelPalette8) {
        PixelFormat palette = kPixelFormatPalette8;
        return f == palette;
    }
    if (f.format != kPixelMasks || f.bitsPerPixel < 1 || f.bitsPerPixel > 32) return false;
    return IsKnownChannel(f.redMask, f.redBits, f.redShift, f.bitsPerPixel) &&
           IsKnownChannel(f.greenMask, f.greenBits, f.greenShift, f.bitsPerPixel) &&
           IsKnownChannel(f.blueMask, f.blueBits, f.blueShift, f.bitsPerPixel) &&
           IsKnownChannel(f.alphaMask, f.alphaBits, f.alphaShift, f.bitsPerPixel);
}

uint32_t PixelConverter::Translate(uint32_t v) const {
    switch (mode) {
        case kTable: return pTable ? pTable[v & 0xFF] : table[v & 0xFF];
        case kOrMask: return v | orMask;
        case kChannels:
            return ((((v & srcMask[0]) << left[0]) >> right[0]) & dstMask[0]) |
                   ((((v & srcMask[1]) << left[1]) >> right[1]) & dstMask[1]) |
                   ((((v & srcMask[2]) << left[2]) >> right[2]) & dstMask[2]) |
                   ((((v & srcMask[3]) << left[3]) >> right[3]) & dstMask[3]) | orMask;
        case kChannelsAlphaTable:
            return ((((v & srcMask[0]) << left[0]) >> right[0]) & dstMask[0]) |
                   ((((v & srcMask[1]) << left[1]) >> right[1]) & dstMask[1]) |
                   ((((v & srcMask[2]) << left[2]) >> right[2]) & dstMask[2]) |
                   table[(v & srcMask[3]) >> alphaShift];
        case kCopy: break;
    }
    return v;
}

void PixelConverter::Convert(void* dst, const void* src) const {
    const auto* s = static_cast<const uint8_t*>(src);
    auto* d = static_cast<uint8_t*>(dst);
    if (mode == kCopy) {
        std::memcpy(d, s, dstBytes);
        return;
    }
    StorePixel(d, Translate(LoadPixel(s, srcBytes)), dstBytes);
}

void PixelConverter::ConvertRow(void* dst, const void* src, uint32_t count) const {
    const auto* s = static_cast<const uint8_t*>(src);
    auto* d = static_cast<uint8_t*>(dst);
    if (mode == kCopy) {
        std::memcpy(d, s, size_t{count} * dstBytes);
        return;
    }
    for (uint32_t i = 0; i < count; ++i, s += srcBytes, d += dstBytes) {
        StorePixel(d, Translate(LoadPixel(s, srcBytes)), dstBytes);
    }
}

std::optional<PixelConverter> MakePixelConverter(const PixelFormat& dst, const PixelFormat& src,
                                                 const uint32_t* pPalette) {
    if (dst.format != kPixelMasks || !IsKnownPixelFormat(dst)) return std::nullopt;
    if (src.format != kPixelMasks && src.format != kPixelPalette8) return std::nullopt;
    if (!IsKnownPixelFormat(src)) return std::nullopt;
    if (src.format == kPixelPalette8 && !pPalette) return std::nullopt;

    PixelConverter c;
    c.srcBytes = BytesPerPixel(src);
    c.dstBytes = BytesPerPixel(dst);
    if (dst == src) {
        c.mode = PixelConverter::kCopy;
        return c;
    }

    if (src.format == kPixelPalette8) {
        c.mode = PixelConverter::kTable;
        if (dst.redMask == 0xFF0000 && dst.greenMask == 0xFF00 && dst.blueMask == 0xFF) {
            c.pTable = pPalette;  // the entries are already in this layout, alpha byte included
        } else {
            for (int i = 0; i < 256; ++i) {
                uint32_t entry = pPalette[i];
                c.table[i] = PlacePaletteChannel(entry, 24, dst.redBits, dst.redShift) |
                             PlacePaletteChannel(entry, 16, dst.greenBits, dst.greenShift) |
                             PlacePaletteChannel(entry, 8, dst.blueBits, dst.blueShift) | dst.alphaMask;
            }
        }
        return c;
    }

    bool bothAlpha = src.alphaMask != 0 && dst.alphaMask != 0;
    if (dst.redMask == src.redMask && dst.greenMask == src.greenMask && dst.blueMask == src.blueMask &&
        !bothAlpha) {
        c.mode = PixelConverter::kOrMask;
        c.orMask = dst.alphaMask;
        return c;
    }

    // Each channel moves by the distance between the top bits of its source and destination positions.
    auto place = [&c](int i, uint32_t srcMask, uint64_t srcTop, uint32_t dstMask, uint64_t dstTop) {
        if (srcMask == 0 || dstMask == 0) return;  // an absent channel's bits and shift mean nothing
        int64_t d = static_cast<int64_t>(dstTop) - static_cast<int64_t>(srcTop);
        if (d >= 32 || d <= -32) return;  // nothing of the channel survives
        c.srcMask[i] = srcMask;
        c.dstMask[i] = dstMask;
        c.left[i] = static_cast<uint8_t>(d > 0 ? d : 0);
        c.right[i] = static_cast<uint8_t>(d < 0 ? -d : 0);
    };
    auto top = [](uint32_t bits, uint32_t shift) { return uint64_t{bits} + shift; };
    place(0, src.redMask, top(src.redBits, src.redShift), dst.redMask, top(dst.redBits, dst.redShift));
    place(1, src.greenMask, top(src.greenBits, src.greenShift), dst.greenMask, top(dst.greenBits, dst.greenShift));
    place(2, src.blueMask, top(src.blueBits, src.blueShift), dst.blueMask, top(dst.blueBits, dst.blueShift));
    c.mode = PixelConverter::kChannels;
    if (!bothAlpha) {
        c.orMask = dst.alphaMask;  // opaque where the destination has alpha, nothing where it has none
    } else if (src.alphaBits < dst.alphaBits && src.alphaBits < 8) {
        // Widen few alpha bits so that 0 stays 0 and the largest value becomes the largest value.
        c.mode = PixelConverter::kChannelsAlphaTable;
        c.srcMask[3] = src.alphaMask;
        c.alphaShift = static_cast<uint8_t>(src.alphaShift);
        uint64_t srcMax = (uint64_t{1} << src.alphaBits) - 1;
        uint64_t dstMax = (uint64_t{1} << dst.alphaBits) - 1;
        for (uint64_t a = 0; a <= srcMax; ++a) {
            c.table[a] = static_cast<uint32_t>((dstMax * a / srcMax) << dst.alphaShift);
        }
    } else {
        place(3, src.alphaMask, top(src.alphaBits, src.alphaShift), dst.alphaMask, top(dst.alphaBits, dst.alphaShift));
    }
    return c;
}
