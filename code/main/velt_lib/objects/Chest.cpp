/*
 * Runs a breakable chest from loading to removal. Loading fills two lists of effect classes, each
 * name holding a cache reference, and notes whether the model has an idle animation. While whole,
 * the chest restarts that idle whenever its model stands still; Die marks it dead, picks one of
 * the lists by whether an item dropped, and hands over to ToDestroy. Update then waits for the die
 * animation and starts the fade.
 */
#include "objects/Chest.h"

#include <cstring>

#include "foundation/Parcon.h"
#include "models/AnimEvent.h"
#include "models/CoreModel.h"
#include "models/ModelInstance.h"
#include "objects/EffectClassNames.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"
#include "objects/ObjectsHooks.h"
#include "script/ScriptClasses.h"

ScriptClass* chestScriptClass = nullptr;

namespace {

// Without a model the answer is false, so a broken chest with no model need not wait before
// fading.
bool ModelAnimating(const ModelInstance* model) { return model && model->IsAnimating(0); }

}  // namespace

Chest::Chest() {
    kind |= kKindChest;
    Vitals().SetDropChance(0);
    Vitals().SetTimeRemoveAfterDie(0.5f);
}

Chest::~Chest() { Chest::Unload(); }

bool Chest::Load(const char* file, bool skipProperties) {
    Unload();
    // The base is told to skip the properties: they are read here, followed by this class's own
    // AfterLoad, or both are left to the caller.
    ToDestroy::Load(file, true);
    if (!skipProperties) {
        if (file) LoadProperties(file);
        AfterLoad();
    }
    return loaded != 0;
}

void Chest::AfterLoad() {
    ToDestroy::AfterLoad();
    if (model && model->coreModel) hasIdle = model->coreModel->FindAnim("idle", 0, 0, -1, -1) != nullptr;
}

bool Chest::LoadProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (key && std::strcmp(key, "fxDieEmpty") == 0) {
        // Each entry adds one name, so repeated keys build up the list; a name the cache cannot
        // provide is dropped, yet the key still counts as handled.
        AcquireEffectClass(dieEffectsEmpty, cursor.NextString(true, nullptr));
    } else if (key && std::strcmp(key, "fxDieFull") == 0) {
        AcquireEffectClass(dieEffectsFull, cursor.NextString(true, nullptr));
    } else {
        return ToDestroy::LoadProperty(cursor);
    }
    return true;
}

void Chest::ClearEffectLists() {
    ReleaseEffectClasses(dieEffectsEmpty);
    ReleaseEffectClasses(dieEffectsFull);
}

void Chest::Unload() {
    // Also when never loaded: a copied chest holds references too.
    ClearEffectLists();
    ToDestroy::Unload();
}

bool Chest::OnHit(float /*attackerSkill*/) {
    PlayAnim("hit", 0.1f, 1.0f, 1.0f, 0, 0, -1, -1);
    return true;
}

void Chest::Die() {
    if (IsDead()) return;
    if (location) location->RemoveGameObjectFromBuckets(this);
    PlayAnim("die", 0.1f, 1.0f, 1.0f, 0, 0, -1, -1);
    // Broken: nothing collides with it any more.
    state = kStateDead;
    if (walker) walker->radius = 0;
    Box().SetBucketRadius(0);
    // DropItem runs whether or not there are effects to show; its result only picks the list.
    const std::vector<std::string>& effects = DropItem() ? dieEffectsFull : dieEffectsEmpty;
    if (!effects.empty() && objectEffectHooks.spawnNamed)
        objectEffectHooks.spawnNamed(effects, position, Pose().Direction(), true, location);
    ToDestroy::Die();
}

void Chest::Update() {
    // Once the die animation has ended the broken chest fades out and is removed when transparent.
    const float timeRemoveAfterDie = Vitals().TimeRemoveAfterDie();
    // A limit above 0 means the remove timer is already started, so the fade is not begun again; a
    // remove time of 0 switches it off.
    if (IsDead() && timeRemoveAfterDie != 0 && RemoveTimer().Limit() <= 0 && !ModelAnimating(model)) {
        // A chest already transparent takes no time to fade: it gets no remove time and stays.
        RemoveTimer().Start(Alpha().Fade(0, timeRemoveAfterDie));
    }
    ToDestroy::Update();
}

void Chest::UpdateShadow() {
    ToDestroy::UpdateShadow();
    if (!IsDead() && hasIdle && !ModelAnimating(model)) PlayAnim("idle", 0.2f, 1.0f, 1.0f, 0, 0, -1, -1);
}

SceneObject* Chest::Clone() const {
    auto* copy = new Chest();
    copy->CopyFrom(*this);
    if (location && location->Objects()) location->Objects()->Add(copy, -1);
    return copy;
}

void Chest::CopyFrom(const SceneObject& prototype) {
    ToDestroy::CopyFrom(prototype);
    const auto* other = dynamic_cast<const Chest*>(&prototype);
    if (!other) return;
    // Names held before are released first; the copy then takes references of its own, so either
    // chest can unload without using up the other's.
    ClearEffectLists();
    for (const std::string& classFile : other->dieEffectsEmpty) AcquireEffectClass(dieEffectsEmpty, classFile.c_str());
    for (const std::string& classFile : other->dieEffectsFull) AcquireEffectClass(dieEffectsFull, classFile.c_str());
    hasIdle = other->hasIdle;
}

void RegisterChestMethods() {
    if (chestScriptClass) return;
    chestScriptClass = scriptClasses.AddClass({});
}
