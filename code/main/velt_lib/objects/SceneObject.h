#pragma once
// The root of everything placed in a location (game objects, effects, placed location objects) and the
// map icon each of them carries: the small textured quad that stands for it on the location map.

#include <cstdint>

#include "base/Math3D.h"

class LocationView;
struct TextureEntry;

// The engine's abstract base with two hooks that do nothing unless a class gives them meaning.
class Disposable {
public:
    virtual ~Disposable() = default;
    virtual void ReleaseHook() {}
    virtual void DrawHook() {}
};

class MapIcon : public Disposable {
public:
    MapIcon() = default;
    ~MapIcon() override { ReleaseTexture(); }
    MapIcon(const MapIcon&) = delete;
    MapIcon& operator=(const MapIcon&) = delete;

    void ReleaseHook() override { ReleaseTexture(); }
    void DrawHook() override { Draw(); }

    // Takes the named texture from the cache and loads it at once; null leaves the icon without one (false).
    bool SetTexture(const char* name);
    void ReleaseTexture();
    // Lays the quad out for the texture's size; nothing without a texture.
    void Place(const Vector3& pos, float angle, float scale, const LocationView* location);
    // A width x height (texture pixels) rectangle at ground level, centred on pos and turned by angle
    // degrees; 8 pixels span one terrain square along x. Nothing without a location. A colour of 0 takes
    // the location's map colour.
    void UpdateQuad(const Vector3& pos, float angle, float scale, float width, float height,
                    const LocationView* location);
    // The quad in the icon's colour and texture, when it has a texture and is shown.
    void Draw();
    bool IsShown() const { return pTexture && shown; }

    TextureEntry* pTexture = nullptr;
    Vector3 corners[4];
    uint32_t color = 0;
    uint8_t shown = 0;
};

// The families of scene objects.
enum SceneFamily : uint32_t {
    kFamilyLocationObject = 1,
    kFamilyGameObject = 2,
    kFamilyEffect = 4,
};

class SceneObject {
public:
    SceneObject() = default;
    virtual ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // Frees what a load made; every override ends with its base's. Acts only while loaded.
    virtual void Unload() { loaded = 0; }
    virtual void Update() {}
    virtual void Render(int /*pass*/, uint32_t /*tint*/) {}
    virtual void RenderOverlay() {}
    virtual void RenderShadow(uint32_t /*colour*/) {}
    // Where RenderShadow draws, for the darkening drawn over the stencil shadows: nowhere, within the world box
    // [lo, hi] (the box is set), or anywhere it cannot tell. An override of RenderShadow overrides this too.
    enum class ShadowReach { kNowhere, kBox, kAnywhere };
    virtual ShadowReach ShadowBox(Vector3* /*lo*/, Vector3* /*hi*/) const { return ShadowReach::kNowhere; }
    virtual void RenderShadowVolume(bool /*backFaces*/, int /*second*/) {}
    virtual void DrawBounds() {}
    virtual void Tick() {}
    virtual void TickVisible() {}
    virtual void Step() {}
    virtual void StepVisible() {}
    virtual void ShowProperties() {}
    // A new object of the same class made by CopyFrom.
    virtual SceneObject* Clone() const;
    // Takes the prototype's definition; every override first calls its base's.
    virtual void CopyFrom(const SceneObject& prototype);
    virtual bool IsTransparent() const { return false; }
    // Takes the object out of the location's structures.
    virtual void Detach() {}
    virtual int IsSelected() const;
    virtual void SelectLights(void* /*lightSet*/) {}

    // Unload through the table, then loaded. Every load and copy starts here.
    void BeginLoad();
    int GetNumber() const { return overrideNumber >= 0 ? overrideNumber : number; }

    uint8_t loaded = 0;
    // Set to have the object's owner delete it at its next update pass. It sits by the table pointer, which
    // every pass reads anyway.
    uint8_t removeRequested = 0;
    MapIcon mapIcon;
    uint32_t familyFlags = 0;
    float cameraDistance = 0;
    int32_t number = -1;
    int32_t overrideNumber = -1;
    int32_t screenRect[4] = {};
    LocationView* location = nullptr;
};
