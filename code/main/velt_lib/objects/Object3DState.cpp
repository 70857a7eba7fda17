// Object3D and ToDestroy in saved games.

#include "objects/Object3DState.h"

#include <cmath>

#include "anim/AnimModel.h"
#include "foundation/Angles.h"
#include "models/ModelInstance.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"
#include "objects/Object3D.h"
#include "objects/ObjectsHooks.h"
#include "objects/ToDestroy.h"

namespace {

// A saved heading this close to the one its saved facing gives is that facing's, written to fewer places.
constexpr float kSameHeadingDegrees = 0.1f;

}  // namespace

// Leaves the record's animation as it was when there is no model, the channel is out of range or
// nothing plays on it; it does not clear an earlier one.
void Object3DRecord::TakeAnimation(ModelInstance* model, int channel) {
    if (!model || channel < 0 || channel >= ModelInstance::kChannels) return;
    const AnimChannel& c = model->channels[channel];
    if (!c.animName) return;
    animation = Animation{c.animName, c.time, c.limit, c.speed};
}

// The time is set just when the play call succeeds, so a name the model does not know leaves the
// channel's time untouched.
void Object3DRecord::RestoreAnimation(ModelInstance* model, int channel) const {
    if (!model || !animation || animation->name.empty()) return;
    if (model->PlayAnimByName(channel, animation->name.c_str(), 0, animation->limit, animation->speed))
        model->SetAnimTime(channel, animation->time);
}

// Effects that are not saveable are left out, so the record may hold fewer than the object has
// attached.
void Object3DRecord::TakeAttachedFx(const AttachedFx& record, const ModelInstance* model) {
    if (!record.effect || !record.effect->IsSaveable()) return;
    Effect e;
    record.effect->FillSaved(&e);
    // The bone is kept by name, since a pointer means nothing in a later run; RestoreState looks
    // it up again with FindBone.
    if (record.bone && model && model->calModel) e.boneName = model->calModel->BoneName(record.bone);
    e.height = record.height;
    effects.push_back(std::move(e));
}

// Adds to the list without clearing it, and skips layers with an end time of 0 or no layer object.
void Object3DRecord::TakeLayers(const Object3D& object) {
    for (const ModelLayerRef& layer : object.Attached().Layers())
        if (layer.endTime != 0 && layer.layer) layers.push_back({layer.layer->name, layer.endTime, layer.elapsed});
}

// A layer that AddLayer cannot give is skipped. UpdateModelLayers runs once, after all layers have
// their saved times.
void Object3DRecord::RestoreLayers(Object3D& object) const {
    if (layers.empty()) return;
    for (const Layer& saved : layers)
        if (ModelLayerRef* record = object.Attachments().AddLayer(saved.name.c_str(), saved.endTime)) {
            record->endTime = saved.endTime;
            record->elapsed = saved.elapsed;
        }
    object.UpdateModelLayers();
}

// ---- Object3D ----

StateRecord* Object3D::NewStateRecord() const { return new Object3DRecord(); }

// Effects and layers are appended, so the record has to come in with both lists empty, as a new
// one from NewStateRecord does.
void Object3D::SaveState(StateRecord& base) const {
    auto* record = dynamic_cast<Object3DRecord*>(&base);
    // Both the C++ type and the type flag must fit; otherwise the record is left untouched.
    if (!record || !(record->typeFlags & kRecordObject3D)) return;
    record->SetClassFile(ClassFile());
    record->pObject = const_cast<Object3D*>(this);
    record->savedId = id.Value();
    record->angleUp = pose.angleUp;
    record->angle = pose.angle;
    record->scale = pose.scale;
    record->position = position;
    record->facing = pose.facing;
    record->up = pose.up;
    record->TakeAnimation(model, 0);
    record->throwState = flight.Saved();
    for (const AttachedFx& fx : attached.Effects()) record->TakeAttachedFx(fx, model);
    record->alphaFadeTarget = visibility.AlphaFade().Target();
    record->alphaFadeTime = visibility.AlphaFade().Time();
    record->factorFadeTarget = visibility.FactorFade().Target();
    record->factorFadeTime = visibility.FactorFade().Time();
    record->baseAlpha = visibility.BaseAlpha();
    record->removeLimit = removeTimer.limit;
    record->removeElapsed = removeTimer.elapsed;
    record->timeOffScreen = onScreen.timeOff;
    record->animSpeedFactor = animation.SpeedFactor();
    record->speedTarget = animation.SpeedTarget();
    record->speedChangeTime = animation.SpeedChangeTime();
    record->speedHoldTime = animation.SpeedHoldTime();
    // Stays unset for an object without a walker, which keeps "no radius" apart from a radius of
    // 0.
    if (walker) record->walkerRadius = walker->radius;
    record->drawsShadow = visibility.DrawsShadow();
    record->spin = pose.spin;
    record->TakeLayers(*this);
}

// The steps depend on their order: the place and pose come first, the facing before the heading is
// settled, and the passes are woken last, when every restored value is in.
void Object3D::RestoreState(const StateRecord& base) {
    const auto* record = dynamic_cast<const Object3DRecord*>(&base);
    if (!record || !(record->typeFlags & kRecordObject3D)) return;
    pose.SetAngleUp(record->angleUp);
    pose.angle = record->angle;
    pose.SetScale(record->scale);
    // The saved position is used as it is unless there is a location and the drop onto its ground
    // succeeds.
    Vector3 at = record->position, dropped;
    if (location && location->DropOnGround(at, &dropped)) at = dropped;
    Place(at.x, at.y, at.z);
    // Sets pose.angle as well, over the value assigned above. With a saved angle of 90 and a
    // facing that gives 85, the difference of 5 is over the 0.1 limit and the facing's 85 stays.
    pose.SetFacing(record->facing);
    // The facing gives the heading again, in the range the direction's arc tangent has (a facing of -0, 0, 1
    // gives -270 for 90): a saved heading that is that facing's keeps the turn it was written with, so that a
    // game loaded and saved again writes what it read.
    if (std::isfinite(record->angle) && std::fabs(AngleDifference(pose.angle, record->angle)) < kSameHeadingDegrees)
        pose.angle = record->angle;
    pose.SetUp(record->up);
    record->RestoreAnimation(model, 0);
    if (record->throwState && flight.Resume(*record->throwState)) WakePasses();
    // Attached effects come back through the effects subsystem: made again, resumed at their age, attached.
    if (objectEffectHooks.resumeFx)
        for (const Object3DRecord::Effect& saved : record->effects)
            if (ObjectFx* effect = objectEffectHooks.resumeFx(saved, location)) {
                // An effect saved with a height, or whose bone the model no longer has, gets a
                // null bone and is attached with the saved height.
                ModelBone bone = model && !saved.boneName.empty() ? model->FindBone(saved.boneName.c_str()) : nullptr;
                Attachments().AddEffect(effect, bone, saved.height);
            }
    visibility.ResumeAlphaFade(record->alphaFadeTarget, record->alphaFadeTime);
    visibility.ResumeFactorFade(record->factorFadeTarget, record->factorFadeTime);
    alpha.Set(record->baseAlpha);
    // Plain assignments that wake nothing by themselves; the WakePasses call at the end covers
    // them.
    removeTimer.limit = record->removeLimit;
    removeTimer.elapsed = record->removeElapsed;
    onScreen.timeOff = record->timeOffScreen;
    animation.ResumeSpeedFade(record->animSpeedFactor, record->speedTarget, record->speedChangeTime,
                              record->speedHoldTime);
    if (walker && record->walkerRadius) {
        walker->radius = *record->walkerRadius;
        UpdateBoundsData();
    }
    visibility.SetDrawsShadow(record->drawsShadow);
    pose.spin = record->spin;
    record->RestoreLayers(*this);
    // Any of the update's passes may run again.
    WakePasses();
}

// ---- ToDestroy ----

StateRecord* ToDestroy::NewStateRecord() const { return new ToDestroyRecord(); }

// The 3D part is saved first by the base. A record that is not a destroyable one keeps that part
// and gets nothing more.
void ToDestroy::SaveState(StateRecord& base) const {
    Object3D::SaveState(base);
    auto* record = dynamic_cast<ToDestroyRecord*>(&base);
    if (!record || !(record->typeFlags & kRecordDestroyable)) return;
    record->state = state;
    record->hologramCount = hologramCounter;
    record->CaptureHolograms(*this);
    record->hp = vitals.Hp();
    record->maxHp = vitals.MaxHp();
    if (const DelayedDamage* delayed = vitals.Delayed())
        record->delayedDamage = *delayed;
    else
        record->delayedDamage.reset();
    // Cleared first, so a reused record does not keep an old item when the object has none to drop
    // or no maker is registered.
    record->onDieItem.reset();
    if (dropItem) {
        record->onDieItem = NewSavedItemRef();
        if (record->onDieItem) record->onDieItem->Capture(dropItem);
    }
}

// The base restore comes first, so the object already stands in its place when its holograms, life
// and item are given back.
void ToDestroy::RestoreState(const StateRecord& base) {
    Object3D::RestoreState(base);
    const auto* record = dynamic_cast<const ToDestroyRecord*>(&base);
    if (!record || !(record->typeFlags & kRecordDestroyable)) return;
    state = record->state;
    hologramCounter = record->hologramCount;
    record->RestoreHolograms(*this);
    vitals.SetHp(record->hp);
    SetMaxHp(record->maxHp);
    if (record->delayedDamage)
        vitals.RestoreDelayed(*record->delayedDamage);
    else
        vitals.ClearDelayed();
    // Null is passed when the record has no item or the item cannot be made again, so the drop
    // item is set in each case.
    SetDropItem(record->onDieItem ? record->onDieItem->Restore(location) : nullptr);
}

// Starts from an empty list, so it can run again on the same record. Holograms that are not an
// Object3D or have no link are left out, and without the hook none are kept.
void ToDestroyRecord::CaptureHolograms(const ToDestroy& object) {
    holograms.clear();
    for (GameObject* hologram : object.holograms) {
        const auto* shown = dynamic_cast<const Object3D*>(hologram);
        HologramLink* link = objectHooks.hologramLinkOf ? objectHooks.hologramLinkOf(hologram) : nullptr;
        if (!shown || !link) continue;
        HologramState& h = holograms.emplace_back();
        h.position = shown->GetPosition();
        h.lifeTime = link->lifeTime;
        h.alpha = shown->Visibility().BaseAlpha();
        h.fadeTarget = shown->Visibility().AlphaFade().Target();
        h.fadeTime = shown->Visibility().AlphaFade().Time();
        h.removeLimit = shown->RemoveTimer().Limit();
        h.removeElapsed = shown->RemoveTimer().Elapsed();
        // While the link has its item, the handle is asked from the carrier. After a restore the
        // pointer is null until the item is found again, and the handle kept in the link is used,
        // so saving in between does not lose it.
        h.fromHiTech = link->hiTech ? object.CarriedItemHandle(link->hiTech) : link->hiTechHandle;
    }
}

// Holograms are made new through SpawnHologram and then given their saved values. One that cannot
// be spawned or has no link is passed over and the rest go on.
void ToDestroyRecord::RestoreHolograms(ToDestroy& object) const {
    for (const HologramState& h : holograms) {
        GameObject* hologram = object.SpawnHologram(h.position.x, h.position.y, h.position.z);
        auto* shown = dynamic_cast<Object3D*>(hologram);
        HologramLink* link = hologram && objectHooks.hologramLinkOf ? objectHooks.hologramLinkOf(hologram) : nullptr;
        if (!shown || !link) continue;
        link->lifeTime = h.lifeTime;
        shown->Alpha().Set(h.alpha);
        // The remove timer taken back wakes the update's passes, which step the fade too.
        shown->Visibility().ResumeAlphaFade(h.fadeTarget, h.fadeTime);
        shown->RemoveTimer().Resume(h.removeLimit, h.removeElapsed);
        // The item itself is found again by the carrier's restore, once its items are back.
        link->hiTech = nullptr;
        link->hiTechHandle = h.fromHiTech;
    }
}

namespace {

// Null until RegisterSavedItemRefMaker is called, so callers of NewSavedItemRef have to check its
// result, as SaveState and ReadItem do.
SavedItemRefMaker savedItemRefMaker = nullptr;

}  // namespace

// Holds one maker: a second call replaces the first, and null takes it away.
void RegisterSavedItemRefMaker(SavedItemRefMaker make) { savedItemRefMaker = make; }

std::unique_ptr<SavedItemRef> NewSavedItemRef() { return savedItemRefMaker ? savedItemRefMaker() : nullptr; }
