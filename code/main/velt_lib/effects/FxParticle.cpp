/*
 * Wraps one particle system as an effect that is placed, aimed, timed and heard. Load gathers the
 * file's values first and builds the system at the end, since the generator needs them together.
 * Start or Resume then places it in a location, the setters pass changes on to the system, and
 * Advance runs it through two phases: emitting while lifeTime is not negative, then waiting for
 * the system to run empty. The effect's own matrix serves the bounding box, not the particles.
 */
#include "effects/FxParticle.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "device_api/RenderDevice.h"
#include "effects/EffectKeys.h"
#include "effects/Particle.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Projection.h"
#include "location/Location.h"

namespace {

constexpr const char* kDefaultTexture = "\\data\\bitmap\\fx\\particle";

// A vector too short to normalise becomes +z, so callers get a unit vector without dividing by
// zero.
Vector3 Unit(const Vector3& v) {
    const float length = v.Length();
    return length > 1e-12f ? v * (1.0f / length) : Vector3{0, 0, 1};
}

// What a particle effect file sets: the effect itself and what only its loading uses.
struct ParticleFile {
    FxParticle& fx;
    // Held here until all keys are read, because the system is created from them in one call and
    // the keys may come in any order.
    std::string generatorFile, texture = kDefaultTexture;
    float gravity = 0;
    bool bounce = false;
};

constexpr ParconKey<ParticleFile> kParticleFileKeys[] = {
    {"name",
     [](ParticleFile& f, ParconCursor& c) {
         const char* text = c.NextString(true, "");
         f.generatorFile = text ? text : "";
     }},
    {"width", [](ParticleFile& f, ParconCursor& c) { f.fx.width = c.NextInt(true, 0); }},
    {"height", [](ParticleFile& f, ParconCursor& c) { f.fx.height = c.NextInt(true, 0); }},
    {"texture",
     [](ParticleFile& f, ParconCursor& c) {
         const char* text = c.NextString(true, kDefaultTexture);
         f.texture = text ? text : kDefaultTexture;
     }},
    {"lifeTime",
     [](ParticleFile& f, ParconCursor& c) {
         const float value = c.NextFloat(true, 0);
         // NaN would fail the lifeTime >= 0 test in Advance, which would then never reach its Stop
         // call; 0 keeps the normal path.
         f.fx.lifeTime = std::isnan(value) ? 0 : value;
     }},
    {"telight", [](ParticleFile& f, ParconCursor& c) { f.fx.telight = c.NextInt(true, 0) != 0; }},
    {"color",
     [](ParticleFile& f, ParconCursor& c) {
         // Separate declarations fix the reading order as red, green, blue, alpha; as arguments of
         // one call the order would be unspecified.
         const float r = c.NextFloat(true, 0), g = c.NextFloat(true, 0), b = c.NextFloat(true, 0),
                     a = c.NextFloat(true, 0);
         f.fx.color = PackColor(r, g, b, a);
     }},
    {"gravity", [](ParticleFile& f, ParconCursor& c) { f.gravity = c.NextFloat(true, 0); }},
    {"bounce", [](ParticleFile& f, ParconCursor& c) { f.bounce = c.NextInt(true, 0) != 0; }},
    {"minLevel", [](ParticleFile& f, ParconCursor& c) { f.fx.minLevel = c.NextFloat(true, 0); }},
    {"keepOnMinLevel", [](ParticleFile& /*f*/, ParconCursor& c) { c.NextInt(true, 0); }},  // read, applied to nothing
    {"alwaysVertical", [](ParticleFile& f, ParconCursor& c) { f.fx.alwaysVertical = c.NextInt(true, 0) != 0; }},
    {"moveWithModel", [](ParticleFile& f, ParconCursor& c) { kEffectMoveWithModelKey<FxParticle>.read(f.fx, c); }},
    {"immortal", [](ParticleFile& f, ParconCursor& c) { kEffectImmortalKey<FxParticle>.read(f.fx, c); }},
};
static_assert(ParconKeysUnique(kParticleFileKeys));

}  // namespace

FxParticle::FxParticle() = default;

FxParticle::~FxParticle() = default;

FxParticle* FxParticle::Clone() const {
    auto* copy = new FxParticle;
    copy->CopyFx(*this);
    copy->lifeTime = lifeTime;
    copy->width = width;
    copy->height = height;
    copy->direction = direction;
    copy->position = position;
    copy->scale = scale;
    copy->boxMin = boxMin;
    copy->boxMax = boxMax;
    copy->sound.CopyFrom(sound);
    copy->color = color;
    copy->telight = telight;
    copy->minLevel = minLevel;
    copy->alwaysVertical = alwaysVertical;
    if (system) copy->system.reset(CloneParticleSystem(system.get(), false));
    // Called after lifeTime was copied, so the copy gets the full immortal time whatever the
    // source has left.
    if (immortal) copy->MakeImmortal();
    return copy;
}

void FxParticle::Load(const char* fileName) {
    SetName(fileName);
    Parcon parcon;
    parcon.Parse(fileName, true);
    ParticleFile file{*this};
    for (int i = 1; parcon.root && i < parcon.root->Count(); ++i) {
        const ParconList* list = (*parcon.root)[i].list;
        // The sound part gets first pick of each list; what it accepts is not offered to the
        // particle keys.
        if (!list || sound.LoadKey(list)) continue;
        ParconCursor values(list);
        ReadParconKey(kParticleFileKeys, file, values.ListName(), values);
    }
    const std::string& generatorFile = file.generatorFile;
    const std::string& texture = file.texture;
    const float gravity = file.gravity;
    const bool bounce = file.bounce;
    if (alwaysVertical) {
        // Here width is the full width, halved as an integer: width 50 and height 80 give x and y
        // from -25 to 25 and z from -80 to 80. In the other case width counts to each side and z
        // starts at 0.
        const float half = static_cast<float>(width >> 1), h = static_cast<float>(height);
        boxMin = {-half, -half, -h};
        boxMax = {half, half, h};
    } else {
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        boxMin = {-w, -w, 0};
        boxMax = {w, w, h};
    }
    scale = {1, 1, 1};
    position = {};
    direction = {0, 1, 0};
    matrixValid = 0;
    // Without a generator file there is nothing to emit: the effect ends at its first advance.
    if (generatorFile.empty()) return;
    system.reset(
        CreateParticleSystem(generatorFile.c_str(), position, -1, -1, {}, texture.c_str(), false, gravity, bounce));
    // The default of -1e7 lies below this limit and means no floor. The height set here is
    // absolute; UpdateFloor replaces it with one above the ground once a location is known.
    if (minLevel > -1e6f) system->generator->SetFloorAll(minLevel);
    system->generator->SetLightTintAll(telight != 0);
    // A packed colour of 0 means no override and leaves the generator's own colours.
    if (color != 0) system->generator->SetColorAll(color);
}

// Rebuilds the box matrix when a setter has cleared matrixValid, otherwise returns the stored one.
// Code that changes position, direction or scale directly must clear the flag too, or the old
// matrix stays in use.
const Matrix4x3& FxParticle::Frame() {
    if (matrixValid) return matrix;
    const Vector3 d = Unit(direction);
    // A slightly tilted copy of the direction gives the cross product a second axis. For direction
    // (0, 1, 0) it is (0.1, 1.05, 0), giving s (0, 0, 1) and t (1, 0, 0). Where tilt and direction
    // are parallel, as for (2, 1, 0), Unit falls back to +z, which is still at right angles.
    const Vector3 h{direction.x + 0.1f, direction.y + 0.05f, direction.z};
    const Vector3 s = Unit(Cross(h, d));
    const Vector3 t = Cross(d, s);
    Matrix4x3 rotation;
    const Vector3 axes[3] = {s, t, d};
    for (int c = 0; c < 3; ++c) {
        // The axes become the columns, so the box's z runs along the direction.
        rotation.m[0][c] = axes[c].x;
        rotation.m[1][c] = axes[c].y;
        rotation.m[2][c] = axes[c].z;
    }
    rotation.t = position;
    Matrix4x3 scaling;
    scaling.m[0][0] = scale.x;
    scaling.m[1][1] = scale.y;
    scaling.m[2][2] = scale.z;
    Matrix4x3::Multiply(matrix, rotation, scaling);
    matrixValid = 1;
    return matrix;
}

void FxParticle::DrawBounds() {
    if (!renderDevice) return;
    renderDevice->SetWorldMatrix(&Frame());
    renderDevice->SetTexture(0, 0);
    DrawBoxLines3D(&boxMin, &boxMax, 0xFFFFFFFF);
}

bool FxParticle::IsVisible() {
    if (!renderDevice) return false;
    // TestBox and BoxScreenRect work on the box in local space, so the world matrix must be set
    // first. screenRect keeps its old values when the box fails the test.
    renderDevice->SetWorldMatrix(&Frame());
    if (renderDevice->TestBox(&boxMin, &boxMax, 0) == 0) return false;
    ScreenRect rect;
    BoxScreenRect(&boxMin, &boxMax, &rect);
    screenRect[0] = rect.left;
    screenRect[1] = rect.top;
    screenRect[2] = rect.right;
    screenRect[3] = rect.bottom;
    return true;
}

void FxParticle::Render(int pass, uint32_t tint) {
    if (pass != 1 || !renderDevice || !system) return;
    // The system is given world positions, so it is drawn without the effect's own matrix.
    renderDevice->SetWorldMatrix(&identityMatrix);
    const uint32_t before = renderStateWord;
    system->Render(tint, 255);
    ApplyBlendState(nullptr, before, false, nullptr);
}

void FxParticle::UpdateFloor() {
    Location* where = GetLocation();
    // Written as a negated comparison so that a NaN minLevel is refused as well.
    if (!system || !(minLevel > -1e6f) || !where) return;
    // minLevel is a height above the surface: ground at 12 and minLevel 0.5 put the floor at 12.5.
    // The effect's position must be set before this is called.
    system->generator->SetFloorAll(where->Queries().SurfaceHeightAt(position.x, position.z) + minLevel);
}

void FxParticle::AimSystem() {
    if (system) system->direction = alwaysVertical ? Vector3{0, 1, 0} : direction;
}

void FxParticle::SetPosition(const Vector3& at) {
    position = at;
    if (system) system->position = at;
    UpdateFloor();
    matrixValid = 0;
    sound.Update(at);
}

void FxParticle::SetDirection(const Vector3& d) {
    direction = d;
    AimSystem();
    matrixValid = 0;
}

void FxParticle::MoveTo(const Vector3& at) {
    position = at;
    // Goes through the system's own MoveTo, where SetPosition writes the position field directly.
    if (system) system->MoveTo(at);
    UpdateFloor();
    matrixValid = 0;
    sound.Update(at);
}

bool FxParticle::Resume(const SavedEffectRecord& record, Location* where) {
    SetLocation(where);
    running = 1;
    position = record.position;
    if (system) system->position = position;
    direction = record.direction;
    AimSystem();
    matrixValid = 0;
    UpdateFloor();
    // The record holds the effect's age: what is left is the emission time less that age.
    if (!immortal) lifeTime -= record.time;
    // Just the loop is taken up again; the start sound belongs to Start.
    sound.StartLoop(position);
    return true;
}

void FxParticle::Start(const Vector3& at, const Vector3& d, Location* where) {
    SetLocation(where);
    running = 1;
    position = at;
    if (system) system->position = at;
    direction = d;
    AimSystem();
    matrixValid = 0;
    UpdateFloor();
    sound.Start(at);
}

void FxParticle::MakeImmortal() {
    // At this size neighbouring floats are 64 apart, so subtracting a frame time below 32 rounds
    // away and the countdown in Advance never moves.
    lifeTime = 1e9f;
    immortal = 1;
}

bool FxParticle::Finish() {
    // A negative time sends the next Advance straight to its second phase, where the effect lasts
    // until the system reports nothing left.
    lifeTime = -1;
    if (system) system->Stop();
    return true;
}

bool FxParticle::Advance() {
    const auto dt = static_cast<float>(frameClock.actFrameTime);
    if (lifeTime >= 0) {
        lifeTime -= dt;
        if (system) system->UpdateCount(dt);
        // Reached once, in the step that crosses zero: lifeTime 0.02 and a frame of 0.05 leave
        // -0.03, so emission stops and the end sound plays. That call still answers true; the
        // system's count decides from the next one on.
        if (lifeTime < 0) {
            if (system) system->Stop();
            sound.PlayEnd(GetPosition());
        }
        return true;
    }
    const int n = system ? system->UpdateCount(dt) : 0;
    if (n < 1) {
        running = 0;
        return false;
    }
    return true;
}
