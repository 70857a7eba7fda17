/*
 * Checks pixel formats and builds converters that translate rows of pixels between them.
 * MakePixelConverter picks the simplest case that fits the two formats, fills in the masks,
 * rotations or table it needs, and lets PixelRows choose a row loop compiled for that case and
 * those pixel sizes. Convert and ConvertRow then only call through the stored pointer, so no
 * decision about formats is left for the individual pixel.
 */
#include "graphics/PixelFormat.h"

#include <bit>
#include <cstring>

namespace {

// The shift is done in 64 bits because a channel may have 32 bits, and shifting a 32-bit one by 32
// is undefined. Five bits at shift 11 give 31 << 11 = 0xF800.
uint32_t ChannelMask(uint32_t bits, uint32_t shift) {
    return static_cast<uint32_t>(((uint64_t{1} << bits) - 1) << shift);
}

// A channel with no mask must have no bits, but its shift is ignored. For the others the range
// tests come before ChannelMask, so its shifts stay defined. Five bits at shift 11 just fit a
// 16-bit pixel, and the mask must then be exactly 0xF800.
bool IsKnownChannel(uint32_t mask, uint32_t bits, uint32_t shift, uint32_t bitsPerPixel) {
    if (mask == 0) return bits == 0;
    return bits >= 1 && bits <= 32 && shift < 32 && uint64_t{bits} + shift <= bitsPerPixel &&
           mask == ChannelMask(bits, shift);
}

// Pixels are little-endian, as is every machine the engine runs on.
static_assert(std::endian::native == std::endian::little);

// Copies through memcpy because a pixel in a packed row need not be aligned. Three-byte pixels are
// put together byte by byte, as a four-byte read would run past the end of the last one.
inline uint32_t LoadPixel(const uint8_t* p, uint32_t bytes) {
    switch (bytes) {
    case 1: return p[0];
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 3: return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// Writes exactly the given number of bytes. A three-byte store must not touch a fourth, which
// belongs to the next pixel or lies past the row.
inline void StorePixel(uint8_t* p, uint32_t v, uint32_t bytes) {
    if (bytes == 2) {
        auto v16 = static_cast<uint16_t>(v);
        std::memcpy(p, &v16, 2);
    } else if (bytes == 4) {
        std::memcpy(p, &v, 4);
    } else {
        p[0] = static_cast<uint8_t>(v);
        if (bytes > 1) p[1] = static_cast<uint8_t>(v >> 8);
        if (bytes > 2) p[2] = static_cast<uint8_t>(v >> 16);
    }
}

// A palette entry's 8-bit channel (at bit 16, 8 or 0) cut or widened to bits and placed at shift.
uint32_t PlacePaletteChannel(uint32_t entry, uint32_t top, uint32_t bits, uint32_t shift) {
    if (bits == 0) return 0;  // the destination lacks the channel
    uint64_t x = entry & (uint32_t{0xFF} << (top - 8));
    // top is the bit just above the channel, so this shift brings the channel's highest bits down
    // to bit 0. Red 0xFF cut to 5 bits: 0xFF0000 >> 19 = 31, and at shift 11 that is 0xF800. A
    // negative count widens and leaves the new low bits zero: blue 0xFF in 10 bits becomes 0x3FC.
    int right = static_cast<int>(top) - static_cast<int>(bits);
    x = right >= 0 ? x >> right : x << -right;
    return static_cast<uint32_t>(x << shift);
}

}  // namespace

bool IsKnownPixelFormat(const PixelFormat& f) {
    if (IsBlockFormat(f.format)) return true;
    // A palette format must equal the standard one in whatever the comparison covers, while block
    // formats pass on their format code alone.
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

// Row loops made for each case and pair of pixel sizes, so that a row pays for the choice once.
struct PixelRows {
    using Mode = PixelConverter::Mode;

    template <Mode M>
    static inline uint32_t Translate(const PixelConverter::Shifts& c, const uint32_t* table, uint32_t v) {
        if constexpr (M == PixelConverter::kTable) {
            return table[v & 0xFF];
        } else if constexpr (M == PixelConverter::kOrMask) {
            return v | c.orMask;
        } else {
            uint32_t rgb = (std::rotl(v & c.srcMask[0], c.rotate[0]) & c.dstMask[0]) |
                           (std::rotl(v & c.srcMask[1], c.rotate[1]) & c.dstMask[1]) |
                           (std::rotl(v & c.srcMask[2], c.rotate[2]) & c.dstMask[2]);
            if constexpr (M == PixelConverter::kChannels) {
                return rgb | (std::rotl(v & c.srcMask[3], c.rotate[3]) & c.dstMask[3]) | c.orMask;
            } else {
                // The table entries already sit at the destination's alpha position, so the
                // looked-up value is only merged in.
                return rgb | table[(v & c.srcMask[3]) >> c.alphaShift];
            }
        }
    }

    template <uint32_t S, uint32_t D, Mode M>
    static void Row(const PixelConverter& c, uint8_t* d, const uint8_t* s, uint32_t count) {
        // A null pTable means the converter's own table. It is resolved here on each call because
        // converters are returned by value, and a stored pointer to the member table would still
        // point into the old copy.
        const uint32_t* table = c.pTable ? c.pTable : c.table;
        // A copy the byte stores cannot alias, so the loop keeps masks and shifts in registers.
        const PixelConverter::Shifts k = c.shifts;
        for (uint32_t i = 0; i < count; ++i, s += S, d += D) StorePixel(d, Translate<M>(k, table, LoadPixel(s, S)), D);
    }

    static void CopyRow(const PixelConverter& c, uint8_t* d, const uint8_t* s, uint32_t count) {
        std::memcpy(d, s, size_t{count} * c.dstBytes);
    }

    template <Mode M, uint32_t S>
    static PixelConverter::RowFunction ForDestination(uint32_t dstBytes) {
        switch (dstBytes) {
        case 1: return Row<S, 1, M>;
        case 2: return Row<S, 2, M>;
        case 3: return Row<S, 3, M>;
        default: return Row<S, 4, M>;
        }
    }

    template <Mode M>
    static PixelConverter::RowFunction ForSource(uint32_t srcBytes, uint32_t dstBytes) {
        switch (srcBytes) {
        case 1: return ForDestination<M, 1>(dstBytes);
        case 2: return ForDestination<M, 2>(dstBytes);
        case 3: return ForDestination<M, 3>(dstBytes);
        default: return ForDestination<M, 4>(dstBytes);
        }
    }

    // Turns the run-time mode and sizes into template arguments one after the other, which makes 4
    // x 4 x 4 = 64 row loops besides CopyRow. BytesPerPixel answers 1 to 4, so the default cases
    // stand for 4.
    static PixelConverter::RowFunction Select(Mode mode, uint32_t srcBytes, uint32_t dstBytes) {
        switch (mode) {
        case PixelConverter::kTable: return ForSource<PixelConverter::kTable>(srcBytes, dstBytes);
        case PixelConverter::kOrMask: return ForSource<PixelConverter::kOrMask>(srcBytes, dstBytes);
        case PixelConverter::kChannels: return ForSource<PixelConverter::kChannels>(srcBytes, dstBytes);
        case PixelConverter::kChannelsAlphaTable:
            return ForSource<PixelConverter::kChannelsAlphaTable>(srcBytes, dstBytes);
        case PixelConverter::kCopy: break;
        }
        return CopyRow;
    }

    // Must be the last step in making a converter: the loop is chosen from mode, srcBytes and
    // dstBytes as they are now, and a later change to them would not reach pRow.
    static std::optional<PixelConverter> Finished(PixelConverter c) {
        c.pRow = Select(c.mode, c.srcBytes, c.dstBytes);
        return c;
    }
};

// pRow is set only by MakePixelConverter's path through Finished; a default-constructed converter
// has none and must not be used.
void PixelConverter::Convert(void* dst, const void* src) const {
    pRow(*this, static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), 1);
}

void PixelConverter::ConvertRow(void* dst, const void* src, uint32_t count) const {
    pRow(*this, static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), count);
}

std::optional<PixelConverter> MakePixelConverter(const PixelFormat& dst, const PixelFormat& src,
                                                 const uint32_t* pPalette) {
    // Block formats are known formats too, but only a channel format can be a destination here.
    if (dst.format != kPixelMasks || !IsKnownPixelFormat(dst)) return std::nullopt;
    if (src.format != kPixelMasks && src.format != kPixelPalette8) return std::nullopt;
    if (!IsKnownPixelFormat(src)) return std::nullopt;
    if (src.format == kPixelPalette8 && !pPalette) return std::nullopt;

    PixelConverter c;
    c.srcBytes = BytesPerPixel(src);
    c.dstBytes = BytesPerPixel(dst);
    if (dst == src) {
        c.mode = PixelConverter::kCopy;
        return PixelRows::Finished(c);
    }

    if (src.format == kPixelPalette8) {
        c.mode = PixelConverter::kTable;
        // Only this branch keeps the caller's palette pointer; the other one copies what it needs
        // into table. For a 24-bit destination the store drops the entry's top byte.
        if (dst.redMask == 0xFF0000 && dst.greenMask == 0xFF00 && dst.blueMask == 0xFF) {
            c.pTable = pPalette;  // the entries are already in this layout, alpha byte included
        } else {
            // Entries are converted once here, so a pixel costs one lookup. Alpha is set to its
            // full mask whatever the entry's top byte holds.
            for (int i = 0; i < 256; ++i) {
                uint32_t entry = pPalette[i];
                c.table[i] = PlacePaletteChannel(entry, 24, dst.redBits, dst.redShift) |
                             PlacePaletteChannel(entry, 16, dst.greenBits, dst.greenShift) |
                             PlacePaletteChannel(entry, 8, dst.blueBits, dst.blueShift) | dst.alphaMask;
            }
        }
        return PixelRows::Finished(c);
    }

    // When both formats have alpha it has to be carried over, so adding a constant is not enough
    // even if the colour masks agree. Otherwise equal colour masks need only the OR: 0x123456
    // going to a format with alpha mask 0xFF000000 becomes 0xFF123456.
    bool bothAlpha = src.alphaMask != 0 && dst.alphaMask != 0;
    if (dst.redMask == src.redMask && dst.greenMask == src.greenMask && dst.blueMask == src.blueMask && !bothAlpha) {
        c.mode = PixelConverter::kOrMask;
        c.shifts.orMask = dst.alphaMask;
        return PixelRows::Finished(c);
    }

    // Each channel moves by the distance between the top bits of its source and destination positions.
    auto place = [&c](int i, uint32_t srcMask, uint64_t srcTop, uint32_t dstMask, uint64_t dstTop) {
        if (srcMask == 0 || dstMask == 0) return;  // an absent channel's bits and shift mean nothing
        // Lining up the top bits keeps the most significant ones. Red from 5 bits at shift 11 to 8
        // bits at shift 16 moves by 24 - 16 = 8, so 0xF800 becomes 0xF80000. The way back moves by
        // -8, which rotl takes as a right rotation, and the destination mask cuts the low bits.
        int64_t d = static_cast<int64_t>(dstTop) - static_cast<int64_t>(srcTop);
        // Rotation counts modulo 32, so a distance of 32 would bring the bits back to where they
        // were. Masks left at zero make the channel zero instead.
        if (d >= 32 || d <= -32) return;  // nothing of the channel survives
        c.shifts.srcMask[i] = srcMask;
        c.shifts.dstMask[i] = dstMask;
        c.shifts.rotate[i] = static_cast<int>(d);
    };
    auto top = [](uint32_t bits, uint32_t shift) { return uint64_t{bits} + shift; };
    place(0, src.redMask, top(src.redBits, src.redShift), dst.redMask, top(dst.redBits, dst.redShift));
    place(1, src.greenMask, top(src.greenBits, src.greenShift), dst.greenMask, top(dst.greenBits, dst.greenShift));
    place(2, src.blueMask, top(src.blueBits, src.blueShift), dst.blueMask, top(dst.blueBits, dst.blueShift));
    c.mode = PixelConverter::kChannels;
    if (!bothAlpha) {
        c.shifts.orMask = dst.alphaMask;  // opaque where the destination has alpha, nothing where it has none
    } else if (src.alphaBits < dst.alphaBits && src.alphaBits < 8) {
        // Widen few alpha bits so that 0 stays 0 and the largest value becomes the largest value.
        c.mode = PixelConverter::kChannelsAlphaTable;
        c.shifts.srcMask[3] = src.alphaMask;
        c.shifts.alphaShift = static_cast<uint8_t>(src.alphaShift);
        uint64_t srcMax = (uint64_t{1} << src.alphaBits) - 1;
        uint64_t dstMax = (uint64_t{1} << dst.alphaBits) - 1;
        // Rotation would turn 4-bit alpha 15 into 240; scaling gives 255 * 15 / 15 = 255, and 7
        // gives 119. Fewer than 8 source bits means at most 128 entries, and the alpha mask being
        // present means srcMax is at least 1.
        for (uint64_t a = 0; a <= srcMax; ++a) {
            c.table[a] = static_cast<uint32_t>((dstMax * a / srcMax) << dst.alphaShift);
        }
    } else {
        place(3, src.alphaMask, top(src.alphaBits, src.alphaShift), dst.alphaMask, top(dst.alphaBits, dst.alphaShift));
    }
    return PixelRows::Finished(c);
}
