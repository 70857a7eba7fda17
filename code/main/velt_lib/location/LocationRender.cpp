// The location's drawing: the render passes, the shadows, the editor overlay and the map picture.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/AppState.h"
#include "foundation/GameFileWriter.h"
#include "foundation/Local.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/StringStream.h"
#include "graphics/Background.h"
#include "graphics/BitmapFile.h"
#include "graphics/BitmapOps.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawGlobals.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "location/DebugLayers.h"
#include "location/EditorPanels.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location/PlacedObject.h"

namespace {

constexpr uint32_t kPickedTint = 0xFF0000FF, kGroupTint = 0xFF0099BB, kCurrentTint = 0xFFFF0000;
constexpr uint32_t kGroupImageClear = 0xFF548472;

uint32_t FloatState(float value) { return std::bit_cast<uint32_t>(value); }

int SelectionOf(const SceneObject* object) { return object->IsSelected(); }
int SelectionOf(const PlacedObject* object) { return object->SelectionState(); }

// The stencil states the shadow passes share: every pixel drawn counts, the depth test decides nothing
// beyond whether it is drawn.
void BeginShadowStencil(RenderDevice* device, uint32_t passOp) {
    device->SetRenderState(kRsStencilEnable, 1);
    device->SetRenderState(kRsShadeMode, kShadeFlat);
    device->SetRenderState(kRsStencilFunc, kCmpAlways);
    device->SetRenderState(kRsStencilZFail, kStencilKeep);
    device->SetRenderState(kRsStencilFail, kStencilKeep);
    device->SetRenderState(kRsStencilRef, 1);
    device->SetRenderState(kRsStencilMask, 0xFFFFFFFF);
    device->SetRenderState(kRsStencilWriteMask, 0xFFFFFFFF);
    device->SetRenderState(kRsStencilPass, passOp);
}

void EndShadowStencil(RenderDevice* device) {
    device->SetRenderState(kRsCullMode, kCullNone);
    device->SetRenderState(kRsShadeMode, kShadeGouraud);
    device->SetRenderState(kRsStencilEnable, 0);
}

// Grows rect round the window pixels (y down) that anything drawn inside the world box can cover under the
// current camera and world matrix, a pixel wider all round for rounding. False when a corner is not in front
// of the eye: the box's picture then has no bounds the corners could give.
bool GrowByBoxPixels(RenderDevice* device, const Vector3& lo, const Vector3& hi, ScreenRect* rect) {
    Vector3 corners[8];
    BoxCorners(&lo, &hi, corners, true);
    const Viewport& v = device->viewport;
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    for (const Vector3& c : corners) {
        float x = c.x, y = c.y;
        if (device->parallel == 0) {
            // The camera looks down its negative z.
            if (!(c.z < 0)) return false;
            x /= -c.z;
            y /= -c.z;
        }
        // (x, y) is now the point's place in the projection's square from -1 to 1; the viewport makes it a
        // pixel (the device's screen mapping is the whole window's while the margins inset the picture).
        const float px = static_cast<float>(v.x) + (x + 1) * 0.5f * static_cast<float>(v.width);
        const float py = static_cast<float>(v.y) + (1 - y) * 0.5f * static_cast<float>(v.height);
        if (!std::isfinite(px) || !std::isfinite(py)) return false;
        left = std::min(left, px), right = std::max(right, px);
        top = std::min(top, py), bottom = std::max(bottom, py);
    }
    const auto pixel = [](float f) { return static_cast<int32_t>(std::clamp(f, -1e6f, 1e6f)); };
    rect->left = std::min(rect->left, pixel(std::floor(left)) - 1);
    rect->top = std::min(rect->top, pixel(std::floor(top)) - 1);
    rect->right = std::max(rect->right, pixel(std::ceil(right)) + 1);
    rect->bottom = std::max(rect->bottom, pixel(std::ceil(bottom)) + 1);
    return true;
}

}  // namespace

template <typename Object>
void Location::DrawObjectList(const std::vector<Object*>& list, int pass, bool backwards) {
    const bool editor = EditorEnabled();
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Object* object = list[backwards ? n - 1 - i : i];
        objectLights.Apply(object);
        if (!editor) {
            object->Render(pass, 0);
        } else if (int state = SelectionOf(object); state != 0) {
            if (placed.mapImageMode)
                object->Render(pass, 0);
            else if (state == 1 || state == 2)
                object->Render(pass, state == 1 ? kPickedTint : kGroupTint);
        } else if (!placed.groupImageMode) {
            const bool current = object == CurrentObject();
            // The guides go with the held object in the list it is drawn from: opaque forward, transparent
            // backward.
            if (current && placed.heldObject && object->IsTransparent() == backwards) DrawHeldObjectGuides();
            object->Render(pass, current && !placed.heldPlaceable ? kCurrentTint : 0);
        }
        if (!backwards && showBounds && pass == 0) object->DrawBounds();
    }
    if (renderDevice) renderDevice->SetWorldMatrix(nullptr);
}

template void Location::DrawObjectList(const std::vector<SceneObject*>&, int, bool);
template void Location::DrawObjectList(const std::vector<PlacedObject*>&, int, bool);

void Location::DrawHeldObjectGuides() {
    const SceneObject* current = CurrentObject();
    Vector3 at;
    if (!renderDevice || !current || !(current->familyFlags & kFamilyLocationObject) ||
        !static_cast<const PlacedObject*>(current)->GuidePoint(&at))
        return;
    renderDevice->SetWorldMatrix(nullptr);
    const Vector3 top{at.x, 1000, at.z}, bottom{at.x, -1000, at.z};
    DrawLine3D(&bottom, &top, 0xFFFFFFFF);
    SetBlendingString("sa 1-sa");
    SetRenderStateString("zw1 zf1");
    renderDevice->SetTexture(0, 0);
    const Vector3 ground{at.x, 0, at.z};
    DrawMarker3D(&at, 0xFFFF0000, 100);
    DrawMarker3D(&ground, 0xFFFFFF00, 100);
}

void Location::DrawShadowVolumes() {
    RenderDevice* device = renderDevice;
    shadowsAnywhere = true;
    if (!device) return;
    BeginShadowStencil(device, kStencilIncr);
    device->SetRenderState(kRsCullMode, kCullCounterClockwise);
    for (SceneObject* object : lists.renderList) object->RenderShadowVolume(false, 0);
    device->SetRenderState(kRsStencilPass, kStencilDecr);
    device->SetRenderState(kRsCullMode, kCullClockwise);
    for (SceneObject* object : lists.renderList) object->RenderShadowVolume(true, 1);
    EndShadowStencil(device);
}

void Location::DrawShadowsStencil() {
    RenderDevice* device = renderDevice;
    shadowsAnywhere = true;
    if (!device) return;
    BeginShadowStencil(device, kStencilIncr);
    for (SceneObject* object : lists.renderList) object->RenderShadow(0);
    EndShadowStencil(device);
    // Where they can have marked the stencil, under the camera and world matrix they were drawn with.
    shadowPixels = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const SceneObject* object : lists.renderList) {
        Vector3 lo, hi;
        const SceneObject::ShadowReach reach = object->ShadowBox(&lo, &hi);
        if (reach == SceneObject::ShadowReach::kAnywhere ||
            (reach == SceneObject::ShadowReach::kBox && !GrowByBoxPixels(device, lo, hi, &shadowPixels)))
            return;
    }
    shadowsAnywhere = false;
}

void Location::DrawShadowsFlat() {
    for (SceneObject* object : lists.renderList) object->RenderShadow(vertexColor);
}

void Location::DrawShadowOverlay() {
    RenderDevice* device = renderDevice;
    if (!device) return;
    device->SetTexture(0, 0);
    // The whole screen, or only the pixels the shadows can have marked (a software rasteriser would otherwise
    // test every pixel's stencil each frame); in the overlay's coordinates y runs up from the bottom.
    const auto width = static_cast<float>(GetScreenWidth()), height = static_cast<float>(GetScreenHeight());
    Vector3 corner{0, 0, 0};
    float w = width, h = height;
    if (!shadowsAnywhere) {
        const float left = std::max(0.0f, static_cast<float>(shadowPixels.left));
        const float right = std::min(width, static_cast<float>(shadowPixels.right));
        const float top = std::max(0.0f, static_cast<float>(shadowPixels.top));
        const float bottom = std::min(height, static_cast<float>(shadowPixels.bottom));
        if (right <= left || bottom <= top) return;
        corner = {left, height - bottom, 0};
        w = right - left;
        h = bottom - top;
    }
    device->SetRenderState(kRsStencilEnable, 1);
    device->SetRenderState(kRsStencilRef, 1);
    device->SetRenderState(kRsStencilFunc, kCmpLessEqual);
    device->SetRenderState(kRsStencilPass, kStencilKeep);
    DrawQuad3D(&corner, w, h, shadowOverlayColor, nullptr);
    device->SetRenderState(kRsStencilEnable, 0);
}

void Location::Render() {
    RenderDevice* device = renderDevice;
    // Until this frame's shadows say where they are, the overlay darkens wherever the stencil says.
    shadowsAnywhere = true;
    if (!device || grid.Rects().empty()) return;
    if (!placed.mapImageMode && !(locationRenderEnabled && view3DShown)) return;
    // The view reaches as far as the fog.
    background.SetFarPlane(look.fog.distance);

    bool fog = false;
    if (placed.groupImageMode) {
        uint32_t flags = 0;
        if (!background.image) flags |= kClearTarget;
        if (!background.depth) flags |= kClearZBuffer;
        if (flags) device->Clear(flags, kGroupImageClear, 1.0f, 0);
    } else if (look.fog.On()) {
        fog = true;
        // Range fog: the distance from the eye, so the fog does not swing as the camera turns.
        device->SetRenderState(kRsRangeFogEnable, 1);
        device->SetRenderState(kRsFogEnable, 1);
        device->SetRenderState(kRsFogColor, look.bkgColor);
        device->SetRenderState(kRsFogVertexMode, kFogLinear);
        device->SetRenderState(kRsFogStart, FloatState(look.fog.distance * look.fog.startRatio));
        device->SetRenderState(kRsFogEnd, FloatState(look.fog.distance * look.fog.endFactor));
    }
    device->SetTexture(0, 0);
    device->SetWorldMatrix(nullptr);

    if (placed.groupImageMode) {
        // A group's thumbnail: its objects only.
        SetRenderStateString("cm1 zw1 zf1");
        DrawObjectList(lists.renderList, 0, false);
        SetBlendingString("sa 1-sa");
        SetRenderStateString("zw0 cm0");
        DrawObjectList(lists.renderList, 1, false);
        SetRenderStateString("zw1 zf1");
        DrawObjectList(lists.transparentList, 2, true);
        ApplyObjectLighting(nullptr);
        return;
    }

    SetRenderStateString("cm1 zw1 zf1");
    // On a software rasteriser, outside the editor, the opaque objects go down first, nearest first: they and
    // the ground meet only in the depth test, and the pixels hidden behind them are then never textured
    // (llvmpipe tests depth before it shades). Only the few pixels where an object and the ground come out at
    // exactly the same depth (along the lines where the objects stand in the ground) go the other way: the
    // one drawn last takes them. A hardware device keeps the ground first, and those pixels as they were.
    // The ground is drawn in the states it had before: lighting off, no world matrix, back faces culled (a
    // two-sided material turns culling off). The debug bounds are drawn by the forward walk.
    const bool objectsFirst = look.objectsBeforeGround && device->softwareRasterizer && !EditorEnabled();
    if (objectsFirst) {
        DrawObjectList(lists.renderList, 0, !showBounds);
        ApplyObjectLighting(nullptr);
        SetRenderStateString("cm1 zw1 zf1");
    }
    RenderTerrain(0);
    if (!objectsFirst) DrawObjectList(lists.renderList, 0, false);
    // In the editor the developer objects draw their own (the areas their outlines).
    if (locationEditorEnabled) {
        ApplyObjectLighting(nullptr);
        devObjects.DrawEditorOverlays();
    }
    if (WalkingPath* path = Editor().EditedPath(); path && editedPathHooks.draw) {
        ApplyObjectLighting(nullptr);
        editedPathHooks.draw(*path, 0);
    }
    device->SetWorldMatrix(nullptr);
    ApplyObjectLighting(nullptr);
    SetRenderStateString("zw0 cm0");

    if (stencilShadows) {
        // Only the stencil takes the shadows; the colour buffer is left as it is.
        SetBlendingString("0 1");
        if (shadowVolumes)
            DrawShadowVolumes();
        else
            DrawShadowsStencil();
    }

    SetBlendingString("sa 1-sa");
    const int waterFrame = water.waterTextureIndex;
    if (waterFrame >= 0 && waterFrame < water.numWaterTextures && water.waterTextures[waterFrame]) {
        device->SetTexture(0, water.waterTextures[waterFrame]->texture);
        RenderTerrain(1);
    }
    ApplyObjectLighting(nullptr);
    device->SetTexture(0, 0);
    device->SetWorldMatrix(nullptr);

    if (!stencilShadows) {
        SetRenderStateString("cm1");
        DrawShadowsFlat();
    }
    SetRenderStateString("cm0");
    water.waveRings.Render(water.waterOverlayColor);

    // The visible effects are in the lists after the objects; they colour themselves (no lights).
    DrawObjectList(lists.renderList, 1, false);
    ApplyObjectLighting(nullptr);
    const bool editor = EditorEnabled();
    if (editor && placed.boxSelection && locationHooks.drawBoxSelection)
        locationHooks.drawBoxSelection(placed.boxSelection.get(), 1);
    SetRenderStateString("zw1 zf1");
    // Farthest first in the list: drawn backwards, the nearest comes first.
    DrawObjectList(lists.transparentList, 2, true);
    if (editor && placed.boxSelection && locationHooks.drawBoxSelection)
        locationHooks.drawBoxSelection(placed.boxSelection.get(), 2);

    ApplyObjectLighting(nullptr);
    device->SetWorldMatrix(nullptr);
    device->SetTexture(0, 0);
    // The debug layers and the brush's reach.
    if (Editor().debugDrawFlags || Editor().pickedVertex >= 0) DrawDebugLayers(grid, brushes, Editor());
    SetBlendingString("sa 1-sa");
    if (fog) device->SetRenderState(kRsFogEnable, 0);
    // The walk mesh over everything while the editor shows it (Ctrl + Tab), seen from both sides, unfogged.
    if (locationEditorEnabled && Editor().walkMeshShown) {
        SetRenderStateString("zw0 cm0");
        walkArea.area.RenderEditor(FrameInput());
        device->SetWorldMatrix(nullptr);
        device->SetTexture(0, 0);
        SetRenderStateString("zw1 zf1");
    }
    mapBackground.Render(files.camera, grid, GetName(), [this] { DrawMapIcons(); });
}

void Location::DrawEditorOverlay() {
    if (!view3DShown || grid.Rects().empty() || !renderDevice) return;
    if (stencilShadows) {
        SetBlendingString("sa 1-sa");
        SetRenderStateString("zw0");
        DrawShadowOverlay();
    }
    PlacedObjects::DrawOverlays(lists.renderList);
    if (EditorEnabled())
        DrawEditorPanels({grid, Editor(), mousePick, walkArea, lists, look, placed, CurrentObject(), FrameInput()});
    // The path editor's hint, in the game's language when it has one.
    if (Editor().EditedPath() && cFont) {
        if (const char* hint = localTable.Get("zor.pressEnterToEndEditPaths", true))
            DrawTextf(cFont, {20, 10, 0}, 0.7f, 0.7f, 0, 0xFF99AAFF, "%s", hint);
    }
}

namespace {

// The path without its extension followed by "_image.tga".
std::string MapPicturePath(const char* path) {
    std::string imagePath = path;
    if (const size_t dot = imagePath.find_last_of('.');
        dot != std::string::npos && imagePath.find_first_of("\\/", dot) == std::string::npos)
        imagePath.resize(dot);
    return imagePath + "_image.tga";
}

}  // namespace

bool Location::SaveWithImage(const char* path, bool compact, int width, int height) {
    if (!path || !*path) return false;
    const bool saved = files.Save(path, compact);
    // The picture belongs to the files: a save that left the old ones keeps their picture too.
    if (!saved) return false;
    // The picture of the last save made in the folder is kept as its backup.
    KeepLocationBackup(MapPicturePath(path).c_str(), LocationImageBackupPath(path).c_str());
    placed.mapImageMode = 1;
    if (locationHooks.pictureWindowsOnly) locationHooks.pictureWindowsOnly(true);
    SaveFramePicture(path, width, height);
    if (locationHooks.pictureWindowsOnly) locationHooks.pictureWindowsOnly(false);
    placed.mapImageMode = 0;
    return true;
}

bool RenderFramePictureTga(int width, int height, std::string* tga) {
    if (!locationHooks.renderFrame || !renderDevice || width < 0 || height < 0) return false;
    locationHooks.renderFrame();
    Bitmap backBuffer;
    if (!renderDevice->LockBackBuffer(&backBuffer, false)) return false;
    std::unique_ptr<Bitmap, void (*)(Bitmap*)> picture(
        ConvertBitmap(&backBuffer, renderDevice->backBufferFormat, static_cast<uint32_t>(width),
                      static_cast<uint32_t>(height)),
        [](Bitmap* bitmap) { FreeMemory(bitmap); });
    renderDevice->UnlockBackBuffer();
    if (!picture) return false;
    StringStream stream;
    if (!WriteTga(&stream, picture.get(), 0, picture->format.bitsPerPixel) || stream.GetError() != kStreamOk)
        return false;
    *tga = std::move(stream.bytes);
    return true;
}

bool Location::SaveFramePicture(const char* path, int width, int height) {
    if (!path || !*path || width <= 0 || height <= 0) return false;
    std::string tga;
    if (!RenderFramePictureTga(width, height, &tga)) return false;
    const std::string imagePath = MapPicturePath(path);
    const GameWrite result = ReplaceGameFile(imagePath.c_str(), [&tga](DataStream* stream) {
        stream->Write(tga.data(), static_cast<int>(tga.size()));
        return true;
    });
    if (result == GameWrite::kFailed) appLog->Printf("Could not write the picture \"%s\"\n", imagePath.c_str());
    return result != GameWrite::kFailed;
}
