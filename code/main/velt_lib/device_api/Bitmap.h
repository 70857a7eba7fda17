#pragma once
// The engine's image records: a pixel format and a bitmap descriptor. A Bitmap never owns its pixels:
// its palette and levels point into memory that belongs to whoever filled it (a file reader's caller,
// CreateBitmap's caller, or the render device while a surface is locked).

#include <cstddef>
#include <cstdint>

// Fourteen 32-bit words, in this order (the VQM file stores them the same way).
struct PixelFormat {
    uint32_t bitsPerPixel = 0;
    uint32_t format = 0;  // PixelLayout
    uint32_t redMask = 0, redBits = 0, redShift = 0;
    uint32_t greenMask = 0, greenBits = 0, greenShift = 0;
    uint32_t blueMask = 0, blueBits = 0, blueShift = 0;
    uint32_t alphaMask = 0, alphaBits = 0, alphaShift = 0;

    bool operator==(const PixelFormat&) const = default;
};
static_assert(sizeof(PixelFormat) == 56);

// PixelFormat::format values.
enum PixelLayout : uint32_t {
    kPixelMasks = 0,     // channels given by the masks; a pixel is 1..4 little-endian bytes
    kPixelPalette8 = 1,  // 8-bit indices into 256 palette entries
    kPixelBlock8 = 11,   // 4x4 block compression, 8 bytes per block
    kPixelBlock16First = 12,
    kPixelBlock16Last = 15,  // 4x4 block compression, 16 bytes per block
};

inline bool IsBlockFormat(uint32_t format) { return format >= kPixelBlock8 && format <= kPixelBlock16Last; }

// The formats the engine makes itself.
inline constexpr PixelFormat kPixelFormatPalette8{8, kPixelPalette8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr PixelFormat kPixelFormatRgb555{16, kPixelMasks, 0x7C00, 5, 10, 0x03E0, 5, 5, 0x001F, 5, 0, 0, 0, 0};
inline constexpr PixelFormat kPixelFormatArgb1555{16, kPixelMasks, 0x7C00, 5, 10,     0x03E0, 5,
                                                  5,  0x001F,      5,      0, 0x8000, 1,      15};
inline constexpr PixelFormat kPixelFormatRgb24{24, kPixelMasks, 0xFF0000, 8, 16, 0xFF00, 8, 8, 0xFF, 8, 0, 0, 0, 0};
inline constexpr PixelFormat kPixelFormatRgb32{32, kPixelMasks, 0xFF0000, 8, 16, 0xFF00, 8, 8, 0xFF, 8, 0, 0, 0, 0};
inline constexpr PixelFormat kPixelFormatArgb32{32, kPixelMasks, 0xFF0000, 8, 16,          0xFF00, 8,
                                                8,  0xFF,        8,        0, 0xFF000000u, 8,      24};
inline constexpr PixelFormat kPixelFormatAlpha8{8, kPixelMasks, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 8, 0};

inline constexpr int kMaxBitmapLevels = 12;

struct BitmapLevel {
    uint8_t* pPixels = nullptr;  // top row
    uint32_t pitch = 0;          // bytes from one row to the next; block formats: the level's size
};

struct Bitmap {
    PixelFormat format;
    uint32_t* pPalette = nullptr;  // 256 entries 0xAARRGGBB for kPixelPalette8, else null
    uint32_t sx = 0, sy = 0;       // size of level 0
    uint32_t numLevels = 0;        // 1..kMaxBitmapLevels in use
    BitmapLevel level[kMaxBitmapLevels];
};
