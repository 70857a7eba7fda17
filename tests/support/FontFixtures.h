#pragma once
// Font images made by tests: glyph cells closed by a ruler and separators, written as 32-bit TGA files.

#include <cstdint>
#include <string>
#include <vector>

#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

namespace fontfix {

inline constexpr uint32_t kBackground = 0xFF000000;  // M, the top-left pixel
inline constexpr uint32_t kSeparator = 0xFFFF00FF;   // S, the ruler's last pixel
inline constexpr uint32_t kInk = 0xFFFFFFFF;

// A font image in memory, ARGB, written as a 32-bit top-down TGA.
struct FontImage {
    int width, height;
    std::vector<uint32_t> pixels;

    FontImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, kBackground) {}
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    // The ruler down column 0 from row first, h rows, its last pixel the separator colour.
    FontImage& Ruler(int first, int h, uint32_t colour = 0xFF00FF00) {
        for (int y = first; y < first + h; ++y) At(0, y) = y == first + h - 1 ? kSeparator : colour;
        return *this;
    }
    FontImage& Separator(int x, int y) {
        At(x, y) = kSeparator;
        return *this;
    }
    FontImage& Ink(int x0, int y0, int x1, int y1, uint32_t colour = kInk) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) At(x, y) = colour;
        return *this;
    }
    void Write(const std::string& name) const { ScratchDirectory::Write(name, File()); }
    std::string File() const {
        fixtures::Tga tga;
        tga.width = static_cast<int16_t>(width);
        tga.height = static_cast<int16_t>(height);
        tga.depth = 32;
        tga.descriptor = 0x28;  // top row first, 8 alpha bits
        fixtures::Bytes b;
        for (uint32_t p : pixels) b.U32(p);
        tga.pixels = b.s;
        return tga.Build();
    }
};

// The image of the layout the format describes: ruler rows 1 to 12, separators at columns 7 and 15 of
// row 1. Ink: a 4 x 8 block in the first cell, a 5 x 3 block in the second.
inline FontImage TwoCells() {
    FontImage image(32, 16);
    image.Ruler(1, 12).Separator(7, 1).Separator(15, 1);
    image.Ink(2, 3, 5, 10).Ink(9, 2, 13, 4);
    return image;
}

}  // namespace fontfix
