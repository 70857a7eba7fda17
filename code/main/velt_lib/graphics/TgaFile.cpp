// Truevision TGA: colour-mapped, grey and true-colour images, plain or run-length encoded, read; palette
// and true-colour images written (screenshots and thumbnails).

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/DataStream.h"
#include "graphics/BitmapFile.h"
#include "graphics/BitmapFileFields.h"
#include "graphics/PixelFormat.h"

namespace {

constexpr int kHeaderSize = 18;
constexpr uint8_t kTopRowFirst = 0x20;

enum TgaImageType : uint8_t {
    kTgaColourMapped = 1,
    kTgaTrueColour = 2,
    kTgaGrey = 3,
    kTgaColourMappedRle = 9,
    kTgaTrueColourRle = 10,
    kTgaGreyRle = 11,
};

// The pixel format a depth and attribute combination reads into; false when it is not accepted.
bool TgaPixelFormat(uint8_t depth, uint8_t attributes, PixelFormat* pFormat) {
    switch (depth) {
    case 8:
        if (attributes != 0 && attributes != 1 && attributes != 8) return false;
        *pFormat = kPixelFormatPalette8;
        return true;
    case 16:
        if (attributes > 1) return false;
        *pFormat = attributes ? kPixelFormatArgb1555 : kPixelFormatRgb555;
        return true;
    case 24:
        if (attributes != 0) return false;
        *pFormat = kPixelFormatRgb24;
        return true;
    // An attribute count other than 8 is accepted too, but read as a format without alpha.
    case 32: *pFormat = attributes == 8 ? kPixelFormatArgb32 : kPixelFormatRgb32; return true;
    default: return false;
    }
}

// The colour map of an 8-bit colour-mapped image; maps it cannot use leave the palette all zero.
void ReadTgaPalette(DataStream* stream, uint32_t* palette, uint32_t length, uint32_t entryBits) {
    std::fill(palette, palette + 256, 0u);
    // Rounds up to whole bytes: 15 bits take 2.
    uint32_t entryBytes = (entryBits + 7) / 8;
    bool usable =
        length >= 1 && length <= 256 && (entryBits == 15 || entryBits == 16 || entryBits == 24 || entryBits == 32);
    if (!usable) {
        // The map is still stepped over, because the pixels start right behind it.
        stream->Seek(stream->Tell() + static_cast<int>(length * entryBytes));
        return;
    }
    // Large enough for the biggest usable map, 256 entries of 4 bytes.
    uint8_t map[256 * 4];
    stream->Read(map, static_cast<int>(length * entryBytes));
    for (uint32_t i = 0; i < length; ++i) {
        const uint8_t* e = map + i * entryBytes;
        uint32_t rgb;
        if (entryBytes == 2) {
            uint32_t v = Le16(e);
            // Each 5-bit channel moves to the top of its byte, so full white 0x7FFF becomes
            // 0xF8F8F8.
            rgb = ((v >> 10) & 31) << 19 | ((v >> 5) & 31) << 11 | (v & 31) << 3;
        } else {
            // Entries are stored blue, green, red; a fourth byte is ignored, since every colour
            // read is made opaque below.
            rgb = e[0] | uint32_t{e[1]} << 8 | uint32_t{e[2]} << 16;
        }
        palette[i] = 0xFF000000u | rgb;
    }
}

// Run-length packets fill one row at a time: a packet that reaches the row's end is cut there. False when
// the file ends first.
bool ReadTgaRleRow(DataStream* stream, uint8_t* row, uint32_t width, uint32_t bytes) {
    uint32_t x = 0;
    while (x < width) {
        if (stream->GetError() != kStreamOk) return false;
        uint8_t header = stream->ReadU8();
        // The low 7 bits hold the count less one: 0x83 repeats one pixel 4 times, 0x03 is followed
        // by 4 separate pixels. The count is at least 1, so the loop always advances.
        uint32_t count = std::min<uint32_t>((header & 0x7F) + 1, width - x);
        uint8_t* dst = row + size_t{x} * bytes;
        if (header & 0x80) {
            uint8_t value[4];
            stream->Read(value, static_cast<int>(bytes));
            for (uint32_t i = 0; i < count; ++i) std::memcpy(dst + size_t{i} * bytes, value, bytes);
        } else {
            stream->Read(dst, static_cast<int>(count * bytes));
        }
        x += count;
    }
    return stream->GetError() == kStreamOk;
}

// Buffered bytes go out now, so that a full disk shows as an error here and not later.
bool Written(DataStream* stream) {
    stream->Flush();
    return stream->GetError() == kStreamOk;
}

}  // namespace

// With a null block it only checks the header and answers the size the image needs; with a block
// of that size it also fills in the palette and pixels. 0 means the picture is declined.
uint32_t ReadTga(DataStream* stream, Bitmap* pBitmap, void* block) {
    *pBitmap = Bitmap{};
    uint8_t h[kHeaderSize];
    if (!PeekBytes(stream, h, kHeaderSize)) return 0;

    uint8_t idLength = h[0];
    uint8_t type = h[2];
    uint32_t mapLength = Le16(h + 5);
    uint8_t mapEntryBits = h[7];
    // Read as signed, so sizes from 32768 up turn negative and are refused below.
    auto width = static_cast<int16_t>(Le16(h + 12));
    auto height = static_cast<int16_t>(Le16(h + 14));
    uint8_t depth = h[16];
    bool top = (h[17] & kTopRowFirst) != 0;
    // A descriptor of 0x28 gives top rows first and 8 attribute bits.
    auto attributes = static_cast<uint8_t>(h[17] & ~0x30);  // right-to-left is ignored
    PixelFormat format;
    if (!TgaPixelFormat(depth, attributes, &format)) return 0;
    if (width <= 0 || height <= 0) return 0;

    uint32_t mapBytes = mapLength * ((mapEntryBits + 7u) / 8);
    // The depth decides which types fit. A type that is neither plain nor run-length for its depth
    // still gives an image, with all pixels zero.
    bool plain = depth == 8 ? type == kTgaColourMapped || type == kTgaGrey : type == kTgaTrueColour;
    bool rle = depth == 8 ? type == kTgaColourMappedRle || type == kTgaGreyRle : type == kTgaTrueColourRle;
    auto rows = static_cast<uint32_t>(height);
    auto columns = static_cast<uint32_t>(width);
    uint32_t bytes = depth / 8;
    // The header's size is believed only as far as the file can hold the pixels: plain pixels (and those of
    // types read as zeros) take their bytes, run-length rows at least one packet per 128 pixels.
    uint64_t pixelBytes =
        rle ? uint64_t{rows} * ((columns + 127) / 128) * (1 + bytes) : uint64_t{rows} * columns * bytes;
    // A run-length row of 300 pixels at 24 bits needs at least 3 packets of 4 bytes, so 12 bytes.
    // Checking before the layout keeps a short file from asking for a huge block.
    if (uint64_t{kHeaderSize} + idLength + mapBytes + pixelBytes > static_cast<uint64_t>(std::max(stream->Size(), 0)))
        return 0;

    uint64_t size = LayoutBitmap(pBitmap, format, columns, rows, 1);
    if (size == 0 || !block) return static_cast<uint32_t>(size);
    PlaceBitmapLevels(pBitmap, block);

    stream->Seek(kHeaderSize + idLength);
    bool grey = type == kTgaGrey || type == kTgaGreyRle;
    if (depth == 8 && grey) {
        // Grey pixels become indices into a ramp, where 128 stands for 0xFF808080. A colour map in
        // such a file is skipped.
        for (uint32_t i = 0; i < 256; ++i) pBitmap->pPalette[i] = 0xFF000000u + i * 0x010101u;
        stream->Seek(stream->Tell() + static_cast<int>(mapBytes));
    } else if (depth == 8) {
        ReadTgaPalette(stream, pBitmap->pPalette, mapLength, mapEntryBits);
    } else {
        stream->Seek(stream->Tell() + static_cast<int>(mapBytes));
    }

    BitmapLevel& level = pBitmap->level[0];
    if (!plain && !rle) {
        std::memset(level.pPixels, 0, size_t{rows} * level.pitch);
        return static_cast<uint32_t>(size);
    }
    for (uint32_t i = 0; i < rows; ++i) {
        // Rows in memory run from the top down, so in a bottom-up file of 100 rows the first
        // stored row lands in row 99.
        uint8_t* row = level.pPixels + size_t{top ? i : rows - 1 - i} * level.pitch;
        // The pitch can be wider than the pixels; the rest of the row is zeroed so that no byte of
        // it stays undefined.
        std::memset(row + size_t{columns} * bytes, 0, level.pitch - size_t{columns} * bytes);
        if (plain) stream->Read(row, static_cast<int>(columns * bytes));
        // A file that ends before its last pixel is no image (the reader declines).
        if (plain ? stream->GetError() != kStreamOk : !ReadTgaRleRow(stream, row, columns, bytes)) return 0;
    }
    return static_cast<uint32_t>(size);
}

bool WriteTga(DataStream* stream, const Bitmap* pBitmap, uint32_t level, uint32_t bits) {
    const Bitmap& b = *pBitmap;
    if (level >= b.numLevels || level >= static_cast<uint32_t>(kMaxBitmapLevels)) return false;
    // The sizes are not held at 1, so level 2 of an 8 by 2 image has height 0 and is refused.
    uint32_t w = b.sx >> level;
    uint32_t h = b.sy >> level;
    // The file's size fields hold 16 bits.
    if (w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF) return false;
    if (bits == 0) bits = b.format.bitsPerPixel;
    // Rounds the depth up to whole bytes, so 15 becomes 16.
    uint32_t e = (bits + 7) & ~7u;
    const BitmapLevel& src = b.level[level];

    // The fields follow the file's fixed order and add up to the 18 header bytes ReadTga expects.
    auto writeHeader = [&](uint8_t mapType, uint8_t type, uint16_t mapLength, uint8_t mapBits, uint8_t depth,
                           uint8_t descriptor) {
        stream->WriteU8(0);  // no image ID
        stream->WriteU8(mapType);
        stream->WriteU8(type);
        stream->WriteU16(0);  // first colour-map entry
        stream->WriteU16(mapLength);
        stream->WriteU8(mapBits);
        stream->WriteU16(0);  // x origin
        stream->WriteU16(0);  // y origin
        stream->WriteU16(static_cast<uint16_t>(w));
        stream->WriteU16(static_cast<uint16_t>(h));
        stream->WriteU8(depth);
        stream->WriteU8(descriptor);
    };

    // A palette image keeps its indices only when 8 bits or fewer are asked for; at a greater
    // depth its colours are converted below.
    if (e <= 8 && b.format.format == kPixelPalette8) {
        if (!b.pPalette) return false;
        writeHeader(1, kTgaColourMapped, 256, 24, 8, kTopRowFirst);
        uint8_t map[256 * 3];
        for (int i = 0; i < 256; ++i) {
            uint32_t c = b.pPalette[i];
            // Stored blue, green, red, as ReadTgaPalette takes them; the palette's alpha byte is
            // dropped.
            map[i * 3] = static_cast<uint8_t>(c);
            map[i * 3 + 1] = static_cast<uint8_t>(c >> 8);
            map[i * 3 + 2] = static_cast<uint8_t>(c >> 16);
        }
        stream->Write(map, sizeof map);
        for (uint32_t y = 0; y < h; ++y) stream->Write(src.pPixels + size_t{y} * src.pitch, static_cast<int>(w));
        return Written(stream);
    }

    if (b.format.format != kPixelMasks && b.format.format != kPixelPalette8) return false;
    bool alpha = b.format.alphaMask != 0;
    PixelFormat fileFormat;
    uint8_t descriptor = kTopRowFirst;
    // An image without a palette that is asked for at 8 bits or fewer also comes here and is
    // written with 16.
    if (e <= 16) {
        fileFormat = alpha ? kPixelFormatArgb1555 : kPixelFormatRgb555;
        // The descriptor's low bits tell the number of alpha bits, 1 here and 8 for 32-bit pixels.
        if (alpha) descriptor |= 1;
    } else if (e <= 24) {
        fileFormat = kPixelFormatRgb24;
    } else {
        fileFormat = alpha ? kPixelFormatArgb32 : kPixelFormatRgb32;
        if (alpha) descriptor |= 8;
    }
    // The converter and the row buffer are made before the header goes out, so a failure of either
    // leaves the stream untouched.
    std::optional<PixelConverter> converter = MakePixelConverter(fileFormat, b.format, b.pPalette);
    if (!converter) return false;
    size_t rowBytes = size_t{w} * converter->dstBytes;
    auto* row = static_cast<uint8_t*>(std::malloc(rowBytes));
    if (!row) return false;
    writeHeader(0, kTgaTrueColour, 0, 0, static_cast<uint8_t>(fileFormat.bitsPerPixel), descriptor);
    for (uint32_t y = 0; y < h; ++y) {
        converter->ConvertRow(row, src.pPixels + size_t{y} * src.pitch, w);
        stream->Write(row, static_cast<int>(rowBytes));
    }
    std::free(row);
    return Written(stream);
}
