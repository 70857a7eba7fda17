// Seed inputs of the image and material fuzz targets: files of every kind the readers take, each checked
// to be read as its kind, then written where the fuzzer finds them (fuzz/<target>.seed.sh).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Exception.h"
#include "foundation/FileStream.h"
#include "graphics/Material.h"
#include "support/FuzzSeeds.h"
#include "support/ImageFixtures.h"

using namespace fixtures;

namespace {

// Byte i is seed + 37 * i modulo 256, so seed 1 gives 1, 38, 75 and so on. The same arguments give
// the same bytes, which keeps the seed files equal from run to run.
std::string Pattern(size_t n, uint8_t seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 37);
    return s;
}

std::vector<uint8_t> PatternBytes(size_t n, uint8_t seed) {
    std::string s = Pattern(n, seed);
    return {s.begin(), s.end()};
}

// A file counts as read when its size is above 0 and both sizes from RunReader agree. The checks
// do not stop the test, so the callers still write their seeds after a failure.
void ExpectAllRead(BitmapReader reader, const std::vector<std::string>& files) {
    for (size_t i = 0; i < files.size(); ++i) {
        ReadResult r = RunReader(reader, files[i]);
        EXPECT_GT(r.size, 0u) << "seed " << i;
        EXPECT_EQ(r.size, r.sizeCall) << "seed " << i;
    }
}

// The files whose headers lie (refused by the reader, see BitmapFileTest) seed the fuzzer too.
void AddLyingImages(BitmapReader reader, std::vector<std::string>* seeds) {
    for (const LyingImage& file : LyingImages())
        if (file.reader == reader) seeds->push_back(file.bytes);
}

TEST(BmpFuzzSeeds, ReadAsBitmapsAndAreWritten) {
    std::vector<uint32_t> palette(256);
    // The three low bytes grow at different rates, so entry 2 is 0x020406; from entry 86 on the
    // lowest byte carries into the next.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010203u;
    // Rows are given as bare pixel bytes: 3 pixels of 24 bits make 9. A negative height stores the
    // rows from the top down. Some 8-bit rows hold indices far past their short palette (5, 42, 79
    // with two colours), and those files must still be read.
    std::vector<std::string> seeds = {
        BmpFile(24, 3, 2, 0, {}, {PatternBytes(9, 1), PatternBytes(9, 2)}),
        BmpFile(24, 2, -2, 0, {}, {PatternBytes(6, 3), PatternBytes(6, 4)}),
        BmpFile(8, 5, 2, 2, {0x112233, 0x445566}, {PatternBytes(5, 5), PatternBytes(5, 6)}),
        BmpFile(8, 3, 1, 0, palette, {PatternBytes(3, 7)}),
        BmpWithHeader(12, 8, 2, 1, {0x112233, 0x445566}, {PatternBytes(2, 8)}, 2),
        BmpWithHeader(108, 24, 2, 2, {}, {PatternBytes(6, 9), PatternBytes(6, 10)}, 0),
        BmpWithHeader(124, 8, 3, 1, {0x010203, 0x040506, 0x070809}, {PatternBytes(3, 11)}, 5),
    };
    ExpectAllRead(ReadBmp, seeds);
    // The lying files join after the check above, which would fail on them because the reader
    // refuses them.
    AddLyingImages(ReadBmp, &seeds);
    WriteFuzzSeeds("BmpFuzz", seeds);
}

TEST(TgaFuzzSeeds, ReadAsBitmapsAndAreWritten) {
    std::vector<std::string> seeds;
    Tga plain;
    plain.width = 3, plain.height = 2, plain.pixels = Pattern(18, 1);
    seeds.push_back(plain.Build());
    Tga rle32;
    rle32.type = 10, rle32.depth = 32, rle32.descriptor = 0x28, rle32.width = 4, rle32.height = 2;
    // A packet byte with the top bit set repeats one pixel, otherwise raw pixels follow; the low
    // seven bits hold the count less one. Here 0x83 gives 4 pixels, 0x01 gives 2 and 0x81 gives 2,
    // which fills the 4 by 2 picture.
    rle32.pixels = "\x83" + Pattern(4, 2) + "\x01" + Pattern(8, 3) + "\x81" + Pattern(4, 4);
    seeds.push_back(rle32.Build());
    Tga grey;
    grey.type = 3, grey.depth = 8, grey.width = 4, grey.height = 1, grey.descriptor = 0, grey.pixels = Pattern(4, 5);
    seeds.push_back(grey.Build());
    Tga mapped;
    mapped.type = 9, mapped.depth = 8, mapped.mapType = 1, mapped.mapLength = 3, mapped.mapBits = 16;
    mapped.map = Pattern(6, 6), mapped.idLength = 2, mapped.width = 5, mapped.height = 1;
    // A run of three pixels with index 1, then two raw ones, 2 and 0. The explicit length keeps
    // the final zero byte, which would otherwise end the string.
    mapped.pixels = std::string("\x82\x01\x01\x02\x00", 5);
    seeds.push_back(mapped.Build());
    Tga rle16;
    rle16.type = 10, rle16.depth = 16, rle16.descriptor = 0x01, rle16.width = 2, rle16.height = 2;
    // A run of two pixels of 0x8012, low byte first, then two raw pixels of 2 bytes each: 4 pixels
    // for 2 by 2.
    rle16.pixels = "\x81\x12\x80\x01" + Pattern(4, 7);
    seeds.push_back(rle16.Build());
    ExpectAllRead(ReadTga, seeds);
    AddLyingImages(ReadTga, &seeds);
    WriteFuzzSeeds("TgaFuzz", seeds);
}

TEST(VqmFuzzSeeds, ReadAsBitmapsAndAreWritten) {
    constexpr PixelFormat block8{0, kPixelBlock8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    constexpr PixelFormat block16{0, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The braces hold one number for each mip level: the bytes in a row for plain formats, the
    // bytes of the whole level for block formats. An 8 by 8 picture of 8-byte blocks has four
    // blocks, 32 bytes, and its 4 by 4 level one more, which makes 40. The palette format puts
    // 1024 bytes of palette before its pixels.
    std::vector<std::string> seeds = {
        VqmFile(kPixelFormatArgb32, 4, 4, {16, 8, 4}, Pattern(64 + 16 + 4, 1)),
        VqmFile(kPixelFormatPalette8, 3, 2, {3, 1}, Pattern(1024 + 6 + 1, 2)),
        VqmFile(block8, 8, 8, {32, 8}, Pattern(40, 3)),
        VqmFile(block16, 4, 4, {16}, Pattern(16, 4)),
        VqmFile(kPixelFormatArgb1555, 2, 3, {4}, Pattern(12, 5)),
        VqmFile(kPixelFormatAlpha8, 5, 1, {5}, Pattern(5, 6)),
    };
    ExpectAllRead(ReadVqm, seeds);
    AddLyingImages(ReadVqm, &seeds);
    WriteFuzzSeeds("VqmFuzz", seeds);
}

TEST(JpegFuzzSeeds, ReadAsBitmapsAndAreWritten) {
    // 17 by 9 is no multiple of the 8 by 8 JPEG block, so this file has partly filled blocks at
    // its right and bottom edges.
    std::vector<std::string> seeds = {
        JpegFile(8, 8, 3, PatternBytes(8 * 8 * 3, 1)),
        JpegFile(16, 8, 1, PatternBytes(16 * 8, 2), 75),
        JpegFile(17, 9, 3, PatternBytes(17 * 9 * 3, 3), 50),
    };
    ExpectAllRead(ReadJpeg, seeds);
    AddLyingImages(ReadJpeg, &seeds);
    WriteFuzzSeeds("JpegFuzz", seeds);
}

TEST(MaterialFuzzSeeds, LoadAndAreWritten) {
    std::vector<std::string> seeds = {
        "crate blendFunc src_alpha one_minus_src_alpha\nglass sort twosided\n",
        "a blendFunc one zero\r\nA twosided\r\n// note\n\nb blendFunc dst_color src_color sort\n",
        "\"quoted name\" blendFunc ZERO One\n",
        "cm1 zw1 zf1\nsa 1-sa\n",
    };
    // Just the first three texts are loaded here; the fourth goes to the fuzzer unchecked. The
    // count is tested as well, since a loader that skipped the whole text would not throw either.
    for (size_t i = 0; i < 3; ++i) {
        PtrArray materials;
        FileStream stream;
        stream.OpenMemory(seeds[i].data(), static_cast<int>(seeds[i].size()));
        EXPECT_NO_THROW(LoadMatFrom(&materials, &stream, "models\\seed.mat")) << "seed " << i;
        EXPECT_GT(materials.count, 0) << "seed " << i;
        FreeMaterialList(&materials);
    }
    WriteFuzzSeeds("MaterialFuzz", seeds);
}

}  // namespace
