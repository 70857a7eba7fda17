#pragma once
// The render device: everything the engine draws goes through this interface. State, primitive,
// blend and vertex-format numbers follow the fixed-function numbering the engine's data and scripts
// use (see the enums below); handles are 32-bit, 0 is none. The one device is created by
// CreateRenderDevice and reached through the global renderDevice (graphics/DisplayMode.h).

#include <cstdint>

#include "base/Math3D.h"
#include "device_api/Bitmap.h"
#include "device_api/DeviceContext.h"
#include "device_api/Vertex.h"

// ---- Records handed to the device ---------------------------------------------------------------

struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};
static_assert(sizeof(ColorValue) == 16);

enum LightType : uint32_t { kLightPoint = 1, kLightSpot = 2, kLightDirectional = 3 };

// A light source as the engine's objects own it (same layout as the original light record).
struct DeviceLight {
    uint32_t type = kLightPoint;
    ColorValue diffuse, specular, ambient;
    Vector3 position;
    Vector3 direction;  // the way the light travels
    float range = 0;
    float falloff = 0;
    float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    float theta = 0, phi = 0;  // spot inner and outer cone angles, radians
};
static_assert(sizeof(DeviceLight) == 104);

struct DeviceMaterial {
    ColorValue diffuse, ambient, specular, emissive;
    float power = 0;
};
static_assert(sizeof(DeviceMaterial) == 68);

struct Viewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;  // pixels, y down
    float minZ = 0, maxZ = 1;
};
static_assert(sizeof(Viewport) == 24);

// One display adapter; the device keeps them in a list and points at the one in use.
struct DisplayModeInfo {
    uint32_t width = 0, height = 0, bitsPerPixel = 0;
};
static_assert(sizeof(DisplayModeInfo) == 12);

enum AdapterLevel : int8_t { kAdapterSoftware = 0, kAdapterHardware = 1, kAdapterHardwareTnl = 2 };

struct AdapterInfo {
    AdapterInfo* next = nullptr;
    const char* name = "";
    int8_t level = kAdapterSoftware;  // AdapterLevel
    uint8_t windowed = 0;             // non-zero: can render into a window
    uint32_t numModes = 0;
    DisplayModeInfo* modes = nullptr;
};

// Maps camera coordinates (after worldToCamera) to screen pixels and depth:
// perspective: w = -1 / c.z; x = c.x * w * scaleX + offsetX; y = c.y * w * scaleY + offsetY;
//              z = c.z * scaleZ + offsetZ (linear in c.z);
// parallel:    x = c.x * scaleX + offsetX; y likewise; z = c.z * scaleZ + offsetZ.
struct ScreenMapping {
    float scaleX = 1, offsetX = 0;
    float scaleY = 1, offsetY = 0;
    float scaleZ = 1, offsetZ = 0;
};

// n . p + d >= 0 inside.
struct Plane {
    Vector3 n;
    float d = 0;
};

// ---- Numbers --------------------------------------------------------------------------------------

enum RenderStateType : uint32_t {
    kRsAntialias = 2,
    kRsZEnable = 7,
    kRsFillMode = 8,
    kRsShadeMode = 9,
    kRsZWriteEnable = 14,
    kRsAlphaTestEnable = 15,
    kRsLastPixel = 16,
    kRsSrcBlend = 19,
    kRsDestBlend = 20,
    kRsCullMode = 22,
    kRsZFunc = 23,
    kRsAlphaRef = 24,
    kRsAlphaFunc = 25,
    kRsDitherEnable = 26,
    kRsAlphaBlendEnable = 27,
    kRsFogEnable = 28,
    kRsSpecularEnable = 29,
    kRsFogColor = 34,
    kRsFogTableMode = 35,
    kRsFogStart = 36,    // value: the bits of a float
    kRsFogEnd = 37,      // value: the bits of a float
    kRsFogDensity = 38,  // value: the bits of a float
    kRsZBias = 47,
    kRsRangeFogEnable = 48,
    kRsStencilEnable = 52,
    kRsStencilFail = 53,
    kRsStencilZFail = 54,
    kRsStencilPass = 55,
    kRsStencilFunc = 56,
    kRsStencilRef = 57,
    kRsStencilMask = 58,
    kRsStencilWriteMask = 59,
    kRsTextureFactor = 60,
    kRsLighting = 137,
    kRsAmbient = 139,
    kRsFogVertexMode = 140,
    kRsColorVertex = 141,
    kRsLocalViewer = 142,
    kRsNormalizeNormals = 143,
    kRsDiffuseMaterialSource = 145,
    kRsSpecularMaterialSource = 146,
    kRsAmbientMaterialSource = 147,
    kRsEmissiveMaterialSource = 148,
    kRsMax = 256,
};

enum TextureStageStateType : uint32_t {
    kTssColorOp = 1,
    kTssColorArg1 = 2,
    kTssColorArg2 = 3,
    kTssAlphaOp = 4,
    kTssAlphaArg1 = 5,
    kTssAlphaArg2 = 6,
    kTssTexCoordIndex = 11,
    kTssAddress = 12,
    kTssAddressU = 13,
    kTssAddressV = 14,
    kTssBorderColor = 15,
    kTssMagFilter = 16,
    kTssMinFilter = 17,
    kTssMipFilter = 18,
    kTssMipMapLodBias = 19,
    kTssMaxMipLevel = 20,
    kTssMaxAnisotropy = 21,
    kTssMax = 32,
};

enum TextureOp : uint32_t {
    kTopDisable = 1,
    kTopSelectArg1 = 2,
    kTopSelectArg2 = 3,
    kTopModulate = 4,
    kTopModulate2x = 5,
    kTopModulate4x = 6,
    kTopAdd = 7,
    kTopAddSigned = 8,
    kTopAddSigned2x = 9,
    kTopSubtract = 10,
    kTopAddSmooth = 11,
    kTopBlendDiffuseAlpha = 12,
    kTopBlendTextureAlpha = 13,
    kTopBlendFactorAlpha = 14,
    kTopBlendCurrentAlpha = 16,
};

enum TextureArg : uint32_t {
    kTaDiffuse = 0,
    kTaCurrent = 1,
    kTaTexture = 2,
    kTaTFactor = 3,
    kTaSpecular = 4,
    kTaSelectMask = 0x0F,
    kTaComplement = 0x10,
    kTaAlphaReplicate = 0x20,
};

enum TextureFilter : uint32_t {
    kFilterPoint = 1,  // min and mag
    kFilterLinear = 2,
    kMipNone = 1,
    kMipPoint = 2,
    kMipLinear = 3,
};

enum TextureAddress : uint32_t { kAddressWrap = 1, kAddressMirror = 2, kAddressClamp = 3, kAddressBorder = 4 };

enum BlendFactor : uint32_t {
    kBlendZero = 1,
    kBlendOne = 2,
    kBlendSrcColor = 3,
    kBlendInvSrcColor = 4,
    kBlendSrcAlpha = 5,
    kBlendInvSrcAlpha = 6,
    kBlendDestAlpha = 7,
    kBlendInvDestAlpha = 8,
    kBlendDestColor = 9,
    kBlendInvDestColor = 10,
    kBlendSrcAlphaSat = 11,
    kBlendBothSrcAlpha = 12,
    kBlendBothInvSrcAlpha = 13,
};

enum CompareFunc : uint32_t {
    kCmpNever = 1,
    kCmpLess = 2,
    kCmpEqual = 3,
    kCmpLessEqual = 4,
    kCmpGreater = 5,
    kCmpNotEqual = 6,
    kCmpGreaterEqual = 7,
    kCmpAlways = 8,
};

enum CullMode : uint32_t { kCullNone = 1, kCullClockwise = 2, kCullCounterClockwise = 3 };
enum FogMode : uint32_t { kFogNone = 0, kFogExp = 1, kFogExp2 = 2, kFogLinear = 3 };
enum ShadeMode : uint32_t { kShadeFlat = 1, kShadeGouraud = 2 };
enum FillMode : uint32_t { kFillPoint = 1, kFillWireframe = 2, kFillSolid = 3 };

enum StencilOp : uint32_t {
    kStencilKeep = 1,
    kStencilZero = 2,
    kStencilReplace = 3,
    kStencilIncrSat = 4,
    kStencilDecrSat = 5,
    kStencilInvert = 6,
    kStencilIncr = 7,
    kStencilDecr = 8,
};

enum MaterialSource : uint32_t { kMaterialSourceMaterial = 0, kMaterialSourceColor1 = 1, kMaterialSourceColor2 = 2 };

enum PrimitiveType : uint32_t {
    kPrimPointList = 1,
    kPrimLineList = 2,
    kPrimLineStrip = 3,
    kPrimTriangleList = 4,
    kPrimTriangleStrip = 5,
    kPrimTriangleFan = 6,
};

enum ClearFlags : uint32_t { kClearTarget = 1, kClearZBuffer = 2, kClearStencil = 4 };

// SetDisplayMode flags.
enum DisplayModeFlags : uint32_t { kModeStencil = 1, kModeAntialias = 4 };

enum TransformState : uint32_t { kTransformWorld = 1, kTransformView = 2, kTransformProjection = 3 };

// Capability bits.
inline constexpr uint32_t kRasterCapsAntialiasSortIndependent = 0x800;
inline constexpr uint32_t kTextureFilterCapsLinearMip = 0x20020;

// ---- Interfaces handed out by GetInterface ---------------------------------------------------------

enum DeviceInterfaceId : uint32_t {
    kInterfaceGammaControl = 1,  // GammaControl: the display's gamma ramp
    kInterfaceTransforms = 2,    // DeviceTransforms: raw transforms and vertex processing
    kInterfacePictures = 3,      // DevicePictures: pictures kept by the device, drawn with their depth
};

class GammaControl {
public:
    virtual ~GammaControl() = default;
    // 3 x 256 entries, red, green, blue; flags unused (0).
    virtual bool SetGammaRamp(uint32_t flags, const uint16_t ramp[768]) = 0;
    virtual bool GetGammaRamp(uint16_t ramp[768]) = 0;
    virtual void Release() = 0;
};

// A transformed point: screen x, y in pixels, depth z as the device writes it, reciprocal w.
struct ScreenVertex {
    float x = 0, y = 0, z = 0, rhw = 0;
};

class DeviceTransforms {
public:
    virtual ~DeviceTransforms() = default;
    // Row-vector 4x4 matrices (p' = p * M); a projection maps depth to 0..1 (near..far) after the
    // divide. They stand until the next SetProjection, SetView or SetWorldMatrix replaces them.
    virtual bool SetTransform(uint32_t state, const Matrix4* pMatrix) = 0;
    virtual bool GetTransform(uint32_t state, Matrix4* pMatrix) = 0;
    // Transforms points exactly as drawing would (world, view, projection, viewport): the depth it
    // answers is the value the depth test sees.
    virtual bool ProcessVertices(const Vector3* pIn, ScreenVertex* pOut, uint32_t count) = 0;
    virtual void Release() = 0;
};

// A rectangle of pixels, y down.
struct PictureRect {
    int32_t x = 0, y = 0, width = 0, height = 0;

    bool operator==(const PictureRect&) const = default;
};

enum PictureKind : uint32_t {
    kPictureColour = 0,  // pixels in a format textures take
    kPictureDepth = 1,   // raw depth-buffer values in the format a depth-buffer lock lends (16 or 32 bits)
};

// Pictures the device keeps for drawing every frame, sent once and again only where they change. A draw
// puts a colour picture and a depth picture into the frame together, as one quad that writes them as they
// stand (no depth test, blending, fog or stencil): what writing them through the surface locks does,
// without reading the buffers back and sending them whole each frame.
class DevicePictures {
public:
    virtual ~DevicePictures() = default;
    // A picture of the bitmap's size holding its pixels; 0 when the device cannot keep it (size, format).
    // Handles are never given out twice, not even by a later device: one that outlived its device is unknown.
    virtual uint32_t CreatePicture(const Bitmap* pBitmap, uint32_t kind) = 0;
    // Sends a rectangle of the bitmap (the picture's size and format) again. False for an unknown handle.
    virtual bool UpdatePicture(uint32_t handle, const Bitmap* pBitmap, const PictureRect& rect) = 0;
    // Draws the source rectangle of the pictures (colour, depth; either 0 for none) onto the target rectangle
    // of the screen, scaled as the engine's bitmap scaling picks pixels: target pixel i shows source pixel
    // (i * floor(65536 * source width / target width)) >> 16, rows alike. False, and nothing drawn, for an
    // unknown handle (a mode set releases every picture) or a rectangle outside its picture or the screen.
    virtual bool DrawPictures(uint32_t colour, uint32_t depth, const PictureRect& source,
                              const PictureRect& target) = 0;
    virtual void ReleasePicture(uint32_t handle) = 0;
    virtual void Release() = 0;
};

// ---- The device -----------------------------------------------------------------------------------

class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    virtual void Release() = 0;
    virtual bool Init() = 0;
    // window: the opaque native window of platform/window. mode < 0: windowed. Answers 0 when done;
    // any other value is a refusal, and the device keeps its previous mode and resources.
    virtual int32_t SetDisplayMode(void* window, AdapterInfo* pAdapterInfo, int32_t mode, uint32_t flags) = 0;
    // For a display that cannot switch to a mode: the window takes the desktop's full screen at the
    // desktop's own mode, and frames of width x height are shown in it scaled, their aspect kept, with
    // black bars (a Letterbox). To the engine the device is one of that size: viewports, surface locks
    // and screenshots are in the frame's pixels. mode stays -1, scaled is set. The adapter must render
    // into windows. Answers as SetDisplayMode.
    virtual int32_t SetScaledDisplayMode(void* window, AdapterInfo* pAdapterInfo, int32_t width, int32_t height,
                                         uint32_t flags) = 0;
    virtual bool GetInterface(uint32_t id, void** ppInterface) = 0;
    virtual void WindowResized(int32_t width, int32_t height) = 0;
    virtual void WindowMoved(int32_t x, int32_t y) = 0;
    // 0: ready; 8: ready after the surfaces were lost (resources restored); other: do not draw.
    virtual int32_t CheckDevice() = 0;
    virtual void Present(bool waitVsync) = 0;

    // Lends level 0 of a surface: pixels top row first. Write: the changes go back on Unlock.
    virtual bool LockBackBuffer(Bitmap* pBitmap, bool write) = 0;
    virtual void UnlockBackBuffer() = 0;
    virtual bool LockDepthBuffer(Bitmap* pBitmap, bool write) = 0;
    virtual void UnlockDepthBuffer() = 0;
    virtual DeviceContext* GetDC() = 0;
    virtual void ReleaseDC(DeviceContext* pDC) = 0;

    virtual void Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) = 0;
    virtual bool BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual void SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual void SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) = 0;
    virtual void SetViewport(const Viewport* pViewport) = 0;
    // The camera space has its origin on the projection window, z pointing back at the eye. The
    // window spans left..right, bottom..top at z = nearZ; farZ is the far clip plane; eye is the
    // centre of projection (parallel: the direction of projection).
    virtual void SetProjection(bool parallel, float left, float bottom, float right, float top, float nearZ, float farZ,
                               const Vector3* pEye) = 0;
    // direction is the camera's z axis (from the window back towards the eye).
    virtual void SetView(const Vector3* pPosition, const Vector3* pDirection, const Vector3* pUp) = 0;
    virtual void SetWorldMatrix(const Matrix4x3* pMatrix) = 0;
    virtual void UpdateWorldToScreen() = 0;  // worldToCamera = projection * view * world
    virtual void UpdateScreenToWorld() = 0;  // cameraToWorld = its inverse
    virtual void UpdateFrustumPlanes() = 0;  // planes in the world matrix's space
    // 0: the box (in the world matrix's space) is outside the view; 1: partly inside; 2: inside.
    virtual int32_t TestBox(const Vector3* pMin, const Vector3* pMax, uint32_t flags) = 0;
    virtual void LoadTransform(uint32_t state, const Matrix4x3* pMatrix) = 0;
    virtual void SetMaterial(const DeviceMaterial* pMaterial) = 0;
    virtual void SetLight(uint32_t index, const DeviceLight* pLight) = 0;
    virtual void LightEnable(uint32_t index, bool enable) = 0;

    virtual uint32_t CreateVertexBuffer(uint32_t fvf, uint32_t count, uint32_t stride) = 0;
    virtual void ReleaseVertexBuffer(uint32_t handle) = 0;
    // Hands out the next free range of count vertices and its first index; null when the buffer
    // cannot hold count vertices.
    virtual void* LockVertexBuffer(uint32_t handle, int32_t* pFirst, uint32_t count) = 0;
    virtual void UnlockVertexBuffer(uint32_t handle) = 0;
    virtual void DrawPrimitive(uint32_t type, uint32_t buffer, uint32_t first, uint32_t count) = 0;
    virtual void DrawIndexedPrimitive(uint32_t type, uint32_t buffer, uint32_t first, uint32_t count,
                                      const uint16_t* pIndices, uint32_t numIndices) = 0;

    // levels: -1 all the bitmap has (a single level gets a generated chain); caps: unused.
    virtual uint32_t CreateTexture(uint32_t flags, const Bitmap* pBitmap, int32_t levels, uint32_t caps) = 0;
    virtual void ReleaseTexture(uint32_t handle) = 0;
    virtual void EvictTextures() = 0;
    virtual void SetTexture(uint32_t stage, uint32_t handle) = 0;
    // Uploads the texture's pixels again from the copy the device keeps.
    virtual void RefreshTexture(uint32_t handle) = 0;
    virtual bool LockTexture(uint32_t handle, Bitmap* pBitmap, bool write) = 0;
    virtual void UnlockTexture(uint32_t handle) = 0;

    // ---- State the engine reads (the device keeps it current) ----
    void* window = nullptr;
    int32_t width = 0, height = 0;
    PixelFormat backBufferFormat;
    int32_t depthBits = 0, stencilBits = 0;
    AdapterInfo* pAdapterList = nullptr;
    AdapterInfo* pAdapter = nullptr;  // current adapter, null before a mode is set
    int32_t mode = -1;                // index into pAdapter->modes; < 0 windowed
    uint8_t scaled = 0;               // non-zero: the frame is shown scaled on the desktop (SetScaledDisplayMode)
    // Non-zero: the device draws on the CPU (a software rasteriser), testing depth before it shades: a pixel
    // hidden by what is already drawn costs it little.
    uint8_t softwareRasterizer = 0;
    uint32_t rasterCaps = 0;
    uint32_t textureFilterCaps = 0;
    uint32_t maxActiveLights = 0;
    uint32_t numTextureFormats = 0;
    const PixelFormat* pTextureFormats = nullptr;
    Viewport viewport;
    ScreenMapping screen;
    int32_t parallel = 0;  // of the last SetProjection
    float nearValue = 0;   // camera-space z of the near plane after the projection (far is -1)
    Matrix4x3 projection;  // camera space -> normalised space (x, y scaled by -z when perspective)
    Matrix4x3 view;        // world -> camera space
    Matrix4x3 world;
    Matrix4x3 worldToCamera;  // projection * view * world
    Matrix4x3 cameraToWorld;
    Plane frustum[6];
};

// Fills *ppDevice with a new device, or null.
void CreateRenderDevice(RenderDevice** ppDevice);

// Asks the window system for the surfaces the device needs (depth, stencil, colour depth, GL version).
// Call it before the main window is created: some window systems fix a window's surfaces then.
void PrepareDeviceWindow();
