/*
 * Loads, copies, saves and animates a world object that shows a skeletal model. Load reads the
 * definition through the key table of LoadProperty, which hands unknown keys on to GameObject, and
 * AfterLoad then attaches the emitters that had to wait for the model. CopyFrom builds a second
 * model instance from the same file and re-creates the attachments on it, so the copy has a model
 * of its own to delete. AdvanceAnimation steps the model and the models riding on it; the events
 * that fall due then reach OnAnimEvent, which turns them into sounds, spin and effects.
 */
#include "objects/Object3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "anim/AnimModel.h"
#include "device_api/RenderDevice.h"
#include "foundation/Angles.h"
#include "foundation/AppState.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "graphics/TextureCache.h"
#include "models/CoreModel.h"
#include "models/ModelInstance.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"
#include "objects/ObjectsHooks.h"
#include "objects/Trajectory.h"

// Indexed by shadowType. Entry 0 has an empty mask, so it allows no object; entry 4 matches any
// object with a kind bit and excludes no state. The three between pick one kind each and turn away
// destroyable objects whose state word has bit 0x100.
const ShadowTypeEntry shadowTypeTable[5] = {
    {0, 0xFFFFFFFFu}, {kKindHero, 0x100}, {kKindActor, 0x100}, {kKindToDestroy, 0x100}, {0xFFFFFFFFu, 0},
};
int shadowType = 3;
uint32_t fxDetailFlags = 31;
uint8_t showCollisionCylinders = 0;

namespace {

constexpr const char* kDefaultParticleDirectory = "data\\bitmap\\fx\\particle";

float FrameTime() { return static_cast<float>(frameClock.actFrameTime); }

}  // namespace

// Moves the value by at most stepSize and answers whether it has arrived. With target 1.0 and step
// 0.25, a value of 0.5 becomes 0.75 (false), while 0.9 lands exactly on 1.0 (true), so it cannot
// overshoot. The step must not be negative; a step of 0 arrives only when the value is already
// there.
bool StepToward(float* value, float target, float stepSize) {
    const float gap = target - *value;
    if (stepSize >= std::fabs(gap)) {
        *value = target;
        return true;
    }
    *value += gap > 0 ? stepSize : -stepSize;
    return false;
}

// One shared kind bit is enough to pass the mask. The state word is consulted only for objects of
// the destroyable kind; for others excludedState has no effect.
bool ShadowTypeEntry::Allows(const GameObject& object) const {
    if (!(object.kind & kindMask)) return false;
    if (excludedState && (object.kind & kKindToDestroy) && (object.StateWord() & excludedState)) return false;
    return true;
}

ModelAnim* PlayModelAnim(ModelInstance* model, const char* name, float blendIn, float limit, float speed, int32_t code1,
                         int32_t code2, int32_t lowest, int32_t highest) {
    if (!model || !model->coreModel || !name) return nullptr;
    if (blendIn == 0 && model->IsAnimating(0)) model->StopAnim(0);
    ModelAnim* anim = model->coreModel->FindAnim(name, code1, code2, lowest, highest);
    if (!anim) return nullptr;
    model->PlayAnim(0, anim, blendIn, limit, speed);
    return anim;
}

// ---- construction, definition, copying ----

Object3D::Object3D() {
    kind |= kKindObject3D;
    alpha.Set(1.0f);
}

Object3D::~Object3D() {
    // Releases what loading brought. The lines below repeat part of it because Unload skips that
    // work when the loaded flag is clear; after a full Unload the model is already null and
    // deleting it again does nothing.
    Object3D::Unload();
    // What an object holds without ever having been loaded (a walker, a throw) goes with it too.
    DeleteWalker();
    flight.Clear();
    attached.RemoveModels(nullptr);
    delete model;
    model = nullptr;
}

void Object3D::Unload() {
    // Tested before the base class's Unload is called at the end, so this class's parts go first.
    // An object that was never loaded keeps its walker, throw and model here; the destructor takes
    // care of those.
    if (loaded) {
        attached.ClearEffects();
        attached.ClearStaticFx();
        attached.ClearEffectClasses();
        attached.RemoveModels(nullptr);
        delete model;
        model = nullptr;
        visibility.SetBlendedModel(false);
        attached.ClearSlots();
        floating.Stop();
        DeleteWalker();
        flight.Clear();
        attached.ClearSounds();
        animation.SetStandard(nullptr);
        attached.ClearLayers();
        particleDefs.clear();
    }
    GameObject::Unload();
}

// Makes a plain Object3D, so a derived class needs its own override to keep its type. The copy is
// filled first and then added to the location's object manager, with -1 as the id because it has
// none yet; without a location it stays unregistered.
SceneObject* Object3D::Clone() const {
    auto* copy = new Object3D();
    copy->CopyFrom(*this);
    if (location && location->Objects()) location->Objects()->Add(copy, -1);
    return copy;
}

bool Object3D::Load(const char* file, bool skipProperties) {
    Unload();
    // The base is told to skip the properties, so that they are read here and AfterLoad runs once
    // all keys are in. A derived class can pass skipProperties as true in the same way and do both
    // steps itself. With a null file nothing is read, yet AfterLoad still runs.
    bool ok = Object::Load(file, true);
    if (ok && !skipProperties) {
        if (file) LoadProperties(file);
        AfterLoad();
    }
    return loaded != 0;
}

bool Object3D::LoadProperty(ParconCursor& cursor) {
    // Inside the class's own scope, so the readers reach what the keys set.
    static constexpr ParconKey<Object3D> kKeys[] = {
        {"model",
         [](Object3D& o, ParconCursor& c) {
             const char* file = c.NextString(true, nullptr);
             // A repeated key replaces the earlier model. The pointer is assigned again at once,
             // to null when there is no cache or no file name.
             delete o.model;
             o.model = coreModelCache && file ? coreModelCache->CreateModelInstance(file) : nullptr;
             o.visibility.SetBlendedModel(o.model && o.model->HasAlphaSortedSubmesh());
             if (!o.model) return;
             // Other keys or calls may have set the position, scale, up vector and alpha before
             // the model existed, so the new instance is given the current values here.
             o.model->position = o.position + Vector3{0, o.pose.HeightOffset() + o.Floating().Offset(), 0};
             o.model->scale[0] = o.model->scale[1] = o.model->scale[2] = o.pose.Scale();
             o.model->up = o.pose.Up();
             o.pose.SetDirection(o.pose.Direction());
             // The alpha goes in the top byte over white: a byte alpha of 128 gives 0x80FFFFFF.
             o.model->appliedColor = static_cast<uint32_t>(o.visibility.ByteAlpha()) << 24 | 0xFFFFFFu;
         }},
        {"shadow",
         [](Object3D& o, ParconCursor& c) {
             o.visibility.SetShadowKind(c.NextInt(true, 0));
             // The size is read for kind 2 alone; for another kind a value that follows is left
             // unread.
             if (o.visibility.ShadowKind() == 2) o.visibility.SetShadowSize(c.NextFloat(true, 0));
         }},
        {"drawShadow", [](Object3D& o, ParconCursor& c) { o.visibility.SetDrawsShadow(c.NextInt(true, 0) != 0); }},
        {"transparent", [](Object3D& o, ParconCursor& c) { o.attached.SetTransparent(c.NextInt(true, 0) != 0); }},
        {"standardAnim", [](Object3D& o, ParconCursor& c) { o.animation.SetStandard(c.NextString(true, nullptr)); }},
        {"attachedModel",
         [](Object3D& o, ParconCursor& c) {
             std::string file = c.NextString(true, "");
             std::string child = c.NextString(true, "");
             std::string parent = c.NextString(true, "");
             // The count includes the key itself: the key, three required names, the attach name
             // as fifth element and the shown flag as sixth.
             const int count = c.list ? c.list->Count() : 0;
             std::optional<std::string> attachName;
             if (count >= 5) {
                 const char* text = c.NextString(true, nullptr);
                 if (text) attachName = text;
             }
             // The file says whether the model is shown, while the call takes whether it is
             // hidden, hence the inversion below. A missing flag means shown.
             int shown = count >= 6 ? c.NextInt(true, 1) : 1;
             o.AttachModelByName(file.c_str(), child.c_str(), parent.c_str(),
                                 attachName ? attachName->c_str() : nullptr, shown == 0);
         }},
        {"particle",
         [](Object3D& o, ParconCursor& c) {
             ParticleDef def;
             def.slotName = c.NextString(true, "");
             def.generatorFile = c.NextString(true, "");
             def.boneName = c.NextString(true, "");
             // The value is not used, but it must be read so that the cursor stands on the life
             // time next.
             c.NextInt(true, 0);
             def.lifeTime = c.NextFloat(true, 0);
             def.stopTime = c.NextFloat(true, 0);
             // The key and six values make seven elements, so a texture directory is present from
             // eight on. Otherwise the default directory is used.
             const int count = c.list ? c.list->Count() : 0;
             const char* directory = count >= 8 ? c.NextString(true, nullptr) : nullptr;
             def.textureDirectory = directory ? directory : kDefaultParticleDirectory;
             // Only noted down for now: the bone belongs to the model, whose key may come later in
             // the file.
             o.particleDefs.push_back(std::move(def));
         }},
        {"cylinderFromPathPos",
         [](Object3D& o, ParconCursor& c) { o.box.SetCylinderRadiusFactor(c.NextFloat(true, 0)); }},
        {"cylinderFromPathPosCol",
         [](Object3D& o, ParconCursor& c) { o.box.SetCollisionRadiusFactor(c.NextFloat(true, 0)); }},
        {"manipModel", [](Object3D& o, ParconCursor& c) { o.attached.AddEffectClass(c.NextString(true, nullptr)); }},
        {"layer",
         [](Object3D& o, ParconCursor& c) {
             if (ModelLayerRef* record = o.Attachments().AddLayer(c.NextString(true, nullptr), 0)) {
                 // The mark makes CopyFrom carry the layer over to copies. With several layer
                 // keys, the last one that could be added becomes the current layer.
                 record->persistent = 1;
                 o.attached.SetCurrentLayer(record->layer);
             }
         }},
        {"fxStatic",
         [](Object3D& o, ParconCursor& c) {
             std::string effectClass = c.NextString(true, "");
             // The optional values: an element that is not a plain atom counts as absent.
             std::optional<std::string> second, third;
             bool secondIsNumber = false;
             if (c.HasNextValue()) {
                 c.Next();
                 secondIsNumber = c.IsNumber();
                 const ParconNode& node = (*c.list)[c.index];
                 if (node.text) second = node.text;
                 if (c.HasNextValue()) {
                     c.Next();
                     const ParconNode& thirdNode = (*c.list)[c.index];
                     if (thirdNode.text) third = thirdNode.text;
                 }
             }
             // The second value is a height or a bone name, told apart by its form. With 1.5 the
             // height is 1.5 and there is no bone; with a word the height is 0 and the word names
             // the bone. The third value is the effect name in both cases.
             const float height = second && secondIsNumber ? std::strtof(second->c_str(), nullptr) : 0.0f;
             const char* bone = second && !secondIsNumber ? second->c_str() : nullptr;
             o.AddStaticFx(effectClass.c_str(), third ? third->c_str() : nullptr, height, bone);
         }},
    };
    const ParconKey<Object3D>* key = FindParconKey(kKeys, cursor.ListName());
    // Keys missing from this table go to the base class, whose answer tells the reader whether
    // anyone knew them.
    if (!key) return GameObject::LoadProperty(cursor);
    key->read(*this, cursor);
    return true;
}

void Object3D::AfterLoad() {
    SetDefaultDisplayName();
    std::vector<ParticleDef> defs;
    // Swapped out before the loop, so ParticlesPending already answers false while the emitters
    // are attached, and a second call would not attach them twice.
    defs.swap(particleDefs);
    for (const ParticleDef& def : defs) {
        if (!objectEffectHooks.createEmitter) continue;
        std::unique_ptr<ObjectEmitter> emitter(objectEffectHooks.createEmitter(
            def.generatorFile.c_str(), def.lifeTime, def.stopTime, def.textureDirectory.c_str()));
        if (!emitter) continue;
        // Refused (no bone, no free slot): the emitter is freed here.
        AttachParticleToBone(emitter, def.slotName.c_str(), def.boneName.c_str());
    }
    LoadPendingTextures();
    hudFlag = 0;
    // Blends in over 0, so the object starts in its standard pose at once. Without a model or a
    // standard animation nothing is played.
    PlayStandardAnim(0, -1, 1);
}

void Object3D::CopyFrom(const SceneObject& prototype) {
    GameObject::CopyFrom(prototype);
    const auto* other = dynamic_cast<const Object3D*>(&prototype);
    // A prototype of another class gives only what GameObject copies; the model and everything
    // below stay as they were.
    if (!other) return;
    animation.StopAdvancingInUpdate();
    pose.spin = 0;
    delete model;
    model = nullptr;
    if (other->model && other->model->coreModel && coreModelCache)
        model = coreModelCache->CreateModelInstance(other->model->coreModel->fileName.c_str());
    for (const AttachedModel* record : other->attached.Models()) {
        // A shared record shows a model that belongs to another object, so it is not duplicated.
        if (record->shared || !record->model || !record->model->coreModel) continue;
        // Bones are handed over by name, since a bone handle belongs to one model instance and
        // means nothing in the new one.
        const char* child = record->childBone && record->model->calModel
                                ? record->model->calModel->BoneName(record->childBone)
                                : nullptr;
        const char* parent = record->parentBone && other->model && other->model->calModel
                                 ? other->model->calModel->BoneName(record->parentBone)
                                 : nullptr;
        AttachModelByName(record->model->coreModel->fileName.c_str(), child, parent,
                          record->name ? record->name->c_str() : nullptr, false);
    }
    previousPosition = other->previousPosition;
    framePosition = other->framePosition;
    pose.heightOffset = other->pose.heightOffset;
    floating = other->floating;
    visibility.CopyFrom(other->visibility);
    box.CopyCorners(other->box);
    onScreen.shown = other->onScreen.shown;
    position = other->position;
    pose.facing = other->pose.facing;
    pose.up = other->pose.up;
    attached.SetTransparent(other->attached.Transparent());
    pose.angleUp = other->pose.angleUp;
    footing.walkerRadius = other->footing.walkerRadius;
    box.SetCylinderRadiusFactor(other->box.CylinderRadiusFactor());
    box.SetCollisionRadiusFactor(other->box.CollisionRadiusFactor());
    pose.SetDirectionAndAngle(other->pose.direction);
    pose.SetScale(other->pose.scale);
    animation.SetStandard(other->animation.Standard());
    // The screen point belongs to the prototype's own place in the view, so the copy starts from
    // zero.
    onScreen.point = Vector3();
    onScreen.screenX = onScreen.screenY = 0;
    particleDefs.clear();
    if (model) {
        model->up = pose.up;
        // The model was created before the visibility was copied, so its colour is set now from
        // the copied alpha.
        model->appliedColor = static_cast<uint32_t>(visibility.ByteAlpha()) << 24 | 0xFFFFFFu;
    }
    UpdateTransform();
    for (const ModelLayerRef& record : other->attached.Layers()) {
        // Layers without the persistent mark stay with the prototype. The copy's layer is marked
        // again, so that a copy of the copy keeps it too.
        if (!record.persistent || !record.layer) continue;
        if (ModelLayerRef* copy = Attachments().AddLayer(record.layer->name, 0)) {
            copy->persistent = 1;
            if (other->attached.CurrentLayer() == record.layer) attached.SetCurrentLayer(copy->layer);
        }
    }
    CopyStaticFx(*other);
}

// Writes text lists that LoadSavedProperty reads back by the same keys. Three decimals are kept,
// so 12.34567 returns as 12.346; a key renamed here must be renamed there as well.
void Object3D::SaveProperties(std::string& out) const {
    GameObject::SaveProperties(out);
    out += FormatText(" (angleUp %.3f)\n", pose.angleUp);
    out += FormatText(" (angle %.3f)\n", pose.angle);
    out += FormatText(" (scale %.3f)\n", pose.scale);
    out += FormatText(" (vup %.3f %.3f %.3f)\n", pose.up.x, pose.up.y, pose.up.z);
    out += FormatText(" (dir %.3f %.3f %.3f)\n", pose.facing.x, pose.facing.y, pose.facing.z);
    out += FormatText(" (pos %.3f %.3f %.3f)\n", position.x, position.y, position.z);
}

bool Object3D::LoadSavedProperty(ParconCursor& cursor) {
    static constexpr ParconKey<Object3D> kKeys[] = {
        {"angleUp", [](Object3D& o, ParconCursor& c) { o.pose.SetAngleUp(c.NextFloat(true, 0)); }},
        {"angle", [](Object3D& o, ParconCursor& c) { o.pose.angle = c.NextFloat(true, 0); }},
        {"scale", [](Object3D& o, ParconCursor& c) { o.pose.SetScale(c.NextFloat(true, 0)); }},
        {"pos",
         [](Object3D& o, ParconCursor& c) {
             Vector3 p = ReadParconVector(c);
             Vector3 dropped;
             // The saved point is moved onto the ground when the location finds some there;
             // otherwise it is used as saved.
             if (o.location && o.location->DropOnGround(p, &dropped)) p = dropped;
             o.Place(p.x, p.y, p.z);
         }},
        {"dir", [](Object3D& o, ParconCursor& c) { o.pose.SetFacing(ReadParconVector(c)); }},
        {"vup", [](Object3D& o, ParconCursor& c) { o.pose.SetUp(ReadParconVector(c)); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    if (ReadParconKey(kKeys, *this, cursor.ListName(), cursor)) return true;
    return GameObject::LoadSavedProperty(cursor);
}

// ---- animation ----

void Object3D::UpdateAnimFrame() {
    if (model) model->UpdateFrame();
}

bool Object3D::PlayAnim(const char* name, float blendIn, float limit, float speed, int32_t code1, int32_t code2,
                        int32_t lowest, int32_t highest) {
    // A new animation ends the spin an earlier rotate event may have started. This happens before
    // the lookup, so it holds even when the answer is false.
    animation.StopAdvancingInUpdate();
    pose.spin = 0;
    ModelAnim* anim = PlayModelAnim(model, name, blendIn, limit, speed, code1, code2, lowest, highest);
    if (!anim) return false;
    // Keeps the name of the variant that was found, not the name asked for.
    animation.Started(anim->name.c_str(), limit, speed);
    return true;
}

bool Object3D::PlayAnimByName(const char* name, float blendIn, float limit, float speed, bool mustExist) {
    if (model) {
        if (!name || !model->GetAnim(name)) {
            // A group name plays one of its members; only a name that is neither is missing.
            const AnimGroup* group = nullptr;
            // Filled by the call and not read afterwards; only whether such a group exists matters
            // here.
            float factor = 0;
            if (!name || !model->coreModel || !model->coreModel->PickFromGroup(name, &group, &factor)) {
                if (mustExist) Fatal("Object3D:Cal3D: Cannot find animation- %s", name ? name : "");
                return false;
            }
        }
        // Reached only once the name is known to exist, so a missing name leaves the running
        // animation alone.
        if (blendIn == 0 && model->IsAnimating(0)) model->StopAnim(0);
        if (!model->PlayAnimByName(0, name, blendIn, limit, speed)) {
            if (mustExist) Fatal("Object3D:Cal3D: Cannot find animation- %s", name);
            return false;
        }
    }
    // Also reached without a model: the animation is then only recorded and the answer is true.
    animation.Started(name, limit, speed);
    return true;
}

void Object3D::PlayStandardAnim(float blendIn, float limit, float speed) {
    // Uses the default mustExist, so a standard animation that the model lacks is fatal.
    if (model && animation.Standard()) PlayAnimByName(animation.Standard(), blendIn, limit, speed);
}

void Object3D::StopModelAnim() {
    if (model) model->StopAnim(0);
}

void Object3D::AdvanceAnimation() {
    if (model) {
        // The speed factor stretches time: 0.5 over a frame of 0.04 seconds advances the model by
        // 0.02. Attached models take the same step, except hidden ones, which stand still.
        const float dt = GetAnimSpeed() * FrameTime();
        model->Update(dt);
        for (AttachedModel* record : attached.Models())
            if (!record->hidden && record->model) record->model->Update(dt);
    }
    OnAnimationAdvanced();
}

void Object3D::ProcessAnimEvents() {
    if (!model) return;
    // Both start at zero and are passed by address, so the search can resume where the last event
    // was found until none is due.
    int eventIndex = 0, channel = 0;
    const int32_t key = GetEventKey();
    while (const AnimEvent* event = model->NextDueEvent(&eventIndex, &channel, key))
        OnAnimEvent(event->kind, event->data.get());
}

bool Object3D::ShowsAnimEffects() const {
    // The location's editor shows the effects whatever the detail setting. The starting value 31
    // is 0x1F and includes bit 0x10, so they are on by default.
    return (location && location->EditorEnabled()) || (fxDetailFlags & 0x10) != 0;
}

// Answers whether the event kind is handled here, not whether anything was heard or seen: data of
// the wrong type or effects switched off still give true. An object off the screen ignores its
// events and answers false.
bool Object3D::OnAnimEvent(int eventKind, const AnimEventData* data) {
    if (!onScreen.shown) return false;
    switch (eventKind) {
    case kEventSound: {
        const auto* sound = dynamic_cast<const SoundEventData*>(data);
        if (sound) PlaySound(sound->name.c_str(), 0, 500.0f, sound->level, 0, sound->value);
        return true;
    }
    case kEventRotate: {
        const auto* rotate = dynamic_cast<const RotateEventData*>(data);
        // The event counts in full turns: 0.25 becomes 90 degrees.
        if (rotate) pose.SetSpin(rotate->value * 360.0f);
        return true;
    }
    case kEventFx: {
        const auto* fx = dynamic_cast<const FxEventData*>(data);
        if (!fx || !ShowsAnimEffects()) return true;
        // Stays null without a model, without a bone name or when the model lacks the bone; the
        // effect then starts from the box instead.
        ModelBone bone = model && !fx->boneName.empty() ? model->FindBone(fx->boneName.c_str()) : nullptr;
        if (!objectEffectHooks.spawnFx || !fx->ClassName()) return true;
        if (bone) {
            Vector3 at, dir;
            model->GetBonePosition(bone, &at, &dir);
            // A height other than 0 is measured from the object's position and replaces the bone's
            // own: at y 10 a height of 1.5 gives 11.5. The bone's x and z are kept.
            if (fx->height != 0) at.y = position.y + fx->height;
            if (ObjectFx* made = objectEffectHooks.spawnFx(fx->ClassName(), at, dir))
                Attachments().AddEffect(made, bone, fx->height);
        } else {
            // Not added to the attachments, so the object does not carry this effect along.
            objectEffectHooks.spawnFx(fx->ClassName(), box.PointAt(fx->height), pose.Direction());
        }
        return true;
    }
    default: return false;
    }
}
