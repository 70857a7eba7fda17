#pragma once
// The sample game's title screen, and the game's screenshots, as the tests of the program look at them.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Memory.h"
#include "graphics/BitmapFile.h"
#include "graphics/BitmapOps.h"
#include "support/ScratchDirectory.h"

namespace title {

constexpr int kWidth = 1024, kHeight = 768;

// The repository's sample game.
inline std::filesystem::path GameData() { return std::filesystem::path(std::getenv("VELT_SOURCE_DIR")) / "data"; }

// The picture of the title background as the game's tile data file holds it: 0xRRGGBB per pixel.
inline std::vector<uint32_t> TitlePicture(const std::filesystem::path& file) {
    const std::string bytes = ScratchDirectory::Read(file.string());
    auto at = [&](size_t offset) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[offset + static_cast<size_t>(i)]);
        return v;
    };
    std::vector<uint32_t> picture;
    if (bytes.size() < 24 || at(0) != kWidth || at(4) != kHeight || at(8) != 64 || at(12) != 64) return picture;
    const int tilesX = static_cast<int>(at(16));
    const size_t record = 64 * 64 * 4 + 40;
    if (bytes.size() < 24 + record * static_cast<size_t>(tilesX) * at(20)) return picture;
    picture.resize(size_t{kWidth} * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t tile = static_cast<size_t>(x / 64 + (y / 64) * tilesX);
            picture[size_t(y) * kWidth + size_t(x)] =
                at(24 + tile * record + 40 + size_t((y % 64) * 64 + x % 64) * 4) & 0xFFFFFF;
        }
    return picture;
}

using BitmapPtr = std::unique_ptr<Bitmap, void (*)(Bitmap*)>;

// A picture file the game wrote (a screenshot), as 0x..RRGGBB pixels; null when it cannot be read.
inline BitmapPtr LoadRgb(const char* path) {
    BitmapPtr none(nullptr, [](Bitmap* p) { FreeMemory(p); });
    BitmapPtr file(LoadBitmapFile(path), [](Bitmap* p) { FreeMemory(p); });
    if (!file) return none;
    return BitmapPtr(ConvertBitmap(file.get(), kPixelFormatRgb32, 0, 0), [](Bitmap* p) { FreeMemory(p); });
}

}  // namespace title
