#pragma once
// The screen tile grid: the drawing side of tiled pre-rendered backgrounds. The background picture is cut
// into tiles of tx x ty pixels whose alpha holds a depth-layer number per pixel; the grid keeps one texture
// per cell for the tiles in view and draws them as screen quads at the background's reference depths. The
// grid is a ring: background tile (c, r) lives in cell (c mod cols, r mod rows), so scrolling uploads only
// the tiles coming into view. The first pass lays every visible tile at its farthest layer's depth; the
// second redraws, for the cells that 3D content covered, each nearer layer with an alpha test at that
// layer's depth. While the grid has no cells (nothing creates them yet: backgrounds then take the
// depth-blit way) every operation that reaches cells does nothing.

#include <cstdint>
#include <vector>

class PixelConverter;

struct ScreenTile {
    static constexpr int32_t kNothingShown = 1073741824;

    uint32_t texture = 0;                                        // device texture
    int32_t shownCol = kNothingShown, shownRow = kNothingShown;  // the background tile the texture holds
    int32_t minLayer = 0, maxLayer = 0;                          // farthest and nearest depth layer present in it
    uint32_t layerMask[8] = {};                                  // bit k of word k / 32: layer k occurs
    uint8_t covered = 0;                                         // 3D content covers the cell this frame
};

class ScreenTiles {
public:
    using UploadTile = void (*)(ScreenTile* cell, int column, int row);

    // Frees, keeps the tile size, and follows the device's size. False for a tile size that is not positive.
    bool Init(int tileWidth, int tileHeight);
    // Releases the cells' textures and the cells; back to the constructor's state.
    void Free();
    // Follows the device's size (after a display-mode change or a window resize).
    void Resize();
    // The rectangle of background pixels shown over the screen (the part of the screen the background
    // covers): scales and the range of tiles in view. An empty rectangle changes nothing.
    void SetViewport(int x0, int y0, int x1, int y1);
    // No cell holds a valid tile (before a new background is loaded).
    void Invalidate();
    // Flags the cells under a rectangle of screen pixels as covered by 3D content.
    void DrawRect(int x0, int y0, int x1, int y1);
    // First pass: upload calls for every tile in view, then every tile at its farthest layer's depth.
    void ForEachVisible(UploadTile upload, int offX, int offY);
    // Second pass: the nearer layers of the covered cells.
    void DrawVisible();

    // The cell of background tile (column, row).
    ScreenTile* Cell(int column, int row);

    int32_t width = 0, height = 0;  // device width, and height less the background's bottom margin
    int32_t tx = 0, ty = 0;         // tile size in pixels
    int32_t cols = 0, rows = 0;     // grid size in cells
    int32_t firstCol = 0, firstRow = 0;
    int32_t endCol = 0, endRow = 0;      // after the last tile in view
    std::vector<ScreenTile> tiles;       // cols x rows, row by row; empty until tile creation exists
    int32_t formatIndex = -1;            // tile texture format in the device's table; -1 none
    int32_t offsetX = 0, offsetY = 0;    // the background's origin on the screen, in background pixels
    float scaleX = 1.0f, scaleY = 1.0f;  // screen pixels per background pixel
    const PixelConverter* converter = nullptr;

private:
    void SetTileStates(uint32_t zFunc);
    void SetPointSampling();
    void RestoreFilters();
    void DrawTileQuad(int column, int row, int layer);
    void DrawBottomStrip();
};

extern ScreenTiles screen;
