// Pictures written by another tool (ImageMagick's convert, made at test time) read with the colours that
// tool reads back from the same files.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/FileStream.h"
#include "foundation/Memory.h"
#include "graphics/BitmapFile.h"
#include "graphics/BitmapOps.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

using namespace fixtures;

namespace {

constexpr int kWidth = 9, kHeight = 7;

bool HaveConvert() { return std::system("command -v convert >/dev/null 2>&1") == 0; }

// A source picture whose every pixel differs, as a binary PPM.
std::string SourcePicture() {
    std::string ppm = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            ppm += static_cast<char>((x * 29 + y * 3) % 256);
            ppm += static_cast<char>((y * 37 + x * 5) % 256);
            ppm += static_cast<char>((x * y * 11 + 40) % 256);
        }
    return ppm;
}

// The output of a command, or "" when it fails.
std::string CommandOutput(const std::string& command) {
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    return ::pclose(pipe) == 0 ? out : std::string();
}

struct Case {
    const char* options;  // convert's options before the output name
    const char* output;   // convert's output name, format prefix included
    const char* file;     // the file that makes
    BitmapReader reader;
    int tolerance;           // per channel; lossy formats decode a little differently from one decoder to another
    uint32_t bmpHeader = 0;  // the info header size the file must have (BMP only)
};

const Case kCases[] = {
    {"", "BMP2:core.bmp", "core.bmp", ReadBmp, 0, 12},
    {"", "BMP3:info.bmp", "info.bmp", ReadBmp, 0, 40},
    {"-type Grayscale", "BMP:v4.bmp", "v4.bmp", ReadBmp, 0, 108},
    {"", "BMP:v5.bmp", "v5.bmp", ReadBmp, 0, 124},
    {"-type Palette -compress None", "BMP2:core8.bmp", "core8.bmp", ReadBmp, 0, 12},
    {"-type Palette -compress None", "BMP3:info8.bmp", "info8.bmp", ReadBmp, 0, 40},
    {"-type Palette -compress None", "BMP:v5_8.bmp", "v5_8.bmp", ReadBmp, 0, 124},
    {"", "raw.tga", "raw.tga", ReadTga, 0},
    {"-compress RLE", "rle.tga", "rle.tga", ReadTga, 0},
    {"-orient TopLeft", "top.tga", "top.tga", ReadTga, 0},
    {"-orient TopLeft -compress RLE", "toprle.tga", "toprle.tga", ReadTga, 0},
    {"-type Grayscale", "grey.tga", "grey.tga", ReadTga, 0},
    {"-type Grayscale -compress RLE", "greyrle.tga", "greyrle.tga", ReadTga, 0},
    {"-type Palette", "palette.tga", "palette.tga", ReadTga, 0},
    {"-type Palette -compress RLE", "palrle.tga", "palrle.tga", ReadTga, 0},
    {"-quality 90", "base.jpg", "base.jpg", ReadJpeg, 3},
    {"-quality 90 -interlace Plane", "progressive.jpg", "progressive.jpg", ReadJpeg, 3},
    {"-quality 90 -colorspace Gray", "grey.jpg", "grey.jpg", ReadJpeg, 3},
};

TEST(ForeignImages, ReadWithTheColoursTheirToolReadsBack) {
    if (!HaveConvert()) GTEST_SKIP() << "ImageMagick's convert is not installed (scripts/setup.sh installs it)";
    ScratchDirectory scratch;
    ScratchDirectory::Write("source.ppm", SourcePicture());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.output);
        ASSERT_EQ(std::system((std::string("convert source.ppm ") + c.options + " " + c.output).c_str()), 0);
        std::string file = ScratchDirectory::Read(c.file);
        ASSERT_GT(file.size(), 30u);
        if (c.bmpHeader) {
            ASSERT_EQ(static_cast<uint8_t>(file[14]), c.bmpHeader) << "the tool wrote another header";
        }
        // What the tool itself makes of its file: rows top first, red, green, blue. The tool keeps a TGA's
        // stored row order as a note beside the pixels; -auto-orient applies it, as a viewer does.
        std::string expected = CommandOutput(std::string("convert ") + c.file + " -auto-orient -depth 8 rgb:-");
        ASSERT_EQ(expected.size(), size_t{kWidth} * kHeight * 3);

        ReadResult r = RunReader(c.reader, file);
        ASSERT_NE(r.size, 0u) << "declined";
        ASSERT_EQ(r.bitmap.sx, uint32_t{kWidth});
        ASSERT_EQ(r.bitmap.sy, uint32_t{kHeight});
        std::unique_ptr<Bitmap, void (*)(Bitmap*)> rgb(ConvertBitmap(&r.bitmap, kPixelFormatRgb32, 0, 0),
                                                       [](Bitmap* p) { FreeMemory(p); });
        ASSERT_TRUE(rgb);
        int mismatches = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint32_t got = PixelAt(*rgb, x, y);
                const auto* e = reinterpret_cast<const uint8_t*>(expected.data()) + (y * kWidth + x) * 3;
                const int want[3] = {e[0], e[1], e[2]};
                const int have[3] = {static_cast<int>(got >> 16 & 0xFF), static_cast<int>(got >> 8 & 0xFF),
                                     static_cast<int>(got & 0xFF)};
                for (int k = 0; k < 3; ++k)
                    if (std::abs(have[k] - want[k]) > c.tolerance && mismatches++ < 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << " channel " << k << ": " << have[k]
                                      << ", the tool reads " << want[k];
            }
    }
}

}  // namespace
