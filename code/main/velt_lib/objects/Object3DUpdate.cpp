// Object3D: the per-frame update, visibility, transparency and its fades, floating, the remove timer,
// throws, the projected shadow and the draw.

#include <algorithm>
#include <cmath>

#include "device_api/RenderDevice.h"
#include "device_api/Vertex.h"
#include "foundation/AppState.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawGlobals.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Lights.h"
#include "graphics/Projection.h"
#include "models/ModelInstance.h"
#include "objects/LocationView.h"
#include "objects/Object3D.h"
#include "objects/ObjectsHooks.h"
#include "objects/Trajectory.h"

namespace {

// Narrows the frame clock's time to float for the throw step, which reads it directly and does not
// use the t handed to the timed passes.
float FrameTime() { return static_cast<float>(frameClock.actFrameTime); }

// Puts the alpha byte above white, so 128 gives 0x80FFFFFF.
uint32_t OpaqueWithAlpha(int32_t byte) { return static_cast<uint32_t>(byte) << 24 | 0xFFFFFFu; }

// Stores the colour in appliedColor as well, because DrawModel compares against it to skip
// rewriting buffers that already hold it.
void ApplyColour(ModelInstance* model, uint32_t colour) {
    model->appliedColor = colour;
    for (auto& mesh : model->submeshBuffers)
        for (SubmeshBuffer& buffer : mesh) buffer.SetColour(colour);
}

}  // namespace

// Moves each emitter that has a bone to that bone's current position and direction. Floating is
// stepped afterwards whether or not there is a model.
void Object3D::UpdateOnScreen() {
    if (model && attached.AnySlotInUse()) {
        for (int i = 0; i < kParticleSlots; ++i) {
            ParticleSlot& slot = attached.Slot(i);
            if (slot.emitter && slot.bone)
                model->GetBonePosition(slot.bone, &slot.emitter->position, &slot.emitter->direction);
        }
    }
    UpdateFloating();
}

void Object3D::Relink() {
    UpdateCellLinks();
    UpdateRectLinks();
    // Cleared only once both kinds of links are refreshed, so the request counts as served.
    relinkRequested = 0;
}

// The shadow pass goes first because it may advance the animation. The vertex buffers are then
// refilled only if the model is marked dirty.
void Object3D::UpdateHidden() {
    UpdateShadow();
    if (model && model->verticesDirty) model->FillVertexBuffers();
}

// Decides whether the object still needs its passes. An animation that has ended loses its
// in-update flag first, since AnyPassRunning tests that flag and would otherwise keep the object
// awake.
void Object3D::SettlePasses() {
    if (animation.AdvancedInUpdate()) {
        AdvanceAnimation();
        if (!model || !model->IsAnimating(0)) animation.StopAdvancingInUpdate();
    }
    passesAwake = AnyPassRunning() ? 1 : 0;
}

// Steps whatever depends on time and returns true once the remove timer has run out. With a limit
// of 2 and steps of 0.5, the fourth call returns true.
bool Object3D::RunTimedPasses(float t) {
    if (pose.spin != 0) pose.RotateBy(pose.spin * t);
    if (visibility.AlphaFade().Running()) alpha.StepFade(t);
    if (visibility.FactorFade().Running()) alpha.StepFactorFade(t);
    // A steady factor (most objects) has nothing to step.
    if (animation.SpeedFading()) animation.StepSpeedFade(t);
    // A limit of zero or below means that no timer is set.
    if (removeTimer.limit > 0) {
        removeTimer.elapsed += t;
        if (removeTimer.elapsed >= removeTimer.limit) {
            // Returning here skips the throw, so an object about to be removed takes no further
            // step and fires no throw event.
            removeRequested = 1;
            return true;
        }
    }
    UpdateTrajectory();
    return false;
}

void Object3D::RunAttachedPasses(float t) {
    // Most objects carry no effects, sounds or layers: those passes are not even entered for them. (A layer
    // list emptied elsewhere still has its current layer cleared by one more pass.)
    if (!attached.Effects().empty()) UpdateAttachedEffects();
    if (!attached.StaticEffects().empty()) UpdateStaticFx();
    if (!onScreen.shown) CountOffScreen(t);
    if (!attached.Sounds().empty()) UpdateSounds();
    if (!attached.Layers().empty() || attached.CurrentLayer()) UpdateModelLayers();
}

// Must name each kind of work that needs the object awake. SettlePasses stores the answer in
// passesAwake, so a new timed pass that is not tested here would be put to rest while still
// running.
bool Object3D::AnyPassRunning() const {
    return pose.spin != 0 || visibility.AlphaFade().Running() || visibility.FactorFade().Running() ||
           animation.SpeedFading() || removeTimer.limit > 0 || flight.InFlight() || attached.AnyRunning() ||
           animation.AdvancedInUpdate();
}

// ---- floating ----

void Object3D::UpdateFloating() {
    // The transform is rebuilt only when the floating step reports a change.
    if (floating.Step()) UpdateTransform();
}

// ---- throws ----

bool Object3D::ThrowAtAngle(const Vector3& target, float launchAngle, float gravity) {
    // A refused throw returns before the wake-up, so an object at rest stays at rest. An accepted
    // one has to wake the passes, because RunTimedPasses is what steps it.
    if (!flight.AtAngle(position, target, launchAngle, gravity)) return false;
    WakePasses();
    return true;
}

bool Object3D::ThrowAuto(const Vector3& target, float gravity, float minimumAngle) {
    if (!flight.Auto(position, target, gravity, minimumAngle)) return false;
    WakePasses();
    return true;
}

bool Object3D::ThrowUp(float height, float gravity, float endOffset) {
    if (!flight.Up(position, height, gravity, endOffset)) return false;
    WakePasses();
    return true;
}

bool Object3D::ThrowLinear(const Vector3& target, float speed, float gravity) {
    if (!flight.Linear(position, target, speed, gravity)) return false;
    WakePasses();
    return true;
}

void Object3D::UpdateTrajectory() {
    // Most objects are not thrown: they are passed without a call.
    if (!flight.InFlight()) return;
    // Both handlers below return true, so a moving throw carries on and an arrived one is closed.
    // A false from the step handler ends the throw early, and a false from the end handler gives
    // the throw another step.
    switch (flight.Advance(FrameTime())) {
    case ThrowStep::kMoved:
        if (!OnTrajectoryStep()) {
            // Runs before EndAdvanced because it reads the target from the path while the throw is
            // still in flight.
            OnTrajectoryEnd();
            flight.EndAdvanced();
        }
        break;
    case ThrowStep::kArrived:
        if (OnTrajectoryEnd())
            flight.EndAdvanced();
        else
            OnTrajectoryStep();
        break;
    default: break;
    }
}

// Copies what it needs from the path first, so nothing after Place or the event handler reads
// through the path pointer again.
bool Object3D::OnTrajectoryStep() {
    const Trajectory* path = flight.Path();
    if (!path) return true;
    const Vector3 at = path->current;
    const Vector3 step = path->step;
    const bool face = path->faceAlong != 0;
    Place(at.x, at.y, at.z);
    // A zero step has no direction to face, so the object keeps its old facing.
    if (face && (step.x != 0 || step.y != 0 || step.z != 0)) pose.SetFacingWithPitch(step);
    handlers.Fire(ObjectEvent::ThrowUpdate);
    return true;
}

bool Object3D::OnTrajectoryEnd() {
    // The throw ends where it was meant to: its last step may have gone up to a frame past that point.
    if (flight.InFlight() && flight.Path()) {
        const Vector3 end = flight.Path()->target;
        Place(end.x, end.y, end.z);
    }
    handlers.Fire(ObjectEvent::ThrowEnd);
    return true;
}

// ---- shadow ----

bool Object3D::CastsShadow() const {
    // Without a model there is nothing to project, and BuildShadow relies on this test when it
    // uses the model unchecked.
    if (!visibility.DrawsShadow() || !model) return false;
    // Keeps the table index in range: -3 reads entry 0 and 9 reads entry 4.
    const int type = std::clamp(shadowType, 0, 4);
    return shadowTypeTable[type].Allows(*this);
}

// Prepares the shadow for the frame. RenderShadow and ShadowBox only read the flag and the
// geometry made here, so this has to run before them.
void Object3D::UpdateShadow() {
    // Skipped when SettlePasses already advances the animation, which would otherwise run twice in
    // a frame.
    if (!animation.AdvancedInUpdate()) AdvanceAnimation();
    const float wanted = attached.CurrentLayer() ? attached.CurrentLayer()->modelAlpha : 1.0f;
    // The current layer may dim the model, and without a layer the factor goes back to 1. The 0.3
    // seconds are for a full step, so going from 1 to 0.5 takes 0.15 seconds.
    if (std::fabs(wanted - visibility.Factor()) > 0.001f) alpha.FadeFactor(wanted, 0.3f);
    shadowThisFrame = CastsShadow() ? 1 : 0;
    Matrix4x3 world;
    if (shadowThisFrame && GetWorldMatrix(&world)) BuildShadow(world, shadowColor);
}

void Object3D::BuildShadow(const Matrix4x3& world, uint32_t colour) {
    // The half unit lifts the shadow off the surface it is projected on. Without a location the
    // ground is taken as height 0.
    const float ground = (location ? location->SurfaceHeightAt(position.x, position.z) : 0.0f) + 0.5f;
    // The shadow fades with its object: a colour alpha of 128 under an object alpha of 0.5 gives
    // 64.
    const uint32_t a =
        static_cast<uint32_t>(static_cast<float>(colour >> 24) * std::clamp(visibility.Alpha(), 0.0f, 1.0f)) & 0xFF;
    const uint32_t argb = (colour & 0xFFFFFFu) | a << 24;
    model->BuildProjectedShadow(world, visibility.LightDirection(), ground, argb);
    for (AttachedModel* record : attached.Models()) {
        if (record->hidden || !record->model) continue;
        Matrix4x3 attachment;
        // Carried models are placed through the bones of the main model, so the attachment matrix
        // is applied before the object's world matrix.
        model->GetAttachmentMatrix(&attachment, record->parentBone, record->childBone);
        record->model->BuildProjectedShadow(world * attachment, visibility.LightDirection(), ground, argb);
    }
}

void Object3D::SelectLights(void* lightSet) {
    if (!lightSet) return;
    // The middle argument averages the box's height and bucket radius: 180 and 60 give 120.
    static_cast<LightManager*>(lightSet)->SelectNear(position, (box.Height() + box.BucketRadius()) * 0.5f, 8);
}

// The colour argument is ignored because BuildShadow has already put the colour into the projected
// shadow.
void Object3D::RenderShadow(uint32_t /*colour*/) {
    if (!shadowThisFrame || !model) return;
    model->DrawProjectedShadow();
    for (AttachedModel* record : attached.Models())
        if (!record->hidden && record->model) record->model->DrawProjectedShadow();
}

SceneObject::ShadowReach Object3D::ShadowBox(Vector3* lo, Vector3* hi) const {
    if (!shadowThisFrame || !model) return ShadowReach::kNowhere;
    *lo = {1e30f, 1e30f, 1e30f};
    *hi = {-1e30f, -1e30f, -1e30f};
    bool any = model->GrowProjectedShadowBox(lo, hi);
    // The grow call stands before the "|| any" so that it runs for each visible model. The other
    // way round, short-circuiting would leave the later models out of the box.
    for (AttachedModel* record : attached.Models())
        if (!record->hidden && record->model) any = record->model->GrowProjectedShadowBox(lo, hi) || any;
    return any ? ShadowReach::kBox : ShadowReach::kNowhere;
}

// ---- drawing ----

void Object3D::RenderObject(int pass, uint32_t tint) {
    // A pass that would draw nothing of this object does not form its world matrix.
    if (!location || (!DrawsModelInPass(pass) && !DrawsExtrasInPass(pass))) {
        // Leaves the draw colour white, as DrawModel does, so later drawing starts from the same
        // state on both paths.
        SetDrawVertexColor(0xFFFFFFFFu);
        return;
    }
    Matrix4x3 world;
    if (GetWorldMatrix(&world)) DrawModel(pass, tint, world);
}

// Alpha 0 draws in no pass, 255 in pass 0, and anything between in the passes above 0. A negative
// pass draws the model at any alpha but 0.
bool Object3D::DrawsModelInPass(int pass) const {
    const int32_t byteAlpha = visibility.ByteAlpha();
    if (byteAlpha == 0) return false;
    if (pass == 0) return byteAlpha == 255;
    return pass < 0 || byteAlpha != 255;
}

// A layer is drawn in pass 1 only, while the collision cylinders appear in each pass above 0.
bool Object3D::DrawsExtrasInPass(int pass) const {
    if (pass <= 0) return false;
    return (pass == 1 && attached.CurrentLayer() && model) ||
           (showCollisionCylinders && objectEffectHooks.drawCylinder);
}

// Draws the layer and the cylinders first, then the model with what it carries. The extras do not
// depend on the model's own pass, so an opaque object still gets its layer in pass 1.
void Object3D::DrawModel(int pass, uint32_t tint, const Matrix4x3& world) {
    if (!location) return;
    bool showModels = true, showBones = false;
    // Only the editor can hide the models or show the bones; elsewhere the defaults above hold.
    if (location->EditorEnabled()) {
        showModels = (location->ModelViewFlags() & 1) != 0;
        showBones = (location->ModelViewFlags() & 2) != 0;
    }
    SetDrawVertexColor(0xFFFFFFFFu);
    if (pass > 0) {
        const ObjectModelLayer* layer = attached.CurrentLayer();
        if (pass == 1 && layer && model) {
            const float f = attached.LayerFade();
            // The record holds the elapsed time that the layer's drawing needs, so the layer
            // pointer alone is not enough.
            if (const ModelLayerRef* record = attached.FindLayerRef(layer)) {
                record->Draw(model, world, f);
                if (layer->onAttached) {
                    for (AttachedModel* carried : attached.Models()) {
                        if (carried->hidden || !carried->model) continue;
                        Matrix4x3 m;
                        model->GetAttachmentMatrix(&m, carried->parentBone, carried->childBone);
                        record->Draw(carried->model, world * m, f);
                    }
                }
            }
        }
        SetDrawVertexColor(0xFFFFFFFFu);
        if (showCollisionCylinders && objectEffectHooks.drawCylinder) {
            location->ApplyObjectLighting(nullptr);
            const float boxHeight = box.Height();
            // Half the height below the box centre is its bottom: centre 90 and height 180 give 0.
            const Vector3 base{position.x, box.Centre().y - boxHeight / 2, position.z};
            objectEffectHooks.drawCylinder(base, box.CollisionRadius(), boxHeight, 16, 0x55FF0000u);
            objectEffectHooks.drawCylinder(position, GetRadius(), 5.0f, 12, 0x4400FF00u);
            objectEffectHooks.drawCylinder(base, box.CylinderRadius(), boxHeight, 12, 0x33FFFFFFu);
        }
    }
    // An opaque object leaves here in pass 1, its extras already drawn.
    if (!DrawsModelInPass(pass)) return;
    if (tint) {
        location->ApplyObjectLighting(nullptr);
    } else {
        location->ApplyObjectLighting(this);
        // BuildShadow reads this direction later, so a shadow follows the light of the last
        // untinted draw.
        visibility.SetLightDirection(location->ObjectLightDirection(position));
    }
    // A tint takes precedence over the object's alpha. With neither, the white set earlier stays.
    if (tint)
        SetDrawVertexColor(tint);
    else if (visibility.ByteAlpha() != 255)
        SetDrawVertexColor(OpaqueWithAlpha(visibility.ByteAlpha()));
    if (model && showModels) {
        model->Render(world, pass);
        for (AttachedModel* carried : attached.Models()) {
            if (carried->hidden || !carried->model) continue;
            Matrix4x3 m;
            model->GetAttachmentMatrix(&m, carried->parentBone, carried->childBone);
            const Matrix4x3 M = world * m;
            // Buffers are rewritten only when the colour differs from the one last applied to this
            // model.
            if (vertexColor != carried->model->appliedColor) ApplyColour(carried->model, vertexColor);
            carried->model->Render(M, pass);
            for (AttachedModel* sub : carried->subAttachments) {
                if (!sub || sub->hidden || !sub->model) continue;
                Matrix4x3 s;
                model->GetAttachmentMatrix(&s, sub->parentBone, sub->childBone);
                if (vertexColor != sub->model->appliedColor) ApplyColour(sub->model, vertexColor);
                sub->model->Render(M * s, pass);
            }
        }
    }
    // Keeps this object's tint or alpha from carrying over to whatever is drawn next.
    SetDrawVertexColor(0xFFFFFFFFu);
    if (model && showBones) {
        location->ApplyObjectLighting(nullptr);
        model->DrawBoneChains();
    }
}

void Object3D::OnAdded() { attached.StartStaticFx(position, {0, 1, 0}); }

// The records survive the stop, so OnAdded can start the same effects again.
void Object3D::OnRemoved() { attached.StopStaticFx(); }
