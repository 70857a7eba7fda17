// Bring-up, display modes, frames, surface locks and the gamma pass of the OpenGL render device.
#include "render_device/GlRenderDevice.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "base/Letterbox.h"
#include "render_device/GlTextContext.h"

namespace render_gl {

// Samples per pixel asked for when full-screen antialiasing is wanted.
constexpr int kAntialiasSamples = 4;

// The device hands out these small objects through GetInterface; they live as long as the device.
class GlRenderDevice::GammaObject final : public GammaControl {
public:
    explicit GammaObject(GlRenderDevice* pOwner) : pDevice(pOwner) {}
    bool SetGammaRamp(uint32_t, const uint16_t ramp[768]) override { return pDevice->SetGammaRamp(ramp); }
    bool GetGammaRamp(uint16_t ramp[768]) override {
        pDevice->GetGammaRamp(ramp);
        return true;
    }
    void Release() override {}

private:
    GlRenderDevice* pDevice;
};

class GlRenderDevice::TransformsObject final : public DeviceTransforms {
public:
    explicit TransformsObject(GlRenderDevice* pOwner) : pDevice(pOwner) {}
    bool SetTransform(uint32_t state, const Matrix4* pMatrix) override {
        return pDevice->SetRawTransform(state, pMatrix);
    }
    bool GetTransform(uint32_t state, Matrix4* pMatrix) override { return pDevice->GetRawTransform(state, pMatrix); }
    bool ProcessVertices(const Vector3* pIn, ScreenVertex* pOut, uint32_t count) override {
        return pDevice->ProcessVertices(pIn, pOut, count);
    }
    void Release() override {}

private:
    GlRenderDevice* pDevice;
};

class GlRenderDevice::PicturesObject final : public DevicePictures {
public:
    explicit PicturesObject(GlRenderDevice* pOwner) : pDevice(pOwner) {}
    uint32_t CreatePicture(const Bitmap* pBitmap, uint32_t kind) override {
        return pDevice->CreatePicture(pBitmap, kind);
    }
    bool UpdatePicture(uint32_t handle, const Bitmap* pBitmap, const PictureRect& rect) override {
        return pDevice->UpdatePicture(handle, pBitmap, rect);
    }
    bool DrawPictures(uint32_t colour, uint32_t depth, const PictureRect& source, const PictureRect& target) override {
        return pDevice->DrawPictures(colour, depth, source, target);
    }
    void ReleasePicture(uint32_t handle) override { pDevice->ReleasePicture(handle); }
    void Release() override {}

private:
    GlRenderDevice* pDevice;
};

namespace {

// Names of the three adapters; all draw through the same context, the level only tells the engine
// which features to use.
const char* const kAdapterNames[3] = {"OpenGL software path", "OpenGL", "OpenGL with transform and lighting"};

// Modes offered when the display reports none (headless drivers).
const DisplayModeInfo kStandardModes[] = {
    {640, 480, 32},  {800, 600, 32},   {1024, 768, 32},  {1152, 864, 32},  {1280, 720, 32},
    {1280, 960, 32}, {1280, 1024, 32}, {1600, 1200, 32}, {1920, 1080, 32}, {640, 480, 16},
    {800, 600, 16},  {1024, 768, 16},  {1280, 1024, 16},
};

}  // namespace

bool SoftwareRasterizer(const char* renderer) {
    if (!renderer) return false;
    std::string name(renderer);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* software : {"llvmpipe", "softpipe", "swrast"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

}  // namespace render_gl

void PrepareDeviceWindow() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

namespace render_gl {

GlRenderDevice::GlRenderDevice() {
    pGamma = std::make_unique<GammaObject>(this);
    pTransforms = std::make_unique<TransformsObject>(this);
    pPictures = std::make_unique<PicturesObject>(this);
    for (int i = 0; i < 256; ++i) {
        gammaRamp[i] = gammaRamp[256 + i] = gammaRamp[512 + i] = static_cast<uint16_t>(i * 257);
    }
    worldGl = viewGl = projectionGl = Matrix4::Identity();
    projection = view = world = worldToCamera = cameraToWorld = Matrix4x3::Identity();
}

GlRenderDevice::~GlRenderDevice() {
    if (glContext) {
        SDL_GL_MakeCurrent(pSdlWindow, static_cast<SDL_GLContext>(glContext));
        ReleaseResources();
        pText.reset();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext));
    }
}

void GlRenderDevice::Release() { delete this; }

bool GlRenderDevice::Init() {
    if (!(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // A second Init keeps the adapter list: the current adapter points into it.
    if (adapters.empty()) BuildAdapters();
    return true;
}

void GlRenderDevice::BuildAdapters() {
    modeList.clear();
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
        uint32_t bits = SDL_BITSPERPIXEL(m.format) > 16 ? 32 : 16;
        DisplayModeInfo info{static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h), bits};
        bool known = std::any_of(modeList.begin(), modeList.end(), [&](const DisplayModeInfo& o) {
            return o.width == info.width && o.height == info.height && o.bitsPerPixel == info.bitsPerPixel;
        });
        if (!known) modeList.push_back(info);
    }
    if (modeList.empty()) modeList.assign(std::begin(kStandardModes), std::end(kStandardModes));

    adapters.clear();
    for (int level = kAdapterHardwareTnl; level >= kAdapterSoftware; --level) {
        auto pInfo = std::make_unique<AdapterInfo>();
        pInfo->name = kAdapterNames[level];
        pInfo->level = static_cast<int8_t>(level);
        pInfo->windowed = 1;
        pInfo->numModes = static_cast<uint32_t>(modeList.size());
        pInfo->modes = modeList.data();
        if (!adapters.empty()) adapters.back()->next = pInfo.get();
        adapters.push_back(std::move(pInfo));
    }
    pAdapterList = adapters.front().get();

    // What CreateTexture accepts besides palettes and block formats.
    textureFormats = {kPixelFormatArgb32,
                      kPixelFormatRgb32,
                      kPixelFormatRgb24,
                      kPixelFormatArgb1555,
                      kPixelFormatRgb555,
                      PixelFormat{16, kPixelMasks, 0xF800, 5, 11, 0x07E0, 6, 5, 0x001F, 5, 0, 0, 0, 0},
                      PixelFormat{16, kPixelMasks, 0x0F00, 4, 8, 0x00F0, 4, 4, 0x000F, 4, 0, 0xF000, 4, 12},
                      kPixelFormatAlpha8,
                      kPixelFormatPalette8};
    numTextureFormats = static_cast<uint32_t>(textureFormats.size());
    pTextureFormats = textureFormats.data();
}

bool GlRenderDevice::CreateContext(SDL_Window* pWindow) {
    SDL_GLContext context = SDL_GL_CreateContext(pWindow);
    if (!context) return false;
    if (SDL_GL_MakeCurrent(pWindow, context) != 0 || !gl.Load()) {
        SDL_GL_DeleteContext(context);
        return false;
    }
    if (glContext) {
        SDL_GL_MakeCurrent(pSdlWindow, static_cast<SDL_GLContext>(glContext));
        ReleaseResources();
        pText.reset();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext));
        SDL_GL_MakeCurrent(pWindow, context);
    }
    glContext = context;
    pSdlWindow = pWindow;
    GLint lights = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    numGlLights = std::min(lights, 8);
    maxActiveLights = static_cast<uint32_t>(numGlLights);
    rasterCaps = 0;  // antialiasing comes with a mode that asks for it
    softwareRasterizer = SoftwareRasterizer(reinterpret_cast<const char*>(glGetString(GL_RENDERER))) ? 1 : 0;
    textureFilterCaps = softwareRasterizer ? 0 : kTextureFilterCapsLinearMip;
    SetPresentInterval();
    return true;
}

bool GlRenderDevice::KnowsAdapter(const AdapterInfo* pAdapterInfo) const {
    return std::any_of(adapters.begin(), adapters.end(), [&](auto& p) { return p.get() == pAdapterInfo; });
}

bool GlRenderDevice::TakeWindow(SDL_Window* pWindow) {
    if (pWindow != pSdlWindow || !glContext) return CreateContext(pWindow);
    SDL_GL_MakeCurrent(pSdlWindow, static_cast<SDL_GLContext>(glContext));
    // Like any mode set, this one takes the device's resources with it.
    ReleaseResources();
    return true;
}

int32_t GlRenderDevice::SetDisplayMode(void* pWindow, AdapterInfo* pAdapterInfo, int32_t newMode, uint32_t flags) {
    // Everything is checked before anything changes, so a refusal leaves the old mode working.
    auto* pNewWindow = static_cast<SDL_Window*>(pWindow);
    if (!pNewWindow || !pAdapterInfo || !KnowsAdapter(pAdapterInfo)) return 1;
    if (newMode >= 0 && static_cast<uint32_t>(newMode) >= pAdapterInfo->numModes) return 1;
    if (newMode < 0 && !pAdapterInfo->windowed) return 1;

    bool fullscreen = newMode >= 0;
    if (fullscreen) {
        const DisplayModeInfo& info = pAdapterInfo->modes[newMode];
        SDL_DisplayMode sdlMode{};
        sdlMode.w = static_cast<int>(info.width);
        sdlMode.h = static_cast<int>(info.height);
        SDL_SetWindowSize(pNewWindow, sdlMode.w, sdlMode.h);
        if (SDL_SetWindowDisplayMode(pNewWindow, &sdlMode) != 0) return 2;
        if (SDL_SetWindowFullscreen(pNewWindow, SDL_WINDOW_FULLSCREEN) != 0) return 2;
    } else if (SDL_GetWindowFlags(pNewWindow) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(pNewWindow, 0);
    }

    if (!TakeWindow(pNewWindow)) return 3;

    window = pWindow;
    pAdapter = pAdapterInfo;
    mode = newMode;
    scaled = 0;
    RefreshDrawableSize();
    if (fullscreen) {
        // Headless drivers keep the window's size; the mode's size is what the engine lays out for.
        width = static_cast<int32_t>(pAdapterInfo->modes[newMode].width);
        height = static_cast<int32_t>(pAdapterInfo->modes[newMode].height);
    }
    FinishModeSet(flags);
    if (fullscreen) FollowFullScreenWindow();
    return 0;
}

void GlRenderDevice::FollowFullScreenWindow() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(pSdlWindow, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(pSdlWindow, &w, &h);
    const bool fits = w == width && h == height;
    if (fits == (scaledFrame.frame == 0)) return;
    if (fits) {
        DestroyScaledFrame();
    } else {
        GLint alphaBits = 0;
        glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
        // Without framebuffers the window is drawn into as before.
        if (!gl.framebufferMultisample ||
            !MakeFrame(0, alphaBits >= 8, &scaledFrame.frame, &scaledFrame.colour, &scaledFrame.depth))
            DestroyScaledFrame();
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, DrawFrame());
}

int32_t GlRenderDevice::SetScaledDisplayMode(void* pWindow, AdapterInfo* pAdapterInfo, int32_t frameWidth,
                                             int32_t frameHeight, uint32_t flags) {
    auto* pNewWindow = static_cast<SDL_Window*>(pWindow);
    if (!pNewWindow || !pAdapterInfo || !KnowsAdapter(pAdapterInfo) || !pAdapterInfo->windowed) return 1;
    if (frameWidth <= 0 || frameHeight <= 0) return 1;
    if (glContext) {
        // What a frame needs is known from the context there is: refuse before anything changes.
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
        if (!gl.framebufferMultisample || frameWidth > maxSize || frameHeight > maxSize) return 2;
    }
    if (SDL_SetWindowFullscreen(pNewWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return 2;
    if (!TakeWindow(pNewWindow)) return 3;

    width = frameWidth;
    height = frameHeight;
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    if (!gl.framebufferMultisample ||
        !MakeFrame(0, alphaBits >= 8, &scaledFrame.frame, &scaledFrame.colour, &scaledFrame.depth)) {
        DestroyScaledFrame();
        RefreshDrawableSize();
        return 2;
    }
    window = pWindow;
    pAdapter = pAdapterInfo;
    mode = -1;
    scaled = 1;
    FinishModeSet(flags);
    return 0;
}

void GlRenderDevice::FinishModeSet(uint32_t flags) {
    GLint alphaBits = 0, depth = 0, stencil = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    if (flags & kModeAntialias) CreateMultisampleTarget(alphaBits >= 8);
    rasterCaps = msaa.frame ? kRasterCapsAntialiasSortIndependent : 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    backBufferFormat = alphaBits >= 8 ? kPixelFormatArgb32 : kPixelFormatRgb32;
    depthBits = depth;
    stencilBits = stencil;
    ResetStates();
}

void GlRenderDevice::RefreshDrawableSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(pSdlWindow, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(pSdlWindow, &w, &h);
    width = w;
    height = h;
}

void GlRenderDevice::ReleaseResources() {
    if (lastFrameFence) gl.DeleteSync(lastFrameFence);
    lastFrameFence = nullptr;
    DestroyMultisampleTarget();
    DestroyScaledFrame();
    for (auto& [handle, texture] : textures) glDeleteTextures(1, &texture.name);
    textures.clear();
    ReleasePictures();
    vertexBuffers.clear();
    arraysValid = false;
    for (auto& stage : stages) stage.texture = 0;
    stageTexture.fill(nullptr);
    stageDirty.fill(true);
}

bool GlRenderDevice::GetInterface(uint32_t id, void** ppInterface) {
    if (!ppInterface) return false;
    *ppInterface = nullptr;
    if (!glContext) return false;
    if (id == kInterfaceGammaControl) *ppInterface = pGamma.get();
    if (id == kInterfaceTransforms) *ppInterface = pTransforms.get();
    if (id == kInterfacePictures) *ppInterface = pPictures.get();
    return *ppInterface != nullptr;
}

void GlRenderDevice::WindowResized(int32_t w, int32_t h) {
    if (!glContext || w <= 0 || h <= 0) return;
    // A full-screen mode keeps its size; the window's decides only whether its frame is shown scaled.
    if (mode >= 0) {
        FollowFullScreenWindow();
        return;
    }
    // A scaled frame keeps its size: Present fits it to the window as the window is.
    if (scaled) return;
    RefreshDrawableSize();
    if (msaa.frame) CreateMultisampleTarget(msaa.alpha);
    Viewport full{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f};
    SetViewport(&full);
}

void GlRenderDevice::WindowMoved(int32_t, int32_t) {}

int32_t GlRenderDevice::CheckDevice() { return glContext ? 0 : 1; }

bool GlRenderDevice::BeginScene() { return glContext != nullptr; }

void GlRenderDevice::EndScene() {}

// A real display is presented at its refresh, late frames at once where the driver can (adaptive); a
// headless run has no refresh to wait for and stays uncapped.
void GlRenderDevice::SetPresentInterval() {
    const char* driver = SDL_GetCurrentVideoDriver();
    headless = !driver || SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0;
    if (headless) {
        SDL_GL_SetSwapInterval(0);
        swapInterval = 0;
    } else if (SDL_GL_SetSwapInterval(-1) == 0) {
        swapInterval = -1;
    } else {
        swapInterval = SDL_GL_SetSwapInterval(1) == 0 ? 1 : 0;
    }
}

void GlRenderDevice::Present(bool waitVsync) {
    if (!glContext) return;
    static_cast<void>(waitVsync);
    if (scaledFrame.frame) {
        // The gamma pass works on the frame's own pixels, before it is scaled.
        if (msaa.frame) ResolveMultisample(scaledFrame.frame, GL_COLOR_BUFFER_BIT);
        gl.BindFramebuffer(GL_FRAMEBUFFER, scaledFrame.frame);
        if (!gammaIdentity) ApplyGammaPass();
        ShowScaledFrame();
        SDL_GL_SwapWindow(pSdlWindow);
        LimitFramesInFlight();
        gl.BindFramebuffer(GL_FRAMEBUFFER, DrawFrame());
        return;
    }
    if (msaa.frame) {
        ResolveMultisample(0, GL_COLOR_BUFFER_BIT);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (!gammaIdentity) ApplyGammaPass();
    // The offscreen driver draws into a pbuffer, whose swap does nothing, not even the flush a swap
    // implies: the driver would then gather every frame's commands, and their data, without end.
    if (headless) glFlush();
    SDL_GL_SwapWindow(pSdlWindow);
    LimitFramesInFlight();
    if (msaa.frame) gl.BindFramebuffer(GL_FRAMEBUFFER, msaa.frame);
}

// A software rasteriser draws a frame on its own threads while the next is prepared, keeping every queued
// frame's vertices and commands; nothing stops the CPU from running many frames ahead, holding hundreds of
// megabytes and taking the cores the drawing needs. So a frame's presentation waits until the one before it
// is drawn: at most two frames are in flight, as with a display's double buffering.
void GlRenderDevice::LimitFramesInFlight() {
    if (!gl.fences) return;
    GLsync fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (lastFrameFence) {
        // Bounded, so a driver that never signals costs a second a frame rather than the program.
        constexpr GLuint64 kMaxWaitNs = 1000000000;
        gl.ClientWaitSync(lastFrameFence, GL_SYNC_FLUSH_COMMANDS_BIT, kMaxWaitNs);
        gl.DeleteSync(lastFrameFence);
    }
    lastFrameFence = fence;
}

bool GlRenderDevice::SetGammaRamp(const uint16_t ramp[768]) {
    std::copy(ramp, ramp + 768, gammaRamp.begin());
    gammaIdentity = true;
    for (int i = 0; i < 768 && gammaIdentity; ++i) gammaIdentity = ramp[i] == (i % 256) * 257;
    return true;
}

void GlRenderDevice::GetGammaRamp(uint16_t ramp[768]) const { std::copy(gammaRamp.begin(), gammaRamp.end(), ramp); }

// The window system ignores gamma ramps for GL windows on most set-ups, so the ramp is applied to
// the finished frame. GL's pixel maps would do it in one copy, but drivers disagree on their channel
// order; a table lookup over the read-back frame is exact everywhere, and runs only while a ramp
// other than the identity is set (fades, brightness).
void GlRenderDevice::ApplyGammaPass() {
    uint8_t table[3][256];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) table[c][i] = static_cast<uint8_t>(gammaRamp[c * 256 + i] >> 8);
    gammaFrame.resize(static_cast<size_t>(width) * height * 4);
    BeginOverlay();
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, gammaFrame.data());
    for (size_t i = 0; i < gammaFrame.size(); i += 4) {
        gammaFrame[i] = table[2][gammaFrame[i]];          // blue
        gammaFrame[i + 1] = table[1][gammaFrame[i + 1]];  // green
        gammaFrame[i + 2] = table[0][gammaFrame[i + 2]];  // red
    }
    gl.WindowPos2i(0, 0);
    glDrawPixels(width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, gammaFrame.data());
    EndOverlay();
}

// A framebuffer of the device's size with colour and depth-stencil buffers (samples 0: not multisampled),
// left bound, cleared to black.
bool GlRenderDevice::MakeFrame(GLsizei samples, bool alpha, GLuint* pFrame, GLuint* pColour, GLuint* pDepth) {
    gl.GenFramebuffers(1, pFrame);
    gl.BindFramebuffer(GL_FRAMEBUFFER, *pFrame);
    gl.GenRenderbuffers(1, pColour);
    gl.BindRenderbuffer(GL_RENDERBUFFER, *pColour);
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, alpha ? GL_RGBA8 : GL_RGB8, width, height);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, *pColour);
    gl.GenRenderbuffers(1, pDepth);
    gl.BindRenderbuffer(GL_RENDERBUFFER, *pDepth);
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, *pDepth);
    gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return true;
}

void GlRenderDevice::DestroyScaledFrame() {
    if (!scaledFrame.frame && !scaledFrame.colour) return;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLuint buffers[2] = {scaledFrame.colour, scaledFrame.depth};
    gl.DeleteFramebuffers(1, &scaledFrame.frame);
    gl.DeleteRenderbuffers(2, buffers);
    scaledFrame = FrameTarget{};
}

bool GlRenderDevice::CreateMultisampleTarget(bool alpha) {
    DestroyMultisampleTarget();
    if (!gl.framebufferMultisample || width <= 0 || height <= 0) return false;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    GLsizei samples = std::min<GLsizei>(maxSamples, kAntialiasSamples);
    if (samples < 2) return false;
    msaa.alpha = alpha;
    bool complete = MakeFrame(0, alpha, &msaa.resolveFrame, &msaa.resolveColour, &msaa.resolveDepth) &&
                    MakeFrame(samples, alpha, &msaa.frame, &msaa.colour, &msaa.depth);
    if (!complete) {
        // Drawing goes on without antialiasing, to the window or the scaled frame.
        DestroyMultisampleTarget();
        return false;
    }
    return true;
}

void GlRenderDevice::DestroyMultisampleTarget() {
    if (!gl.framebufferMultisample || (!msaa.frame && !msaa.resolveFrame)) {
        msaa = MultisampleTarget{};
        return;
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, scaledFrame.frame);
    const GLuint frames[2] = {msaa.frame, msaa.resolveFrame};
    const GLuint buffers[4] = {msaa.colour, msaa.depth, msaa.resolveColour, msaa.resolveDepth};
    gl.DeleteFramebuffers(2, frames);
    gl.DeleteRenderbuffers(4, buffers);
    msaa = MultisampleTarget{};
}

void GlRenderDevice::ResolveMultisample(GLuint target, GLbitfield mask) {
    BlitFrame(msaa.frame, target, 0, 0, width, height, mask, GL_NEAREST);
}

void GlRenderDevice::ShowScaledFrame() {
    int areaWidth = 0, areaHeight = 0;
    SDL_GL_GetDrawableSize(pSdlWindow, &areaWidth, &areaHeight);
    const Letterbox box = FitLetterbox(width, height, areaWidth, areaHeight);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);  // the bars
    glPopAttrib();
    const GLint bottom = areaHeight - box.y - box.height;
    BlitFrame(scaledFrame.frame, 0, box.x, bottom, box.x + box.width, bottom + box.height, GL_COLOR_BUFFER_BIT,
              GL_LINEAR);
}

void GlRenderDevice::BlitFrame(GLuint from, GLuint to, GLint x0, GLint y0, GLint x1, GLint y1, GLbitfield mask,
                               GLenum filter) {
    // Blits pass the scissor test and the write masks: open both for the copy.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST), depthMask = GL_TRUE;
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, from);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    gl.BlitFramebuffer(0, 0, width, height, x0, y0, x1, y1, mask, filter);
    gl.BindFramebuffer(GL_FRAMEBUFFER, DrawFrame());
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glDepthMask(depthMask);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
}

void GlRenderDevice::BeginOverlay() {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    for (int unit = kNumStages - 1; unit >= 0; --unit) {
        gl.ActiveTexture(GL_TEXTURE0 + unit);
        glDisable(GL_TEXTURE_2D);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

void GlRenderDevice::EndOverlay() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    gl.ActiveTexture(GL_TEXTURE0);
    arraysValid = false;
}

// ---- Surface locks: GL keeps the bottom row first, the engine the top row, so rows are flipped.

static void FlipRows(uint8_t* pPixels, size_t pitch, size_t rows) {
    std::vector<uint8_t> row(pitch);
    for (size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
        std::memcpy(row.data(), pPixels + top * pitch, pitch);
        std::memcpy(pPixels + top * pitch, pPixels + bottom * pitch, pitch);
        std::memcpy(pPixels + bottom * pitch, row.data(), pitch);
    }
}

static void DescribeSurface(Bitmap* pBitmap, const PixelFormat& format, uint8_t* pPixels, uint32_t w, uint32_t h) {
    *pBitmap = Bitmap{};
    pBitmap->format = format;
    pBitmap->sx = w;
    pBitmap->sy = h;
    pBitmap->numLevels = 1;
    pBitmap->level[0].pPixels = pPixels;
    pBitmap->level[0].pitch = w * 4;
}

// Raw depth values, 32 bits: 0 nearest, 0xFFFFFFFF farthest.
static constexpr PixelFormat kDepthFormat32{32, kPixelMasks, 0xFFFFFFFFu, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The back buffer as 32-bit pixels, the depth buffer as 32-bit raw values; one of them at a time.
bool GlRenderDevice::LockSurface(Bitmap* pBitmap, bool write, Surface surface) {
    if (!glContext || !pBitmap || lockedSurface != Surface::kNone || width <= 0 || height <= 0) return false;
    bool depth = surface == Surface::kDepth;
    lockBuffer.resize(static_cast<size_t>(width) * height * 4);
    BeginOverlay();
    if (msaa.frame) {
        // Samples cannot be read: a resolved copy can.
        ResolveMultisample(msaa.resolveFrame, depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, msaa.resolveFrame);
    }
    glReadPixels(0, 0, width, height, depth ? GL_DEPTH_COMPONENT : GL_BGRA,
                 depth ? GL_UNSIGNED_INT : GL_UNSIGNED_INT_8_8_8_8_REV, lockBuffer.data());
    if (msaa.frame) gl.BindFramebuffer(GL_FRAMEBUFFER, msaa.frame);
    EndOverlay();
    FlipRows(lockBuffer.data(), static_cast<size_t>(width) * 4, static_cast<size_t>(height));
    DescribeSurface(pBitmap, depth ? kDepthFormat32 : backBufferFormat, lockBuffer.data(), width, height);
    lockedSurface = surface;
    lockForWrite = write;
    return true;
}

void GlRenderDevice::UnlockSurface(Surface surface) {
    if (lockedSurface != surface) return;
    lockedSurface = Surface::kNone;
    if (!lockForWrite) return;
    bool depth = surface == Surface::kDepth;
    if (depth && WriteLockedDepthAsPicture()) return;
    FlipRows(lockBuffer.data(), static_cast<size_t>(width) * 4, static_cast<size_t>(height));
    BeginOverlay();
    if (depth) {
        // Depth values reach the buffer only through the depth test, which must pass everywhere.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_ALWAYS);
        glDepthMask(GL_TRUE);
        glDepthRange(0.0, 1.0);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    } else if (backBufferFormat.alphaMask == 0) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    }
    gl.WindowPos2i(0, 0);
    glDrawPixels(width, height, depth ? GL_DEPTH_COMPONENT : GL_BGRA,
                 depth ? GL_UNSIGNED_INT : GL_UNSIGNED_INT_8_8_8_8_REV, lockBuffer.data());
    EndOverlay();
}

// Drawn as pixels, raw depth values pass through conversions that leave some of them one off in the last
// bit; a depth picture lands exactly.
bool GlRenderDevice::WriteLockedDepthAsPicture() {
    Bitmap b;
    DescribeSurface(&b, kDepthFormat32, lockBuffer.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    uint32_t picture = CreatePicture(&b, kPictureDepth);
    if (!picture) return false;
    const PictureRect all{0, 0, width, height};
    bool drawn = DrawPictures(0, picture, all, all);
    ReleasePicture(picture);
    return drawn;
}

bool GlRenderDevice::LockBackBuffer(Bitmap* pBitmap, bool write) { return LockSurface(pBitmap, write, Surface::kBack); }

void GlRenderDevice::UnlockBackBuffer() { UnlockSurface(Surface::kBack); }

bool GlRenderDevice::LockDepthBuffer(Bitmap* pBitmap, bool write) {
    return LockSurface(pBitmap, write, Surface::kDepth);
}

void GlRenderDevice::UnlockDepthBuffer() { UnlockSurface(Surface::kDepth); }

DeviceContext* GlRenderDevice::GetDC() {
    if (!glContext || dcOut) return nullptr;
    if (!pText) {
        pText = std::make_unique<GlTextContext>(this);
        if (!pText->Load()) {
            pText.reset();
            return nullptr;
        }
    }
    dcOut = true;
    pText->Begin();
    return pText.get();
}

void GlRenderDevice::ReleaseDC(DeviceContext* pDC) {
    if (!dcOut || pDC != pText.get()) return;
    pText->End();
    dcOut = false;
}

void GlRenderDevice::Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
    if (!glContext) return;
    GLbitfield mask = 0;
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_SCISSOR_BIT);
    // Clearing covers the viewport and ignores the write masks of the render states.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(viewport.x), height - static_cast<GLint>(viewport.y + viewport.height),
              static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
    if (flags & kClearTarget) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                     (argb >> 24) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & kClearZBuffer) {
        glDepthMask(GL_TRUE);
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & kClearStencil) && stencilBits > 0) {
        glStencilMask(0xFFFFFFFFu);
        glClearStencil(static_cast<GLint>(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask) glClear(mask);
    glPopAttrib();
}

}  // namespace render_gl

void CreateRenderDevice(RenderDevice** ppDevice) {
    if (ppDevice) *ppDevice = new render_gl::GlRenderDevice();
}
