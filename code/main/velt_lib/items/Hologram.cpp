/*
 * Shows a second image of another object's model at the hologram's own position and charges that
 * object's energy for the hits the image takes. The link to the source drives it: Update takes
 * radius and alpha from it, RenderObject, GetWorldMatrix and GetBounds read its model, and Damage
 * spends its energy. The link can be empty, so each of these methods has a path for a null source.
 * Update counts the life time down and Damage watches the energy; both end in Vanish, which fades
 * the image and starts the removal timer.
 */
#include "items/Hologram.h"

#include <cmath>

#include "actors/Actor.h"
#include "actors/ItemView.h"
#include "foundation/AppState.h"
#include "item_types/ItemTypes.h"
#include "models/ModelInstance.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"
#include "script/ScriptClasses.h"

ScriptClass* hologramScriptClass = nullptr;

namespace {

// Null both without a source and with a source that has no model; callers then skip drawing or
// fall back on Object3D.
Object3D* ShownModelOwner(ToDestroy* source) { return source && source->Model() ? source : nullptr; }

bool HoldsCloseCombatWeapon(const GameObject* attacker) {
    if (!attacker || !(attacker->kind & kKindActor)) return false;
    const ItemView* weapon = static_cast<const Actor*>(attacker)->Equipment().EquippedWeapon();
    // The whole mask has to be present; sharing just some bits with kItemWeaponHit is not enough.
    return weapon && (weapon->ItemType() & kItemWeaponHit) == kItemWeaponHit;
}

}  // namespace

Hologram::Hologram() {
    kind |= kKindHologram;
    // Update counts down only from 0 upward, so a negative life time never runs out.
    link.lifeTime = -1;
    link.fadeInTime = 0.5f;
    SetVisibleForMissiles(1);
}

Hologram::~Hologram() {
    if (link.source) link.source->UnlinkHologram(this);
    Hologram::Unload();
}

bool Hologram::Load(const char* file, bool skipProperties) {
    Unload();
    // The base is told to skip the properties, so they are read once, here, and AfterLoad follows
    // them.
    ToDestroy::Load(file, true);
    if (loaded && !skipProperties) {
        if (file) LoadProperties(file);
        ToDestroy::AfterLoad();
    }
    return loaded != 0;
}

void Hologram::Unload() {
    if (loaded) ToDestroy::Unload();
}

void Hologram::Update() {
    if (ToDestroy* source = link.source) {
        Footing().SetWalkerRadius(source->GetRadius());
        if (walker) walker->radius = Footing().WalkerRadius();
        // Recomputed each frame, so the image follows the source's fades: own alpha 1 and source
        // alpha 0.5 give 1 * 0.5 * 0.4 = 0.2.
        drawAlpha = Visibility().Alpha() * source->Visibility().Alpha() * kDrawAlphaFactor;
        RequestRelink();
    } else {
        Footing().SetWalkerRadius(0);
        if (walker) walker->radius = 0;
    }
    if (link.lifeTime >= 0) {
        link.lifeTime -= static_cast<float>(frameClock.actFrameTime);
        // The frame that crosses zero starts the fade; with the value now negative, the test above
        // keeps the countdown from running again.
        if (link.lifeTime < 0) Vanish();
    }
    ToDestroy::Update();
}

SceneObject* Hologram::Clone() const {
    auto* copy = new Hologram();
    copy->CopyFrom(*this);
    if (location && location->Objects()) location->Objects()->Add(copy, -1);
    return copy;
}

void Hologram::CopyFrom(const SceneObject& prototype) {
    ToDestroy::CopyFrom(prototype);
    // A copy stands for the same source only when this hologram already has one: a fresh copy stays unlinked.
    if (link.source) link.source->LinkHologram(this);
}

void Hologram::RenderObject(int pass, uint32_t tint) {
    Object3D* shown = ShownModelOwner(link.source);
    if (!shown) return;
    Matrix4x3 world;
    if (!GetWorldMatrix(&world)) return;
    // The source's own alpha is borrowed for one draw. Without putting it back, the source itself
    // would be drawn at the hologram's alpha.
    const float savedAlpha = shown->Visibility().BaseAlpha();
    shown->Alpha().Set(drawAlpha);
    shown->DrawModel(pass, tint, world);
    shown->Alpha().Set(savedAlpha);
}

void Hologram::OnRemoved() {
    if (link.source) link.source->UnlinkHologram(this);
    // Cleared so that the destructor does not unlink a second time.
    link.source = nullptr;
}

bool Hologram::GetWorldMatrix(Matrix4x3* out) const {
    Object3D* shown = ShownModelOwner(link.source);
    if (!shown) return Object3D::GetWorldMatrix(out);
    *out = shown->Model()->GetWorldMatrix();
    // Orientation and scale come from the source's model; only the translation is replaced, so
    // this must follow the copy.
    out->t = position;
    return true;
}

void Hologram::GetBounds(Vector3* min, Vector3* max) const {
    Object3D* shown = ShownModelOwner(link.source);
    if (!shown) {
        Object3D::GetBounds(min, max);
        return;
    }
    *min = shown->Model()->box.min;
    *max = shown->Model()->box.max;
}

float Hologram::Damage(float amount, const Vector3* /*source*/, GameObject* attacker, uint32_t /*energyTag*/,
                       float /*attackerSkill*/, bool /*indirect*/) {
    ToDestroy* source = link.source;
    // Returns 0 on every path, as the hologram itself loses nothing. With an actor as source, a
    // hit of 10 costs it 20 energy and sends 5 back to a close-combat attacker.
    if (!VisibleForMissiles() || !source || !(source->kind & kKindActor)) return 0;
    auto* paying = static_cast<Actor*>(source);
    if (HoldsCloseCombatWeapon(attacker) && attacker != source)
        static_cast<Actor*>(attacker)->Damage(amount * kBacklashFactor, nullptr, paying, 0, 0, true);
    // The backlash may have ended the source's stay (a killed source takes its holograms along).
    if (link.source != source) return 0;
    paying->Stats().SpendEnergy(amount * kEnergyPerDamage);
    if (paying->Stats().Energy() <= 0) Vanish();
    return 0;
}

void Hologram::Vanish() {
    // Update and Damage can both get here, even repeatedly; a second call would start the fade and
    // the removal timer over.
    if (vanishing) return;
    vanishing = 1;
    Alpha().Fade(0, fadeOutTime);
    // A fade of no time still needs one frame to remove the object.
    RemoveTimer().Start(fadeOutTime > 0 ? fadeOutTime : 1e-6f);
}

// ---- script methods ----

ScriptMethod* Hologram::FindScriptMethod(const char* methodName) {
    // The hologram's own table is asked first, so its "damage" hides a base method of that name.
    if (ScriptMethod* method = ScriptClassRegistry::FindMethod(hologramScriptClass, methodName)) return method;
    return ToDestroy::FindScriptMethod(methodName);
}

namespace {

Hologram* Self(void* o) { return static_cast<Hologram*>(ScriptSelf(o)); }

void DamageM(void* o, ScriptValues& p, ScriptValues&) {
    // No attacker is passed, so a script's damage costs the source energy but causes no backlash.
    Self(o)->Damage(GetArgFloat(p, 0), nullptr, nullptr, 0, 0, false);
}
void IsAliveM(void* o, ScriptValues&, ScriptValues& r) {
    if (Self(o)->IsAlive()) SetResultInt(r, 0, 1);
}

const ScriptMethodRow kHologramMethods[] = {
    {"damage", DamageM, "f"},
    {"isAlive", IsAliveM, "", "i"},
};

}  // namespace

void RegisterHologramMethods() {
    if (!hologramScriptClass) hologramScriptClass = scriptClasses.AddClass(kHologramMethods);
}
