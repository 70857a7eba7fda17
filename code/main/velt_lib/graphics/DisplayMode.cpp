/*
 * Brings up the render device, picks and changes its display mode, and shuts it down.
 * SetDisplayMode searches the adapter levels downwards and, for full screen, falls back to a frame
 * scaled on the desktop and then to a window; ChangeDisplayMode stays on the adapter already
 * chosen. After a successful mode set both pass the frame size to the window and call
 * ApplyDefaultRenderStates, because the new mode starts without the old vertex buffers and states.
 * Shutdown releases buffers and textures while the device still exists.
 */
#include "graphics/DisplayMode.h"

#include <cstdlib>

#include "foundation/AppState.h"
#include "foundation/CommandLine.h"
#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "graphics/Background.h"
#include "graphics/Font.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/Lights.h"
#include "graphics/ScreenTiles.h"
#include "graphics/TextureCache.h"
#include "platform/window/Window.h"

RenderDevice* renderDevice = nullptr;
uint8_t stencilRequested = 1;
uint8_t stencilShadows = 0;
uint8_t shadowVolumes = 0;
uint32_t shadowOverlayColor = 0x4F000000;
uint32_t vertexBuffer3D = 0;
uint32_t vertexBuffer2D = 0;
uint32_t renderStateWord = kDefaultRenderStateWord;

// Shared by bring-up and later mode changes, so both ask for a stencil buffer on the same terms;
// whether one was granted is checked in ApplyDefaultRenderStates.
static uint32_t ModeFlags(bool fsaa) {
    uint32_t flags = fsaa ? uint32_t{kModeAntialias} : 0u;
    if (stencilRequested) flags |= kModeStencil;
    return flags;
}

namespace {

// kNotOffered means the search found no matching adapter at any level tried; kRefused means at
// least one matched but the device would not set the mode. The difference only feeds the log text.
enum class ModeSearch { kSet, kNotOffered, kRefused };

// Sets the wanted mode on the first adapter from the wanted level down that offers and takes it.
ModeSearch SetFirstMode(void* window, bool fullscreen, int level, uint32_t flags) {
    // Stays true once a match is found: a mode refused at level 2 and missing at levels 1 and 0 is
    // reported as refused.
    bool offered = false;
    // Levels are consecutive numbers down to 0, a higher one being preferred. FindDisplayMode
    // gives the first match of a level, so after a refusal the search goes on one level lower, not
    // with another adapter of the same level.
    for (; level >= 0; --level) {
        AdapterInfo* pAdapter = nullptr;
        int32_t mode = -1;
        if (!FindDisplayMode(renderDevice, fullscreen, static_cast<int8_t>(level), &pAdapter, &mode,
                             static_cast<uint32_t>(videoWidth), static_cast<uint32_t>(videoHeight), videoBitDepth))
            continue;
        offered = true;
        if (renderDevice->SetDisplayMode(window, pAdapter, mode, flags) == 0) return ModeSearch::kSet;
    }
    return offered ? ModeSearch::kRefused : ModeSearch::kNotOffered;
}

// Searches as for a window, since the desktop keeps its own mode: size and depth are passed as 0
// because a windowed search ignores them, and the frame size goes to SetScaledDisplayMode instead.
bool SetFirstScaledMode(void* window, int level, uint32_t flags) {
    for (; level >= 0; --level) {
        AdapterInfo* pAdapter = nullptr;
        int32_t mode = -1;
        if (FindDisplayMode(renderDevice, false, static_cast<int8_t>(level), &pAdapter, &mode, 0, 0, 0) &&
            renderDevice->SetScaledDisplayMode(window, pAdapter, videoWidth, videoHeight, flags) == 0)
            return true;
    }
    return false;
}

// Where the frame is shown scaled, the window gives mouse positions in the frame's pixels. A full-screen
// mode's frame is shown scaled whenever the system gives its window another size.
void FollowFrame(void* window) {
    // mode is -1 for a window and an index of 0 or more for a full-screen mode. An unscaled frame
    // is passed on as 0 x 0.
    bool scaled = renderDevice && (renderDevice->scaled || renderDevice->mode >= 0);
    platform::SetNativeWindowFrameSize(window, scaled ? renderDevice->width : 0, scaled ? renderDevice->height : 0);
}

// Most desktops today cannot switch the display to another mode (or have no mode of the game's size):
// the game is then shown scaled on the desktop's full screen, or in a window when even that fails, rather
// than not at all. The settings keep the mode the player chose.
void SetModeTheDisplayLacks(void* window, int level, uint32_t flags, ModeSearch search) {
    const char* why = search == ModeSearch::kNotOffered ? "the display offers no such mode" : "the display refused it";
    const platform::DesktopMode desktop = platform::GetDesktopMode();
    if (SetFirstScaledMode(window, level, flags)) {
        if (appLog)
            appLog->Printf(
                "SetDisplayMode() : full screen %dx%d cannot be set (%s): shown scaled on the desktop's full "
                "screen, %dx%d\n",
                videoWidth, videoHeight, why, desktop.width, desktop.height);
        return;
    }
    // Centres the window on the desktop: an 800x600 frame on 1920x1080 goes to (560, 240). The
    // window has to change before the windowed mode is set on it.
    platform::MakeNativeWindowWindowed(window, (desktop.width - videoWidth) / 2, (desktop.height - videoHeight) / 2,
                                       videoWidth, videoHeight);
    // Nothing is reported here when this fails too; SetDisplayMode goes on to test for a missing
    // adapter and stops there.
    if (SetFirstMode(window, false, level, flags) != ModeSearch::kSet) return;
    if (appLog)
        appLog->Printf(
            "SetDisplayMode() : full screen %dx%d cannot be set (%s), nor the desktop's full screen: "
            "running in a window\n",
            videoWidth, videoHeight, why);
    // In a window the system's cursor is the player's, as with -window.
    ShowCursor(true);
}

}  // namespace

void SetDisplayMode(void* window, bool fullscreen) {
    // A device left from an earlier call is reused, though Init runs on it again.
    if (!renderDevice) CreateRenderDevice(&renderDevice);
    if (!renderDevice || !renderDevice->Init()) Fatal("%s", GetBuiltinText("Errors", "InitializationFailed"));

    int level = kAdapterHardwareTnl;
    if (FindArg("-nohwt&l")) level = kAdapterHardware;
    // Tested last, so -nohw wins when both switches are given.
    if (FindArg("-nohw")) level = kAdapterSoftware;
    uint32_t flags = ModeFlags(videoFsaa);

    if (fullscreen) {
        ShowCursor(false);
    }
    ModeSearch search = SetFirstMode(window, fullscreen, level, flags);
    // A failed window has no fallback and goes straight to the adapter check below.
    if (search != ModeSearch::kSet && fullscreen) SetModeTheDisplayLacks(window, level, flags, search);
    // pAdapter stands for a mode having been set, whichever of the attempts above managed it.
    if (!renderDevice->pAdapter) Fatal("%s", GetBuiltinText("Errors", "KeyBadDisplayMode"));
    if (appLog)
        appLog->Printf("SetDisplayMode() : \"%s\" %dx%dx%d\n", renderDevice->pAdapter->name, renderDevice->width,
                       renderDevice->height, static_cast<int>(renderDevice->backBufferFormat.bitsPerPixel));
    FollowFrame(window);

    // Needs the adapter and the stencil depth of the mode just set, so it cannot run earlier.
    ApplyDefaultRenderStates();
    background.ResetGamma();  // the background owns the gamma fader
}

// Both outputs are reset first, so a failed search leaves a null adapter and mode -1. Adapters are
// tried in list order and the first match wins.
bool FindDisplayMode(RenderDevice* pDevice, bool fullscreen, int8_t level, AdapterInfo** ppAdapter, int32_t* pMode,
                     uint32_t width, uint32_t height, uint8_t bitsPerPixel) {
    *ppAdapter = nullptr;
    *pMode = -1;
    for (AdapterInfo* pAdapter = pDevice->pAdapterList; pAdapter; pAdapter = pAdapter->next) {
        if (pAdapter->level != level) continue;
        if (!fullscreen) {
            // A window takes the desktop's mode, so being able to draw into one is the whole test;
            // mode stays -1 and the size and depth arguments are not looked at.
            if (!pAdapter->windowed) continue;
            *ppAdapter = pAdapter;
            return true;
        }
        for (uint32_t i = 0; i < pAdapter->numModes; ++i) {
            const DisplayModeInfo& m = pAdapter->modes[i];
            // The size must match exactly, while a depth of 0 accepts the first mode of that size.
            if ((bitsPerPixel == 0 || m.bitsPerPixel == bitsPerPixel) && m.width == width && m.height == height) {
                *ppAdapter = pAdapter;
                *pMode = static_cast<int32_t>(i);
                return true;
            }
        }
    }
    return false;
}

// Call this right after a successful mode set. It reads the new device's capabilities, sends the
// default states and creates both vertex buffers, overwriting the old handles without releasing
// them because the mode set has already taken those buffers.
void ApplyDefaultRenderStates() {
    RenderDevice* d = renderDevice;
    if (videoFsaa && (d->rasterCaps & kRasterCapsAntialiasSortIndependent)) d->SetRenderState(kRsAntialias, 2);
    // Judged by the bits the device really has: a request answered with 1 bit leaves stencil
    // shadows off, 8 bits turn them on.
    stencilShadows = stencilRequested && d->stencilBits >= 2 ? 1 : 0;
    // Adapters below the hardware level get point sampling and no dithering; the others get linear
    // filtering, with linear blending between mip levels only where the device reports it.
    if (d->pAdapter->level < kAdapterHardware) {
        d->SetRenderState(kRsDitherEnable, 0);
        d->SetTextureStageState(0, kTssMinFilter, kFilterPoint);
        d->SetTextureStageState(0, kTssMagFilter, kFilterPoint);
        d->SetTextureStageState(0, kTssMipFilter, kMipPoint);
    } else {
        d->SetRenderState(kRsDitherEnable, 1);
        d->SetTextureStageState(0, kTssMinFilter, kFilterLinear);
        d->SetTextureStageState(0, kTssMagFilter, kFilterLinear);
        d->SetTextureStageState(0, kTssMipFilter,
                                (d->textureFilterCaps & kTextureFilterCapsLinearMip) ? kMipLinear : kMipPoint);
    }
    d->SetTextureStageState(0, kTssTexCoordIndex, 0);
    // Disabling stage 1 ends the texture cascade after stage 0, so a single texture is applied.
    d->SetTextureStageState(1, kTssColorOp, kTopDisable);
    d->SetTextureStageState(1, kTssAlphaOp, kTopDisable);
    // Colour and alpha are both texture times vertex colour: a texture alpha of 0.5 under a vertex
    // alpha of 0.5 gives 0.25, and white vertices leave the texture unchanged.
    d->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    d->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    d->SetTextureStageState(0, kTssColorOp, kTopModulate);
    d->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    d->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    d->SetTextureStageState(0, kTssAlphaOp, kTopModulate);
    d->SetRenderState(kRsCullMode, kCullClockwise);
    d->SetRenderState(kRsNormalizeNormals, 1);
    vertexBuffer3D = d->CreateVertexBuffer(kFvfVertex3D, kVertexBuffer3DSize, sizeof(Vertex3D));
    vertexBuffer2D = d->CreateVertexBuffer(kFvfVertex2D, kVertexBuffer2DSize, sizeof(Vertex2D));
    // Set again here because shutdown clears it.
    textureCache.pDevice = d;
    // The word must agree with what the device holds. 0x00210000 reads as blending off, source
    // factor 2, destination factor 1 and culling on, which matches the cull mode sent above.
    renderStateWord = kDefaultRenderStateWord;
}

bool ChangeDisplayMode(int32_t mode, bool fsaa, bool reload, bool remember) {
    if (!renderDevice || !renderDevice->pAdapter) return false;
    // Both hooks run before the switch, while the old mode and its textures are still in place.
    // Hooks are optional, hence the null tests.
    if (framePresentedParity && displayModeHooks.presentFrame) displayModeHooks.presentFrame(true);
    if (displayModeHooks.showLoadScreen && textureCache.entries.count > kLoadScreenTextureCount)
        displayModeHooks.showLoadScreen();

    // A refused mode leaves the device, the settings and every handle as they were. A frame shown scaled
    // stays so through a change that keeps the window (mode -1, such as switching antialiasing): the
    // settings keep the frame's size, not the desktop's.
    int32_t result = renderDevice->scaled && mode < 0
                         ? renderDevice->SetScaledDisplayMode(mainWindow, renderDevice->pAdapter, renderDevice->width,
                                                              renderDevice->height, ModeFlags(fsaa))
                         : renderDevice->SetDisplayMode(mainWindow, renderDevice->pAdapter, mode, ModeFlags(fsaa));
    // Returns before any setting is written, so the video settings go on describing the mode still
    // in use.
    if (result != 0) {
        if (appLog) appLog->Printf("ChangeDisplayMode() : mode %d refused\n", mode);
        return false;
    }
    // From here on the values come from the device, which may have granted something other than
    // what was asked.
    FollowFrame(mainWindow);
    SetVideoSize(renderDevice->width, renderDevice->height);
    SetVideoBitDepth(static_cast<uint8_t>(renderDevice->backBufferFormat.bitsPerPixel & 0xFF));
    // Has to precede ApplyDefaultRenderStates, which reads videoFsaa to decide on antialiasing.
    SetVideoFsaa(fsaa);
    if (remember)
        WriteVideoSettings(videoWidth, videoHeight, static_cast<int>(renderDevice->backBufferFormat.bitsPerPixel),
                           fsaa ? 1 : 0);
    // The mode set took the old vertex buffers and textures with it.
    ApplyDefaultRenderStates();

    // Without reload, fonts, textures and lights are not restored here. The order matters for the
    // hook: it comes last, when the light manager already follows the new device.
    if (reload) {
        ReloadGlobalFonts();
        ReloadCachedTextures();
        screen.Resize();
        // The location adds its lights again, under the caps the game's configuration set.
        lightManager.FollowNewDevice();
        if (displayModeHooks.locationModeChanged) displayModeHooks.locationModeChanged();
    }
    ResetPresentedParity();
    // Repeated after the switch so that the current gamma also holds in the new mode.
    background.ApplyGammaNow();
    if (displayModeHooks.requestTimerReset) displayModeHooks.requestTimerReset();
    MarkDisplayModeChanged();
    return true;
}

// Scans the modes once, keeping the index of the best so far. The arguments are inputs during the
// scan and results afterwards.
int32_t FindBestDisplayMode(uint32_t* pWidth, uint32_t* pHeight, int32_t* pBitsPerPixel) {
    if (!renderDevice || !renderDevice->pAdapter) return -1;
    const AdapterInfo& adapter = *renderDevice->pAdapter;
    int32_t best = -1;
    for (uint32_t i = 0; i < adapter.numModes; ++i) {
        const DisplayModeInfo& m = adapter.modes[i];
        // Both dimensions must be covered: for a wanted 800x600, a 1024x576 mode is passed over.
        if (m.width < *pWidth || m.height < *pHeight) continue;
        if (best < 0) {
            best = static_cast<int32_t>(i);
            continue;
        }
        const DisplayModeInfo& b = adapter.modes[best];
        if (m.width < b.width || m.height < b.height) {
            best = static_cast<int32_t>(i);
        } else if (m.width == b.width && m.height == b.height && m.bitsPerPixel != b.bitsPerPixel &&
                   std::abs(static_cast<int32_t>(m.bitsPerPixel) - *pBitsPerPixel) <
                       std::abs(static_cast<int32_t>(b.bitsPerPixel) - *pBitsPerPixel)) {
            // Same size, so the depth decides: with 32 wanted, 24 bits (off by 8) replaces 16 bits
            // (off by 16). On a tie the earlier mode stays.
            best = static_cast<int32_t>(i);
        }
    }
    // Written back only after the loop, because the comparisons above need the wanted values until
    // the last mode.
    if (best >= 0) {
        *pWidth = adapter.modes[best].width;
        *pHeight = adapter.modes[best].height;
        *pBitsPerPixel = static_cast<int32_t>(adapter.modes[best].bitsPerPixel);
    }
    return best;
}

// Can be called without a device or a second time: the handles and the pointer are cleared, so the
// device steps are then skipped.
void ShutdownRenderDevice() {
    if (renderDevice) {
        if (vertexBuffer3D) renderDevice->ReleaseVertexBuffer(vertexBuffer3D);
        if (vertexBuffer2D) renderDevice->ReleaseVertexBuffer(vertexBuffer2D);
    }
    vertexBuffer3D = vertexBuffer2D = 0;
    // Emptied while the cache still points at a living device, and only then detached from it.
    textureCache.Clear();
    textureCache.pDevice = nullptr;
    if (renderDevice) {
        // Undoes FollowFrame under the same condition, and before Release because the window
        // handle is read from the device.
        if (renderDevice->scaled || renderDevice->mode >= 0)
            platform::SetNativeWindowFrameSize(renderDevice->window, 0, 0);
        renderDevice->Release();
        renderDevice = nullptr;
    }
    // Gives back the cursor that a full-screen SetDisplayMode hid.
    if (!cursorShown) ShowCursor(true);
}
