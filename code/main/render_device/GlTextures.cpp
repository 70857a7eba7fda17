// Textures of the OpenGL render device: upload from the engine's bitmaps in any of their formats.
#include <algorithm>
#include <cstring>

#include "render_device/GlRenderDevice.h"

namespace render_gl {

namespace {

uint32_t BytesPerPixel(const PixelFormat& f) { return (f.bitsPerPixel + 7) / 8; }

// Widens one channel of a pixel value to 8 bits (full scale stays full scale).
uint8_t Expand(uint32_t value, uint32_t mask, uint32_t shift, uint32_t bits) {
    // A channel the format lacks reads as 0; with bits at 0 the last division would be by (1 << 0)
    // - 1 = 0.
    if (mask == 0 || bits == 0) return 0;
    uint32_t v = (value & mask) >> shift;
    if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
    // For five bits, 31 * 255 / 31 = 255 and 16 * 255 / 31 = 131; a plain shift left would stop at
    // 248.
    return static_cast<uint8_t>(v * 255 / ((1u << bits) - 1));
}

// Assembles the pixel least significant byte first: 0x34, 0x12 give 0x1234. At most four bytes
// fit, which CreateTexture ensures by refusing more than 32 bits.
uint32_t ReadPixel(const uint8_t* p, uint32_t bytes) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

}  // namespace

// Picks how a format goes to GL: as it lies in memory where a GL layout matches, otherwise with
// convert set, which makes CreateTexture run ConvertLevel and upload 32-bit BGRA. A mask layout
// that matches none of the cases falls through to conversion.
UploadFormat ChooseUpload(const PixelFormat& f) {
    if (f.format == kPixelPalette8) return {GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, GL_RGBA8, true};
    if (f == kPixelFormatArgb32) return {GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, GL_RGBA8, false};
    // The fourth byte is uploaded, but GL_RGB8 stores no alpha, so sampling gives an opaque texel
    // whatever that byte holds.
    if (f == kPixelFormatRgb32) return {GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, GL_RGB8, false};
    if (f == kPixelFormatRgb24) return {GL_BGR, GL_UNSIGNED_BYTE, GL_RGB8, false};
    if (f == kPixelFormatArgb1555) return {GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, GL_RGB5_A1, false};
    if (f == kPixelFormatRgb555) return {GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, GL_RGB5, false};
    if (f == PixelFormat{16, kPixelMasks, 0xF800, 5, 11, 0x07E0, 6, 5, 0x001F, 5, 0, 0, 0, 0})
        return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RGB8, false};
    if (f == PixelFormat{16, kPixelMasks, 0x0F00, 4, 8, 0x00F0, 4, 4, 0x000F, 4, 0, 0xF000, 4, 12})
        return {GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, GL_RGBA4, false};
    if (f == kPixelFormatAlpha8) return {GL_ALPHA, GL_UNSIGNED_BYTE, GL_ALPHA8, false};
    GLint internal = f.alphaMask ? GL_RGBA8 : GL_RGB8;
    return {GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, internal, true};
}

// Rewrites one level as 32-bit pixels in rows of w * 4 bytes with no padding, the packing
// UploadMipChain needs too. pOut is resized to fit, so one buffer serves levels of different
// sizes. A palette format needs b.pPalette set.
void ConvertLevel(const Bitmap& b, const BitmapLevel& level, uint32_t w, uint32_t h, std::vector<uint8_t>* pOut) {
    const PixelFormat& f = b.format;
    pOut->resize(static_cast<size_t>(w) * h * 4);
    uint8_t* out = pOut->data();
    uint32_t bytes = BytesPerPixel(f);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = level.pPixels + static_cast<size_t>(y) * level.pitch;
        for (uint32_t x = 0; x < w; ++x, out += 4) {
            if (f.format == kPixelPalette8) {
                uint32_t c = b.pPalette[row[x]];
                std::memcpy(out, &c, 4);
                continue;
            }
            uint32_t v = ReadPixel(row + x * bytes, bytes);
            out[0] = Expand(v, f.blueMask, f.blueShift, f.blueBits);
            out[1] = Expand(v, f.greenMask, f.greenShift, f.greenBits);
            out[2] = Expand(v, f.redMask, f.redShift, f.redBits);
            out[3] = f.alphaMask ? Expand(v, f.alphaMask, f.alphaShift, f.alphaBits) : 0xFF;
        }
    }
}

namespace {

// Sends one uncompressed level to the texture bound on the active unit. Padded rows are either
// described to GL by a row length or packed into pScratch; bytes must not be 0.
void UploadLevel(GLint index, GLint internalFormat, uint32_t w, uint32_t h, const UploadFormat& u, uint32_t bytes,
                 const uint8_t* pPixels, uint32_t pitch, std::vector<uint8_t>* pScratch) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const uint8_t* source = pPixels;
    if (pitch != w * bytes) {
        // GL counts the row length in pixels, so it can only express a pitch that is a whole
        // number of them. For 3-byte pixels, width 7 with pitch 24 gives a row length of 8; width
        // 5 with pitch 16 leaves a remainder of 1 and is copied.
        if (pitch % bytes == 0) {
            glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / bytes));
        } else {
            pScratch->resize(static_cast<size_t>(w) * h * bytes);
            for (uint32_t y = 0; y < h; ++y)
                std::memcpy(pScratch->data() + static_cast<size_t>(y) * w * bytes,
                            pPixels + static_cast<size_t>(y) * pitch, static_cast<size_t>(w) * bytes);
            source = pScratch->data();
        }
    }
    glTexImage2D(GL_TEXTURE_2D, index, internalFormat, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, u.format,
                 u.type, source);
    // Pixel store settings belong to the context, not the texture: a row length left here would
    // skew later uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// The levels below a tightly packed 32-bit BGRA level 0, made here rather than by the driver (whose own
// mipmap generation draws, and compiles its drawing code on first use): each texel the mean of the two by
// two it covers, a side of one texel averaged along the other. Levels 1 on go up; their number with level 0
// is returned.
uint32_t UploadMipChain(const uint8_t* pLevel0, uint32_t w, uint32_t h, GLint internalFormat) {
    std::vector<uint8_t> above(pLevel0, pLevel0 + static_cast<size_t>(w) * h * 4), below;
    uint32_t levels = 1;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    while (w > 1 || h > 1) {
        const uint32_t nw = std::max(1u, w / 2), nh = std::max(1u, h / 2);
        // Zero offsets on a side of one texel make the sum count the same texel twice, which keeps
        // the divisor at 4 and stops reads beyond the data.
        const uint32_t dx = w > 1 ? 4 : 0;
        const size_t dy = h > 1 ? static_cast<size_t>(w) * 4 : 0;
        below.resize(static_cast<size_t>(nw) * nh * 4);
        uint8_t* out = below.data();
        for (uint32_t y = 0; y < nh; ++y) {
            // Odd sizes round down: a 5 by 3 level yields 2 by 1, then 1 by 1, and its fifth
            // column and third row are not read. The function returns 3 for it.
            const uint8_t* row = above.data() + static_cast<size_t>(y) * (h > 1 ? 2 : 1) * w * 4;
            for (uint32_t x = 0; x < nw; ++x, out += 4) {
                const uint8_t* p = row + static_cast<size_t>(x) * (w > 1 ? 8 : 4);
                // Adding 2 rounds to nearest: 10, 11, 11, 11 sum to 43, and 45 / 4 = 11 where 43 /
                // 4 would give 10.
                for (uint32_t c = 0; c < 4; ++c)
                    out[c] = static_cast<uint8_t>((p[c] + p[c + dx] + p[c + dy] + p[c + dx + dy] + 2) / 4);
            }
        }
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(levels), internalFormat, static_cast<GLsizei>(nw),
                     static_cast<GLsizei>(nh), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, below.data());
        above.swap(below);
        w = nw;
        h = nh;
        ++levels;
    }
    return levels;
}

}  // namespace

Texture* GlRenderDevice::FindTexture(uint32_t handle) {
    if (handle == 0) return nullptr;
    auto it = textures.find(handle);
    return it == textures.end() ? nullptr : &it->second;
}

// Makes a texture from the bitmap's levels and returns its handle, or 0 on refusal. The checks
// come before glGenTextures, so a refused bitmap leaves nothing to release. A negative level count
// asks for the full chain; otherwise it is held between 1 and what the bitmap has.
uint32_t GlRenderDevice::CreateTexture(uint32_t, const Bitmap* pBitmap, int32_t levels, uint32_t) {
    if (!glContext || !pBitmap) return 0;
    const Bitmap& b = *pBitmap;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (b.sx == 0 || b.sy == 0 || b.sx > static_cast<uint32_t>(maxSize) || b.sy > static_cast<uint32_t>(maxSize))
        return 0;
    if (b.numLevels == 0 || b.numLevels > kMaxBitmapLevels) return 0;
    bool block = IsBlockFormat(b.format.format);
    if (block && !gl.s3tc) return 0;
    if (b.format.format == kPixelPalette8 && !b.pPalette) return 0;
    if (!block && b.format.format != kPixelPalette8 &&
        (b.format.format != kPixelMasks || b.format.bitsPerPixel == 0 || b.format.bitsPerPixel > 32))
        return 0;

    uint32_t numLevels = levels < 0 ? b.numLevels : std::min<uint32_t>(std::max(levels, 1), b.numLevels);
    // Every level given must be present and large enough for its size.
    UploadFormat upload = block ? UploadFormat{} : ChooseUpload(b.format);
    uint32_t bytes = block ? 0 : BytesPerPixel(b.format);
    uint32_t blockBytes = b.format.format == kPixelBlock8 ? 8 : 16;
    for (uint32_t i = 0; i < numLevels; ++i) {
        uint32_t w = b.sx >> i, h = b.sy >> i;
        // Levels past the point where a side reaches 0 are dropped: an 8 by 2 bitmap keeps 8 by 2
        // and 4 by 1, since 2 >> 2 is 0.
        if (w == 0 || h == 0) {
            numLevels = i;
            break;
        }
        const BitmapLevel& level = b.level[i];
        if (!level.pPixels) return 0;
        // For block formats the pitch is checked as the size of the whole level, not of a row: 10
        // by 6 at 16 bytes a block needs 3 * 2 * 16 = 96.
        if (block) {
            if (level.pitch < std::max(1u, (w + 3) / 4) * std::max(1u, (h + 3) / 4) * blockBytes) return 0;
        } else if (level.pitch < w * bytes) {
            return 0;
        }
    }
    if (numLevels == 0) return 0;

    Texture texture;
    glGenTextures(1, &texture.name);
    gl.ActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    texture.width = b.sx;
    texture.height = b.sy;
    texture.blockCompressed = block;
    texture.hasAlpha =
        block ? b.format.format != kPixelBlock8 : (b.format.alphaMask != 0 || b.format.format == kPixelPalette8);
    std::vector<uint8_t> converted, scratch;
    for (uint32_t i = 0; i < numLevels; ++i) {
        uint32_t w = b.sx >> i, h = b.sy >> i;
        const BitmapLevel& level = b.level[i];
        if (block) {
            GLenum internal = b.format.format == kPixelBlock8             ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                              : b.format.format <= kPixelBlock16First + 1 ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                                                          : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
            auto size = static_cast<GLsizei>(std::max(1u, (w + 3) / 4) * std::max(1u, (h + 3) / 4) * blockBytes);
            gl.CompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), internal, static_cast<GLsizei>(w),
                                    static_cast<GLsizei>(h), 0, size, level.pPixels);
        } else if (upload.convert) {
            ConvertLevel(b, level, w, h, &converted);
            UploadLevel(static_cast<GLint>(i), upload.internalFormat, w, h, upload, 4, converted.data(), w * 4,
                        &scratch);
        } else {
            UploadLevel(static_cast<GLint>(i), upload.internalFormat, w, h, upload, bytes, level.pPixels, level.pitch,
                        &scratch);
        }
    }
    texture.numLevels = numLevels;
    if (numLevels == 1 && levels < 0 && !block && (b.sx > 1 || b.sy > 1)) {
        // One level given and the whole chain asked for: the chain is made here.
        if (!upload.convert) ConvertLevel(b, b.level[0], b.sx, b.sy, &converted);
        // converted holds level 0 as BGRA here in either case: the single pass of the loop filled
        // it, or the line above did.
        texture.numLevels = UploadMipChain(converted.data(), b.sx, b.sy, upload.internalFormat);
        texture.generatedMips = true;
        texture.internalFormat = upload.internalFormat;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL treats a mipmapped texture as incomplete when levels up to the maximum are missing, so
    // the maximum is set to the last level uploaded.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture.numLevels - 1));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    texture.minFilter = texture.magFilter = kFilterPoint;
    texture.mipFilter = kMipNone;
    texture.addressU = texture.addressV = kAddressWrap;
    glBindTexture(GL_TEXTURE_2D, 0);
    stageDirty[0] = true;  // unit 0's binding was borrowed

    uint32_t handle = nextHandle++;
    textures.emplace(handle, std::move(texture));
    return handle;
}

// Clears the texture out of the stages before erasing its entry, because stageTexture holds
// pointers into the map that would be left dangling. An unknown handle is ignored.
void GlRenderDevice::ReleaseTexture(uint32_t handle) {
    auto it = textures.find(handle);
    if (it == textures.end()) return;
    for (uint32_t s = 0; s < kNumStages; ++s) {
        if (stageTexture[s] == &it->second) stageTexture[s] = nullptr;
        if (stages[s].texture == handle) stageDirty[s] = true;
    }
    glDeleteTextures(1, &it->second.name);
    textures.erase(it);
}

// GL decides residency itself; there is nothing to evict by hand.
void GlRenderDevice::EvictTextures() {}

// Rebuilds the lower levels from level 0 as GL now holds it, read back for the purpose. Textures
// whose chain was not made here are left alone.
void GlRenderDevice::RefreshTexture(uint32_t handle) {
    Texture* pTexture = FindTexture(handle);
    if (!pTexture || !pTexture->generatedMips) return;
    gl.ActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, pTexture->name);
    std::vector<uint8_t> level0(static_cast<size_t>(pTexture->width) * pTexture->height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, level0.data());
    UploadMipChain(level0.data(), pTexture->width, pTexture->height, pTexture->internalFormat);
    glBindTexture(GL_TEXTURE_2D, 0);
    stageDirty[0] = true;
}

// Reads level 0 into lockCopy and hands out a bitmap that points into it, so the pixels are valid
// only until UnlockTexture. A non-empty lockCopy is what marks a texture as locked, so a second
// lock fails. Whatever format was uploaded, the caller sees 32-bit pixels; block-compressed
// textures are refused.
bool GlRenderDevice::LockTexture(uint32_t handle, Bitmap* pBitmap, bool write) {
    Texture* pTexture = FindTexture(handle);
    if (!pTexture || !pBitmap || pTexture->blockCompressed || !pTexture->lockCopy.empty()) return false;
    pTexture->lockCopy.resize(static_cast<size_t>(pTexture->width) * pTexture->height * 4);
    gl.ActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, pTexture->name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pTexture->lockCopy.data());
    stageDirty[0] = true;
    *pBitmap = Bitmap{};
    pBitmap->format = pTexture->hasAlpha ? kPixelFormatArgb32 : kPixelFormatRgb32;
    pBitmap->sx = pTexture->width;
    pBitmap->sy = pTexture->height;
    pBitmap->numLevels = 1;
    pBitmap->level[0].pPixels = pTexture->lockCopy.data();
    pBitmap->level[0].pitch = pTexture->width * 4;
    pTexture->lockedForWrite = write;
    return true;
}

// Sends lockCopy back to level 0 if the lock was for writing, otherwise drops it, changes
// included.
void GlRenderDevice::UnlockTexture(uint32_t handle) {
    Texture* pTexture = FindTexture(handle);
    if (!pTexture || pTexture->lockCopy.empty()) return;
    if (pTexture->lockedForWrite) {
        gl.ActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, pTexture->name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(pTexture->width),
                        static_cast<GLsizei>(pTexture->height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                        pTexture->lockCopy.data());
        if (pTexture->generatedMips)
            UploadMipChain(pTexture->lockCopy.data(), pTexture->width, pTexture->height, pTexture->internalFormat);
        stageDirty[0] = true;
    }
    // Emptying the copy is what ends the lock; shrink_to_fit asks for its memory back, which clear
    // alone keeps.
    pTexture->lockCopy.clear();
    pTexture->lockCopy.shrink_to_fit();
    pTexture->lockedForWrite = false;
}

}  // namespace render_gl
