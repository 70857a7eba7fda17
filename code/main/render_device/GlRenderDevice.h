#pragma once
// The render device over OpenGL 2.1 (compatibility profile): fixed-function state maps one to one onto
// the device's render states, texture stages, lights, materials and fog.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "device_api/RenderDevice.h"
#include "render_device/GlFunctions.h"

struct SDL_Window;

namespace render_gl {

class GlTextContext;

struct VertexLayout {
    uint32_t fvf = 0;
    uint32_t stride = 0;
    int32_t positionSize = 0;  // 3 or 4 floats (4: pre-transformed)
    int32_t normalOffset = -1, diffuseOffset = -1, specularOffset = -1;
    int32_t numTexSets = 0;
    int32_t texOffset[8] = {};
};
// False for a vertex format the device cannot draw, or a stride smaller than the format.
bool MakeVertexLayout(uint32_t fvf, uint32_t stride, VertexLayout* pLayout);

// True for an OpenGL renderer string naming one of Mesa's software rasterizers (llvmpipe, softpipe, swrast),
// which fill every fragment on the processor: there, filtering between two mip levels doubles the texture
// work of the ground, the costliest pass, and the device offers filtering within the nearest level only.
bool SoftwareRasterizer(const char* renderer);

struct VertexBuffer {
    VertexLayout layout;
    uint32_t capacity = 0;
    uint32_t next = 0;
    bool locked = false;
    std::vector<uint8_t> data;
};

struct Texture {
    GLuint name = 0;
    uint32_t width = 0, height = 0;
    uint32_t numLevels = 1;
    bool blockCompressed = false;
    bool generatedMips = false;
    GLint internalFormat = 0;  // of the levels made from level 0
    bool hasAlpha = false;
    // Sampler state last applied to this texture object.
    uint32_t minFilter = 0, magFilter = 0, mipFilter = 0, addressU = 0, addressV = 0;
    std::vector<uint8_t> lockCopy;  // level 0 while locked
    bool lockedForWrite = false;
};

// How a bitmap's pixels go up: GL's format, type and internal format, or through the generic converter to
// 32-bit BGRA.
struct UploadFormat {
    GLenum format = 0, type = 0;
    GLint internalFormat = 0;
    bool convert = false;
};
UploadFormat ChooseUpload(const PixelFormat& f);
// width x height pixels of a level to tightly packed 32-bit BGRA.
void ConvertLevel(const Bitmap& b, const BitmapLevel& level, uint32_t w, uint32_t h, std::vector<uint8_t>* pOut);

// A picture kept for drawing with its depth (DevicePictures).
struct Picture {
    GLuint name = 0;
    uint32_t width = 0, height = 0;
    bool depth = false;
    PixelFormat format;  // of the bitmaps it is sent from
    UploadFormat upload;
};

struct LightSlot {
    DeviceLight light;
    bool enabled = false;
};

class GlRenderDevice final : public RenderDevice {
public:
    GlRenderDevice();
    ~GlRenderDevice() override;

    void Release() override;
    bool Init() override;
    int32_t SetDisplayMode(void* window, AdapterInfo* pAdapterInfo, int32_t mode, uint32_t flags) override;
    int32_t SetScaledDisplayMode(void* window, AdapterInfo* pAdapterInfo, int32_t width, int32_t height,
                                 uint32_t flags) override;
    bool GetInterface(uint32_t id, void** ppInterface) override;
    void WindowResized(int32_t w, int32_t h) override;
    void WindowMoved(int32_t x, int32_t y) override;
    int32_t CheckDevice() override;
    void Present(bool waitVsync) override;
    bool LockBackBuffer(Bitmap* pBitmap, bool write) override;
    void UnlockBackBuffer() override;
    bool LockDepthBuffer(Bitmap* pBitmap, bool write) override;
    void UnlockDepthBuffer() override;
    DeviceContext* GetDC() override;
    void ReleaseDC(DeviceContext* pDC) override;
    void Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override;
    bool BeginScene() override;
    void EndScene() override;
    void SetRenderState(uint32_t state, uint32_t value) override;
    void SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) override;
    void SetViewport(const Viewport* pViewport) override;
    void SetProjection(bool isParallel, float left, float bottom, float right, float top, float nearZ, float farZ,
                       const Vector3* pEye) override;
    void SetView(const Vector3* pPosition, const Vector3* pDirection, const Vector3* pUp) override;
    void SetWorldMatrix(const Matrix4x3* pMatrix) override;
    void UpdateWorldToScreen() override;
    void UpdateScreenToWorld() override;
    void UpdateFrustumPlanes() override;
    int32_t TestBox(const Vector3* pMin, const Vector3* pMax, uint32_t flags) override;
    void LoadTransform(uint32_t state, const Matrix4x3* pMatrix) override;
    void SetMaterial(const DeviceMaterial* pMaterial) override;
    void SetLight(uint32_t index, const DeviceLight* pLight) override;
    void LightEnable(uint32_t index, bool enable) override;
    uint32_t CreateVertexBuffer(uint32_t fvf, uint32_t count, uint32_t stride) override;
    void ReleaseVertexBuffer(uint32_t handle) override;
    void* LockVertexBuffer(uint32_t handle, int32_t* pFirst, uint32_t count) override;
    void UnlockVertexBuffer(uint32_t handle) override;
    void DrawPrimitive(uint32_t type, uint32_t buffer, uint32_t first, uint32_t count) override;
    void DrawIndexedPrimitive(uint32_t type, uint32_t buffer, uint32_t first, uint32_t count, const uint16_t* pIndices,
                              uint32_t numIndices) override;
    uint32_t CreateTexture(uint32_t flags, const Bitmap* pBitmap, int32_t levels, uint32_t caps) override;
    void ReleaseTexture(uint32_t handle) override;
    void EvictTextures() override;
    void SetTexture(uint32_t stage, uint32_t handle) override;
    void RefreshTexture(uint32_t handle) override;
    bool LockTexture(uint32_t handle, Bitmap* pBitmap, bool write) override;
    void UnlockTexture(uint32_t handle) override;

    // For the device's own helpers (text context, transforms object).
    const GlFunctions& Gl() const { return gl; }
    bool SetRawTransform(uint32_t state, const Matrix4* pMatrix);
    bool GetRawTransform(uint32_t state, Matrix4* pMatrix) const;
    bool ProcessVertices(const Vector3* pIn, ScreenVertex* pOut, uint32_t count);
    uint32_t CreatePicture(const Bitmap* pBitmap, uint32_t kind);
    bool UpdatePicture(uint32_t handle, const Bitmap* pBitmap, const PictureRect& rect);
    bool DrawPictures(uint32_t colour, uint32_t depth, const PictureRect& source, const PictureRect& target);
    void ReleasePicture(uint32_t handle);
    bool SetGammaRamp(const uint16_t ramp[768]);
    void GetGammaRamp(uint16_t ramp[768]) const;
    // Puts GL into pixel coordinates (y down) for drawing outside the device's state; RestoreState undoes it.
    void BeginOverlay();
    void EndOverlay();
    // How Present waits: 0 uncapped (headless), 1 for the display's refresh, -1 adaptive (late frames at once).
    int PresentInterval() const { return swapInterval; }

    static constexpr int kNumStages = 2;

private:
    struct StageState {
        std::array<uint32_t, kTssMax> value{};
        uint32_t texture = 0;
    };

    bool CreateContext(SDL_Window* pWindow);
    bool KnowsAdapter(const AdapterInfo* pAdapterInfo) const;
    // Makes the window the one drawn into: a new context for a new window, else the old resources go.
    bool TakeWindow(SDL_Window* pWindow);
    // The rest of a mode set, once the window and the frame's size are settled.
    void FinishModeSet(uint32_t flags);
    void BuildAdapters();
    void ReleaseResources();
    void ResetStates();
    void ApplyRenderState(uint32_t state, uint32_t value);
    void ApplyDepth();
    void ApplyBlend();
    void ApplyStencil();
    void ApplyFog();
    void ApplyColorMaterial();
    void ApplyMaterial();
    void ApplyStage(uint32_t stage);
    void ApplySampler(uint32_t stage, Texture* pTexture);
    void UploadLights();
    void UpdateScreenMapping();
    void LoadMatrices();
    bool PrepareDraw(uint32_t type, uint32_t bufferHandle, uint32_t first, uint32_t count);
    void BindArrays(VertexBuffer* pBuffer);
    Texture* FindTexture(uint32_t handle);
    VertexBuffer* FindBuffer(uint32_t handle);
    void ApplyGammaPass();
    void RefreshDrawableSize();
    void SetPresentInterval();
    void LimitFramesInFlight();

    GlFunctions gl;
    SDL_Window* pSdlWindow = nullptr;
    void* glContext = nullptr;
    int swapInterval = 0;
    // No real display: the swap presents nothing, so Present must hand the frame to the driver itself.
    bool headless = false;
    // Marks the end of the frame last presented: the next Present waits for it.
    GLsync lastFrameFence = nullptr;

    // Full-screen antialiasing: frames are drawn into a multisampled framebuffer, resolved into the
    // window's on Present; surface locks read a resolved copy. frame 0: drawing goes to the window.
    struct MultisampleTarget {
        GLuint frame = 0, colour = 0, depth = 0;
        GLuint resolveFrame = 0, resolveColour = 0, resolveDepth = 0;
        bool alpha = false;
    };
    MultisampleTarget msaa;
    bool CreateMultisampleTarget(bool alpha);
    void DestroyMultisampleTarget();
    // Copies the multisampled frame's buffers in mask, resolved, into target (0: the window).
    void ResolveMultisample(GLuint target, GLbitfield mask);

    // A scaled mode draws into a frame of the mode's size (when antialiased, its resolved pixels are
    // copied there), which Present shows scaled in the window.
    struct FrameTarget {
        GLuint frame = 0, colour = 0, depth = 0;
    };
    FrameTarget scaledFrame;
    bool MakeFrame(GLsizei samples, bool alpha, GLuint* pFrame, GLuint* pColour, GLuint* pDepth);
    void DestroyScaledFrame();
    // The framebuffer drawing goes to: 0 is the window.
    GLuint DrawFrame() const { return msaa.frame ? msaa.frame : scaledFrame.frame; }
    // Copies the buffers in mask from one framebuffer's whole frame into a rectangle of another (GL's
    // coordinates, y up), past the scissor test and the write masks.
    void BlitFrame(GLuint from, GLuint to, GLint x0, GLint y0, GLint x1, GLint y1, GLbitfield mask, GLenum filter);
    void ShowScaledFrame();
    // A full-screen mode whose window the system gave another size than the mode's (a display that keeps
    // its own mode, a window manager that forces the size) is drawn into a frame of the mode's size and shown
    // scaled like a scaled mode; once the window has the mode's size again it is drawn into directly.
    void FollowFullScreenWindow();

    std::vector<std::unique_ptr<AdapterInfo>> adapters;
    std::vector<DisplayModeInfo> modeList;
    std::array<PixelFormat, 9> textureFormats{};

    std::array<uint32_t, kRsMax> rs{};
    std::array<StageState, kNumStages> stages{};
    DeviceMaterial material;
    std::unordered_map<uint32_t, LightSlot> lights;
    bool lightsDirty = true;
    int numGlLights = 8;
    bool vertexHasDiffuse = true;  // of the last vertex format drawn
    bool colorMaterialPretransformed = false;
    std::vector<uint32_t> indexScratch;
    GLenum colorMaterialTrack = 0;
    std::array<bool, kNumStages> stageDirty{};
    std::array<Texture*, kNumStages> stageTexture{};  // texture GL samples on each unit, or null

    // Transforms as GL uses them (row-vector layout). projectionGl maps camera space to GL's clip space
    // without the half-pixel shift, which LoadMatrices adds for the viewport.
    Matrix4 worldGl, viewGl, projectionGl;
    Matrix4 rawProjection;  // as last given to SetTransform, depth 0..1
    bool frustumDirty = true;
    // worldToCamera and cameraToWorld as last formed: each is formed again only after the world, view or
    // projection changed, however often the engine asks for it in between.
    bool worldToCameraDirty = true;
    bool cameraToWorldDirty = true;
    bool pretransformedMode = false;  // GL currently set up for screen-space vertices
    bool matricesDirty = true;
    // worldGl is formed from world: set false wherever worldGl is given by other means, so that setting the
    // same world matrix again may be skipped only while it would change nothing.
    bool worldGlFromWorld = false;

    std::unordered_map<uint32_t, VertexBuffer> vertexBuffers;
    std::unordered_map<uint32_t, Texture> textures;
    uint32_t nextHandle = 1;  // handles never repeat, so a stale handle never finds a new object
    uint32_t boundArrays = 0;
    bool arraysValid = false;

    enum class Surface { kNone, kBack, kDepth };
    bool LockSurface(Bitmap* pBitmap, bool write, Surface surface);
    void UnlockSurface(Surface surface);
    bool WriteLockedDepthAsPicture();
    std::vector<uint8_t> lockBuffer;
    Surface lockedSurface = Surface::kNone;
    bool lockForWrite = false;

    // Pictures and the two programs that draw them: one for pictures shown at their size, one that picks
    // the pixels of a scaled picture exactly as the engine's bitmap scaling does.
    struct PictureProgram {
        GLuint program = 0;
        GLint sizes = -1, mapX = -1, mapY = -1, origin = -1;
    };
    std::unordered_map<uint32_t, Picture> pictures;
    std::array<PictureProgram, 2> pictureProgram{};
    bool pictureProgramsFailed = false;
    Picture* FindPicture(uint32_t handle);
    bool SendPictureRect(const Picture& picture, const Bitmap& b, const PictureRect& rect);
    const PictureProgram* GetPictureProgram(bool scaled);
    void ReleasePictures();

    std::array<uint16_t, 768> gammaRamp{};
    bool gammaIdentity = true;
    std::vector<uint8_t> gammaFrame;

    std::unique_ptr<GlTextContext> pText;
    bool dcOut = false;

    class GammaObject;
    class TransformsObject;
    class PicturesObject;
    std::unique_ptr<GammaControl> pGamma;
    std::unique_ptr<DeviceTransforms> pTransforms;
    std::unique_ptr<DevicePictures> pPictures;
};

}  // namespace render_gl
