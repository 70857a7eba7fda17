// The background's depth: the screen depth and the raw depth-buffer value of each layer, the conversion of
// depth pictures into raw values, the copies into the frame, the tile uploads and the animation frames.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "device_api/RenderDevice.h"
#include "foundation/CommandLine.h"
#include "foundation/Memory.h"
#include "graphics/Background.h"
#include "graphics/BitmapFile.h"
#include "graphics/DisplayMode.h"
#include "graphics/PixelFormat.h"
#include "graphics/Projection.h"
#include "graphics/ScreenTiles.h"

namespace {

// 32-bit tile pixels without their layer byte.
constexpr PixelFormat kTileSourceFormat = kPixelFormatRgb32;

// The byte copy works at any address, which matters because records are read straight out of a
// byte vector. The bytes are taken in the machine's own order, so the file's little-endian fields
// come out right only on a little-endian machine.
uint32_t Load32(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// A bitmap over the tx x ty pixels of a tile record.
Bitmap TileBitmap(uint8_t* pRecord, int32_t tx, int32_t ty, const PixelFormat& format) {
    // The bitmap only borrows the pixels: it points into the record and must not outlive or
    // survive a resize of the tile data. Rows are packed without padding at 4 bytes a pixel
    // whatever format is passed, so the format has to be a 32-bit one.
    Bitmap b;
    b.format = format;
    b.sx = static_cast<uint32_t>(tx);
    b.sy = static_cast<uint32_t>(ty);
    b.numLevels = 1;
    b.level[0].pPixels = pRecord + kTileRecordHeaderSize;
    b.level[0].pitch = static_cast<uint32_t>(tx) * 4;
    return b;
}

// The raw depth value of a layer in a depth format of 16 or 32 bits.
bool StoreDepth(uint8_t* p, uint32_t bits, uint32_t value) {
    // The false for other depths lets a caller give up on a row instead of trying each pixel.
    // Nothing is written in that case.
    if (bits == 32) {
        std::memcpy(p, &value, 4);
    } else if (bits == 16) {
        // Only the low 16 bits are kept. The table entries measured from a 16-bit buffer fit in
        // them.
        auto v = static_cast<uint16_t>(value);
        std::memcpy(p, &v, 2);
    } else {
        return false;
    }
    return true;
}

// The range of tiles under a frame of width x height placed at (x, y): first and end column and row.
struct TileRange {
    int32_t c0, r0, c1, r1;
};
TileRange TilesUnder(int32_t x, int32_t y, uint32_t width, uint32_t height, int32_t tx, int32_t ty, int32_t tilesX,
                     int32_t tilesY) {
    // Division truncates towards zero, so a negative position is moved one tile further out before
    // it is limited to tile 0. Position 130 with tiles of 64 gives tile 2.
    auto first = [](int32_t p, int32_t size) { return std::max(p / size - (p < 0 ? 1 : 0), 0); };
    // Rounds up to the tile after the last one touched: position 130 and extent 10 with tiles of
    // 64 give 203 / 64 = 3, so only tile 2 is visited. The sum is made in 64 bits to keep large
    // sizes from overflowing. A frame wholly left of or above the tiles gets an end no greater
    // than the first tile, and the loops over the range then do nothing.
    auto end = [](int64_t p, int64_t extent, int32_t size, int32_t limit) {
        return static_cast<int32_t>(std::min<int64_t>((p + extent + size - 1) / size, limit));
    };
    return {first(x, tx), first(y, ty), end(x, width, tx, tilesX), end(y, height, ty, tilesY)};
}

}  // namespace

// ---- Layers to depths ---------------------------------------------------------------------------------

bool Background::ComputeReferenceDepths(RenderDevice* pDevice) {
    // Cleared first, so that every failing return leaves all layers at depth 0 rather than at
    // values of an earlier camera.
    std::fill(std::begin(refDepth), std::end(refDepth), 0.0f);
    if (!pDevice) return false;
    void* pInterface = nullptr;
    if (!pDevice->GetInterface(kInterfaceTransforms, &pInterface) || !pInterface) return false;
    auto* pTransforms = static_cast<DeviceTransforms*>(pInterface);
    // The scene camera's world matrix, for an added background too: its layers lie in the scene's world.
    pDevice->SetWorldMatrix(&background.cs.worldMatrix);

    // The world points that the projection puts on the axis at the far end (-1) and the near value.
    Matrix4x3 M;
    // M takes a world point to projected coordinates as R * p + t. To find the world point of a
    // given projected q this is solved backwards as inverse(R) * q - inverse(R) * t; o is the
    // second part, the same for both points, and is added to each below.
    Matrix4x3::Multiply(M, pDevice->projection, pDevice->view);
    Matrix3x3 R, inverse;
    std::memcpy(R.m, M.m, sizeof R.m);
    Vector3 o;
    if (Matrix3x3::Inverse(R, inverse)) Matrix3x3::Transform(inverse, M.t * -1.0f, o);
    Vector3 p0, p255;
    Matrix3x3::Transform(inverse, Vector3{0, 0, -1}, p0);
    Matrix3x3::Transform(inverse, Vector3{0, 0, pDevice->nearValue}, p255);
    p0 = p0 + o;
    p255 = p255 + o;

    // A zero-length vector gives a zero vector, which avoids a division by zero when both ends
    // fall together.
    auto unit = [](Vector3 v) {
        float length = std::sqrt(Dot(v, v));
        return length > 0 ? v * (1 / length) : Vector3{};
    };
    // Both ends are adjusted along the line joining them. For a parallel camera the shifts are
    // absolute differences, so their sign does not matter. For a perspective one with a
    // gradientDepth the near end is put that many world units from the far end, so the 256 layers
    // span exactly that length; with 0 they span the whole way between the two points.
    if (cs.parallel) {
        Vector3 u = unit(p255 - p0);
        p0 = p0 + u * std::fabs(cs.cb - cs.gb);
        p255 = p255 - u * std::fabs(cs.cf - cs.gf);
    } else if (gradientDepth != 0) {
        p255 = p0 + unit(p255 - p0) * gradientDepth;
    }

    Vector3 points[256];
    ScreenVertex out[256];
    // Layers are spaced evenly in the world: layer 0 lies at p0, layer 255 at p255, and layer 51
    // at 204 / 255 = 0.8 of the way from p255 to p0. Under a perspective projection their screen
    // depths are not evenly spaced, which is why every layer is transformed instead of
    // interpolating between two depths.
    for (int i = 0; i < 256; ++i) points[i] = p255 + (p0 - p255) * (static_cast<float>(255 - i) / 255.0f);
    bool done = pTransforms->ProcessVertices(points, out, 256);
    // NaN is tested separately because a clamp compares, and every comparison with NaN is false,
    // so it would pass through unchanged.
    if (done)
        for (int i = 0; i < 256; ++i) refDepth[i] = std::isnan(out[i].z) ? 0.0f : std::clamp(out[i].z, 0.0f, 1.0f);
    pTransforms->Release();
    return done;
}

// Draws one point for each layer along the top row of the screen, layer i at pixel i with its
// reference depth, then locks the depth buffer and reads back what was stored. This finds the raw
// values without knowing how the device rounds or packs depth. It clears the colour and depth
// buffers and opens a scene of its own, so it must not run while a frame is being drawn.
bool Background::CalibrateDepth(RenderDevice* pDevice) {
    // Format and table are emptied before anything can fail, so an early return does not leave
    // values measured for another camera or display mode.
    depthFormat = PixelFormat{};
    std::fill(std::begin(depthTable), std::end(depthTable), 0u);
    if (!ComputeReferenceDepths(pDevice)) return false;
    // Each layer needs its own pixel in the row, hence the width of at least 256. A bottom margin
    // as tall as the screen leaves no rows for the background.
    if (pDevice->depthBits < 16 || pDevice->width < 256 || pDevice->height == BottomMargin()) return false;

    pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    if (!pDevice->BeginScene()) return false;
    pDevice->SetRenderState(kRsZEnable, 1);
    pDevice->SetRenderState(kRsZWriteEnable, 1);
    // With the always comparison each point writes its depth whatever the buffer already holds; an
    // ordinary test could reject a point, and the table would then hold the old value for that
    // layer.
    pDevice->SetRenderState(kRsZFunc, kCmpAlways);
    pDevice->SetTexture(0, 0);
    int32_t first = 0;
    if (auto* v = static_cast<Vertex2D*>(pDevice->LockVertexBuffer(vertexBuffer2D, &first, 256))) {
        for (int i = 0; i < 256; ++i) v[i] = {static_cast<float>(i), 0, refDepth[i], 1.0f, 0, 0};
        pDevice->UnlockVertexBuffer(vertexBuffer2D);
        pDevice->DrawPrimitive(kPrimPointList, vertexBuffer2D, static_cast<uint32_t>(first), 256);
    }
    // Goes back to the ordinary comparison, since leaving it at always would make later drawing
    // ignore depth.
    pDevice->SetRenderState(kRsZFunc, kCmpLessEqual);
    pDevice->EndScene();

    Bitmap locked;
    if (!pDevice->LockDepthBuffer(&locked, false)) return false;
    uint32_t bits = locked.format.bitsPerPixel;
    const uint8_t* row = locked.level[0].pPixels;
    // The points were drawn at y = 0, so only the first row is read. Layer 200 is found at byte
    // 800 of a 32-bit buffer and at byte 400 of a 16-bit one. A 32-bit word is kept whole, so
    // writing it back later reproduces the same bits whatever the layout of the format.
    if (row && locked.sx >= 256) {
        for (int i = 0; i < 256; ++i) {
            if (bits == 32) {
                depthTable[i] = Load32(row + 4 * i);
            } else if (bits == 16) {
                uint16_t v = 0;
                std::memcpy(&v, row + 2 * i, 2);
                depthTable[i] = v;
            }
        }
    }
    // The format is the one the lock reported, because the converted depth pictures are later
    // copied into the buffer without any conversion.
    depthFormat = locked.format;
    pDevice->UnlockDepthBuffer();
    return std::any_of(std::begin(depthTable), std::end(depthTable), [](uint32_t v) { return v != 0; });
}

// Each source byte is used as an index into the table, so the input must hold 8-bit layers and not
// values already converted. The caller owns the result; null means the allocation failed. For a
// format that is neither 16 nor 32 bits the bitmap is returned without depth values written to it.
Bitmap* ConvertDepthBitmap(const Bitmap* pLayers, const PixelFormat& format, const uint32_t table[256]) {
    Bitmap* b = NewBitmap(format, pLayers->sx, pLayers->sy);
    if (!b) return nullptr;
    uint32_t bytes = BytesPerPixel(format);
    for (uint32_t y = 0; y < b->sy; ++y) {
        const uint8_t* src = pLayers->level[0].pPixels + size_t{y} * pLayers->level[0].pitch;
        uint8_t* dst = b->level[0].pPixels + size_t{y} * b->level[0].pitch;
        for (uint32_t x = 0; x < b->sx; ++x)
            if (!StoreDepth(dst + size_t{x} * bytes, format.bitsPerPixel, table[src[x]])) break;
    }
    return b;
}

void Background::PrepareDepth(RenderDevice* pDevice) {
    // Done before the mode is chosen, so refDepth is filled in tile mode too, where the function
    // returns early. CalibrateDepth computes it again for itself.
    ComputeReferenceDepths(pDevice);
    // Without a texture format for the screen tiles the tile passes cannot be used. The flag is
    // global and is not cleared here, so one such load switches later ones as well.
    if (screen.formatIndex < 0) old2dMode = 1;
    bool keepTiles = FindArg("-old2d") != 0;
    bool software = pDevice->pAdapter && pDevice->pAdapter->level < kAdapterHardware;
    if (!old2dMode && !software && !keepTiles) return;  // tile mode: the tile passes draw the data

    // From here on depth holds raw buffer values instead of layers. The conversion must therefore
    // happen once for each loaded depth picture: a second pass would take the bytes of raw values
    // for layer numbers. The new bitmap is built before reset frees the one it reads.
    if (CalibrateDepth(pDevice)) {
        if (depth) depth.reset(ConvertDepthBitmap(depth.get(), depthFormat, depthTable));
        if (!tileData.empty() && !image && !depth) RebuildFromTiles(pDevice);
    } else {
        // Layers without a table cannot be compared with the depth buffer's contents, so the depth
        // picture is dropped.
        depth.reset();
    }
    // Has to come after the rebuild above, which reads the records. Swapping the two would leave a
    // background loaded from tiles with no picture.
    if (!keepTiles) {
        tileData.clear();
        tileData.shrink_to_fit();
    }
    // The bitmaps may have been replaced, and an allocator can hand out the same address again.
    // Send recognises a bitmap by address and size alone, so it could otherwise keep drawing the
    // old contents.
    imagePicture.Forget();
    depthPicture.Forget();
}

// Joins the tiles back into one picture and one raw depth picture, for a background that was
// loaded only as tile data. The two are built independently: when one cannot be made the other
// still is. CalibrateDepth must have succeeded first, since the format and the table come from it.
void Background::RebuildFromTiles(RenderDevice* pDevice) {
    std::optional<PixelConverter> converter = MakePixelConverter(pDevice->backBufferFormat, kTileSourceFormat, nullptr);
    auto w = static_cast<uint32_t>(dataWidth), h = static_cast<uint32_t>(dataHeight);
    image.reset(converter ? NewBitmap(pDevice->backBufferFormat, w, h) : nullptr);
    // These are the two sizes StoreDepth can write.
    bool depthStored = depthFormat.bitsPerPixel == 16 || depthFormat.bitsPerPixel == 32;
    depth.reset(depthStored ? NewBitmap(depthFormat, w, h) : nullptr);
    uint32_t depthBytes = BytesPerPixel(depthFormat);
    for (int32_t r = 0; r < tilesY; ++r) {
        for (int32_t c = 0; c < tilesX; ++c) {
            uint8_t* pRecord = GetTileRecord(c, r);
            Bitmap tile = TileBitmap(pRecord, tileWidth, tileHeight, kTileSourceFormat);
            if (image) {
                Bitmap dst, src;
                // Tiles at the right and bottom edges may reach past the picture. For a width of
                // 800 and tiles of 64 the 13th tile starts at 768 and only 32 of its pixels belong
                // to the picture. The source is cut to the size left in the destination, so the
                // scaling copy stays one to one.
                SubBitmap(&dst, image.get(), c * tileWidth, r * tileHeight, tileWidth, tileHeight);
                SubBitmap(&src, &tile, 0, 0, static_cast<int32_t>(dst.sx), static_cast<int32_t>(dst.sy));
                if (dst.sx > 0 && dst.sy > 0) ScaleBitmap(&dst, &src, &*converter);
            }
            if (!depth) continue;
            Bitmap dst;
            SubBitmap(&dst, depth.get(), c * tileWidth, r * tileHeight, tileWidth, tileHeight);
            // The layer is the fourth byte of each tile pixel. In a tile 64 wide, pixel (2, 1) has
            // it at byte 256 + 8 + 3 = 267 of the pixels.
            for (uint32_t y = 0; y < dst.sy; ++y)
                for (uint32_t x = 0; x < dst.sx; ++x)
                    StoreDepth(dst.level[0].pPixels + size_t{y} * dst.level[0].pitch + size_t{x} * depthBytes,
                               depthFormat.bitsPerPixel,
                               depthTable[tile.level[0].pPixels[size_t{y} * tile.level[0].pitch + size_t{x} * 4 + 3]]);
        }
    }
}

// ---- Depth-blit drawing -------------------------------------------------------------------------------

namespace {

// Where the shown part of a picture of width x height whose top-left corner lies at (originX, originY) of
// the camera's reference screen goes, scaled onto the screen's width and height less the bottom margin:
// its rectangle in the picture and on the screen, both still to be clipped. False when none of it shows.
bool ShownPart(const Background& b, uint32_t width, uint32_t height, PictureRect* pSource, PictureRect* pTarget) {
    if (!renderDevice) return false;
    const Camera& cs = b.cs;
    int32_t W = renderDevice->width, H = renderDevice->height - b.BottomMargin();
    int32_t viewW = cs.viewRight - cs.viewLeft, viewH = cs.viewBottom - cs.viewTop;
    if (W <= 0 || H <= 0 || viewW <= 0 || viewH <= 0) return false;
    // A view of 640 x 480 on a screen of 1280 x 960 without a bottom margin gives a scale of 2
    // both ways. A picture at originX 100 with viewLeft 0 then starts at screen column 200.
    float sx = static_cast<float>(W) / static_cast<float>(viewW);
    float sy = static_cast<float>(H) / static_cast<float>(viewH);
    auto ox = static_cast<int32_t>(static_cast<float>(b.originX - cs.viewLeft) * sx);
    auto oy = static_cast<int32_t>(static_cast<float>(b.originY - cs.viewTop) * sy);
    auto pw = static_cast<int32_t>(sx * static_cast<float>(width));
    auto ph = static_cast<int32_t>(sy * static_cast<float>(height));
    // Rejects a picture that ends at or before the left or top screen edge, or begins beyond the
    // right or bottom edge of the view.
    if (-ox >= pw || cs.viewRight < b.originX || -oy >= ph || cs.viewBottom < b.originY) return false;

    PictureRect& src = *pSource;
    PictureRect& dst = *pTarget;
    // Starts from the whole view, in picture coordinates, going to the whole screen area. A view
    // scrolled to viewLeft 64 over a picture at originX 0 reads from column 64.
    src = {cs.viewLeft - b.originX, cs.viewTop - b.originY, viewW, viewH};
    dst = {0, 0, W, H};
    // The picture starts inside the screen, so the empty strip before it is taken off both
    // rectangles. With the scale of 2 and ox = 200 the source loses 100 columns, 640 to 540, and
    // the target 200, 1280 to 1080, which keeps the scale unchanged.
    if (ox > 0) {
        src.x = 0;
        src.width -= static_cast<int32_t>(static_cast<float>(ox) / sx);
        dst.x = ox;
        dst.width -= ox;
    }
    if (oy > 0) {
        src.y = 0;
        src.height -= static_cast<int32_t>(static_cast<float>(oy) / sy);
        dst.y = oy;
        dst.height -= oy;
    }
    // The picture ends before the screen does. A picture 500 wide then covers columns 200 to 1200,
    // and the target shrinks from 1080 to 1000. The source width stays at 540 and is cut to 500 by
    // the later clipping, which restores the ratio.
    if (ox + pw < W) dst.width -= W - (ox + pw);
    if (oy + ph < H) dst.height -= H - (oy + ph);
    return true;
}

void CopyShownPart(const Background& b, const Bitmap* pPicture, Bitmap* pTarget) {
    PictureRect source, target;
    if (!pPicture || !pTarget || !ShownPart(b, pPicture->sx, pPicture->sy, &source, &target)) return;
    Bitmap src, dst;
    SubBitmap(&src, pPicture, source.x, source.y, source.width, source.height);
    SubBitmap(&dst, pTarget, target.x, target.y, target.width, target.height);
    // No converter is given because both sides already share a format: the image was made in the
    // back buffer's and the depth in the depth buffer's.
    ScaleBitmap(&dst, &src, nullptr);
}

// The shown part of a picture clipped as the copy through a locked surface clips it; false when nothing
// is left to draw.
bool ClippedShownPart(const Background& b, const Bitmap* pPicture, PictureRect* pSource, PictureRect* pTarget) {
    // The order matters: ShownPart fills the rectangles that the clipping then changes, and its
    // success also guarantees that renderDevice is not null for the last clip.
    return pPicture && ShownPart(b, pPicture->sx, pPicture->sy, pSource, pTarget) &&
           ClipRect(&pSource->x, &pSource->y, &pSource->width, &pSource->height, pPicture->sx, pPicture->sy) &&
           ClipRect(&pTarget->x, &pTarget->y, &pTarget->width, &pTarget->height,
                    static_cast<uint32_t>(renderDevice->width), static_cast<uint32_t>(renderDevice->height));
}

// Picture and depth of one background as the device's pictures: false when the device cannot keep one of
// them, and the frame must go through the surface locks.
bool DrawAsPictures(Background& b, DevicePictures* pPictures) {
    PictureRect imageSource, imageTarget, depthSource, depthTarget;
    // A picture that is absent or out of view is not a failure. It is simply not sent or drawn,
    // and with neither to show the function still returns true.
    bool showImage = ClippedShownPart(b, b.image.get(), &imageSource, &imageTarget);
    bool showDepth = ClippedShownPart(b, b.depth.get(), &depthSource, &depthTarget);
    // A mode set or a new device since the last frame leaves the handles unknown: they are made again once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        uint32_t image = showImage ? b.imagePicture.Send(pPictures, b.image.get(), kPictureColour) : 0;
        uint32_t depth = showDepth ? b.depthPicture.Send(pPictures, b.depth.get(), kPictureDepth) : 0;
        if ((showImage && !image) || (showDepth && !depth)) return false;
        bool drawn = true;
        // One call draws both when their rectangles agree. Otherwise, for example when the depth
        // picture has another size, each is drawn alone with a 0 handle for the other.
        if (image && depth && imageSource == depthSource && imageTarget == depthTarget) {
            drawn = pPictures->DrawPictures(image, depth, imageSource, imageTarget);
        } else {
            if (image) drawn = pPictures->DrawPictures(image, 0, imageSource, imageTarget);
            if (depth && drawn) drawn = pPictures->DrawPictures(0, depth, depthSource, depthTarget);
        }
        if (drawn) return true;
        // With both handles gone, the second attempt creates the pictures anew from the bitmaps.
        // If that fails to draw too, the caller falls back to the locks.
        b.imagePicture.Forget();
        b.depthPicture.Forget();
    }
    return false;
}

}  // namespace

void Background::DrawImageToScreen(Bitmap* pBackBuffer) const { CopyShownPart(*this, image.get(), pBackBuffer); }

void Background::DrawDepthToZBuffer(Bitmap* pDepthBuffer) const { CopyShownPart(*this, depth.get(), pDepthBuffer); }

// The member initialisers run first, so the assignment finds a handle of 0 and has nothing to
// release.
BackgroundPicture::BackgroundPicture(BackgroundPicture&& other) noexcept { *this = std::move(other); }

BackgroundPicture& BackgroundPicture::operator=(BackgroundPicture&& other) noexcept {
    if (this == &other) return *this;
    // The picture held so far is released before its handle is overwritten, or it would be lost on
    // the device. The source's handle then becomes 0, so only one object ever releases it.
    Forget();
    handle = std::exchange(other.handle, 0);
    pSent = std::exchange(other.pSent, nullptr);
    sentWidth = other.sentWidth;
    sentHeight = other.sentHeight;
    changed = std::exchange(other.changed, false);
    changedX0 = other.changedX0;
    changedY0 = other.changedY0;
    changedX1 = other.changedX1;
    changedY1 = other.changedY1;
    return *this;
}

BackgroundPicture::~BackgroundPicture() { Forget(); }

void BackgroundPicture::Changed(int32_t x, int32_t y, uint32_t width, uint32_t height) {
    // Without a handle nothing needs recording, because creating the picture sends the whole
    // bitmap.
    if (!handle || width == 0 || height == 0) return;
    int64_t x1 = int64_t{x} + width, y1 = int64_t{y} + height;
    auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    if (!changed) {
        changedX0 = x;
        changedY0 = y;
        changedX1 = clamp(x1);
        changedY1 = clamp(y1);
    } else {
        // Changes are merged into one enclosing rectangle. Two 10 x 10 changes at (0, 0) and (100,
        // 50) become (0, 0) to (110, 60), which sends some unchanged pixels but needs a single
        // update.
        changedX0 = std::min(changedX0, x);
        changedY0 = std::min(changedY0, y);
        changedX1 = std::max(changedX1, clamp(x1));
        changedY1 = std::max(changedY1, clamp(y1));
    }
    changed = true;
}

void BackgroundPicture::Forget() {
    // The device is told only if it still exists and offers pictures; the fields are reset in any
    // case, so calling this twice does no harm.
    if (handle && renderDevice) {
        void* pInterface = nullptr;
        if (renderDevice->GetInterface(kInterfacePictures, &pInterface) && pInterface) {
            auto* pPictures = static_cast<DevicePictures*>(pInterface);
            pPictures->ReleasePicture(handle);
            pPictures->Release();
        }
    }
    handle = 0;
    pSent = nullptr;
    changed = false;
}

uint32_t BackgroundPicture::Send(DevicePictures* pPictures, const Bitmap* pBitmap, uint32_t kind) {
    if (!pBitmap) return 0;
    if (handle && (pSent != pBitmap || sentWidth != pBitmap->sx || sentHeight != pBitmap->sy)) Forget();
    if (!handle) {
        handle = pPictures->CreatePicture(pBitmap, kind);
        // A refused creation leaves the handle at 0, and the next call tries again.
        pSent = handle ? pBitmap : nullptr;
        sentWidth = pBitmap->sx;
        sentHeight = pBitmap->sy;
        changed = false;
        return handle;
    }
    if (changed) {
        int32_t x = changedX0, y = changedY0, w = changedX1 - changedX0, h = changedY1 - changedY0;
        // Cleared before the update, so a change lying wholly outside the bitmap is dropped
        // instead of being clipped again each frame. If the update is refused, Forget zeroes the
        // handle and the repeated call takes the creation branch, so the recursion goes no deeper
        // than one level.
        changed = false;
        if (ClipRect(&x, &y, &w, &h, pBitmap->sx, pBitmap->sy) &&
            !pPictures->UpdatePicture(handle, pBitmap, {x, y, w, h})) {
            Forget();
            return Send(pPictures, pBitmap, kind);
        }
    }
    return handle;
}

void DrawBackgroundFrame() {
    RenderDevice* d = renderDevice;
    if (!d) return;
    background.ApplyMarginViewport();
    background.UpdateMarginCamera();
    background.cs.Apply(d);
    if (!old2dMode || !background.image) return;
    // Placed backgrounds draw with the scene camera, each at its own place.
    auto each = [](auto draw) {
        // Without placements the global background is drawn where its own origin says. With them
        // only the listed backgrounds are drawn, so the global one must be in the list to appear.
        if (background.placements.empty()) {
            draw(background);
            return;
        }
        for (const BackgroundPlacement& p : background.placements) {
            Background& b = *p.pBackground;
            // ShownPart reads origin and camera from the background itself, so both are written
            // into it before each draw. A background placed twice is therefore drawn correctly at
            // both places.
            b.originX = p.x;
            b.originY = p.y;
            if (&b != &background) b.cs = background.cs;
            draw(b);
        }
    };
    // The device's pictures where it keeps them: no surface is read back, and nothing is sent unless a
    // frame changed it.
    void* pInterface = nullptr;
    if (d->GetInterface(kInterfacePictures, &pInterface) && pInterface) {
        auto* pPictures = static_cast<DevicePictures*>(pInterface);
        bool drawn = true;
        // After one refusal the remaining backgrounds are skipped, since the whole frame is then
        // redrawn through the locks.
        each([&](Background& b) { drawn = drawn && DrawAsPictures(b, pPictures); });
        pPictures->Release();
        if (drawn) return;
    }
    // The copies through the locks also write anything the pictures drew before one was refused.
    Bitmap locked;
    if (d->LockBackBuffer(&locked, true)) {
        each([&](const Background& b) { b.DrawImageToScreen(&locked); });
        d->UnlockBackBuffer();
    }
    if (d->LockDepthBuffer(&locked, true)) {
        each([&](const Background& b) { b.DrawDepthToZBuffer(&locked); });
        d->UnlockDepthBuffer();
    }
}

// ---- Tiles --------------------------------------------------------------------------------------------

const uint8_t* Background::GetTileRecord(int column, int row) const {
    // A null result is the normal answer for a place without a tile, and UploadScreenTile relies
    // on it to search the placements.
    if (column < 0 || column >= tilesX || row < 0 || row >= tilesY || tileData.empty()) return nullptr;
    // Records lie row after row. With 13 tiles across, column 2 of row 1 is record 15; for 64 x 64
    // tiles a record is 40 + 64 * 64 * 4 = 16424 bytes, so it starts at byte 246360.
    size_t offset = (size_t(column) + size_t(row) * size_t(tilesX)) * size_t(tileRecordSize);
    return offset + size_t(tileRecordSize) <= tileData.size() ? tileData.data() + offset : nullptr;
}

uint8_t* Background::GetTileRecord(int column, int row) {
    return const_cast<uint8_t*>(std::as_const(*this).GetTileRecord(column, row));
}

bool Background::InTileMode() const {
    // Frames go into the tiles only when there is no whole picture to hold them. LoadAnimFrame
    // depends on the last two tests, as it uses the device and the format index without checking
    // them again.
    return !tileData.empty() && !image && renderDevice && screen.formatIndex >= 0 &&
           static_cast<uint32_t>(screen.formatIndex) < renderDevice->numTextureFormats;
}

void UploadScreenTile(ScreenTile* cell, int column, int row) {
    if (!cell || !renderDevice) return;
    uint8_t* pRecord = nullptr;
    Background* pOwner = &background;
    if (background.placements.empty()) {
        pRecord = background.GetTileRecord(column, row);
    } else {
        for (const BackgroundPlacement& p : background.placements) {
            // The cell's position is made relative to the placement: column 12 is column 2 of a
            // background placed at column 10. A position outside it gives null, and the first
            // placement with a tile there wins.
            pRecord = p.pBackground->GetTileRecord(column - p.col, row - p.row);
            if (pRecord) {
                pOwner = p.pBackground;
                break;
            }
        }
    }
    // The global background's map of changed tiles covers every placement.
    uint8_t* pChanged = nullptr;
    if (pRecord && column >= 0 && column < background.mapCols && row >= 0 && row < background.mapRows)
        pChanged = &background.changedTiles[size_t(column) + size_t(row) * size_t(background.mapCols)];
    bool changed = pChanged && *pChanged;
    // A cell already showing this tile is left alone unless an animation frame has since written
    // to it, which saves an upload for each unchanged tile.
    if (cell->shownCol == column && cell->shownRow == row && !changed) return;

    cell->shownCol = column;
    cell->shownRow = row;
    cell->minLayer = cell->maxLayer = 0;
    std::fill(std::begin(cell->layerMask), std::end(cell->layerMask), 0u);
    Bitmap texture;
    if (!renderDevice->LockTexture(cell->texture, &texture, true)) return;
    if (pRecord) {
        // Cleared only once the texture is locked, so a failed lock leaves the tile marked and the
        // next call tries again.
        if (pChanged) *pChanged = 0;
        cell->minLayer = static_cast<int32_t>(Load32(pRecord));
        cell->maxLayer = static_cast<int32_t>(Load32(pRecord + 4));
        // The eight words hold one bit for each of the 256 layers: layer 200 is bit 8 of word 6.
        for (int i = 0; i < 8; ++i) cell->layerMask[i] = Load32(pRecord + 8 + 4 * i);
        // The record's pixels, read as rows of the texture's width; a texture larger than the tile reads
        // nothing beyond the record.
        Bitmap tile =
            TileBitmap(pRecord, static_cast<int32_t>(texture.sx), static_cast<int32_t>(texture.sy), kPixelFormatArgb32);
        if (uint64_t{texture.sx} * texture.sy <= uint64_t(pOwner->tileWidth) * uint64_t(pOwner->tileHeight))
            ScaleBitmap(&texture, &tile, screen.converter);
    } else {
        // A cell beyond every background is filled with zeros, so that it does not keep showing
        // its previous tile.
        FillBitmapRect(&texture, 0, 0, static_cast<int32_t>(texture.sx), static_cast<int32_t>(texture.sy), 0);
    }
    renderDevice->UnlockTexture(cell->texture);
    renderDevice->RefreshTexture(cell->texture);
}

// ---- Animation frames ---------------------------------------------------------------------------------

const Bitmap* FrameDepth(const Bitmap* pFrame) {
    // An 8-bit frame uses the field for a real palette. For other formats any pointer there is
    // taken for a depth bitmap, so pass only frames built by LoadAnimFrame.
    if (!pFrame || pFrame->format.format == kPixelPalette8 || !pFrame->pPalette) return nullptr;
    return reinterpret_cast<const Bitmap*>(pFrame->pPalette);
}

void CopyAlphaByte(Bitmap* pDst, const Bitmap* pSrc, int32_t x, int32_t y) {
    const Bitmap& s = *pSrc;
    Bitmap& d = *pDst;
    if (s.format.bitsPerPixel != 32 || d.format.bitsPerPixel != 32) return;
    int byteIndex = -1;
    // Only an alpha channel filling one whole byte can be copied this way; any other mask leaves
    // the destination unchanged. The position is that of the byte in little-endian memory.
    switch (s.format.alphaMask) {
    case 0xFF000000u: byteIndex = 3; break;
    case 0xFF0000u: byteIndex = 2; break;
    case 0xFF00u: byteIndex = 1; break;
    case 0xFFu: byteIndex = 0; break;
    default: return;
    }
    // d covers [x, x + d.sx) of s.
    int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    // Both ranges are in source pixels. With x = -16 the copy starts at source column 0 and
    // destination column 16.
    int64_t x1 = std::min<int64_t>(int64_t{x} + d.sx, s.sx), y1 = std::min<int64_t>(int64_t{y} + d.sy, s.sy);
    for (int64_t sy = y0; sy < y1; ++sy)
        for (int64_t sx = x0; sx < x1; ++sx)
            d.level[0].pPixels[size_t(sy - y) * d.level[0].pitch + size_t(sx - x) * 4 + byteIndex] =
                s.level[0].pPixels[size_t(sy) * s.level[0].pitch + size_t(sx) * 4 + byteIndex];
}

Bitmap* Background::LoadAnimFrame(const char* framePath, int32_t x, int32_t y) {
    BitmapPtr frame(LoadBitmapFile(framePath));
    RenderDevice* d = renderDevice;
    if (InTileMode()) {
        const PixelFormat& tileFormat = d->pTextureFormats[screen.formatIndex];
        // Must be read before the conversion below, after which every frame has the tile format's
        // alpha whether or not the file had any.
        bool ownDepth = frame->format.alphaMask != 0;
        if (!(frame->format == tileFormat)) {
            frame.reset(ConvertBitmap(frame.get(), tileFormat, 0, 0));
            if (!frame) return nullptr;
        }
        if (frame->format.alphaBits != 8 || frame->format.bitsPerPixel != 32) return nullptr;
        uint32_t alphaShift = frame->format.alphaShift;
        // The range starts inverted, so the first pixel sets both ends.
        int32_t minLayer = 255, maxLayer = 0;
        uint32_t mask[8] = {};
        if (ownDepth) {
            for (uint32_t fy = 0; fy < frame->sy; ++fy)
                for (uint32_t fx = 0; fx < frame->sx; ++fx) {
                    uint32_t v = Load32(frame->level[0].pPixels + size_t{fy} * frame->level[0].pitch + fx * 4);
                    auto layer = static_cast<int32_t>((v >> alphaShift) & 0xFF);
                    minLayer = std::min(minLayer, layer);
                    maxLayer = std::max(maxLayer, layer);
                    mask[layer / 32] |= 1u << (layer % 32);
                }
        }
        TileRange t = TilesUnder(x, y, frame->sx, frame->sy, tileWidth, tileHeight, tilesX, tilesY);
        for (int32_t r = t.r0; r < t.r1; ++r)
            for (int32_t c = t.c0; c < t.c1; ++c) {
                uint8_t* pRecord = GetTileRecord(c, r);
                if (!pRecord) continue;
                if (ownDepth) {
                    auto store = [&](int offset, uint32_t v) { std::memcpy(pRecord + offset, &v, 4); };
                    // The range and mask of every tile under the frame are widened here, at load,
                    // because DrawAnimFrame copies only pixels. They take the layers of the whole
                    // frame, even for a tile it barely touches, and are not narrowed again.
                    store(0, static_cast<uint32_t>(std::min(static_cast<int32_t>(Load32(pRecord)), minLayer)));
                    store(4, static_cast<uint32_t>(std::max(static_cast<int32_t>(Load32(pRecord + 4)), maxLayer)));
                    for (int i = 0; i < 8; ++i) store(8 + 4 * i, Load32(pRecord + 8 + 4 * i) | mask[i]);
                } else {
                    Bitmap tile = TileBitmap(pRecord, tileWidth, tileHeight, frame->format);
                    // A frame without its own depth takes over the layers under it, so drawing it
                    // leaves the tile's depth as it was. This ties the frame to the position given
                    // here. At x = 130, tile column 2 starts at 128, and frame column 0 takes its
                    // layer from tile column 2.
                    CopyAlphaByte(frame.get(), &tile, x - c * tileWidth, y - r * tileHeight);
                }
            }
        return frame.release();
    }

    // Depth-blit mode: the frame's own depth travels behind it in the same allocation.
    BitmapPtr layers;
    if (frame->format.alphaMask != 0 && depth) {
        // The alpha channel holds the frame's layers. They are extracted as 8-bit values and pass
        // through the same table as the background, so both can be compared in the depth buffer.
        BitmapPtr alpha(ConvertBitmap(frame.get(), kPixelFormatAlpha8, 0, 0));
        if (alpha) layers.reset(ConvertDepthBitmap(alpha.get(), depthFormat, depthTable));
    }
    const PixelFormat& target = d ? d->backBufferFormat : frame->format;
    size_t depthBytes = layers ? sizeof(Bitmap) + size_t{layers->sy} * layers->level[0].pitch : 0;
    Bitmap* out = NewBitmap(target, frame->sx, frame->sy, depthBytes);
    if (!out) return nullptr;
    if (frame->format == target) {
        CopyBitmapRect(out, frame.get(), 0, 0);
    } else if (std::optional<PixelConverter> converter = MakePixelConverter(target, frame->format, frame->pPalette)) {
        ScaleBitmap(out, frame.get(), &*converter);
    }
    if (layers) {
        // The depth bitmap's header follows the last pixel row and its own pixels follow the
        // header. A 32-bit frame of 100 x 50 with a pitch of 400 has the header at byte 20000.
        uint8_t* block = out->level[0].pPixels + size_t{out->sy} * out->level[0].pitch;
        auto* pDepth = new (block) Bitmap(*layers);
        // The copied header still points at the pixels of layers, which are freed on return, so it
        // must be redirected to the copy behind it.
        pDepth->level[0].pPixels = block + sizeof(Bitmap);
        std::memcpy(pDepth->level[0].pPixels, layers->level[0].pPixels, depthBytes - sizeof(Bitmap));
        out->pPalette = reinterpret_cast<uint32_t*>(pDepth);
    }
    return out;
}

void Background::DrawAnimFrame(const Bitmap* pFrame, int32_t x, int32_t y) {
    if (!pFrame) return;
    if (InTileMode()) {
        TileRange t = TilesUnder(x, y, pFrame->sx, pFrame->sy, tileWidth, tileHeight, tilesX, tilesY);
        for (int32_t r = t.r0; r < t.r1; ++r)
            for (int32_t c = t.c0; c < t.c1; ++c) {
                uint8_t* pRecord = GetTileRecord(c, r);
                if (!pRecord) continue;
                // The mark makes UploadScreenTile send the tile again even though its cell already
                // shows that column and row.
                if (c < mapCols && r < mapRows) changedTiles[size_t(c) + size_t(r) * size_t(mapCols)] = 1;
                Bitmap tile = TileBitmap(pRecord, tileWidth, tileHeight, pFrame->format);
                // The frame's position is made relative to the tile: at x = 130 it starts 62
                // pixels left of tile column 3. No format conversion takes place, so the frame
                // must already be in the tile format, and its layer bytes replace those of the
                // tile.
                CopyBitmapRect(&tile, pFrame, x - c * tileWidth, y - r * tileHeight);
            }
        return;
    }
    if (!image) return;
    CopyBitmapRect(image.get(), pFrame, x, y);
    // The change is only noted, so several frames drawn before the next background step cost one
    // update of the device's picture.
    imagePicture.Changed(x, y, pFrame->sx, pFrame->sy);
    // A frame without depth changes the picture but leaves the background's depth under it in
    // force.
    if (const Bitmap* pDepth = FrameDepth(pFrame); pDepth && depth) {
        CopyBitmapRect(depth.get(), pDepth, x, y);
        depthPicture.Changed(x, y, pDepth->sx, pDepth->sy);
    }
}
