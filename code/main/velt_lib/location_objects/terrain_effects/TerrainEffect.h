#pragma once
// What every terrain effect (fog, wave generators, moving lights and sprites, particle emitters, animated
// models, torches and the rest) shares: the frame with its cached world matrix and pre-rotation, the local
// box and its corners, the animated texture frames, the common definition keys, the corner colours lit by
// the location's light, the editor's turns, scale steps and picking, and the gate that runs an effect's
// animation once per frame or step, only while it is drawn unless it asks to run always.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "base/Math3D.h"
#include "foundation/Parcon.h"
#include "location_objects/LocationObject.h"

class TextureSet;

// The effect's placement: scale, facing, position and up, with the world matrix built from them once after
// each change. The pre-rotation turns the local geometry before the frame does; the standard one maps local
// z onto the frame's up and local -y onto its direction.
struct TeFrame {
    Vector3 scale{1, 1, 1};
    Vector3 direction{0, 0, 1};  // need not be unit length
    Vector3 position;
    Vector3 up{0, 1, 0};
    Matrix3x3 preRotation = StandardPreRotation();
    Matrix4x3 worldMatrix;
    bool matrixValid = false;
    Vector3 boxMin, boxMax;  // local
    // (minX, minY, minZ), (minX, minY, maxZ), (maxX, minY, maxZ), (maxX, minY, minZ), then the same with maxY.
    Vector3 corners[8];

    // The rotation about x by -pi/2: rows (1, 0, 0), (0, 0, 1), (0, -1, 0).
    static Matrix3x3 StandardPreRotation();
    // The cached world matrix, rebuilt when a change cleared it. A zero direction, or one along up, still
    // gives a finite frame.
    const Matrix4x3& GetWorldMatrix();
    void Invalidate() { matrixValid = false; }
    // Turns the direction about the vertical axis by degrees.
    void Turn(float degrees);
    // Sets the local box and its eight corners.
    void SetBox(const Vector3& minimum, const Vector3& maximum);
    // Whether the segment crosses the triangles of corners 0, 1, 2 and 3, 4, 5 under the matrix. Without a
    // hit output the first crossing answers; with one, the crossing nearest to start is written.
    bool HitSegment(const Matrix4x3& matrix, const Vector3& start, const Vector3& end, Vector3* hit) const;
};

// A flip-book of frame textures from the definition keys "frame", "fileNameMask" and "frameTime", each
// frame shown for its time (0.05 s when the file gives none), in order or at random. Copies of an effect
// share the textures by reference count.
class TeAnimFrames {
public:
    // At most this many frames, whatever the file asks for.
    static constexpr int kMaxFrames = 1000;

    TeAnimFrames() = default;
    ~TeAnimFrames();
    TeAnimFrames(const TeAnimFrames&) = delete;
    TeAnimFrames& operator=(const TeAnimFrames&) = delete;

    // A new, empty frame list.
    void BeginLoad();
    // Reads the list when its key is "fileNameMask" or "frameTime", or "frame" where acceptFrame is set;
    // false for any other key.
    bool ReadKey(const char* key, ParconCursor& values, bool acceptFrame);
    // Frames still without a time get 0.05 s; the new textures are loaded.
    void EndLoad();
    // Shares the other's textures and times; the running state is copied too.
    void ShareFrom(const TeAnimFrames& other);

    // One step of the animation: the time spent grows by dt; past the frame's time the next frame (or a
    // random one) comes.
    void Advance(float dt);
    // Binds the current frame to stage 0; false, and untextured, when there is none.
    bool Bind() const;
    int Count() const;
    // The texture path of frame i (lower case), or null.
    const char* FrameName(int i) const;

    std::vector<float> times;
    int current = 0;
    float elapsed = 0;
    bool randomOrder = false;  // "randomanim"

private:
    TextureSet* textures = nullptr;  // one reference
};

// The flags and corner colours several classes read with the common keys, for the classes that embed them
// (terrain effects, and the model-based ones that are no TerrainEffect).
struct TeCommon {
    // The corner colours in key order: left top, right top, right bottom, left bottom.
    enum Corner { kLeftTop, kRightTop, kRightBottom, kLeftBottom };

    bool telight = false;       // colours lit by the location's light colour
    bool alwaysUpdate = false;  // animates while not drawn too
    uint32_t baseColours[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    uint32_t litColours[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};

    // Reads one of the shared keys into the flags, the colours or the object ("transparent" sets its blended
    // flag); false for any other key.
    bool ReadKey(const char* key, ParconCursor& values, LocationObject& object);
    // The values of "_maxForceAlpha", for the classes that take it: the object's fade alpha from the
    // location's levels "vhi", "hi", "lo" (the engine's defaults without a location), else 255.
    static void ReadForceAlpha(ParconCursor& values, LocationObject& object);
    // The lit colours: each base colour's alpha scaled by alpha/255, its r, g, b by the light colour (0..1)
    // when telight is set and a location is given; truncated.
    void ApplyColours(uint8_t alpha, const Location* location);
};

// The editor's turn for a step (the sign gives the sense): 1 turns 3 degrees, 4|2 22.5 degrees, 8|4|2 to the
// next multiple of 90 from the heading of direction; 4 without 2, or 0, nothing.
float TeRotateStepAngle(const Vector3& direction, int step);
// The editor's scale step on scale: bit 1 grows (wins), bit 2 shrinks, bits 4, 8 and 16 pick x, y and z, by
// steps; a shrunk axis never goes below its step.
void TeEditScale(Vector3& scale, const Vector3& steps, int flags);
// The update gate: whether the animation runs from the hook for every object (visibleHook false) or the one
// for drawn objects.
inline bool TeGateRuns(bool alwaysUpdate, bool visibleHook) { return alwaysUpdate != visibleHook; }
// Parses a definition file with the Parcon parser and hands each key's list of the root to read (the cursor
// on the key's name). A missing file is fatal, naming it. The files come from the game's data, or from
// opener when it is set (definitions held in memory).
void ReadTeDefinition(const char* file, const Parcon::FileOpener& opener,
                      void (*read)(void* context, const char* key, ParconCursor& values), void* context);
template <class Reader>
void ReadTeDefinition(const char* file, const Parcon::FileOpener& opener, Reader&& readKey) {
    ReadTeDefinition(
        file, opener,
        [](void* context, const char* key, ParconCursor& values) {
            (*static_cast<std::remove_reference_t<Reader>*>(context))(key, values);
        },
        &readKey);
}

// How often an effect's animation runs: per drawn frame (Tick/TickVisible, with the frame time) or per
// 20 Hz step (Step/StepVisible, 0.05 s each).
enum class TeUpdateRate { kPerFrame, kPerStep };

// The base of the terrain-effect classes: a location object whose placement is a TeFrame.
class TerrainEffect : public LocationObject {
public:
    // The bit of fxDetailFlags that shows the effects the common detail gate watches.
    static constexpr uint32_t kDetailTerrainEffects = 4;

    TerrainEffect(const char* typeName, uint32_t classBit);
    ~TerrainEffect() override;

    // The "obj" entry: the type name, and the definition file as the one creation argument.
    const char* GetClassName() const override { return typeName; }
    std::string GetCreateArgs() const override;
    bool CreateFromArgs(ParconCursor& cursor) override;
    // Reads the definition file and builds the effect. A missing file is fatal, naming it.
    virtual bool Load(const char* file) = 0;
    // Whether a definition was read: an effect without one draws and animates nothing.
    bool IsLoaded() const { return loadedDefinition; }

    // A new effect of the same class, copied from this one (its class part, then the common part).
    TerrainEffect* Duplicate() const override;
    // Copies the other's class part and common part when the other carries this class's bit; otherwise
    // changes nothing.
    void CopyFromSameClass(const LocationObject& other) override;

    // Placement: stored in the frame; each change rebuilds the world matrix once.
    void SetPosition(const Vector3& point) override;
    void SetDirection(const Vector3& direction) override;
    void SetScale(const Vector3& scale) override;
    Vector3 GetDirection() const override { return frame.direction; }
    Vector3 GetScale() const override { return frame.scale; }
    void SetAngle(float degrees) override;
    // The editor's turn by TeRotateStepAngle; answers the angle turned.
    float RotateStep(int step) override;
    // The editor's scale step: bit 1 grows (wins), bit 2 shrinks, bits 4, 8 and 16 pick x, y and z, by the
    // class's steps; a shrunk axis never goes below its step.
    virtual void EditScale(int flags);

    // Picking against the two triangles of the box's corners. With a distance, only a hit nearer than it
    // counts, and the distance then becomes the hit's.
    bool RayTest(const Vector3& start, const Vector3& end, Vector3* hit, float* distance, const void* skip) override;
    void DrawBounds() override;
    // The local box and the world matrix; false before a definition was read. The world bounds come from it.
    bool GetBounds(Vector3* minimum, Vector3* maximum, Matrix4x3* matrix);
    // The class's gate, then the device's box test through the world matrix; a visible effect's screen
    // rectangle follows it.
    bool UpdateVisibility() override;
    // The world box around the transformed local box, for the location's buckets.
    void UpdateBounds() override;
    bool HasBox() const override { return loadedDefinition; }
    // The lit corner colours from the base ones, the object's alpha and (with telight) the location's light.
    void ApplyColours() override;

    // The update gate: the hook for every object runs the animation only with alwaysUpdate, the hook for
    // drawn objects only without it.
    void Tick() override;
    void TickVisible() override;
    void Step() override;
    void StepVisible() override;

    TeFrame frame;
    TeCommon common;
    std::string fileName;  // the definition file
    // Where definitions are read from when set (files in memory); the game's data otherwise.
    Parcon::FileOpener definitionOpener;

protected:
    // A new, unloaded effect of the same class.
    virtual TerrainEffect* NewOfSameClass() const = 0;
    // Copies the class's part of other (same class). The base copies the frame (its matrix to be built
    // again), the flags, the file name and the colours; the copy keeps its own alpha and fade alpha. A class
    // copies its own state after calling it.
    virtual void CopyClassBody(const TerrainEffect& other);
    // The effect's animation, once per frame or step (dt in seconds) as updateRate says.
    virtual void Animate(float /*dt*/) {}
    // A class's own visibility gate before the box test; the base lets every effect through.
    virtual bool VisibilityGate() const { return true; }
    // The common gate: visible only while the editor is on or the terrain-effect detail bit is set.
    bool DetailGate() const;
    // The steps EditScale grows and shrinks the x, y and z of the scale by, and what follows a step.
    virtual Vector3 ScaleSteps() const { return {0.1f, 0.1f, 0.1f}; }
    virtual void OnScaleEdited() {}

    // The shared keys (TeCommon::ReadKey) for this object.
    bool ReadCommonKey(const char* key, ParconCursor& values) { return common.ReadKey(key, values, *this); }
    void ReadForceAlphaKey(ParconCursor& values) { TeCommon::ReadForceAlpha(values, *this); }
    // Keeps the file name, parses the definition (ReadTeDefinition) and marks the effect loaded.
    template <class Reader>
    void ReadDefinition(const char* file, Reader&& readKey) {
        fileName = file ? file : "";
        ReadTeDefinition(fileName.c_str(), definitionOpener, readKey);
        loadedDefinition = true;
    }
    // The location's editor is on.
    bool EditorOn() const;
    // Takes a ray hit at point for a RayTest from start: false when a distance is given and the hit is not
    // nearer; otherwise the hit point and the distance are written.
    static bool TakeNearerHit(const Vector3& start, const Vector3& point, Vector3* hit, float* distance);

    TeUpdateRate updateRate = TeUpdateRate::kPerStep;
    bool loadedDefinition = false;

private:
    void RunAnimation();

    const char* typeName;
    uint32_t classBit;
};

// The class bits terrain effects OR into the location-object class flags.
enum TerrainEffectClassBits : uint32_t {
    kTeClassWaterfall = 0x80,
    kTeClassTorch = 0x100,
    kTeClassShaft = 0x200,
    kTeClassParticle = 0x400,
    kTeClassAnim = 0x800,
    kTeClassMdlAnim = 0x1000,
    kTeClassPlant = 0x2000,
    kTeClassShockWave = 0x4000,
    kTeClassWeaponFire = 0x8000,
    kTeClassMovingObject = 0x10000,
    kTeClassWaveGen = 0x40000,
    kTeClassFog = 0x80000,
};

// A frame time of 0 or less (a "frameRate" of nothing, or negative) becomes 0.05 s.
float SaneFrameTime(float seconds);
// The display time of a "frameRate" of frames per second: its inverse. A rate of 0 holds each frame for good
// (an endless time); a negative one changes the frame at every advance.
float FrameTimeOfRate(float rate);
