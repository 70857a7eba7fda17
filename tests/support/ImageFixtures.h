#pragma once
// Image files made by the tests themselves: BMP, TGA and VQM written field by field, JPEG through libjpeg's
// compressor; and a runner for a reader's two calls over a memory stream.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "foundation/FileStream.h"
#include "graphics/BitmapFile.h"
#include "graphics/PixelFormat.h"

namespace fixtures {

// A 4 x 4 top-down 32-bit TGA of one ARGB colour.
inline std::string PlainTga(uint32_t argb) {
    std::string bytes(18, '\0');
    bytes[2] = 2;  // true colour
    bytes[12] = 4;
    bytes[14] = 4;
    bytes[16] = 32;
    bytes[17] = 8 | 0x20;  // eight alpha bits, top row first
    for (int i = 0; i < 16; ++i)
        for (int shift : {0, 8, 16, 24}) bytes += static_cast<char>((argb >> shift) & 0xFF);
    return bytes;
}

// A 4 x 4 top-down 32-bit TGA whose texels all differ, from base in steps, all of one alpha: a texture drawn
// with wrong coordinates shows.
inline std::string PatternTga(uint32_t base, uint8_t alpha) {
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = 4;
    bytes[14] = 4;
    bytes[16] = 32;
    bytes[17] = 8 | 0x20;
    for (int i = 0; i < 16; ++i) {
        const uint32_t argb = (uint32_t{alpha} << 24) | ((base + 0x0F0B07u * static_cast<uint32_t>(i)) & 0xFFFFFF);
        for (int shift : {0, 8, 16, 24}) bytes += static_cast<char>((argb >> shift) & 0xFF);
    }
    return bytes;
}

struct Bytes {
    std::string s;
    Bytes& U8(uint32_t v) {
        s.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    Bytes& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    Bytes& Raw(const std::string& bytes) {
        s += bytes;
        return *this;
    }
    Bytes& Raw(const std::vector<uint8_t>& bytes) {
        s.append(bytes.begin(), bytes.end());
        return *this;
    }
};

// rows: as stored in the file (bottom row first for a positive height), each padded here to 4 bytes.
inline std::string BmpFile(uint16_t bits, int32_t width, int32_t height, uint32_t coloursUsed,
                           const std::vector<uint32_t>& palette, const std::vector<std::vector<uint8_t>>& rows) {
    Bytes b;
    b.U8('B').U8('M').U32(0).U32(0).U32(54 + 4 * static_cast<uint32_t>(palette.size()));
    b.U32(40).U32(static_cast<uint32_t>(width)).U32(static_cast<uint32_t>(height)).U16(1).U16(bits);
    b.U32(0).U32(0).U32(2835).U32(2835).U32(coloursUsed).U32(0);
    for (uint32_t c : palette) b.U32(c & 0xFFFFFF);  // blue, green, red, reserved
    for (const auto& row : rows) {
        b.Raw(row);
        for (size_t n = row.size(); n % 4; ++n) b.U8(0);
    }
    return b.s;
}

// A BMP with an info header of infoSize bytes (12: the core header, whose palette entries are 3 bytes) and
// gap bytes of 0xEE between the palette and the pixels, which start where the file header says.
inline std::string BmpWithHeader(uint32_t infoSize, uint16_t bits, int32_t width, int32_t height,
                                 const std::vector<uint32_t>& palette, const std::vector<std::vector<uint8_t>>& rows,
                                 uint32_t gap) {
    uint32_t entry = infoSize == 12 ? 3 : 4;
    uint32_t offset = 14 + infoSize + entry * static_cast<uint32_t>(palette.size()) + gap;
    Bytes b;
    b.U8('B').U8('M').U32(0).U32(0).U32(offset).U32(infoSize);
    if (infoSize == 12) {
        b.U16(static_cast<uint32_t>(width)).U16(static_cast<uint32_t>(height)).U16(1).U16(bits);
    } else {
        b.U32(static_cast<uint32_t>(width)).U32(static_cast<uint32_t>(height)).U16(1).U16(bits);
        b.U32(0).U32(0).U32(2835).U32(2835).U32(static_cast<uint32_t>(palette.size())).U32(0);
        for (uint32_t i = 40; i < infoSize; ++i) b.U8(0x55);  // masks, colour space, gamma, profile
    }
    for (uint32_t c : palette) {
        b.U8(c).U8(c >> 8).U8(c >> 16);
        if (entry == 4) b.U8(0);
    }
    b.Raw(std::string(gap, '\xEE'));
    for (const auto& row : rows) {
        b.Raw(row);
        for (size_t n = row.size(); n % 4; ++n) b.U8(0);
    }
    return b.s;
}

struct Tga {
    uint8_t idLength = 0;
    uint8_t mapType = 0;
    uint8_t type = 2;
    uint16_t mapLength = 0;
    uint8_t mapBits = 0;
    int16_t width = 1, height = 1;
    uint8_t depth = 24;
    uint8_t descriptor = 0x20;
    std::string map;     // colour-map bytes
    std::string pixels;  // pixel data as stored

    std::string Build() const {
        Bytes b;
        b.U8(idLength).U8(mapType).U8(type).U16(0).U16(mapLength).U8(mapBits).U16(0).U16(0);
        b.U16(static_cast<uint16_t>(width)).U16(static_cast<uint16_t>(height)).U8(depth).U8(descriptor);
        b.Raw(std::string(idLength, 'i')).Raw(map).Raw(pixels);
        return b.s;
    }
};

inline std::string VqmFile(const PixelFormat& f, uint32_t width, uint32_t height, const std::vector<uint32_t>& sizes,
                           const std::string& data) {
    Bytes b;
    b.U8('V').U8('Q').U8('M').U8(' ').U32(0);
    const uint32_t* words = &f.bitsPerPixel;
    for (int i = 0; i < 14; ++i) b.U32(words[i]);
    b.U32(width).U32(height).U32(static_cast<uint32_t>(sizes.size()));
    for (uint32_t s : sizes) b.U32(s);
    b.Raw(data);
    return b.s;
}

// pixels: rows top first, components bytes per pixel (3: red, green, blue; 1: grey; 4: CMYK).
inline std::string JpegFile(int width, int height, int components, const std::vector<uint8_t>& pixels,
                            int quality = 100) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : components == 4 ? JCS_CMYK : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    for (int i = 0; i < cinfo.num_components; ++i) {
        cinfo.comp_info[i].h_samp_factor = 1;  // full-size colour, so flat areas stay flat up to their edges
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        auto* row = const_cast<JSAMPLE*>(pixels.data() + size_t{cinfo.next_scanline} * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string file(reinterpret_cast<char*>(out), outSize);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return file;
}

// The outcome of a reader's two calls over a memory stream.
struct ReadResult {
    uint32_t sizeCall = 0;       // answer without a block
    int positionAfterSize = -1;  // where the size call left the stream
    int errorAfterSize = -1;
    uint32_t size = 0;  // answer with the block (0 when the size call declined)
    Bitmap bitmap;
    std::vector<uint8_t> block;
};

inline ReadResult RunReader(BitmapReader reader, const std::string& file) {
    ReadResult r;
    FileStream stream;
    stream.OpenMemory(file.data(), static_cast<int>(file.size()));
    r.sizeCall = reader(&stream, &r.bitmap, nullptr);
    r.positionAfterSize = stream.Tell();
    r.errorAfterSize = stream.GetError();
    if (r.sizeCall == 0) return r;
    r.block.assign(r.sizeCall, 0xCD);
    r.size = reader(&stream, &r.bitmap, r.block.data());
    return r;
}

inline uint32_t PixelAt(const Bitmap& b, uint32_t x, uint32_t y, uint32_t level = 0) {
    uint32_t bytes = BytesPerPixel(b.format);
    const uint8_t* p = b.level[level].pPixels + size_t{y} * b.level[level].pitch + size_t{x} * bytes;
    uint32_t v = 0;
    for (uint32_t i = 0; i < bytes; ++i) v |= uint32_t{p[i]} << (8 * i);
    return v;
}

inline void SetPixel(Bitmap* b, uint32_t x, uint32_t y, uint32_t v) {
    uint32_t bytes = BytesPerPixel(b->format);
    uint8_t* p = b->level[0].pPixels + size_t{y} * b->level[0].pitch + size_t{x} * bytes;
    for (uint32_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Files whose headers claim more pixels than they hold, and the reader that would take them were the
// header true. The first ones are refused before anything is allocated; cutShort only on reading.
struct LyingImage {
    const char* name;
    std::string bytes;
    BitmapReader reader;
    bool cutShort = false;
};

inline std::vector<LyingImage> LyingImages() {
    std::vector<LyingImage> files;
    Tga huge;  // 32767 x 16000 at 32 bits in 218 bytes: a 2 GB bitmap were it believed
    huge.width = 32767, huge.height = 16000, huge.depth = 32, huge.pixels = std::string(200, '\x55');
    files.push_back({"huge tga", huge.Build(), ReadTga});
    Tga hugeRle = huge;
    hugeRle.type = 10;
    files.push_back({"huge run-length tga", hugeRle.Build(), ReadTga});
    Tga cut;
    cut.width = 4, cut.height = 4, cut.pixels = std::string(4 * 3 * 3, '\x11');  // three rows of four
    files.push_back({"tga cut short", cut.Build(), ReadTga});
    Tga cutRle = cut;
    // Enough bytes for one packet a row, but each zero byte starts a packet of one pixel: four of sixteen.
    cutRle.type = 10, cutRle.pixels = std::string(16, '\x00');
    files.push_back({"run-length tga cut short", cutRle.Build(), ReadTga, true});
    Bytes bmp;  // 23000 x 23000 at 24 bits in 154 bytes
    bmp.U8('B').U8('M').U32(154).U32(0).U32(54).U32(40).U32(23000).U32(23000).U16(1).U16(24);
    bmp.U32(0).U32(0).U32(2835).U32(2835).U32(0).U32(0).Raw(std::string(100, '\x66'));
    files.push_back({"huge bmp", bmp.s, ReadBmp});
    std::string cutBmp = BmpFile(24, 1, 2, 0, {}, {{1, 2, 3}, {4, 5, 6}});
    files.push_back({"bmp cut short", cutBmp.substr(0, cutBmp.size() - 4), ReadBmp});
    std::string jpeg = JpegFile(8, 8, 3, std::vector<uint8_t>(8 * 8 * 3, 0x40));
    size_t frame = jpeg.find("\xFF\xC0");  // the frame header: 26000 x 26000, 2 GB were it believed
    if (frame != std::string::npos) jpeg.replace(frame + 5, 4, "\x65\x90\x65\x90");
    files.push_back({"huge jpeg", jpeg, ReadJpeg});
    files.push_back({"vqm levels past the end",
                     VqmFile(kPixelFormatArgb32, 0x4000, 0x4000, {0x10000}, std::string(64, 'v')), ReadVqm});
    return files;
}

// A bitmap of one level owning its block.
struct OwnedBitmap {
    Bitmap bitmap;
    std::vector<uint8_t> block;
    OwnedBitmap(const PixelFormat& format, uint32_t width, uint32_t height) {
        uint64_t size = LayoutBitmap(&bitmap, format, width, height, 1);
        block.assign(size, 0);
        PlaceBitmapLevels(&bitmap, block.data());
    }
    OwnedBitmap(const OwnedBitmap&) = delete;
    OwnedBitmap& operator=(const OwnedBitmap&) = delete;
};

}  // namespace fixtures
