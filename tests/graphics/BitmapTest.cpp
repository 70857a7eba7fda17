/*
 * Exercises bitmap layout, pixel conversion, scaling and rectangle operations by comparing their
 * results with values worked out by hand. The copy, scale and view tests fill a source so that
 * each pixel holds its own coordinates, run one operation and read the destination back, so a
 * wrong pixel shows where it came from. Converters are built first from a destination and a source
 * format and then passed to the scaler, where null means that pixels are copied as they are. Tests
 * of refused calls also check what is left behind: a cleared descriptor, an untouched destination
 * or a null result.
 */
#include <cstdlib>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Memory.h"
#include "graphics/BitmapOps.h"
#include "graphics/PixelFormat.h"
#include "support/ImageFixtures.h"

using fixtures::OwnedBitmap;
using fixtures::PixelAt;
using fixtures::SetPixel;

namespace {

// Everything but the block kind is zero, so there are no channel masks or shifts for a converter
// to work with. The layout test needs only the kind, and the converter tests use this format as
// one that must be refused.
constexpr PixelFormat kBlock8{0, kPixelBlock8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// ---- Layout of new bitmaps ----

struct LayoutCase {
    const char* name;
    PixelFormat format;
    // The size and level count asked for. The expected values below may differ: block sizes are
    // rounded up, and levels stop once a halved side reaches zero.
    uint32_t width, height, levels;
    uint32_t sx, sy, numLevels;
    std::vector<uint32_t> pitches;
    std::vector<size_t> offsets;  // of each level from the block
    // Total bytes for the palette, if there is one, and all levels.
    size_t blockSize;
};

TEST(CreateBitmap, LaysOutPaletteLevelsAndBlocks) {
    // Rows are padded to multiples of 8 bytes, and a palette takes the first 256 * 4 = 1024 bytes.
    // For the 5x3 palette case, level 0 has 3 rows of 8 bytes and so ends at 1048; level 1 is 2x1
    // and ends at 1056; the next would be 1x0, so two levels remain of the four requested. A
    // request for 0 levels gives one. For block8, 10x6 becomes 12x8, which is 3 by 2 blocks of 8
    // bytes, and the pitch of 48 covers the whole level rather than one row.
    const LayoutCase cases[] = {
        {"palette 5x3, 4 levels", kPixelFormatPalette8, 5, 3, 4, 5, 3, 2, {8, 8}, {1024, 1048}, 1056},
        {"rgb24 3x2, levels 0", kPixelFormatRgb24, 3, 2, 0, 3, 2, 1, {16}, {0}, 32},
        {"block8 10x6, 3 levels", kBlock8, 10, 6, 3, 12, 8, 2, {48, 8}, {0, 48}, 56},
        {"one pixel wide", kPixelFormatArgb32, 1, 64, 12, 1, 64, 1, {8}, {0}, 512},
        {"argb32 8x4, 12 levels", kPixelFormatArgb32, 8, 4, 12, 8, 4, 3, {32, 16, 8}, {0, 128, 160}, 168},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap b;
        void* block = CreateBitmap(&b, c.format, c.width, c.height, c.levels, true);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(b.sx, c.sx);
        EXPECT_EQ(b.sy, c.sy);
        // Fatal on mismatch because the loop below indexes the expected vectors by the actual
        // level count.
        ASSERT_EQ(b.numLevels, c.numLevels);
        for (uint32_t i = 0; i < b.numLevels; ++i) {
            EXPECT_EQ(b.level[i].pitch, c.pitches[i]) << "level " << i;
            EXPECT_EQ(b.level[i].pPixels, static_cast<uint8_t*>(block) + c.offsets[i]) << "level " << i;
        }
        EXPECT_EQ(b.pPalette, c.format.format == kPixelPalette8 ? static_cast<uint32_t*>(block) : nullptr);
        Bitmap again;
        // The size comes from the layout step alone, with no block allocated, and must agree with
        // the offsets checked above.
        EXPECT_EQ(LayoutBitmap(&again, c.format, c.width, c.height, c.levels), c.blockSize);
        // Palette and levels all lie inside this one block, so a single free releases them and
        // leaves the pointers in the descriptor dangling.
        std::free(block);
    }
}

TEST(CreateBitmap, AnswersNullForEmptyOrHugeSizesAndWithoutAllocation) {
    Bitmap b;
    // Filled with junk first, so the comparison passes only if the failing call itself clears the
    // descriptor.
    std::memset(static_cast<void*>(&b), 0x5A, sizeof b);
    EXPECT_EQ(CreateBitmap(&b, kPixelFormatRgb24, 0, 5, 1, true), nullptr);
    Bitmap zero;
    EXPECT_EQ(std::memcmp(&b, &zero, sizeof b), 0) << "descriptor must be all zero";

    // Null is not a failure here: without allocation the descriptor still receives its layout,
    // with a pitch of 4 * 4 = 16, but no pixel addresses.
    EXPECT_EQ(CreateBitmap(&b, kPixelFormatArgb32, 4, 4, 1, false), nullptr);
    EXPECT_EQ(b.level[0].pitch, 16u);
    EXPECT_EQ(b.level[0].pPixels, nullptr);

    // 65536 x 65536 x 4 bytes does not fit a block the engine can address.
    EXPECT_EQ(CreateBitmap(&b, kPixelFormatArgb32, 65536, 65536, 1, true), nullptr);
    // A request that is too large leaves no levels, which tells it apart from the call without
    // allocation, where null comes with a filled layout.
    EXPECT_EQ(b.numLevels, 0u);
}

// ---- Pixel conversion ----

struct ConvertCase {
    const char* name;
    // Destination comes first, in the same order as the arguments of MakePixelConverter.
    PixelFormat dst, src;
    uint32_t in, out;
};

TEST(PixelConverter, ConvertsBetweenTheEngineFormats) {
    // Narrowing drops low bits and widening fills them with zeros. 0xFF8040 becomes red 31, green
    // 16, blue 8 plus the opaque bit: 0x8000 + 0x7C00 + 0x200 + 8 = 0xFE08. Going up, 31 becomes
    // 0xF8, not 0xFF. One-bit alpha is the top bit of the 8-bit value, so 0x80 is opaque and 0x7F
    // is clear; a source without alpha counts as opaque.
    const ConvertCase cases[] = {
        {"rgb24 to argb1555", kPixelFormatArgb1555, kPixelFormatRgb24, 0xFF8040, 0xFE08},
        {"argb1555 opaque to argb32", kPixelFormatArgb32, kPixelFormatArgb1555, 0xFFFF, 0xFFF8F8F8},
        {"argb1555 clear to argb32", kPixelFormatArgb32, kPixelFormatArgb1555, 0x7FFF, 0x00F8F8F8},
        {"rgb555 to argb32 is opaque", kPixelFormatArgb32, kPixelFormatRgb555, 0x7C1F, 0xFFF800F8},
        {"argb32 to argb1555 alpha high", kPixelFormatArgb1555, kPixelFormatArgb32, 0x80FF0000, 0xFC00},
        {"argb32 to argb1555 alpha low", kPixelFormatArgb1555, kPixelFormatArgb32, 0x7FFF0000, 0x7C00},
        {"rgb24 to argb32 adds alpha", kPixelFormatArgb32, kPixelFormatRgb24, 0x123456, 0xFF123456},
        {"argb32 to rgb24 drops alpha", kPixelFormatRgb24, kPixelFormatArgb32, 0x80123456, 0x123456},
        {"identical formats copy", kPixelFormatArgb32, kPixelFormatArgb32, 0x01020304, 0x01020304},
        {"argb32 to alpha8", kPixelFormatAlpha8, kPixelFormatArgb32, 0x7F123456, 0x7F},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto converter = MakePixelConverter(c.dst, c.src, nullptr);
        ASSERT_TRUE(converter);
        // The 0xEE filler marks bytes that the converter must leave alone when the destination
        // pixel is shorter than four bytes.
        uint8_t in[4], out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        // Pixels are stored low byte first, so the value is taken apart and reassembled by shifts
        // instead of relying on the host's byte order.
        for (int i = 0; i < 4; ++i) in[i] = static_cast<uint8_t>(c.in >> (8 * i));
        converter->Convert(out, in);
        uint32_t bytes = BytesPerPixel(c.dst);
        uint32_t got = 0;
        for (uint32_t i = 0; i < bytes; ++i) got |= uint32_t{out[i]} << (8 * i);
        EXPECT_EQ(got, c.out);
        for (uint32_t i = bytes; i < 4; ++i) EXPECT_EQ(out[i], 0xEE) << "wrote past the pixel";
    }
}

TEST(PixelConverter, PaletteEntriesGoThroughUnchangedOrNarrowed) {
    uint32_t palette[256];
    // The multiplication binds before the mask, so the alpha byte is the index and the colour
    // bytes vary with it: entry 5 is 0x05050A0F.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = (i << 24) | (i * 0x010203u & 0xFFFFFF);
    for (const PixelFormat& dst : {kPixelFormatArgb32, kPixelFormatRgb32, kPixelFormatRgb24}) {
        auto converter = MakePixelConverter(dst, kPixelFormatPalette8, palette);
        ASSERT_TRUE(converter);
        for (uint32_t i = 0; i < 256; ++i) {
            uint8_t index = static_cast<uint8_t>(i);
            uint32_t out = 0;
            converter->Convert(&out, &index);
            // A 24-bit destination gets three bytes, and the fourth keeps the zero set above.
            uint32_t mask = dst.bitsPerPixel == 24 ? 0xFFFFFF : 0xFFFFFFFF;
            EXPECT_EQ(out, palette[i] & mask);  // the alpha byte too, whatever the format says
        }
    }
    auto to555 = MakePixelConverter(kPixelFormatArgb1555, kPixelFormatPalette8, palette);
    ASSERT_TRUE(to555);
    // Changed after the converter was made. The old entry, 0x07070E15, narrows to red 0, green 1,
    // blue 2, so the old and new colours cannot be confused. The new entry has alpha 0 and still
    // gives 0xFE08 below, opaque bit included: palette colours count as opaque when narrowed.
    palette[7] = 0x00FF8040;
    uint8_t index = 7;
    uint16_t out = 0;
    auto copy = *to555;  // tables travel with the converter
    copy.Convert(&out, &index);
    EXPECT_NE(out, 0xFE08) << "the table was built when the converter was made";
    auto fresh = MakePixelConverter(kPixelFormatArgb1555, kPixelFormatPalette8, palette);
    fresh->Convert(&out, &index);
    EXPECT_EQ(out, 0xFE08);
}

TEST(PixelConverter, RefusesFormatsItCannotWriteOrRead) {
    uint32_t palette[256] = {};
    PixelFormat bad = kPixelFormatRgb24;
    bad.redShift = 20;  // mask no longer matches bits and shift
    EXPECT_FALSE(MakePixelConverter(kPixelFormatPalette8, kPixelFormatRgb24, nullptr));
    EXPECT_FALSE(MakePixelConverter(kBlock8, kPixelFormatRgb24, nullptr));
    EXPECT_FALSE(MakePixelConverter(kPixelFormatRgb24, kBlock8, nullptr));
    // A palette source needs its table when the converter is made; the last line shows the same
    // pair accepted once one is given.
    EXPECT_FALSE(MakePixelConverter(kPixelFormatRgb24, kPixelFormatPalette8, nullptr));
    EXPECT_FALSE(MakePixelConverter(kPixelFormatRgb24, bad, nullptr));
    EXPECT_TRUE(MakePixelConverter(kPixelFormatRgb24, kPixelFormatPalette8, palette));
}

TEST(PixelConverter, AbsentChannelsAreLeftOutWhateverTheirShift) {
    // A format from a file: red is absent, and its meaningless shift must not take part.
    PixelFormat noRed = kPixelFormatRgb32;
    noRed.redMask = noRed.redBits = 0;
    // Shifting a 32-bit value by this much is undefined in C++, so the converter has to go by the
    // mask or bit count and never apply the shift.
    noRed.redShift = 0x80000000;
    uint32_t palette[256] = {0x00ABCDEF};
    // An absent channel reads as zero and is written as zero: 0x00123456 loses its red byte 0x12
    // and, having no alpha either, becomes opaque, giving 0xFF003456. The third case covers the
    // palette path, where 0x00ABCDEF loses 0xAB.
    const std::tuple<PixelFormat, PixelFormat, const uint32_t*, uint32_t, uint32_t> cases[] = {
        {kPixelFormatArgb32, noRed, nullptr, 0x00123456, 0xFF003456},
        {noRed, kPixelFormatArgb32, nullptr, 0x80123456, 0x00003456},
        {noRed, kPixelFormatPalette8, palette, 0, 0x0000CDEF},
    };
    for (const auto& [dst, src, pPalette, in, out] : cases) {
        auto converter = MakePixelConverter(dst, src, pPalette);
        ASSERT_TRUE(converter);
        uint32_t got = 0;
        converter->Convert(&got, &in);
        EXPECT_EQ(got, out);
    }
}

TEST(PixelConverter, RoundTripsAreExact) {
    // Every 16-bit value survives a trip through 32 bits and back; every 24-bit colour through 32 bits.
    struct Trip {
        PixelFormat narrow, wide;
        // Rgb555 stops at 0x8000 because its top bit belongs to no channel and would not come
        // back.
        uint32_t count;
    };
    for (const Trip& t :
         {Trip{kPixelFormatArgb1555, kPixelFormatArgb32, 0x10000}, Trip{kPixelFormatRgb555, kPixelFormatRgb24, 0x8000},
          Trip{kPixelFormatRgb24, kPixelFormatArgb32, 0x1000000}}) {
        auto up = MakePixelConverter(t.wide, t.narrow, nullptr);
        auto down = MakePixelConverter(t.narrow, t.wide, nullptr);
        ASSERT_TRUE(up && down);
        uint32_t mask = t.narrow.bitsPerPixel == 16 ? 0xFFFF : 0xFFFFFF;
        for (uint32_t v = 0; v < t.count; ++v) {
            uint32_t wide = 0, back = 0;
            up->Convert(&wide, &v);
            down->Convert(&back, &wide);
            // The whole 32-bit value is compared, so stray bits above the narrow pixel count as
            // failures too; the mask only shortens the message.
            if (back != v) {
                ADD_FAILURE() << std::hex << "value 0x" << v << " came back as 0x" << (back & mask);
                // One report per format pair is enough; a broken converter could otherwise log
                // millions.
                break;
            }
        }
    }
}

// ---- Scaling and rectangles ----

void FillCoordinates(Bitmap* b) {
    // Stores y from bit 16 upwards and x below it. Formats with 24 bits keep both only while y is
    // under 256, which holds for the small bitmaps used here.
    for (uint32_t y = 0; y < b->sy; ++y)
        for (uint32_t x = 0; x < b->sx; ++x) SetPixel(b, x, y, (y << 16) | x);
}

TEST(ScaleBitmap, PicksNearestSourcePixels) {
    struct Case {
        uint32_t sw, sh, dw, dh;
        std::vector<std::pair<uint32_t, uint32_t>> picks;  // source (x, y) per destination pixel, rows first
    };
    // The source index is the destination index times the size ratio, rounded down. From 3 to 2
    // the step is 1.5, so pixel 1 reads source 1; from 2 to 4 it is 0.5, so each source pixel
    // appears twice.
    const Case cases[] = {
        {4, 4, 2, 2, {{0, 0}, {2, 0}, {0, 2}, {2, 2}}},
        {3, 1, 2, 1, {{0, 0}, {1, 0}}},
        {2, 1, 4, 1, {{0, 0}, {0, 0}, {1, 0}, {1, 0}}},
        {70000, 1, 2, 1, {{0, 0}, {35000, 0}}},  // a step of 70000 << 16 needs more than 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
        OwnedBitmap src(kPixelFormatArgb32, c.sw, c.sh);
        FillCoordinates(&src.bitmap);
        // Runs each case through both paths, the plain copy of equal-sized pixels and the one that
        // calls a converter per pixel.
        for (bool convert : {false, true}) {
            OwnedBitmap dst(convert ? kPixelFormatRgb24 : kPixelFormatArgb32, c.dw, c.dh);
            auto converter = MakePixelConverter(dst.bitmap.format, src.bitmap.format, nullptr);
            ASSERT_TRUE(ScaleBitmap(&dst.bitmap, &src.bitmap, convert ? &*converter : nullptr));
            for (size_t i = 0; i < c.picks.size(); ++i) {
                auto [x, y] = c.picks[i];
                uint32_t want = ((y << 16) | x) & (convert ? 0xFFFFFF : 0xFFFFFFFF);
                EXPECT_EQ(PixelAt(dst.bitmap, i % c.dw, i / c.dw), want) << "pixel " << i;
            }
        }
    }
}

TEST(ScaleBitmap, RefusesEmptySizesAndMismatchedPixelsWithoutAConverter) {
    OwnedBitmap src(kPixelFormatArgb32, 2, 2), dst(kPixelFormatRgb24, 2, 2);
    std::vector<uint8_t> before = dst.block;
    EXPECT_FALSE(ScaleBitmap(&dst.bitmap, &src.bitmap, nullptr)) << "4-byte pixels into 3-byte rows";
    // Copies only the descriptor, so it still points at the pixels of dst, and the final
    // comparison covers this call as well.
    Bitmap empty = dst.bitmap;
    empty.sx = 0;
    EXPECT_FALSE(ScaleBitmap(&empty, &src.bitmap, nullptr));
    EXPECT_EQ(dst.block, before);
}

TEST(FillPixels, WritesLowBytesInOrderAndNothingForZero) {
    uint8_t buf[12];
    std::memset(buf, 0xEE, sizeof buf);
    // The count is in pixels, so 3 writes 9 bytes; the top byte 0xAA has no place in a 24-bit
    // pixel and is dropped.
    FillPixels24(buf, 0xAA112233, 3);
    const uint8_t want24[] = {0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(std::memcmp(buf, want24, sizeof buf), 0);
    FillPixels16(buf, 0xAA112233, 0);
    EXPECT_EQ(buf[0], 0x33);
    // Starts at an odd address, so the fill must cope with unaligned pixels. Two pixels cover
    // bytes 1 to 4, and byte 5 keeps the 0x11 of the earlier fill.
    FillPixels16(buf + 1, 0xAA112233, 2);
    EXPECT_EQ(buf[1], 0x33);
    EXPECT_EQ(buf[2], 0x22);
    EXPECT_EQ(buf[4], 0x22);
    EXPECT_EQ(buf[5], 0x11) << "a third pixel was written";
}

TEST(BitmapRect, CopyClipsAtEveryEdge) {
    struct Case {
        // Where the source's top left corner is placed in the destination; negative values cut off
        // its first columns or rows.
        int32_t x, y;
        int32_t firstDstX, firstDstY;  // where source pixel (skip, skip) lands, or -1 for nothing
        uint32_t skipX, skipY;
        uint32_t copiedW, copiedH;
    };
    // A 5x5 source goes into a 4x4 destination. At x = -3 columns 3 and 4 survive, giving a width
    // of 2, while the height is limited to 4 by the destination. At 4 or -5 the rectangles only
    // touch, and nothing is copied.
    const Case cases[] = {
        {1, 1, 1, 1, 0, 0, 3, 3},   {-3, 0, 0, 0, 3, 0, 2, 4},  {0, -2, 0, 0, 0, 2, 4, 3},   {3, 3, 3, 3, 0, 0, 1, 1},
        {4, 0, -1, -1, 0, 0, 0, 0}, {0, 4, -1, -1, 0, 0, 0, 0}, {-5, 0, -1, -1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        OwnedBitmap dst(kPixelFormatRgb24, 4, 4), src(kPixelFormatRgb24, 5, 5);
        FillCoordinates(&src.bitmap);
        // No source pixel can equal this background, since coordinates run only to 4, so any other
        // value marks a copied pixel.
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) SetPixel(&dst.bitmap, x, y, 0xEEEEEE);
        CopyBitmapRect(&dst.bitmap, &src.bitmap, c.x, c.y);
        uint32_t changed = 0;
        for (uint32_t y = 0; y < 4; ++y) {
            for (uint32_t x = 0; x < 4; ++x) {
                uint32_t got = PixelAt(dst.bitmap, x, y);
                if (got == 0xEEEEEE) continue;
                ++changed;
                // Maps the destination position back to the source: with x = -3, destination
                // column 1 must hold source column 1 - 0 + 3 = 4.
                uint32_t sx = x - c.firstDstX + c.skipX, sy = y - c.firstDstY + c.skipY;
                EXPECT_EQ(got, (sy << 16) | sx) << "at " << x << "," << y;
            }
        }
        // Catches pixels that were missed, which the loop skips over as background.
        EXPECT_EQ(changed, c.copiedW * c.copiedH);
    }
}

TEST(BitmapRect, CopyNeedsOnePixelSize) {
    OwnedBitmap dst(kPixelFormatRgb24, 4, 4), src(kPixelFormatArgb32, 4, 4);
    FillCoordinates(&src.bitmap);
    std::vector<uint8_t> before = dst.block;
    // Copying never converts: 4-byte pixels into 3-byte ones must leave the destination as it was.
    CopyBitmapRect(&dst.bitmap, &src.bitmap, 0, 0);
    EXPECT_EQ(dst.block, before);
}

TEST(BitmapRect, FillClipsAndIgnoresEmptyRectangles) {
    struct Case {
        int32_t x, y, w, h;
        uint32_t filled;
    };
    // Rectangles are clipped on both sides, so 3x3 at -1,-1 leaves 2x2. Zero or negative sizes
    // fill nothing, nor does a rectangle ending exactly at column 0.
    const Case cases[] = {{1, 1, 2, 2, 4},  {-1, -1, 3, 3, 4}, {2, 2, 10, 10, 4}, {0, 0, 0, 3, 0},
                          {0, 0, 3, -1, 0}, {4, 0, 2, 2, 0},   {-4, 0, 4, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        OwnedBitmap dst(kPixelFormatRgb555, 4, 4);
        // The value is a raw pixel, not a colour to convert; a 16-bit pixel keeps 0x2345 of it.
        FillBitmapRect(&dst.bitmap, c.x, c.y, c.w, c.h, 0x12345);
        uint32_t filled = 0;
        for (uint32_t y = 0; y < 4; ++y) {
            for (uint32_t x = 0; x < 4; ++x) {
                uint32_t v = PixelAt(dst.bitmap, x, y);
                // Relies on a new OwnedBitmap starting out as zeros.
                if (v == 0) continue;
                EXPECT_EQ(v, 0x2345u);
                // Compared as signed numbers, because an unsigned comparison would turn a left
                // edge of -1 into a huge value.
                bool inside =
                    int32_t(x) >= c.x && int32_t(x) < c.x + c.w && int32_t(y) >= c.y && int32_t(y) < c.y + c.h;
                EXPECT_TRUE(inside) << x << "," << y;
                ++filled;
            }
        }
        EXPECT_EQ(filled, c.filled);
    }
}

TEST(BitmapRect, SubBitmapViewsTheClippedRectangle) {
    OwnedBitmap src(kPixelFormatArgb32, 8, 6);
    FillCoordinates(&src.bitmap);
    Bitmap view;
    // Columns -2 to 2 clip to 0 to 2 and rows 3 to 12 clip to 3 to 5, leaving 3x3. The view points
    // into the source's memory, so it must keep the source's pitch to step from row to row, and it
    // is valid only while src lives.
    SubBitmap(&view, &src.bitmap, -2, 3, 5, 10);
    EXPECT_EQ(view.sx, 3u);
    EXPECT_EQ(view.sy, 3u);
    EXPECT_EQ(view.level[0].pitch, src.bitmap.level[0].pitch);
    EXPECT_EQ(PixelAt(view, 0, 0), (3u << 16) | 0);
    EXPECT_EQ(PixelAt(view, 2, 2), (5u << 16) | 2);

    // Just past the right edge, just past the bottom, and ending exactly at the left edge. An
    // empty view has no pixel address but still carries the source format.
    for (auto [x, y] : {std::pair{8, 0}, std::pair{0, 6}, std::pair{-5, 0}}) {
        SubBitmap(&view, &src.bitmap, x, y, 5, 5);
        EXPECT_EQ(view.sx, 0u);
        EXPECT_EQ(view.sy, 0u);
        EXPECT_EQ(view.level[0].pPixels, nullptr);
        EXPECT_EQ(view.format, src.bitmap.format);
    }
}

TEST(ConvertBitmap, CopiesScalesAndConverts) {
    OwnedBitmap src(kPixelFormatArgb32, 6, 4);
    FillCoordinates(&src.bitmap);
    // Descriptor and pixels share one block, as the address check below shows, so freeing the
    // descriptor releases both.
    auto freeBitmap = [](Bitmap* b) { FreeMemory(b); };

    // A width and height of 0 keep the source size.
    std::unique_ptr<Bitmap, decltype(freeBitmap)> same(ConvertBitmap(&src.bitmap, kPixelFormatArgb32, 0, 0),
                                                       freeBitmap);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->sx, 6u);
    EXPECT_EQ(same->sy, 4u);
    EXPECT_EQ(same->level[0].pPixels, reinterpret_cast<uint8_t*>(same.get() + 1));
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 6; ++x) EXPECT_EQ(PixelAt(*same, x, y), PixelAt(src.bitmap, x, y));

    // Halving both sides picks every second source pixel. The coordinates fit in 24 bits, so no
    // mask is needed after conversion.
    std::unique_ptr<Bitmap, decltype(freeBitmap)> half(ConvertBitmap(&src.bitmap, kPixelFormatRgb24, 3, 2), freeBitmap);
    ASSERT_TRUE(half);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(*half, x, y), ((2 * y) << 16) | (2 * x));

    // Formats that no converter can write give null, even when the size stays the same.
    EXPECT_EQ(ConvertBitmap(&src.bitmap, kPixelFormatPalette8, 0, 0), nullptr);
    EXPECT_EQ(ConvertBitmap(&src.bitmap, kBlock8, 0, 0), nullptr);
}

}  // namespace
