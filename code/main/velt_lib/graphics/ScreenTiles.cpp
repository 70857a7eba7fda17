/*
 * Draws a tiled background as screen quads in two passes over a ring of texture cells. SetViewport
 * fixes the scale and the range of tiles in view; ForEachVisible stores the offset, clears the
 * covered flags, has the tiles uploaded and lays the base; DrawRect then flags cells, and
 * DrawVisible adds their nearer layers. That order counts within a frame, since DrawRect works
 * with the offset and the flags ForEachVisible has just set. Both passes end by setting fixed
 * render states, not the ones they found.
 */
#include "graphics/ScreenTiles.h"

#include <algorithm>

#include "graphics/Background.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"

ScreenTiles screen;

namespace {

// Truncating division, one less for a negative start: the first tile a pixel range touches.
int32_t FirstTile(int32_t pixel, int32_t size) { return pixel / size - (pixel < 0 ? 1 : 0); }

// The remainder takes the sign of the dividend, so tile -1 in a ring of 5 gives -1 and is moved to
// cell 4.
int32_t Wrap(int32_t value, int32_t size) {
    int32_t r = value % size;
    return r < 0 ? r + size : r;
}

float LayerDepth(int32_t layer) { return background.refDepth[std::clamp(layer, 0, 255)]; }

}  // namespace

bool ScreenTiles::Init(int tileWidth, int tileHeight) {
    // Free resets every field, so it has to come before the tile size is stored; Resize in turn
    // needs that size to work out the grid.
    Free();
    if (tileWidth <= 0 || tileHeight <= 0) return false;
    tx = tileWidth;
    ty = tileHeight;
    Resize();
    return true;
}

void ScreenTiles::Free() {
    if (renderDevice)
        for (const ScreenTile& tile : tiles)
            if (tile.texture) renderDevice->ReleaseTexture(tile.texture);
    tiles.clear();
    tiles.shrink_to_fit();
    *this = ScreenTiles{};
}

void ScreenTiles::Resize() {
    // Width and height are set even without a tile size: StandardCamera::Update takes the middle
    // of the screen from them.
    width = renderDevice ? renderDevice->width : 0;
    height = renderDevice ? renderDevice->height - backgroundBottomMargin : 0;
    if (tx <= 0 || ty <= 0) return;
    // Twice the device size in tiles, rounded up, plus two: 640 pixels and 64-pixel tiles give
    // 1343 / 64 + 2 = 22 columns. The vector of cells is not resized here.
    cols = (tx + 2 * width - 1) / tx + 2;
    rows = (ty + 2 * height - 1) / ty + 2;
    endCol = firstCol + cols;
    endRow = firstRow + rows;
}

void ScreenTiles::SetViewport(int x0, int y0, int x1, int y1) {
    if (x1 == x0 || y1 == y0 || tx <= 0 || ty <= 0) return;
    int32_t w = renderDevice ? renderDevice->width : 0;
    int32_t h = renderDevice ? renderDevice->height - backgroundBottomMargin : 0;
    scaleX = static_cast<float>(w) / static_cast<float>(x1 - x0);
    scaleY = static_cast<float>(h) / static_cast<float>(y1 - y0);
    // The start rounds down and the end up, with the end exclusive: pixels -10 to 310 with
    // 64-pixel tiles are columns -1 to 4, so endCol is 5. On a 640-pixel device scaleX is then 2.
    firstCol = FirstTile(x0, tx);
    firstRow = FirstTile(y0, ty);
    endCol = (x1 + tx - 1) / tx;
    endRow = (y1 + ty - 1) / ty;
}

ScreenTile* ScreenTiles::Cell(int column, int row) {
    if (tiles.empty() || cols <= 0 || rows <= 0) return nullptr;
    size_t index =
        static_cast<size_t>(Wrap(row, rows)) * static_cast<size_t>(cols) + static_cast<size_t>(Wrap(column, cols));
    return index < tiles.size() ? &tiles[index] : nullptr;
}

void ScreenTiles::Invalidate() {
    for (ScreenTile& tile : tiles) tile.shownCol = tile.shownRow = ScreenTile::kNothingShown;
}

void ScreenTiles::DrawRect(int x0, int y0, int x1, int y1) {
    if (tiles.empty() || scaleX == 0 || scaleY == 0) return;
    // The inverse of DrawTileQuad: screen x 100 at scale 2 and offset 10 is background pixel 40.
    auto bx0 = static_cast<int32_t>(static_cast<float>(x0) / scaleX - static_cast<float>(offsetX));
    auto by0 = static_cast<int32_t>(static_cast<float>(y0) / scaleY - static_cast<float>(offsetY));
    auto bx1 = static_cast<int32_t>(static_cast<float>(x1) / scaleX - static_cast<float>(offsetX));
    auto by1 = static_cast<int32_t>(static_cast<float>(y1) / scaleY - static_cast<float>(offsetY));
    // Without the clip to the view, a tile outside it would wrap round the ring and flag the cell
    // of a visible one.
    int32_t c0 = std::max(FirstTile(bx0, tx), firstCol), c1 = std::min((bx1 + tx - 1) / tx, endCol);
    int32_t r0 = std::max(FirstTile(by0, ty), firstRow), r1 = std::min((by1 + ty - 1) / ty, endRow);
    for (int32_t r = r0; r < r1; ++r)
        for (int32_t c = c0; c < c1; ++c)
            if (ScreenTile* cell = Cell(c, r)) cell->covered = 1;
}

void ScreenTiles::SetTileStates(uint32_t zFunc) {
    RenderDevice* d = renderDevice;
    d->SetRenderState(kRsLastPixel, 0);
    d->SetRenderState(kRsCullMode, kCullNone);
    d->SetRenderState(kRsZFunc, zFunc);
    // Clamping keeps filtering at a tile's edge from picking up texels of the opposite edge.
    d->SetTextureStageState(0, kTssAddress, kAddressClamp);
}

void ScreenTiles::SetPointSampling() {
    RenderDevice* d = renderDevice;
    d->SetTextureStageState(0, kTssMinFilter, kFilterPoint);
    d->SetTextureStageState(0, kTssMagFilter, kFilterPoint);
    d->SetTextureStageState(0, kTssMipFilter, kMipPoint);
}

void ScreenTiles::RestoreFilters() {
    RenderDevice* d = renderDevice;
    if (d->pAdapter && d->pAdapter->level < kAdapterHardware) return;
    d->SetTextureStageState(0, kTssMinFilter, kFilterLinear);
    d->SetTextureStageState(0, kTssMagFilter, kFilterLinear);
    d->SetTextureStageState(0, kTssMipFilter,
                            (d->textureFilterCaps & kTextureFilterCapsLinearMip) ? kMipLinear : kMipPoint);
}

void ScreenTiles::DrawTileQuad(int column, int row, int layer) {
    float x = static_cast<float>(column * tx) * scaleX + scaleX * static_cast<float>(offsetX);
    float y = static_cast<float>(row * ty) * scaleY + scaleY * static_cast<float>(offsetY);
    DrawScreenQuad(x, y, x + static_cast<float>(tx) * scaleX, y + static_cast<float>(ty) * scaleY, LayerDepth(layer));
}

void ScreenTiles::DrawBottomStrip() {
    if (backgroundBottomMargin <= 0) return;
    RenderDevice* d = renderDevice;
    // Without this the strip would show the texture of the last tile drawn.
    d->SetTexture(0, 0);
    DrawScreenQuad(0, static_cast<float>(d->height - backgroundBottomMargin), static_cast<float>(d->width),
                   static_cast<float>(d->height), 0);
}

void ScreenTiles::ForEachVisible(UploadTile upload, int offX, int offY) {
    if (tiles.empty() || !renderDevice) return;
    offsetX = offX;
    offsetY = offY;
    for (int32_t r = firstRow; r < endRow; ++r)
        for (int32_t c = firstCol; c < endCol; ++c) {
            ScreenTile* cell = Cell(c, r);
            cell->covered = 0;
            if (upload) upload(cell, c, r);
        }
    RenderDevice* d = renderDevice;
    d->SetRenderState(kRsZWriteEnable, 1);
    // Passing the depth test unconditionally, with depth writes on, lets the base replace whatever
    // depth the buffer held, so 3D content drawn later is tested against the background.
    SetTileStates(kCmpAlways);
    if (scaleX == 1.0f && scaleY == 1.0f) SetPointSampling();
    for (int32_t r = firstRow; r < endRow; ++r)
        for (int32_t c = firstCol; c < endCol; ++c) {
            ScreenTile* cell = Cell(c, r);
            d->SetTexture(0, cell->texture);
            DrawTileQuad(c, r, cell->minLayer);
        }
    DrawBottomStrip();
    d->SetRenderState(kRsLastPixel, 1);
    d->SetRenderState(kRsCullMode, kCullClockwise);
    d->SetRenderState(kRsZFunc, kCmpLessEqual);
    d->SetTextureStageState(0, kTssAddress, kAddressWrap);
    RestoreFilters();
}

void ScreenTiles::DrawVisible() {
    if (tiles.empty() || !renderDevice) return;
    RenderDevice* d = renderDevice;
    d->SetRenderState(kRsZWriteEnable, 1);
    d->SetRenderState(kRsAlphaTestEnable, 1);
    SetTileStates(kCmpLessEqual);
    // Unscaled, each layer's pixels get exactly their depth; filtered, layers are drawn far to near, each
    // also covering the nearer pixels, which the nearer layers then cover again.
    if (scaleX != 1.0f || scaleY != 1.0f) {
        d->SetRenderState(kRsAlphaFunc, kCmpGreaterEqual);
    } else {
        // Equality needs point sampling: filtering would mix the layer numbers of neighbouring
        // pixels into values that belong to neither.
        d->SetRenderState(kRsAlphaFunc, kCmpEqual);
        SetPointSampling();
    }
    for (int32_t r = firstRow; r < endRow; ++r)
        for (int32_t c = firstCol; c < endCol; ++c) {
            ScreenTile* cell = Cell(c, r);
            if (!cell->covered) continue;
            d->SetTexture(0, cell->texture);
            int32_t last = std::min(cell->maxLayer, 255);
            // The first pass already laid minLayer, so this starts one above it. The mask skips
            // layers that do not occur, saving a quad each: layer 37 is bit 5 of word 1. The limit
            // 255 is the last bit of the eight words.
            for (int32_t k = std::max(cell->minLayer + 1, 0); k <= last; ++k) {
                if (!(cell->layerMask[k / 32] & (1u << (k % 32)))) continue;
                d->SetRenderState(kRsAlphaRef, static_cast<uint32_t>(k));
                DrawTileQuad(c, r, k);
            }
        }
    // The strip has no texture: the alpha test of the layers must not keep it out.
    if (backgroundBottomMargin > 0) d->SetRenderState(kRsAlphaTestEnable, 0);
    DrawBottomStrip();
    d->SetRenderState(kRsZWriteEnable, 1);
    d->SetRenderState(kRsAlphaTestEnable, 0);
    d->SetRenderState(kRsLastPixel, 1);
    d->SetRenderState(kRsCullMode, kCullClockwise);
    // The depth function is not reset: this pass already ran with less-or-equal, the value the
    // first pass leaves.
    d->SetRenderState(kRsAlphaFunc, kCmpAlways);
    d->SetTextureStageState(0, kTssAddress, kAddressWrap);
    RestoreFilters();
}
