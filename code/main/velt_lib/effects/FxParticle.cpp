#include "effects/FxParticle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "device_api/RenderDevice.h"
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

Vector3 Unit(const Vector3& v) {
    const float length = v.Length();
    return length > 1e-12f ? v * (1.0f / length) : Vector3{0, 0, 1};
}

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
    if (immortal) copy->MakeImmortal();
    return copy;
}

void FxParticle::Load(const char* fileName) {
    SetName(fileName);
    Parcon parcon;
    parcon.Parse(fileName, true);
    std::string generatorFile, texture = kDefaultTexture;
    float gravity = 0;
    bool bounce = false;
    for (int i = 1; parcon.root && i < parcon.root->Count(); ++i) {
        const ParconList* list = (*parcon.root)[i].list;
        if (!list || sound.LoadKey(list)) continue;
        ParconCursor values(list);
        const char* key = values.ListName();
        if (!key) continue;
        if (std::strcmp(key, "name") == 0) {
            const char* text = values.NextString(true, "");
            generatorFile = text ? text : "";
        } else if (std::strcmp(key, "width") == 0) {
            width = values.NextInt(true, 0);
        } else if (std::strcmp(key, "height") == 0) {
            height = values.NextInt(true, 0);
        } else if (std::strcmp(key, "texture") == 0) {
            const char* text = values.NextString(true, kDefaultTexture);
            texture = text ? text : kDefaultTexture;
        } else if (std::strcmp(key, "lifeTime") == 0) {
            const float value = values.NextFloat(true, 0);
            lifeTime = std::isnan(value) ? 0 : value;
        } else if (std::strcmp(key, "telight") == 0) {
            telight = values.NextInt(true, 0) != 0;
        } else if (std::strcmp(key, "color") == 0) {
            const float r = values.NextFloat(true, 0), g = values.NextFloat(true, 0), b = values.NextFloat(true, 0),
                        a = values.NextFloat(true, 0);
            color = PackColor(r, g, b, a);
        } else if (std::strcmp(key, "gravity") == 0) {
            gravity = values.NextFloat(true, 0);
        } else if (std::strcmp(key, "bounce") == 0) {
            bounce = values.NextInt(true, 0) != 0;
        } else if (std::strcmp(key, "minLevel") == 0) {
            minLevel = values.NextFloat(true, 0);
        } else if (std::strcmp(key, "keepOnMinLevel") == 0) {
            values.NextInt(true, 0);  // read, applied to nothing
        } else if (std::strcmp(key, "alwaysVertical") == 0) {
            alwaysVertical = values.NextInt(true, 0) != 0;
        } else if (std::strcmp(key, "moveWithModel") == 0) {
            moveWithModel = values.NextInt(true, 0) != 0;
        } else if (std::strcmp(key, "immortal") == 0) {
            MakeImmortal();
        }
    }
    if (alwaysVertical) {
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
    if (minLevel > -1e6f) system->generator->SetFloorAll(minLevel);
    system->generator->SetLightTintAll(telight != 0);
    if (color != 0) system->generator->SetColorAll(color);
}

const Matrix4x3& FxParticle::Frame() {
    if (matrixValid) return matrix;
    const Vector3 d = Unit(direction);
    const Vector3 h{direction.x + 0.1f, direction.y + 0.05f, direction.z};
    const Vector3 s = Unit(Cross(h, d));
    const Vector3 t = Cross(d, s);
    Matrix4x3 rotation;
    const Vector3 axes[3] = {s, t, d};
    for (int c = 0; c < 3; ++c) {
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
    renderDevice->SetWorldMatrix(&identityMatrix);
    const uint32_t before = renderStateWord;
    system->Render(tint, 255);
    ApplyBlendState(nullptr, before, false, nullptr);
}

void FxParticle::UpdateFloor() {
    Location* where = GetLocation();
    if (!system || !(minLevel > -1e6f) || !where) return;
    system->generator->SetFloorAll(where->SurfaceHeightAt(position.x, position.z) + minLevel);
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
    lifeTime = 1e9f;
    immortal = 1;
}

bool FxParticle::Finish() {
    lifeTime = -1;
    if (system) system->Stop();
    return true;
}

bool FxParticle::Advance() {
    const auto dt = static_cast<float>(frameClock.actFrameTime);
    if (lifeTime >= 0) {
        lifeTime -= dt;
        if (system) system->UpdateCount(dt);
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
