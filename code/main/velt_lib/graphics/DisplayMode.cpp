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
uint32_t vertexBuffer3D = 0;
uint32_t vertexBuffer2D = 0;
uint32_t renderStateWord = kDefaultRenderStateWord;

static uint32_t ModeFlags(bool fsaa) {
    uint32_t flags = fsaa ? uint32_t{kModeAntialias} : 0u;
    if (stencilRequested) flags |= kModeStencil;
    return flags;
}

void SetDisplayMode(void* window, bool fullscreen) {
    if (!renderDevice) CreateRenderDevice(&renderDevice);
    if (!renderDevice || !renderDevice->Init()) Fatal("%s", GetBuiltinText("Errors", "InitializationFailed"));

    int level = kAdapterHardwareTnl;
    if (FindArg("-nohwt&l")) level = kAdapterHardware;
    if (FindArg("-nohw")) level = kAdapterSoftware;
    uint32_t flags = ModeFlags(videoFsaa);

    if (fullscreen) {
        platform::ShowSystemCursor(false);
        cursorShown = false;
    }
    for (; level >= 0; --level) {
        AdapterInfo* pAdapter = nullptr;
        int32_t mode = -1;
        if (FindDisplayMode(renderDevice, fullscreen, static_cast<int8_t>(level), &pAdapter, &mode,
                            static_cast<uint32_t>(videoWidth), static_cast<uint32_t>(videoHeight), videoBitDepth) &&
            renderDevice->SetDisplayMode(window, pAdapter, mode, flags) == 0) {
            if (appLog)
                appLog->Printf("SetDisplayMode() : \"%s\" %dx%dx%d\n", renderDevice->pAdapter->name,
                               renderDevice->width, renderDevice->height,
                               static_cast<int>(renderDevice->backBufferFormat.bitsPerPixel));
            break;
        }
    }
    if (!renderDevice->pAdapter) Fatal("%s", GetBuiltinText("Errors", "KeyBadDisplayMode"));

    ApplyDefaultRenderStates();
    background.ResetGamma();  // the background owns the gamma fader
}

bool FindDisplayMode(RenderDevice* pDevice, bool fullscreen, int8_t level, AdapterInfo** ppAdapter, int32_t* pMode,
                     uint32_t width, uint32_t height, uint8_t bitsPerPixel) {
    *ppAdapter = nullptr;
    *pMode = -1;
    for (AdapterInfo* pAdapter = pDevice->pAdapterList; pAdapter; pAdapter = pAdapter->next) {
        if (pAdapter->level != level) continue;
        if (!fullscreen) {
            if (!pAdapter->windowed) continue;
            *ppAdapter = pAdapter;
            return true;
        }
        for (uint32_t i = 0; i < pAdapter->numModes; ++i) {
            const DisplayModeInfo& m = pAdapter->modes[i];
            if ((bitsPerPixel == 0 || m.bitsPerPixel == bitsPerPixel) && m.width == width && m.height == height) {
                *ppAdapter = pAdapter;
                *pMode = static_cast<int32_t>(i);
                return true;
            }
        }
    }
    return false;
}

void ApplyDefaultRenderStates() {
    RenderDevice* d = renderDevice;
    if (videoFsaa && (d->rasterCaps & kRasterCapsAntialiasSortIndependent)) d->SetRenderState(kRsAntialias, 2);
    stencilShadows = stencilRequested && d->stencilBits >= 2 ? 1 : 0;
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
    d->SetTextureStageState(1, kTssColorOp, kTopDisable);
    d->SetTextureStageState(1, kTssAlphaOp, kTopDisable);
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
    textureCache.pDevice = d;
    renderStateWord = kDefaultRenderStateWord;
}

bool ChangeDisplayMode(int32_t mode, bool fsaa, bool reload) {
    if (!renderDevice || !renderDevice->pAdapter) return false;
    if (framePresentedParity && displayModeHooks.presentFrame) displayModeHooks.presentFrame(true);
    if (displayModeHooks.showLoadScreen && textureCache.entries.count > kLoadScreenTextureCount)
        displayModeHooks.showLoadScreen();

    // A refused mode leaves the device, the settings and every handle as they were.
    if (renderDevice->SetDisplayMode(mainWindow, renderDevice->pAdapter, mode, ModeFlags(fsaa)) != 0) {
        if (appLog) appLog->Printf("ChangeDisplayMode() : mode %d refused\n", mode);
        return false;
    }
    videoWidth = renderDevice->width;
    videoHeight = renderDevice->height;
    videoBitDepth = static_cast<uint8_t>(renderDevice->backBufferFormat.bitsPerPixel & 0xFF);
    videoFsaa = fsaa;
    WriteVideoSettings(videoWidth, videoHeight, static_cast<int>(renderDevice->backBufferFormat.bitsPerPixel),
                       fsaa ? 1 : 0);
    // The mode set took the old vertex buffers and textures with it.
    ApplyDefaultRenderStates();

    if (reload) {
        ReloadGlobalFonts();
        ReloadCachedTextures();
        screen.Resize();
        lightManager.Reset();  // the location adds its lights again
        if (displayModeHooks.locationModeChanged) displayModeHooks.locationModeChanged();
    }
    framePresentedParity = 0;
    background.ApplyGammaNow();
    if (displayModeHooks.requestTimerReset) displayModeHooks.requestTimerReset();
    displayModeChanged = true;
    return true;
}

int32_t FindBestDisplayMode(uint32_t* pWidth, uint32_t* pHeight, int32_t* pBitsPerPixel) {
    if (!renderDevice || !renderDevice->pAdapter) return -1;
    const AdapterInfo& adapter = *renderDevice->pAdapter;
    int32_t best = -1;
    for (uint32_t i = 0; i < adapter.numModes; ++i) {
        const DisplayModeInfo& m = adapter.modes[i];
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
            best = static_cast<int32_t>(i);
        }
    }
    if (best >= 0) {
        *pWidth = adapter.modes[best].width;
        *pHeight = adapter.modes[best].height;
        *pBitsPerPixel = static_cast<int32_t>(adapter.modes[best].bitsPerPixel);
    }
    return best;
}

void ShutdownRenderDevice() {
    if (renderDevice) {
        if (vertexBuffer3D) renderDevice->ReleaseVertexBuffer(vertexBuffer3D);
        if (vertexBuffer2D) renderDevice->ReleaseVertexBuffer(vertexBuffer2D);
    }
    vertexBuffer3D = vertexBuffer2D = 0;
    textureCache.Clear();
    textureCache.pDevice = nullptr;
    if (renderDevice) {
        renderDevice->Release();
        renderDevice = nullptr;
    }
    if (!cursorShown) {
        platform::ShowSystemCursor(true);
        cursorShown = true;
    }
}
