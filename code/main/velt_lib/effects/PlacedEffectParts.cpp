/*
 * Adapts the effect library's lights and particle systems to the ObjectLight and ObjectParticles
 * interfaces that game objects use. Each adapter owns its effect, and its particle system stays
 * out of the registry, so it moves on only when Update is called and dies with the adapter.
 */
#include "effects/PlacedEffectParts.h"

#include <memory>

#include "effects/FxLight.h"
#include "effects/Particle.h"
#include "location/Location.h"
#include "objects/ObjectEffects.h"

namespace {

class PlacedLight : public ObjectLight {
public:
    void Load(const ParconList* list) override { light.Load(list); }
    // The cast yields null when the view is null or not a Location, and that null is passed on to
    // the light.
    void Attach(LocationView* where, const Vector3& at) override { light.Attach(dynamic_cast<Location*>(where), at); }
    void SetPosition(const Vector3& at) override { light.SetPosition(at); }
    void Refresh() override { light.Refresh(); }
    void Detach() override { light.Detach(); }
    void SwitchOn() override { light.SwitchOn(); }
    void SwitchOff() override { light.SwitchOff(); }
    // The caller owns the returned light.
    ObjectLight* Copy() const override {
        auto* copy = new PlacedLight;
        copy->light.CopyFrom(light);
        return copy;
    }

private:
    AttachedLight light;
};

class PlacedParticles : public ObjectParticles {
public:
    explicit PlacedParticles(ParticleSystem* owned) : system(owned) {}

    // Sets only the emitter's position; unlike MoveTo, it leaves live particles where they are.
    void SetPosition(const Vector3& at) override { system->position = at; }
    void SetDirection(const Vector3& direction) override { system->direction = direction; }
    void SetFloor(float height) override {
        if (system->generator) system->generator->SetFloorAll(height);
    }
    void SetTints(bool lightTint, bool smokeTint) override {
        if (!system->generator) return;
        system->generator->SetLightTintAll(lightTint);
        system->generator->SetSmokeTintAll(smokeTint);
    }
    void SetColour(uint32_t argb) override {
        // Colour 0 means no colour was chosen, so the generator file's colour keys stay in force.
        if (system->generator && argb != 0) system->generator->SetColorAll(argb);
    }
    void Update(float dt) override { system->Update(dt); }
    void Render(uint32_t tint, uint8_t alpha) override {
        // Quads are computed right before drawing, so they match the particles' latest step.
        if (system->generator) system->generator->FillBuffer();
        system->Render(tint, alpha);
    }
    void Start() override { system->Start(-1); }
    void Stop() override { system->Stop(); }
    // Reads the switch of the chain's first generator only.
    bool Emitting() const override { return system->generator && system->generator->enabled != 0; }
    int LiveCount() const override { return system->generator ? system->generator->LiveCountAll() : 0; }
    ObjectParticles* Clone() const override { return new PlacedParticles(CloneParticleSystem(system.get(), false)); }

    // Must not be null, as the methods use it unchecked; only its generator may be missing.
    std::unique_ptr<ParticleSystem> system;
};

}  // namespace

ObjectLight* NewPlacedLight() { return new PlacedLight; }

ObjectParticles* NewPlacedParticles(const char* generatorFile, const Vector3& position, const Vector3& direction,
                                    const char* textureName, float gravity, bool bounce) {
    return new PlacedParticles(
        CreateParticleSystem(generatorFile, position, -1, -1, direction, textureName, false, gravity, bounce));
}

// Null for a null pointer or another ObjectParticles type. The result is borrowed and lives no
// longer than the particles object.
ParticleSystem* PlacedParticlesSystem(ObjectParticles* particles) {
    auto* placed = dynamic_cast<PlacedParticles*>(particles);
    return placed ? placed->system.get() : nullptr;
}
