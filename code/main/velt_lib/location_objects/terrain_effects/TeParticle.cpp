/*
 * Drives one particle system from the settings of a terrain effect. Load collects the keys, has a
 * hook create the system and hands it tints, colour and on/off state; SetPosition and SetDirection
 * pass later changes on to it. Tick and TickVisible divide the frame's work by
 * common.alwaysUpdate, so RunUpdate is reached through just one of them. The system may be absent,
 * so the methods test particles before they use it, while RunUpdate and Render share the gate in
 * PassesDetail.
 */
#include "location_objects/terrain_effects/TeParticle.h"

#include <cstring>

#include "device_api/RenderDevice.h"
#include "foundation/FrameClock.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "objects/Object3D.h"
#include "objects/ObjectEffects.h"
#include "objects/ObjectsHooks.h"

namespace {

// The bit of fxDetailFlags that shows emitters not important for the game.
constexpr uint32_t kDetailAnimated = 8;

// Any nonzero number, a negative one too, turns the flag on.
bool On(ParconCursor& values) { return values.NextInt(true, 0) != 0; }

}  // namespace

TeParticle::TeParticle() : TeMovingObject("TE_PARTICLE", kTeClassParticle) {
    blended = true;
    castShadow = false;
    updateRate = TeUpdateRate::kPerFrame;
    frame.preRotation = Matrix3x3::Identity();
}

TeParticle::~TeParticle() = default;

bool TeParticle::Load(const char* file) {
    // What the definition sets: the effect and what only the emitter's creation below uses.
    struct Definition {
        TeParticle& te;
        // The default texture stays in force when the file has no "texture" key.
        std::string texture = kDefaultTexture, generator;
        float gravity = 0;
        bool bounce = false;
    } definition{*this};
    // References, not copies: the key handlers write into definition later, and these names must
    // see what they wrote.
    std::string &texture = definition.texture, &generator = definition.generator;
    float& gravity = definition.gravity;
    bool& bounce = definition.bounce;
    // The handlers capture nothing and get the object to fill as an argument, which lets one
    // static table serve every call of Load.
    static constexpr ParconKey<Definition> kKeys[] = {
        {"name", [](Definition& o, ParconCursor& c) { o.generator = c.NextString(true, ""); }},
        {"width", [](Definition& o, ParconCursor& c) { o.te.width = c.NextInt(true, 0); }},
        {"height", [](Definition& o, ParconCursor& c) { o.te.height = c.NextInt(true, 0); }},
        {"texture", [](Definition& o, ParconCursor& c) { o.texture = c.NextString(true, ""); }},
        {"telight", [](Definition& o, ParconCursor& c) { o.te.common.telight = On(c); }},
        {"useSmokeColor", [](Definition& o, ParconCursor& c) { o.te.useSmokeColor = On(c); }},
        {"alwaysUpdate", [](Definition& o, ParconCursor& c) { o.te.common.alwaysUpdate = On(c); }},
        {"speed", [](Definition& o, ParconCursor& c) { o.te.speed = c.NextFloat(true, 1); }},
        {"color",
         [](Definition& o, ParconCursor& c) {
             // Separate declarators fix the reading order as r, g, b, a; as arguments of a single
             // call the four reads would have no guaranteed order.
             const float r = c.NextFloat(true, 0), g = c.NextFloat(true, 0), b = c.NextFloat(true, 0),
                         a = c.NextFloat(true, 0);
             o.te.particleColor = PackColor(r, g, b, a);
         }},
        {"gravity", [](Definition& o, ParconCursor& c) { o.gravity = c.NextFloat(true, 0); }},
        {"bounce", [](Definition& o, ParconCursor& c) { o.bounce = On(c); }},
        {"minLevel", [](Definition& o, ParconCursor& c) { o.te.minLevel = c.NextFloat(true, kNoFloor); }},
        {"disable", [](Definition& o, ParconCursor& c) { o.te.enabled = c.NextInt(true, 0) == 0; }},
        {"importantForGame", [](Definition& o, ParconCursor& c) { o.te.importantForGame = On(c); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    ReadDefinition(file, [&](const char* key, ParconCursor& values) {
        // Without an owner this key is dropped here and does not go on to the table.
        if (std::strcmp(key, "_maxForceAlpha") == 0) {
            if (Owner()) ReadForceAlphaKey(values);
        } else {
            ReadParconKey(kKeys, definition, key, values);
        }
    });
    LoadPendingTextures();
    // The box is twice the width on each side and three times the height tall: width 50 and height
    // 100 give -50..50 in x and y and 0..300 in z.
    const auto w = static_cast<float>(width), h3 = 3.0f * static_cast<float>(height);
    frame.SetBox({-w, -w, 0}, {w, w, h3});
    frame.scale = {1, 1, 1};
    // Direction and position are reset before the system is created, because the hook below
    // receives both.
    frame.direction = {0, 0, 1};
    frame.up = {0, 1, 0};
    position = frame.position = {0, 0, 0};
    frame.Invalidate();
    // The old system goes first, so a repeated Load without a generator leaves no former particles
    // running.
    particles.reset();
    if (generator.empty()) {
        // Without a generator file there is nothing to emit: the emitter stays empty.
        appLog->Printf("%s: no particle generator (\"name\"); the emitter makes no particles\n", fileName.c_str());
    } else if (objectEffectHooks.newParticles) {
        // The unique_ptr owns the returned system from here on. If no hook is installed, particles
        // stays null and nothing is logged.
        particles.reset(objectEffectHooks.newParticles(generator.c_str(), position, frame.direction, texture.c_str(),
                                                       gravity, bounce));
    }
    if (particles) {
        particles->SetTints(common.telight, useSmokeColor);
        // Zero stands for "no colour given": the system then keeps the colour it was made with.
        if (particleColor != 0) particles->SetColour(particleColor);
    }
    SetAngleUp(90);
    ApplyAngleUp();
    LoadMoving(file);
    // The "disable" handler only stored the flag; it can be applied now that there may be a system
    // to start or stop.
    SetEnabled(enabled);
    return true;
}

// Keeps position and frame.position equal, then moves the system if there is one.
void TeParticle::SetPosition(const Vector3& point) {
    position = point;
    frame.position = point;
    frame.Invalidate();
    if (!particles) return;
    particles->SetPosition(point);
    // The floor follows the ground, so it is worked out again at each move: terrain at 120 and
    // minLevel -5 give 115. The default minLevel lies below kNoFloorLimit and skips this.
    if (const Location* where = Owner(); where && minLevel > kNoFloorLimit)
        particles->SetFloor(where->Queries().HeightAt(point.x, point.z) + minLevel);
}

void TeParticle::SetDirection(const Vector3& direction) {
    TerrainEffect::SetDirection(direction);
    if (particles) particles->SetDirection(direction);
}

// An important emitter passes whatever the settings, and so does any emitter in the editor.
// Otherwise bit 8 decides: flags of 12 pass, flags of 4 do not.
bool TeParticle::PassesDetail() const {
    return importantForGame || EditorOn() || (fxDetailFlags & kDetailAnimated) != 0;
}

// The motion step runs before the particles. Here speed scales only the particles' time: speed 2
// turns a frame time of 0.02 into 0.04.
void TeParticle::RunUpdate() {
    if (!loadedDefinition || !PassesDetail()) return;
    Move();
    if (particles) particles->Update(speed * static_cast<float>(frameClock.actFrameTime));
}

void TeParticle::Tick() {
    if (common.alwaysUpdate) RunUpdate();
}

void TeParticle::TickVisible() {
    if (!common.alwaysUpdate) RunUpdate();
}

void TeParticle::Render(int pass, uint32_t tint) {
    if (!renderDevice || !loadedDefinition || !PassesDetail()) return;
    if (pass == 1) {
        if (!particles) return;
        // With the identity set, the frame's own matrix is not applied to the particles.
        renderDevice->SetWorldMatrix(&identityMatrix);
        // Saved before the draw, since drawing the particles may change the blend state, and
        // handed to ApplyBlendState afterwards.
        const uint32_t saved = renderStateWord;
        particles->Render(tint, alpha);
        ApplyBlendState(nullptr, saved, false, nullptr);
    } else if (pass == 2) {
        // The box leaves only depth, so what stands behind the smoke is not drawn over it later.
        renderDevice->SetTexture(0, 0);
        // Blending must be on for the box's colour 0 to leave the picture alone. The device and
        // the tracked word change together, so code that reads the word later is not misled.
        if (!(renderStateWord & kStateBlend)) {
            renderDevice->SetRenderState(kRsAlphaBlendEnable, 1);
            SetRenderStateWord(renderStateWord | kStateBlend);
        }
        renderDevice->SetWorldMatrix(&frame.GetWorldMatrix());
        DrawBoxCorners(frame.corners, 0, nullptr);
    }
}

// In the editor a disabled emitter runs too. The enabled flag is not touched, so it decides again
// when the mode ends.
void TeParticle::SetEditorMode(bool on) {
    if (!particles) return;
    if (on || enabled)
        particles->Start();
    else
        particles->Stop();
}

// The flag is stored before the null test, so it holds even while there is no system.
void TeParticle::SetEnabled(bool on) {
    enabled = on;
    if (!particles) return;
    if (on)
        particles->Start();
    else
        particles->Stop();
}

void TeParticle::CopyClassBody(const TerrainEffect& other) {
    // The cast is not checked at run time: the caller must pass a TeParticle.
    const auto& source = static_cast<const TeParticle&>(other);
    TerrainEffect::CopyClassBody(other);
    CopyMoving(source);
    // The copy gets a clone of its own, so moving or stopping one emitter leaves the other alone.
    particles.reset(source.particles ? source.particles->Clone() : nullptr);
    particleColor = source.particleColor;
    minLevel = source.minLevel;
    useSmokeColor = source.useSmokeColor;
    width = source.width;
    height = source.height;
}
