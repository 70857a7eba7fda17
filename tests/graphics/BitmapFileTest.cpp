/*
 * Checks the four image readers, the TGA writer and the bitmap file loader against small images
 * whose bytes are built in memory. A reader is called twice on the same stream: with a null block
 * it answers the bytes needed, or 0 to decline, and with a block of that size it fills in the
 * image, palette first and pixels after. RunReader makes both calls and keeps the first answer in
 * sizeCall and the second in size, so most checks compare those two and then look at the block.
 * Expected sizes for unblocked formats rest on rows in memory being rounded up to a multiple of 8
 * bytes. Tests that need real files create a ScratchDirectory before using its static Write and
 * Read.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Exception.h"
#include "foundation/FileStream.h"
#include "foundation/Memory.h"
#include "graphics/BitmapFile.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

using namespace fixtures;

namespace {

// The byte count is bytes.size() times times, so Repeat({1, 2, 3, 4}, 16) gives 64 bytes.
// Appending by iterators keeps zero bytes, which a C string would end at.
std::string Repeat(std::initializer_list<uint8_t> bytes, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s.append(bytes.begin(), bytes.end());
    return s;
}

// Lowest byte first, as the file formats store colours: 0x102030 becomes 30 20 10. The casts drop
// the higher bits, and the braces build the string from characters, so zero bytes count towards
// its length of three.
std::string Bgr(uint32_t rgb) {
    return std::string{static_cast<char>(rgb), static_cast<char>(rgb >> 8), static_cast<char>(rgb >> 16)};
}

// Alpha goes last, so 0x11223344 becomes 44 33 22 11, which reads back as the same 32-bit number
// in little-endian order.
std::string Bgra(uint32_t argb) { return Bgr(argb) + static_cast<char>(argb >> 24); }

// ---- The two-call protocol, across all readers ----

struct NamedFile {
    const char* name;
    std::string bytes;
    BitmapReader owner;  // the reader that accepts it, or null
};

// One small valid file per reader, then three that no reader may claim. The last of these has the
// BMP signature but ends inside the header, so a matching signature alone must not be enough.
std::vector<NamedFile> SampleFiles() {
    Tga tga;
    tga.width = 2;
    tga.pixels = Bgr(0x102030) + Bgr(0x405060);
    std::vector<uint8_t> rgb(8 * 8 * 3, 0x80);
    return {
        {"bmp", BmpFile(24, 2, 1, 0, {}, {{1, 2, 3, 4, 5, 6}}), ReadBmp},
        {"tga", tga.Build(), ReadTga},
        {"vqm", VqmFile(kPixelFormatArgb32, 1, 1, {4}, Bgra(0x11223344)), ReadVqm},
        {"jpeg", JpegFile(8, 8, 3, rgb), ReadJpeg},
        {"text", "just some text that is long enough to fill any header of the four formats....", nullptr},
        {"empty", "", nullptr},
        {"short bmp", "BM\x10\x00", nullptr},
    };
}

TEST(ImageReaders, AnswerTheSizeOrDeclineAndLeaveTheStreamWhereItWas) {
    const std::pair<const char*, BitmapReader> readers[] = {
        {"ReadBmp", ReadBmp}, {"ReadTga", ReadTga}, {"ReadVqm", ReadVqm}, {"ReadJpeg", ReadJpeg}};
    // Pairs every file with every reader, because a reader has to cope with the other formats as
    // well as its own. Seven files and four readers make 28 runs, and the trace names the pair
    // that failed.
    for (const NamedFile& file : SampleFiles()) {
        for (auto [readerName, reader] : readers) {
            SCOPED_TRACE(testing::Message() << readerName << " on " << file.name);
            ReadResult r = RunReader(reader, file.bytes);
            // Holds for acceptance and refusal alike: the position must be back at 0, or the next
            // reader tried on the stream would start in the middle of the header.
            EXPECT_EQ(r.positionAfterSize, 0);
            EXPECT_EQ(r.errorAfterSize, kStreamOk) << "the next reader must find the stream usable";
            if (reader == file.owner) {
                EXPECT_GT(r.sizeCall, 0u);
                EXPECT_EQ(r.size, r.sizeCall);
                // A palette takes 256 entries of 4 bytes at the start of the block, which puts the
                // pixels at 1024. Without a palette they start at 0.
                EXPECT_EQ(r.bitmap.level[0].pPixels, r.block.data() + (r.bitmap.pPalette ? 1024 : 0));
            } else {
                EXPECT_EQ(r.sizeCall, 0u);
                Bitmap zero;
                // A reader that declines must leave the Bitmap byte for byte like a fresh one, so
                // no half-read width or format reaches the next reader.
                EXPECT_EQ(std::memcmp(static_cast<const void*>(&r.bitmap), &zero, sizeof zero), 0);
            }
        }
    }
}

// ---- BMP ----

TEST(ReadBmp, ReadsBottomUpRowsIntoPaddedRows) {
    // Width 3: rows of 9 bytes stored in 12, held in rows of 16.
    std::vector<uint8_t> bottom = {1, 2, 3, 4, 5, 6, 7, 8, 9}, top = {11, 12, 13, 14, 15, 16, 17, 18, 19};
    ReadResult r = RunReader(ReadBmp, BmpFile(24, 3, 2, 0, {}, {bottom, top}));
    ASSERT_EQ(r.size, 32u);
    EXPECT_EQ(r.bitmap.format, kPixelFormatRgb24);
    EXPECT_EQ(r.bitmap.level[0].pitch, 16u);
    // The file holds the bottom row first, yet the block holds the top row at offset 0 and the
    // bottom row one pitch later, at 16.
    EXPECT_EQ(std::vector<uint8_t>(r.block.begin(), r.block.begin() + 9), top);
    EXPECT_EQ(std::vector<uint8_t>(r.block.begin() + 16, r.block.begin() + 25), bottom);

    // A negative height marks a file stored top row first.
    ReadResult topDown = RunReader(ReadBmp, BmpFile(24, 3, -2, 0, {}, {top, bottom}));
    ASSERT_EQ(topDown.size, 32u);
    EXPECT_EQ(topDown.bitmap.sy, 2u);
    // Compares the whole block, so the 7 filler bytes after the 9 pixel bytes of a row must also
    // come out the same for both row orders.
    EXPECT_EQ(topDown.block, r.block);
}

TEST(ReadBmp, FillsTheMissingPaletteEntriesWithOpaqueWhite) {
    // Two colours are declared and two stored, so the pixels start at 14 + 40 + 2 * 4 = 62 in the
    // file. The two pixels index the entries in reverse, which would expose a wrong starting
    // point.
    ReadResult r = RunReader(ReadBmp, BmpFile(8, 2, 1, 2, {0x112233, 0x445566}, {{1, 0}}));
    ASSERT_EQ(r.size, 1024u + 8);
    EXPECT_EQ(r.bitmap.format, kPixelFormatPalette8);
    // The stored entries are given as 0x112233 and 0x445566; the reader sets their alpha byte to
    // 0xFF.
    EXPECT_EQ(r.bitmap.pPalette[0], 0xFF112233u);
    EXPECT_EQ(r.bitmap.pPalette[1], 0xFF445566u);
    for (int i = 2; i < 256; ++i) ASSERT_EQ(r.bitmap.pPalette[i], 0xFFFFFFFFu) << i;
    // The pixels follow the two entries directly (offset 62).
    EXPECT_EQ(PixelAt(r.bitmap, 0, 0), 1u);
    EXPECT_EQ(PixelAt(r.bitmap, 1, 0), 0u);
}

TEST(ReadBmp, DeclinesWhatItCannotHold) {
    std::string noCompression = BmpFile(24, 1, 1, 0, {}, {{1, 2, 3}});
    std::string rle = noCompression;
    // Byte 30 is the low byte of the compression field, 16 bytes into the info header that follows
    // the 14-byte file header. The rest of the file stays valid, so this byte alone must cause the
    // refusal.
    rle[30] = 1;
    // Negative width is refused although negative height is not, since only height carries the row
    // order. The huge case multiplies to far more than 32 bits can hold, so a size computed
    // without a range check could wrap to something small and be accepted.
    const std::pair<const char*, std::string> files[] = {
        {"more colours than the palette holds", BmpFile(8, 1, 1, 257, {}, {{0}})},
        {"16 bits", BmpFile(16, 1, 1, 0, {}, {{0, 0}})},
        {"compressed", rle},
        {"zero width", BmpFile(24, 0, 1, 0, {}, {{}})},
        {"negative width", BmpFile(24, -1, 1, 0, {}, {{1, 2, 3}})},
        {"zero height", BmpFile(24, 1, 0, 0, {}, {})},
        {"huge", BmpFile(24, 0x7FFFFFFF, 0x7FFFFFFF, 0, {}, {})},
    };
    for (const auto& [name, bytes] : files) {
        ReadResult r = RunReader(ReadBmp, bytes);
        EXPECT_EQ(r.sizeCall, 0u) << name;
        EXPECT_EQ(r.positionAfterSize, 0) << name;
    }
}

// A header is believed only as far as the file holds its pixels: a few hundred bytes must not become a
// bitmap of gigabytes, and a file cut short is no image.
TEST(ImageReaders, DeclineHeadersThatClaimMorePixelsThanTheFileHolds) {
    for (const LyingImage& file : LyingImages()) {
        SCOPED_TRACE(file.name);
        ReadResult r = RunReader(file.reader, file.bytes);
        EXPECT_EQ(r.positionAfterSize, 0);
        EXPECT_EQ(r.errorAfterSize, kStreamOk);
        // A file marked cutShort passes the size call, and the loss shows when the pixels are
        // read: the second call then returns 0. The others are refused on the first call, before a
        // caller allocates anything.
        if (file.cutShort) {
            EXPECT_GT(r.sizeCall, 0u);
            EXPECT_EQ(r.size, 0u);
        } else {
            EXPECT_EQ(r.sizeCall, 0u);
        }
    }

    // Through the loader that is the one message a modder sees.
    ScratchDirectory scratch;
    ScratchDirectory::Write("huge.tga", LyingImages().front().bytes);
    try {
        // Freed at once, so that a load which wrongly succeeds does not leak before the failure is
        // reported.
        FreeMemory(LoadBitmapFile("huge.tga"));
        ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.message, "Could not load bitmap file \"huge.tga\".");
    }
}

TEST(ReadBmp, TheLastRowMayComeWithoutItsPadding) {
    std::string file = BmpFile(24, 1, 2, 0, {}, {{1, 2, 3}, {4, 5, 6}});
    // A row is 3 pixel bytes and 1 of padding. Dropping the final byte removes padding and no
    // pixel data, so the file still counts as complete.
    file.resize(file.size() - 1);
    ReadResult r = RunReader(ReadBmp, file);
    ASSERT_EQ(r.size, 16u);
    // The first stored row is the bottom one, so 1, 2, 3 lands at y = 1 and the row that lost its
    // padding at y = 0.
    EXPECT_EQ(PixelAt(r.bitmap, 0, 1), 0x030201u);
    EXPECT_EQ(PixelAt(r.bitmap, 0, 0), 0x060504u);
}

TEST(ReadBmp, TakesThePixelsFromTheFileHeadersOffsetForEveryHeaderSize) {
    // The info header length moves both the palette and the pixels, so the same image has to come
    // out of every length. In the 12-byte form the format also stores palette entries in 3 bytes
    // instead of 4.
    for (uint32_t infoSize : {12u, 52u, 56u, 108u, 124u}) {
        ReadResult rgb = RunReader(ReadBmp, BmpWithHeader(infoSize, 24, 2, 1, {}, {{1, 2, 3, 4, 5, 6}}, 6));
        ASSERT_EQ(rgb.size, 8u) << infoSize;
        EXPECT_EQ(PixelAt(rgb.bitmap, 0, 0), 0x030201u) << infoSize;
        EXPECT_EQ(PixelAt(rgb.bitmap, 1, 0), 0x060504u) << infoSize;

        ReadResult indexed = RunReader(ReadBmp, BmpWithHeader(infoSize, 8, 2, 1, {0x112233, 0x445566}, {{1, 0}}, 2));
        ASSERT_NE(indexed.size, 0u) << infoSize;
        EXPECT_EQ(indexed.bitmap.pPalette[0], 0xFF112233u) << infoSize;
        EXPECT_EQ(indexed.bitmap.pPalette[1], 0xFF445566u) << infoSize;
        // Entry 2 is past the two stored colours, so white here shows that the reader took no
        // bytes following the palette for a third colour.
        EXPECT_EQ(indexed.bitmap.pPalette[2], 0xFFFFFFFFu) << infoSize;
        EXPECT_EQ(PixelAt(indexed.bitmap, 0, 0), 1u) << infoSize;
    }
    // The 40-byte header reads as it always did: the pixels follow the palette, whatever the offset says.
    std::string file = BmpWithHeader(40, 24, 1, 1, {}, {{1, 2, 3}}, 0);
    // Byte 10 is the low byte of the pixel offset in the file header. The pixels are at 14 + 40 =
    // 54, so a reader that followed the 99 would miss them.
    file[10] = 99;
    ReadResult r = RunReader(ReadBmp, file);
    ASSERT_EQ(r.size, 8u);
    EXPECT_EQ(PixelAt(r.bitmap, 0, 0), 0x030201u);
    // An offset inside the headers or past the end is refused.
    for (uint8_t offset : {20, 250}) {
        std::string bad = BmpWithHeader(124, 24, 1, 1, {}, {{1, 2, 3}}, 0);
        // The headers take 14 + 124 = 138 bytes and one padded row adds 4. Offset 20 therefore
        // falls inside the headers and 250 lies past the end.
        bad[10] = static_cast<char>(offset);
        EXPECT_EQ(RunReader(ReadBmp, bad).sizeCall, 0u) << int{offset};
    }
}

// ---- TGA ----

TEST(ReadTga, DescriptorChoosesAlphaAndRowOrder) {
    struct Case {
        uint8_t depth, descriptor;
        bool accepted;
        PixelFormat format;
        bool topFirst;
    };
    // The low four bits of the descriptor count alpha bits and 0x20 marks the top row as first. At
    // 32 bits a count of 8 selects alpha and the counts 0 and 3 fall back to Rgb32; at the smaller
    // depths a count that does not suit the depth makes the reader decline.
    const Case cases[] = {
        {32, 0x28, true, kPixelFormatArgb32, true},
        {32, 0x20, true, kPixelFormatRgb32, true},
        {32, 0x08, true, kPixelFormatArgb32, false},
        {32, 0x13, true, kPixelFormatRgb32, false},
        {24, 0x20, true, kPixelFormatRgb24, true},
        {24, 0x01, false, {}, false},
        {16, 0x21, true, kPixelFormatArgb1555, true},
        {16, 0x00, true, kPixelFormatRgb555, false},
        {16, 0x08, false, {}, false},
        {8, 0x28, true, kPixelFormatPalette8, true},
        {8, 0x02, false, {}, false},
        {15, 0x20, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << int(c.depth) << " descriptor 0x" << std::hex
                                        << int(c.descriptor));
        Tga tga;
        tga.depth = c.depth;
        tga.descriptor = c.descriptor;
        // Type 1 is colour-mapped and type 2 is true colour; the type has to suit the depth for
        // the pixels to be read.
        tga.type = c.depth == 8 ? 1 : 2;
        tga.width = 1;
        tga.height = 2;
        uint32_t bytes = c.depth / 8;
        // The first stored row is all 1 and the second all 2, so the low byte of a pixel tells
        // which stored row it came from at any depth.
        tga.pixels = std::string(bytes, '\x01') + std::string(bytes, '\x02');
        ReadResult r = RunReader(ReadTga, tga.Build());
        if (!c.accepted) {
            EXPECT_EQ(r.sizeCall, 0u);
            continue;
        }
        ASSERT_GT(r.size, 0u);
        EXPECT_EQ(r.bitmap.format, c.format);
        EXPECT_EQ(PixelAt(r.bitmap, 0, 0) & 0xFF, c.topFirst ? 1u : 2u);
        EXPECT_EQ(PixelAt(r.bitmap, 0, 1) & 0xFF, c.topFirst ? 2u : 1u);
    }
}

TEST(ReadTga, DeclinesSizesThatAreNotPositive) {
    // Narrowed to int16_t, 0x8000 becomes -32768, so it belongs with the negative sizes.
    for (auto [w, h] : {std::pair<int, int>{0, 1}, {1, 0}, {-1, 1}, {1, -5}, {0x8000, 1}}) {
        Tga tga;
        tga.width = static_cast<int16_t>(w);
        tga.height = static_cast<int16_t>(h);
        tga.pixels = std::string(30, '\x7F');
        EXPECT_EQ(RunReader(ReadTga, tga.Build()).sizeCall, 0u) << w << "x" << h;
    }
}

TEST(ReadTga, BuildsPalettesFromGreyRampsAndColourMaps) {
    struct Case {
        const char* name;
        uint8_t type;
        uint16_t mapLength;
        uint8_t mapBits;
        std::string map;
        std::vector<std::pair<int, uint32_t>> entries;  // palette index, expected entry
    };
    // Map entries of 16 bits hold five bits per colour, each shifted left by three: bytes 1F FC
    // make 0xFC1F, with red and blue 31, and 31 << 3 is 0xF8, giving 0xFFF800F8. Alpha is forced
    // to 0xFF even where the stored top bit is clear, as in 0x03E0. Entries beyond the map stay 0,
    // unlike the white filler of the BMP reader. A map that is skipped leaves the whole palette 0
    // but does not make the reader decline.
    const Case cases[] = {
        {"grey ignores the map",
         3,
         2,
         24,
         Bgr(0x123456) + Bgr(0x654321),
         {{0, 0xFF000000}, {1, 0xFF010101}, {200, 0xFFC8C8C8}}},
        {"16-bit map entries",
         1,
         2,
         16,
         std::string("\x1F\xFC", 2) + std::string("\xE0\x03", 2),
         {{0, 0xFFF800F8}, {1, 0xFF00F800}, {2, 0}}},
        {"32-bit map entries are made opaque", 1, 1, 32, Bgra(0x00ABCDEF), {{0, 0xFFABCDEF}}},
        {"a map too long is skipped", 1, 300, 24, std::string(900, '\x55'), {{0, 0}, {255, 0}}},
        {"an odd entry size is skipped", 1, 2, 8, "\x55\x55", {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tga tga;
        tga.type = c.type;
        tga.depth = 8;
        tga.width = 2;
        tga.mapType = 1;
        tga.mapLength = c.mapLength;
        tga.mapBits = c.mapBits;
        tga.map = c.map;
        // The id and the map lie between header and pixels. Their bytes must be stepped over even
        // when the map is ignored: the map of 300 entries puts 3 + 900 bytes before the first
        // pixel.
        tga.idLength = 3;
        tga.pixels = "\x07\x09";
        ReadResult r = RunReader(ReadTga, tga.Build());
        ASSERT_EQ(r.size, 1024u + 8);
        for (auto [index, entry] : c.entries) EXPECT_EQ(r.bitmap.pPalette[index], entry) << "entry " << index;
        EXPECT_EQ(PixelAt(r.bitmap, 0, 0), 7u) << "pixels follow the id and the map";
        EXPECT_EQ(PixelAt(r.bitmap, 1, 0), 9u);
    }
}

TEST(ReadTga, RunLengthPacketsStopAtTheEndOfEachRow) {
    Tga tga;
    // Type 10 is run-length coded true colour. A packet header holds the count less one in its low
    // seven bits, and the high bit marks a run, so 0x84 is a run of five and 0x05 a raw packet of
    // six.
    tga.type = 10;
    tga.width = 4;
    tga.height = 3;
    const uint32_t a = 0x0000AA, b = 0x0000BB, c = 0x0000CC, d = 0x0000DD;
    // Row 0: two raw pixels, then a run of five that is cut after two.
    tga.pixels = "\x01" + Bgr(a) + Bgr(b) + "\x84" + Bgr(c);
    // Row 1: a raw packet of six whose last two values are never read.
    tga.pixels += "\x05" + Bgr(d) + Bgr(c) + Bgr(b) + Bgr(a);
    // Row 2 starts with a fresh header.
    tga.pixels += "\x83" + Bgr(d);
    ReadResult r = RunReader(ReadTga, tga.Build());
    ASSERT_GT(r.size, 0u);
    // The raw packet in row 1 announces six values but four follow. The next byte is the header of
    // row 2, so a reader that consumed the whole packet would take it for colour data and lose its
    // place.
    const uint32_t want[3][4] = {{a, b, c, c}, {d, c, b, a}, {d, d, d, d}};
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(r.bitmap, x, y), want[y][x]) << x << "," << y;
}

TEST(ReadTga, AnImageTypeOutsideTheDepthsListGivesZeroPixels) {
    Tga tga;
    tga.type = 1;  // colour-mapped at 24 bits
    tga.width = 3;
    tga.height = 2;
    tga.pixels = std::string(18, '\x33');
    ReadResult r = RunReader(ReadTga, tga.Build());
    ASSERT_EQ(r.size, 16u * 2);
    // The header is accepted and both calls succeed, but none of the 0x33 bytes may come through:
    // the block is cleared, filler included.
    EXPECT_EQ(r.block, std::vector<uint8_t>(32, 0));
}

// ---- VQM ----

TEST(ReadVqm, UsesTwelveLevelsAndSkipsTheRestOfTheSizes) {
    std::vector<uint32_t> sizes = {16, 8, 4};
    // Fourteen sizes are stored and the bitmap reports twelve levels. The last two must still be
    // stepped over, or the pixels would be taken from the size list.
    sizes.resize(14, 0);
    std::string level0 = Repeat({1, 2, 3, 4}, 16), level1 = Repeat({5, 6, 7, 8}, 4), level2 = Bgra(0x0A0B0C0D);
    ReadResult r = RunReader(ReadVqm, VqmFile(kPixelFormatArgb32, 4, 4, sizes, level0 + level1 + level2));
    // Level 2 is one pixel of 4 bytes in the file but fills a row of 8 in memory, so the total is
    // 64 + 16 + 8 = 88. Levels with size 0 add nothing.
    ASSERT_EQ(r.size, 4u * 16 + 2 * 8 + 1 * 8);
    EXPECT_EQ(r.bitmap.numLevels, 12u);
    EXPECT_EQ(r.bitmap.level[1].pitch, 8u);
    EXPECT_EQ(PixelAt(r.bitmap, 3, 3, 0), 0x04030201u);
    EXPECT_EQ(PixelAt(r.bitmap, 1, 1, 1), 0x08070605u);
    EXPECT_EQ(PixelAt(r.bitmap, 0, 0, 2), 0x0A0B0C0Du);
}

TEST(ReadVqm, PaletteAndShortRows) {
    std::string palette;
    // Entry i has i in all four bytes, so entry 0x80 is 0x80808080. Its alpha is kept as stored,
    // where the BMP and TGA readers make entries opaque.
    for (uint32_t i = 0; i < 256; ++i) palette += Bgra(i * 0x01010101u);
    // 3 x 2 at 8 bits, rows stored in 3 bytes of the 8 in memory.
    ReadResult r = RunReader(ReadVqm, VqmFile(kPixelFormatPalette8, 3, 2, {3}, palette + "\x01\x02\x03\x04\x05\x06"));
    ASSERT_EQ(r.sizeCall, 1024u + 16) << "the size call counts the palette too";
    ASSERT_EQ(r.size, r.sizeCall);
    EXPECT_EQ(r.bitmap.pPalette[0x80], 0x80808080u);
    EXPECT_EQ(PixelAt(r.bitmap, 2, 0), 3u);
    EXPECT_EQ(PixelAt(r.bitmap, 0, 1), 4u);
    // The row holds 3 pixel bytes, so offset 3 after the palette is the first filler byte.
    EXPECT_EQ(r.block[1024 + 3], 0) << "the rest of a short row is cleared";
}

TEST(ReadVqm, KeepsBlockLevelsWhole) {
    constexpr PixelFormat block8{0, kPixelBlock8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::string data = std::string(32, 'a') + std::string(8, 'b');
    ReadResult r = RunReader(ReadVqm, VqmFile(block8, 8, 8, {32, 8}, data));
    ASSERT_EQ(r.size, 40u);
    // For block formats the pitch is the size of the whole level, 32 bytes for 8 x 8 and 8 bytes
    // for 4 x 4. Level 1 starts right after level 0, at byte 32.
    EXPECT_EQ(r.bitmap.level[0].pitch, 32u);
    EXPECT_EQ(r.bitmap.level[1].pitch, 8u);
    EXPECT_EQ(r.bitmap.level[1].pPixels, r.block.data() + 32);
    EXPECT_EQ(r.bitmap.level[1].pPixels[7], 'b');
}

TEST(ReadVqm, DeclinesRowsThatDoNotFitAndFormatsItDoesNotKnow) {
    constexpr PixelFormat block8{0, kPixelBlock8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Each variant below spoils one field of a valid format, while the row sizes passed with it
    // match its depth, such as 5 bytes for 40 bits. The refusal then has to come from the spoiled
    // field.
    PixelFormat unknownLayout = kPixelFormatRgb24;
    unknownLayout.format = 7;
    PixelFormat wideBits = kPixelFormatRgb24;
    wideBits.bitsPerPixel = 40;
    PixelFormat badMask = kPixelFormatRgb24;
    badMask.greenMask = 0xFFFF00;
    PixelFormat shiftOut = kPixelFormatArgb32;
    shiftOut.alphaShift = 40;
    PixelFormat wrappingBits = kPixelFormatRgb555;  // bits + shift wraps round to a small number
    wrappingBits.greenBits = 0xFFFFFFFE;
    // A row of two 24-bit pixels needs 6 bytes and gets a pitch of 8, so a stored row of 9 would
    // run over its end. In the huge case the row size of 0x40000 is exactly right, but 0x10000
    // rows of it come to 2^34 bytes, more than a 32-bit size can hold.
    const std::pair<const char*, std::string> files[] = {
        {"row longer than the pitch", VqmFile(kPixelFormatRgb24, 2, 1, {9}, std::string(9, 'x'))},
        {"unknown layout", VqmFile(unknownLayout, 1, 1, {3}, "abc")},
        {"more than 32 bits", VqmFile(wideBits, 1, 1, {5}, "abcde")},
        {"mask that is not its bits", VqmFile(badMask, 1, 1, {3}, "abc")},
        {"shift past the pixel", VqmFile(shiftOut, 1, 1, {4}, "abcd")},
        {"channel bits that wrap", VqmFile(wrappingBits, 1, 1, {2}, "ab")},
        {"no levels", VqmFile(kPixelFormatRgb24, 1, 1, {}, "abc")},
        {"zero width", VqmFile(kPixelFormatRgb24, 0, 1, {3}, "abc")},
        {"level sizes past the end", VqmFile(kPixelFormatRgb24, 1, 1, std::vector<uint32_t>(3, 3), "").substr(0, 80)},
        {"block level too small for its size", VqmFile(block8, 8, 8, {16}, std::string(16, 'a'))},
        {"huge", VqmFile(kPixelFormatArgb32, 0x10000, 0x10000, {0x40000}, "")},
    };
    for (const auto& [name, bytes] : files) {
        ReadResult r = RunReader(ReadVqm, bytes);
        EXPECT_EQ(r.sizeCall, 0u) << name;
        EXPECT_EQ(r.positionAfterSize, 0) << name;
    }
}

// ---- JPEG ----

TEST(ReadJpeg, DecodesColourAndGreyIntoBlueGreenRed) {
    constexpr int w = 16, h = 8;
    std::vector<uint8_t> rgb(w * h * 3), grey(w * h);
    auto colourAt = [](int x, int y) -> uint32_t {  // four flat quadrants
        static const uint32_t quadrant[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
        // Indexes the quadrants left to right, then top to bottom: x = 9, y = 5 gives 1 + 2 = 3,
        // which is yellow.
        return quadrant[(x >= 8) + 2 * (y >= 4)];
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t c = colourAt(x, y);
            uint8_t* p = &rgb[(y * w + x) * 3];
            // The encoder takes red first. The reader has to swap the order, since PixelAt must
            // give back the same 0xRRGGBB number.
            p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
            grey[y * w + x] = uint8_t(x * 16);
        }
    }
    ReadResult colour = RunReader(ReadJpeg, JpegFile(w, h, 3, rgb));
    ASSERT_EQ(colour.size, 48u * 8);
    EXPECT_EQ(colour.bitmap.format, kPixelFormatRgb24);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t got = PixelAt(colour.bitmap, x, y), want = colourAt(x, y);
            for (int shift : {0, 8, 16}) {
                int diff = int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF);
                // JPEG is lossy, so each channel is compared within a tolerance instead of
                // exactly.
                ASSERT_LE(std::abs(diff), 12) << "pixel " << x << "," << y << std::hex << " got " << got;
            }
        }
    }

    ReadResult mono = RunReader(ReadJpeg, JpegFile(w, h, 1, grey));
    ASSERT_EQ(mono.size, 48u * 8);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t got = PixelAt(mono.bitmap, x, y);
            // Grey files are also delivered as 24-bit pixels with the value repeated, so 0x40 must
            // read as 0x404040. The equality is exact even though the value itself may be slightly
            // off.
            ASSERT_EQ(got, (got & 0xFF) * 0x010101u) << "three equal bytes";
            ASSERT_LE(std::abs(int(got & 0xFF) - x * 16), 4);
        }
    }
}

TEST(ReadJpeg, TruncatedDataAreCompletedAndBadDataDeclined) {
    std::vector<uint8_t> rgb(32 * 32 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
    std::string file = JpegFile(32, 32, 3, rgb, 90);

    std::string truncated = file.substr(0, file.size() * 2 / 3);
    // With the last third of the file gone both calls still succeed, unlike files of the cutShort
    // kind, whose second call returns 0.
    ReadResult cut = RunReader(ReadJpeg, truncated);
    EXPECT_EQ(cut.sizeCall, 96u * 32);
    EXPECT_EQ(cut.size, cut.sizeCall);

    // A second frame header after the image: the header reads, the decoding then fails.
    size_t sof = file.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // The segment length is stored high byte first and counts itself but not the two marker bytes,
    // hence the added 2. With three components it is 17, so 19 bytes are copied.
    size_t sofLength = 2 + (uint8_t(file[sof + 2]) << 8 | uint8_t(file[sof + 3]));
    // Takes off the closing FF D9, inserts the copied frame header and closes the file again, so
    // the fault lies behind a complete image.
    std::string doubled = file.substr(0, file.size() - 2) + file.substr(sof, sofLength) + "\xFF\xD9";
    FileStream stream;
    stream.OpenMemory(doubled.data(), static_cast<int>(doubled.size()));
    Bitmap b;
    uint32_t size = ReadJpeg(&stream, &b, nullptr);
    ASSERT_EQ(size, 96u * 32);
    std::vector<uint8_t> block(size);
    // The calls are made directly here because the state after a failed second call matters: the
    // stream must be back at the start, and the Bitmap must hold no pointer into a block the
    // caller is about to free.
    EXPECT_EQ(ReadJpeg(&stream, &b, block.data()), 0u);
    EXPECT_EQ(stream.Tell(), 0);
    EXPECT_EQ(b.level[0].pPixels, nullptr);

    // Colour spaces other than RGB and grey are declined at once, not after the caller's allocation.
    ReadResult cmyk = RunReader(ReadJpeg, JpegFile(8, 8, 4, std::vector<uint8_t>(8 * 8 * 4, 0x40)));
    EXPECT_EQ(cmyk.sizeCall, 0u);
    EXPECT_EQ(cmyk.positionAfterSize, 0);
}

// ---- TGA writing ----

TEST(WriteTga, WrittenFilesReadBackIdentical) {
    ScratchDirectory scratch;
    uint32_t palette[256];
    // The entries are opaque because the file stores three bytes per colour and the reader sets
    // alpha to 0xFF; other alpha values would not survive the round trip. The mask is needed for
    // large i: 255 * 0x030507 is 0x030201F9, which would spill into the alpha byte.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000u | (i * 0x030507u & 0xFFFFFF);
    // Two pairs here share a depth and differ in alpha. The format comes back right only if the
    // writer records the alpha bits in the descriptor.
    for (const PixelFormat& format : {kPixelFormatPalette8, kPixelFormatRgb555, kPixelFormatArgb1555, kPixelFormatRgb24,
                                      kPixelFormatRgb32, kPixelFormatArgb32}) {
        SCOPED_TRACE(testing::Message() << "bits " << format.bitsPerPixel << " alpha " << format.alphaMask);
        OwnedBitmap b(format, 5, 3);
        if (format.format == kPixelPalette8) std::memcpy(b.bitmap.pPalette, palette, sizeof palette);
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 5; ++x) SetPixel(&b.bitmap, x, y, (x * 0x9E3779B9u) ^ (y * 0x7F4A7C15u));
        FileStream out;
        out.Open("out.tga", 'c');
        ASSERT_TRUE(WriteTga(&out, &b.bitmap, 0, 0));
        out.Close();

        ReadResult r = RunReader(ReadTga, ScratchDirectory::Read("out.tga"));
        ASSERT_GT(r.size, 0u);
        EXPECT_EQ(r.bitmap.format, format);
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 5; ++x)
                EXPECT_EQ(PixelAt(r.bitmap, x, y), PixelAt(b.bitmap, x, y)) << x << "," << y;
        if (format.format == kPixelPalette8) {
            EXPECT_EQ(std::memcmp(r.bitmap.pPalette, palette, sizeof palette), 0);
            // Header 18, palette 256 * 3 and 3 rows of 5 pixels: rows are written without the
            // filler they have in memory.
            EXPECT_EQ(ScratchDirectory::Read("out.tga").size(), 18u + 768 + 15);
        }
    }
}

TEST(WriteTga, ConvertsToTheRequestedDepth) {
    ScratchDirectory scratch;
    OwnedBitmap rgb(kPixelFormatRgb24, 2, 1);
    SetPixel(&rgb.bitmap, 0, 0, 0x123456);
    FileStream out;
    out.Open("wide.tga", 'c');
    ASSERT_TRUE(WriteTga(&out, &rgb.bitmap, 0, 32));
    out.Close();
    std::string wide = ScratchDirectory::Read("wide.tga");
    ASSERT_EQ(wide.size(), 18u + 8);
    EXPECT_EQ(uint8_t(wide[16]), 32);
    EXPECT_EQ(uint8_t(wide[17]), 0x20) << "no alpha bits";
    // Widening adds a zero fourth byte, which agrees with a descriptor that declares no alpha. The
    // explicit length keeps that zero in the expected string.
    EXPECT_EQ(wide.substr(18, 4), std::string("\x56\x34\x12\x00", 4));

    OwnedBitmap argb(kPixelFormatArgb32, 2, 1);
    SetPixel(&argb.bitmap, 0, 0, 0x80FFFFFF);
    SetPixel(&argb.bitmap, 1, 0, 0x7FFFFFFF);
    out.Open("narrow.tga", 'c');
    ASSERT_TRUE(WriteTga(&out, &argb.bitmap, 0, 16));
    out.Close();
    std::string narrow = ScratchDirectory::Read("narrow.tga");
    EXPECT_EQ(uint8_t(narrow[17]), 0x21);
    // One alpha bit is left and it is the top bit of the old value: 0x80 gives 1 and the word
    // 0xFFFF, 0x7F gives 0 and 0x7FFF, stored low byte first.
    EXPECT_EQ(narrow.substr(18), std::string("\xFF\xFF\xFF\x7F", 4));
}

TEST(WriteTga, ReportsWhatItCannotWrite) {
    OwnedBitmap b(kPixelFormatRgb24, 2, 2);
    std::string sink(64, '\0');
    FileStream readOnly;  // every write to it fails
    readOnly.OpenMemory(sink.data(), static_cast<int>(sink.size()));
    EXPECT_FALSE(WriteTga(&readOnly, &b.bitmap, 0, 0)) << "a failed write is no success";

    ScratchDirectory scratch;
    FileStream out;
    // One file serves all three refusals below, so its final length of 0 shows that each was
    // decided before a header byte was written.
    out.Open("never.tga", 'c');
    EXPECT_FALSE(WriteTga(&out, &b.bitmap, 1, 0)) << "no such level";
    Bitmap block;
    CreateBitmap(&block, PixelFormat{0, kPixelBlock8}, 8, 8, 1, false);
    EXPECT_FALSE(WriteTga(&out, &block, 0, 0)) << "block format";
    // The width of 65536 is one more than the 16-bit header field can hold.
    OwnedBitmap wide(kPixelFormatRgb24, 0x10000, 1);
    EXPECT_FALSE(WriteTga(&out, &wide.bitmap, 0, 0)) << "the header holds sizes up to 65535";
    out.Close();
    EXPECT_EQ(ScratchDirectory::Read("never.tga").size(), 0u);
}

// ---- Loading a bitmap file ----

TEST(LoadBitmapFile, ReadsIntoOneAllocationOrFailsWithTheFileName) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("pic.bmp", BmpFile(24, 2, 1, 0, {}, {{1, 2, 3, 4, 5, 6}}));
    std::vector<uint8_t> rgb(8 * 8 * 3, 0x40);
    ScratchDirectory::Write("photo.jpg", JpegFile(8, 8, 3, rgb));

    // Opened as PIC.bmp although written as pic.bmp, so letter case in the path must not matter.
    // The single FreeMemory call releases structure and pixels together, as they share one
    // allocation.
    std::unique_ptr<Bitmap, void (*)(Bitmap*)> pic(LoadBitmapFile("PIC.bmp"), [](Bitmap* p) { FreeMemory(p); });
    ASSERT_TRUE(pic);
    // With no palette the pixels start directly behind the Bitmap structure.
    EXPECT_EQ(pic->level[0].pPixels, reinterpret_cast<uint8_t*>(pic.get() + 1));
    EXPECT_EQ(PixelAt(*pic, 1, 0), 0x060504u);

    // The JPEG is one that ReadJpeg would accept, yet the loader refuses it with the same message
    // as a damaged file. A file that is missing gets a different message, so the two causes can be
    // told apart.
    for (auto [path, message] : {std::pair{"photo.jpg", "Could not load bitmap file \"photo.jpg\"."},
                                 std::pair{"missing.tga", "Could not open \"missing.tga\"."}}) {
        try {
            LoadBitmapFile(path);
            ADD_FAILURE() << path << " loaded";
        } catch (const Exception& e) {
            EXPECT_EQ(e.code, kErrorPlain);
            EXPECT_STREQ(e.message, message);
        }
    }
}

}  // namespace
