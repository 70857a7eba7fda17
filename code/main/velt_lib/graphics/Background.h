#pragma once
// The scene's background: a pre-rendered picture with a depth picture over which the 3D scene is drawn,
// the camera that matches the picture (for the global background, the scene camera every view uses), and
// the frame-wide settings that go with it: the clear colour, the gamma fader, the view margins and the
// screen fade. A background is described by a text file naming a location, the picture and depth files
// or a pre-cut tile data file, the reference screen, the camera, and further backgrounds stacked below.
//
// Drawing (BackgroundDepth.cpp): the depth picture holds a layer per pixel, 0 farthest to 255 nearest.
// Loading maps the layers to screen depths with the camera, measures what the depth buffer stores for
// each, and converts the depth picture into those raw values; each frame the picture goes into the back
// buffer and the depth into the depth buffer before the scene is drawn with the ordinary depth test (the
// depth-blit mode, old2dMode): as pictures the device keeps, or where it cannot, through surface locks.
// The tile mode draws the tile data through the screen tile grid.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/BitmapOps.h"
#include "graphics/Camera.h"
#include "graphics/Gamma.h"

class DataStream;
class DevicePictures;
class RenderDevice;
struct ScreenTile;
class Background;

// Frees an engine allocation (a bitmap with its pixels behind it).
struct EngineMemoryDeleter {
    void operator()(void* pointer) const;
};
using BitmapPtr = std::unique_ptr<Bitmap, EngineMemoryDeleter>;

// A background's picture or depth as a picture the device keeps (depth-blit mode): sent whole once, then
// only where frames changed it, and drawn each frame in place of copies through the surface locks. Owns
// its handles; one the device no longer knows (a mode set, a new device) is made again.
class BackgroundPicture {
public:
    BackgroundPicture() = default;
    BackgroundPicture(BackgroundPicture&& other) noexcept;
    BackgroundPicture& operator=(BackgroundPicture&& other) noexcept;
    ~BackgroundPicture();

    // The bitmap changed in this rectangle since it was sent.
    void Changed(int32_t x, int32_t y, uint32_t width, uint32_t height);
    // The bitmap was replaced: the device's picture goes.
    void Forget();
    // The device's picture of the bitmap, brought up to date (made when there is none, or when it is not of
    // this bitmap); 0 when the device cannot keep it.
    uint32_t Send(DevicePictures* pPictures, const Bitmap* pBitmap, uint32_t kind);

private:
    uint32_t handle = 0;
    const Bitmap* pSent = nullptr;  // the bitmap the picture holds, and its size then
    uint32_t sentWidth = 0, sentHeight = 0;
    bool changed = false;
    int32_t changedX0 = 0, changedY0 = 0, changedX1 = 0, changedY1 = 0;
};

// A background stacked below the previous one; the background is not owned.
struct BackgroundPlacement {
    int32_t x = 0, y = 0;      // top-left corner in background pixels
    int32_t col = 0, row = 0;  // the same in tiles
    Background* pBackground = nullptr;
};

// ---- The tile data file -------------------------------------------------------------------------------
// Little-endian: int32 width, height, tx, ty, tilesX, tilesY, then tilesX * tilesY records of
// int32 minLayer, int32 maxLayer, uint32 layerMask[8], and tx * ty pixels of blue, green, red, layer bytes.

inline constexpr int32_t kTileDataHeaderSize = 24;
inline constexpr int32_t kTileRecordHeaderSize = 40;
inline constexpr int32_t kTileSize = 64;  // the tiles a build cuts

struct TileDataHeader {
    int32_t width = 0, height = 0;
    int32_t tx = 0, ty = 0;
    int32_t tilesX = 0, tilesY = 0;
};

enum class TileDataStatus { kOk, kTileSizeDiffers, kInvalid };

// Reads a tile data file: the header, checked against the expected tile size, its own tile counts and the
// stream's size, then the records. Nothing is allocated for a header that fails the checks.
TileDataStatus ReadTileData(DataStream* stream, int32_t tx, int32_t ty, TileDataHeader* pHeader,
                            std::vector<uint8_t>* pRecords);
// Cuts a picture and its depth picture (8-bit palette, or 24 or 32 bits whose first byte is the layer)
// into tiles and writes the tile data file (through the engine's writer: in the game folder, else the data
// home). Without fullDepth the layers keep their upper six bits. False, and no file, when the depth
// picture has another format. writtenPath (when given) receives the real path of the file written.
bool BuildTileData(const char* dataPath, const char* picturePath, const char* depthPath, int32_t tx, int32_t ty,
                   bool fullDepth, std::string* writtenPath = nullptr);

// The depth bitmap an animation frame of the depth-blit mode carries (in its palette field), or null.
const Bitmap* FrameDepth(const Bitmap* pFrame);
// Copies, where destination (placed at (x, y) of the source) and source overlap, the source's alpha byte
// into the same byte of the destination; both 32 bits.
void CopyAlphaByte(Bitmap* pDst, const Bitmap* pSrc, int32_t x, int32_t y);
// Layer numbers (8 bits) to raw depth-buffer values of the format: a new bitmap, one engine allocation.
Bitmap* ConvertDepthBitmap(const Bitmap* pLayers, const PixelFormat& depthFormat, const uint32_t table[256]);
// The upload of the first tile pass: the global background's tile (or a placed background's) into a cell.
void UploadScreenTile(ScreenTile* cell, int column, int row);

// The background's data; a move keeps a placement of the background itself pointing at the background.
struct BackgroundFields {
    static constexpr size_t kPathSize = 260;

    BitmapPtr image;  // in the back buffer's format
    BitmapPtr depth;  // 8-bit layers as loaded, raw depth values once prepared
    Camera cs;
    float gradientDepth = 0;  // world length of the 256 layers of a perspective background; 0 none
    PixelFormat depthFormat;
    uint32_t depthTable[256] = {};
    float refDepth[256] = {};  // screen depth (0..1) of each depth layer
    int32_t tileRecordSize = 0;
    std::vector<uint8_t> tileData;
    std::vector<uint8_t> changedTiles;  // mapCols x mapRows; 1: the tile changed since its upload
    int32_t tilesX = 0, tilesY = 0;
    int32_t tileWidth = 0, tileHeight = 0;  // of the tile data
    char path[kPathSize] = {};
    uint32_t clearColor = 0xFF000000;
    int32_t originX = 0, originY = 0;
    std::vector<std::unique_ptr<Background>> added;  // at most kMaxAdded
    int32_t dataWidth = 0, dataHeight = 0;
    int32_t mapCols = 0, mapRows = 0;
    std::vector<BackgroundPlacement> placements;  // at most kMaxPlacements
    int32_t bottomMargin = 0;                     // the global background's is backgroundBottomMargin
    int32_t marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
    int32_t marginVertical = 0, marginHorizontal = 0;
    uint8_t innerHeightOn = 1, innerWidthOn = 1, marginsActive = 1;
    uint8_t sceneOnly = 0;
    GammaFader gammaFader;
    uint32_t fadeColor = 0, fadeStart = 0, fadeTarget = 0;
    float fadeSpeed = 0, fadeProgress = 0;
    BackgroundPicture imagePicture, depthPicture;  // image and depth as the device keeps them
};

class Background : public BackgroundFields {
public:
    static constexpr int kMaxAdded = 100;
    static constexpr int kMaxPlacements = 1024;

    Background();
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    Background(Background&& other) noexcept;
    Background& operator=(Background&& other) noexcept;

    // Releases the pictures, the tile data and the added backgrounds; camera, clear colour, margins, fade,
    // gamma and the scene-only flag stay.
    void Free();
    // Free, then the full-screen default camera applied; from then on loads are scene-only.
    void Reset(float scale);
    // Reads the description and prepares the background. Every error is fatal; what was loaded before it
    // stays.
    void Load(const char* path, RenderDevice* pDevice);
    // The same from an open stream (closed when read); path names the description in messages.
    void LoadFrom(DataStream* stream, const char* path, RenderDevice* pDevice);

    // ---- Gamma ----
    // Once per frame: fades the gamma values on and sends a changed ramp.
    void UpdateGamma();
    void SetGammaValue(int index, float value, float seconds);
    // Base gamma and brightness at once.
    void SetGamma(float base, float brightness);
    // The current ramp to the display (after a display-mode change).
    void ApplyGammaNow();
    // A neutral ramp, rebuilt and sent whatever the fader held (the device's bring-up).
    void ResetGamma();

    // ---- Depth and drawing (BackgroundDepth.cpp) ----
    // The screen depth of each layer with the current camera applied. False when the device cannot
    // transform points.
    bool ComputeReferenceDepths(RenderDevice* pDevice);
    // The raw depth-buffer value of each layer, measured by drawing them. False when the depth buffer has
    // fewer than 16 bits, the device is narrower than 256 pixels, or nothing could be measured.
    bool CalibrateDepth(RenderDevice* pDevice);
    // Copies the shown part of the picture (depth) into the locked back buffer (depth buffer).
    void DrawImageToScreen(Bitmap* pBackBuffer) const;
    void DrawDepthToZBuffer(Bitmap* pDepthBuffer) const;
    const uint8_t* GetTileRecord(int column, int row) const;
    uint8_t* GetTileRecord(int column, int row);
    // A frame for this background, its depth converted (or, in tile mode, its layers taken from the tiles
    // under it); one engine allocation, FreeMemory releases it. Null when a tile-mode frame has no 8-bit
    // alpha.
    Bitmap* LoadAnimFrame(const char* path, int32_t x, int32_t y);
    // Copies a frame (and its depth) into the picture, or into the tiles under it.
    void DrawAnimFrame(const Bitmap* pFrame, int32_t x, int32_t y);

    // ---- The camera ----
    const Camera& GetCamera() const { return cs; }
    // The camera to the device (see Camera::Apply).
    bool ApplyCamera(RenderDevice* pDevice) { return cs.Apply(pDevice); }
    // The far clip plane, in world units from the eye.
    void SetFarPlane(float distance) { cs.zFar = distance; }
    // Where the eye stands and where it looks.
    void SetCameraPlace(const Vector3& position, const Vector3& direction) {
        cs.pos = position;
        cs.dir = direction;
    }
    // The reference screen's size in pixels.
    void SetReferenceScreen(int32_t width, int32_t height) {
        cs.sx = width;
        cs.sy = height;
    }
    // The shown rectangle of the reference screen; right and bottom exclusive.
    void SetViewRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        cs.viewLeft = left;
        cs.viewTop = top;
        cs.viewRight = right;
        cs.viewBottom = bottom;
    }

    // ---- Clear colour and gamma ----
    // The colour the frame is cleared to (ARGB).
    uint32_t ClearColor() const { return clearColor; }
    void SetClearColor(uint32_t argb) { clearColor = argb; }
    const GammaFader& Gamma() const { return gammaFader; }

    // ---- View margins and screen fade (BackgroundMargins.cpp) ----
    int32_t MarginLeft() const { return marginLeft; }
    int32_t MarginRight() const { return marginRight; }
    int32_t MarginTop() const { return marginTop; }
    int32_t MarginBottom() const { return marginBottom; }
    // The pixels the inset view loses across and down, and whether the margins still inset it.
    int32_t MarginHorizontal() const { return marginHorizontal; }
    int32_t MarginVertical() const { return marginVertical; }
    bool MarginsActive() const { return marginsActive != 0; }
    // The colour the screen fades from, and the one it fades to (ARGB).
    uint32_t FadeColor() const { return fadeColor; }
    uint32_t FadeTarget() const { return fadeTarget; }
    // The share of the way the fade moves each second; 0 once it has arrived.
    float FadeSpeed() const { return fadeSpeed; }
    void SetMarginLeft(int32_t pixels);
    void SetMarginRight(int32_t pixels);
    void SetMarginTop(int32_t pixels);
    void SetMarginBottom(int32_t pixels);
    // The view inset by the margins, with the screen mapping kept on the full screen.
    void ApplyMarginViewport();
    // The whole screen (2D overlay drawing).
    void ResetViewport();
    // The scene camera's field of view and aspect follow the inset view.
    void UpdateMarginCamera();
    // A pixel of the inset view to full-screen projection coordinates, and back.
    void ScreenToImage(int32_t x, int32_t y, int32_t* pX, int32_t* pY) const;
    void ImageToScreen(int32_t x, int32_t y, int32_t* pX, int32_t* pY) const;
    // The inner rectangle in 2D overlay coordinates (y up: top above bottom) and its size.
    void GetMargins(int32_t rect[4], int32_t size[2]) const;
    // In 2D overlay mode: the margin strips in black; the fade colour over the inner view.
    void DrawMargins() const;
    void SetFade(uint32_t argb, float seconds);
    void UpdateFade();
    void DrawFade() const;
    void DrawFadeRect(uint32_t argb) const;

    // The clear flags of the frame: depth only under a full-screen bitmap, none while tiles cover the
    // screen, and in depth-blit mode what the picture and depth copies leave, and the stencil always.
    uint32_t FrameClearFlags() const;
    // Pixels at the bottom of the screen this background leaves uncovered.
    int32_t BottomMargin() const;

private:
    // Set through the functions above.
    using BackgroundFields::clearColor;
    using BackgroundFields::fadeColor;
    using BackgroundFields::fadeProgress;
    using BackgroundFields::fadeSpeed;
    using BackgroundFields::fadeStart;
    using BackgroundFields::fadeTarget;
    using BackgroundFields::marginBottom;
    using BackgroundFields::marginHorizontal;
    using BackgroundFields::marginLeft;
    using BackgroundFields::marginRight;
    using BackgroundFields::marginsActive;
    using BackgroundFields::marginTop;
    using BackgroundFields::marginVertical;

    friend class BackgroundReader;
    void LoadTileData(const char* name, bool fullDepth, const char* descriptionPath, int line);
    // The depth machinery at the end of a full load.
    void PrepareDepth(RenderDevice* pDevice);
    void RebuildFromTiles(RenderDevice* pDevice);
    bool InTileMode() const;
    void SetMarginHorizontal(int32_t* pMargin, int32_t pixels, int direction);
    void SetMarginVertical(int32_t* pMargin, int32_t pixels);
    void MarginsChanged();
};

extern Background background;
// The margins leave a 3D view to draw the location into.
extern uint8_t view3DShown;
// Pixels at the bottom of the screen the background does not cover.
extern int32_t backgroundBottomMargin;
// Set once backgrounds are drawn by copying picture and depth; the tile passes then stay off.
extern uint8_t old2dMode;

// The game render's background step before the scene: margins and scene camera applied, and in depth-blit
// mode the picture and depth of the global background (or of each placed one) copied into the frame.
void DrawBackgroundFrame();
// The game scene's overlay step: margin strips and fade in 2D overlay coordinates.
void DrawBackgroundOverlay();
