#pragma once
// The game object that stands in the world as an animated skeletal model: it owns its model instance and
// keeps its position, heading, pitch, up vector and scale, its transparency with two fades, its box in the
// world and its point on the screen, what rides on it (models on bones, particle emitters, effects, sounds,
// model layers), its animation and animation events, a throw, a floating motion, a remove timer and its
// shadow. Every object the player sees as a model is one or derives from one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Math3D.h"
#include "foundation/FrameClock.h"
#include "objects/GameObject.h"
#include "objects/LocationView.h"
#include "objects/ObjectAlpha.h"
#include "objects/ObjectAnimation.h"
#include "objects/ObjectAttachments.h"
#include "objects/ObjectBox.h"
#include "objects/ObjectEffects.h"
#include "objects/ObjectFade.h"
#include "objects/ObjectFloating.h"
#include "objects/ObjectFooting.h"
#include "objects/ObjectHandlers.h"
#include "objects/ObjectOnScreen.h"
#include "objects/ObjectPose.h"
#include "objects/ObjectRemoveTimer.h"
#include "objects/ObjectThrow.h"
#include "objects/ObjectVisibility.h"

class ModelInstance;
struct ModelAnim;
struct ModelBox;
class WalkerView;

struct ParticleDef {
    std::string slotName, generatorFile, boneName;
    float lifeTime = 0, stopTime = 0;
    std::string textureDirectory;
};

// Which objects cast a projected shadow: kind bits wanted, state bits that exclude a destroyable object.
struct ShadowTypeEntry {
    uint32_t kindMask;
    uint32_t excludedState;
    bool Allows(const GameObject& object) const;
};
extern const ShadowTypeEntry shadowTypeTable[5];
// 0..4, the entry of shadowTypeTable in force; 3 at start.
extern int shadowType;
// The effects-detail bits; 0x10 shows the effects of animation events on objects.
extern uint32_t fxDetailFlags;
// Developer switch: draw each object's collision cylinders.
extern uint8_t showCollisionCylinders;

// Starts a variant of the animation group on the model's channel; null (nothing changed) when the model or
// the variant is missing.
ModelAnim* PlayModelAnim(ModelInstance* model, const char* name, float blendIn, float limit, float speed, int32_t code1,
                         int32_t code2, int32_t lowest, int32_t highest);

class Object3D : public GameObject {
public:
    static constexpr int kParticleSlots = ObjectAttachments::kParticleSlots;
    static constexpr float kEffectsOffScreenLimit = 5.0f;

    Object3D();
    ~Object3D() override;

    // ---- data and definition ----
    void Unload() override;
    SceneObject* Clone() const override;
    void CopyFrom(const SceneObject& prototype) override;
    bool Load(const char* file, bool skipProperties) override;
    const char* ClassName() const override { return "Object3D"; }
    bool LoadProperty(ParconCursor& cursor) override;
    void SaveProperties(std::string& out) const override;
    bool LoadSavedProperty(ParconCursor& cursor) override;
    uint32_t KindBit() const override { return kKindObject3D; }
    ScriptMethod* FindScriptMethod(const char* methodName) override;
    void AfterLoad();
    // Whether the definition's emitters still wait for AfterLoad to attach them.
    bool ParticlesPending() const { return !particleDefs.empty(); }

    // ---- animation ----
    virtual float GetAnimSpeed() const { return animation.SpeedFactor(); }
    // What the object keeps of its animation: the one last started, its code, the speed factor and its fade.
    const ObjectAnimation& Animation() const { return animation; }
    // The same to change (the speed factor, its fade): the update's passes are woken, so that a fade started
    // through it is stepped.
    ObjectAnimation& Anim() {
        WakePasses();
        return animation;
    }
    virtual bool OnAnimEvent(int kind, const class AnimEventData* data);
    virtual bool PlayAnim(const char* animName, float blendIn, float limit, float speed, int32_t code1, int32_t code2,
                          int32_t lowest, int32_t highest);
    void OnAnimationAdvanced() override { ProcessAnimEvents(); }
    // An unknown name is fatal unless mustExist is false: then it answers false with nothing changed.
    bool PlayAnimByName(const char* animName, float blendIn, float limit, float speed, bool mustExist = true);
    void PlayStandardAnim(float blendIn, float limit, float speed);
    // Stops the model's animation where it stands; what the object keeps of its animation stays.
    void StopModelAnim();
    void AdvanceAnimation();

    // ---- placement, orientation, bounds ----
    // Final: the update reads it for every object, without a call.
    Vector3 GetPosition() const final { return position; }
    void Place(float x, float y, float z) override;
    void PlaceOnArea(const Vector3& point, bool keepExact);
    void UpdateTransform();
    bool RelinkRequested() const { return relinkRequested != 0; }
    // The heading, the facing with its pitch, the up vector, the scale, the height offset and the spin
    // (see ObjectPose).
    const ObjectPose& Pose() const { return pose; }
    ObjectPose& Pose() { return pose; }
    // The walker that stands for the object on the walk area, its radius, the triangle under it (see
    // ObjectFooting).
    const ObjectFooting& Footing() const { return footing; }
    ObjectFooting& Footing() { return footing; }
    virtual float GetRadius() const;
    // The box the model makes in the world, with the hit and collision cylinders taken from it and the walker
    // (see ObjectBox); the update takes it again from the model every frame, so what is set on it by hand
    // (a corner, the cylinders, the bucket radius) holds until then.
    const ObjectBox& Box() const { return box; }
    ObjectBox& Box() { return box; }
    void DetachFromLocation() override;
    void UpdateCellLinks() override;
    void SetDisabled(int flag) override;
    virtual bool GetWorldMatrix(Matrix4x3* out) const;
    virtual void GetBounds(Vector3* min, Vector3* max) const;
    // The skeletal model the object shows (none before loading or for an object without one); it changes
    // through the object's own operations.
    const ModelInstance* Model() const { return model; }
    // Gives the model the box it is picked and drawn by in place of the one its box file gave (none at all
    // without a model).
    void SetModelBox(const ModelBox& modelBox);
    // The box's roots when its corners changed, and the radii from the walker (or the box's foot).
    void UpdateBoundsData() { box.Refresh(walker != nullptr, walker ? walker->radius : 0.0f); }
    bool RayTest(const Vector3& from, const Vector3& to, Vector3* hit, float* distance) override {
        return box.RayTest(from, to, hit, distance) != 0;
    }
    bool IsOnScreen() const override { return onScreen.shown != 0; }
    // Whether the object shows, its point on the screen, the seconds it has been out of sight and the
    // visibility test each update makes (see ObjectOnScreen).
    const ObjectOnScreen& OnScreen() const { return onScreen; }
    ObjectOnScreen& OnScreen() { return onScreen; }
    // The corners the box of the model makes in the world, in the order lower face 0..3, upper face 4..7.
    void ComputeBoxCorners();

    // ---- update and rendering ----
    // Defined here, as the classes built on this one define theirs: the frame of an object at rest (most of
    // them) is taken without a call for each class, its rarer parts out of line.
    void Update() override {
        const float t = static_cast<float>(frameClock.actFrameTime);
        if (passesAwake && RunTimedPasses(t)) return;
        onScreen.Update();
        FollowWalker();
        if (onScreen.shown) UpdateOnScreen();
        previousPosition = framePosition;
        framePosition = position;
        if (relinkRequested) Relink();
        // Asked again: what ran above (an animation's event, a handler) may have started something.
        if (passesAwake)
            RunAttachedPasses(t);
        else if (!onScreen.shown)
            CountOffScreen(t);
        if (!onScreen.shown && UpdatesWhenHidden()) UpdateHidden();
        if (passesAwake) SettlePasses();
    }
    void UpdatePaused() override { onScreen.Update(); }
    void UpdateShadow() override;
    void Render(int pass, uint32_t tint) override { RenderObject(pass, tint); }
    void RenderObject(int pass, uint32_t tint) override;
    void RenderShadow(uint32_t colour) override;
    ShadowReach ShadowBox(Vector3* lo, Vector3* hi) const override;
    bool IsTransparent() const override { return visibility.Transparent(); }
    // The light manager's nearest lights (at most eight) reaching the object's sphere are enabled.
    void SelectLights(void* lightSet) override;
    bool UpdatesWhenHidden() const override { return flight.InFlight(); }
    void OnAdded() override;
    void OnRemoved() override;
    void ClearAttachedParticles() override { attached.ClearEffects(); }
    StateRecord* NewStateRecord() const override;
    void SaveState(StateRecord& record) const override;
    void RestoreState(const StateRecord& record) override;
    // How the object shows: its alpha (set, shown, as a byte), their fades, and its shadow's settings. The
    // shadow's settings change on it; the alpha and its fades change through Alpha() (see ObjectAlpha),
    // which colours the model and wakes the update's passes.
    const ObjectVisibility& Visibility() const { return visibility; }
    ObjectVisibility& Visibility() { return visibility; }
    ObjectAlpha& Alpha() { return alpha; }
    bool IsFadedOut() const override { return visibility.Alpha() < 0.2f; }
    // The floating motion, started and stopped on it; each update on screen steps it and places the model.
    const ObjectFloating& Floating() const { return floating; }
    ObjectFloating& Floating() { return floating; }
    // The timer after which the object asks for its removal (see ObjectRemoveTimer).
    const ObjectRemoveTimer& RemoveTimer() const { return removeTimer; }
    ObjectRemoveTimer& RemoveTimer() { return removeTimer; }
    // Throws the object from where it stands (see ObjectThrow); false leaves it unthrown.
    bool ThrowAtAngle(const Vector3& target, float angle, float gravity);
    bool ThrowAuto(const Vector3& target, float gravity, float minimumAngle);
    bool ThrowUp(float height, float gravity, float endOffset);
    bool ThrowLinear(const Vector3& target, float speed, float gravity);
    // The throw the object is on, to read or to stop (Clear); a throw starts through the calls above, which
    // throw from the object's position and wake its update.
    const ObjectThrow& Throw() const { return flight; }
    ObjectThrow& Throw() { return flight; }
    // The throw's handlers: a step along the trajectory (true: the throw goes on) and its end (true: the
    // throw is over; false: it steps once more instead).
    virtual bool OnTrajectoryStep();
    virtual bool OnTrajectoryEnd();
    bool CastsShadow() const;
    // Whether the last UpdateShadow built a shadow.
    bool ShadowThisFrame() const { return shadowThisFrame != 0; }
    void DrawModel(int pass, uint32_t tint, const Matrix4x3& world);

    // ---- attachments ----
    void AttachModelByName(const char* modelFile, const char* childBone, const char* parentBone, const char* attachName,
                           bool hidden);
    AttachedModel* AttachModel(ModelInstance* instance, ModelBone childBone, ModelBone parentBone,
                               const char* attachName);
    // Hangs this object's own model on the carrier's bone by its bone handleBone; the model stays this object's
    // (the record is shared). Null when either has no model.
    AttachedModel* HangModelOn(Object3D& carrier, const char* handleBone, ModelBone carrierBone,
                               const char* attachName);
    int AttachParticleToBone(std::unique_ptr<ObjectEmitter>& emitter, const char* slotName, const char* boneName);
    void UpdateAttachedEffects();
    StaticFx* AddStaticFx(const char* effectClass, const char* effectName, float height, const char* boneName);
    int PlaySound(const char* soundName, uint8_t playValue, float range, float gain, uint8_t loop, int priority);
    void UpdateSounds();
    void RemoveModelLayer(const char* layerName);
    void RemoveModelLayersWithFlag(uint32_t flag);
    void UpdateModelLayers();
    // What rides on the object, to read: the lists of its effects, sounds and layers, its models on bones and
    // its particle slots.
    const ObjectAttachments& Attached() const { return attached; }
    // The same to change: an effect, a sound or a layer added through it is followed from the next update
    // on, as the update's passes are woken (see PassesAwake). What needs the object's model, position or
    // animation (attaching a model or an emitter by its bone, playing a sound where the object stands)
    // goes through the object's calls above.
    ObjectAttachments& Attachments() {
        WakePasses();
        return attached;
    }

    // ---- the script's handlers, and taking ----
    // The handlers of the object's own events, and whether the player may take it (see ObjectHandlers).
    const ObjectHandlers& Handlers() const { return handlers; }
    ObjectHandlers& Handlers() { return handlers; }

    // ---- the update's passes ----
    // Most objects, most frames, have nothing to spin, fade, count toward their removal or throw, carry no
    // effects, sounds or layers, and no animation for the update to advance: the update passes all of that
    // with one test. Whatever starts one of them wakes the passes; the update lets them sleep again once it
    // finds none with work (AnyPassRunning).
    bool PassesAwake() const { return passesAwake != 0; }

    // ---- members ----
    // Those the per-frame update does not read first; then, together at the end, those it reads for every
    // object (a game has hundreds of objects, and an update spread over the whole object misses the cache on
    // each).
private:
    ObjectHandlers handlers{*this};
    std::vector<ParticleDef> particleDefs;  // read from the definition, attached by AfterLoad
    ObjectPose pose{*this};
    ObjectFooting footing{*this};
    ObjectAlpha alpha{*this};

protected:
    void DeleteWalker();
    virtual void ProcessAnimEvents();
    virtual int32_t GetEventKey() const { return 0; }
    // The model's frame of its animations: the update asks only for an object with a model.
    virtual void UpdateAnimFrame();
    // Whether the animation's events show their effects on this object.
    virtual bool ShowsAnimEffects() const;
    // Has the next update file the object again in the location's cells and buckets.
    void RequestRelink() { relinkRequested = 1; }
    virtual void UpdateRectLinks();
    // Attaches the model (deleted here when it cannot be, unless shared) on the bones named; the record, or
    // null without a model on either side.
    AttachedModel* AttachModelInstance(ModelInstance* instance, const char* childBone, const char* parentBone,
                                       const char* attachName, bool shared, bool hidden);
    // Plays the animation on the attached model with the object's animation code and keeps it as the record's;
    // ReplayAttachedAnims plays every record's kept animation again.
    AttachedModel* PlayAttachedAnim(AttachedModel* record, const char* animName, float blendIn, float limit,
                                    float speed);
    void ReplayAttachedAnims(float blendIn);
    // The object's own animation code (see ObjectAnimation::Code).
    void SetObjectAnimCode(int32_t code) { animation.SetCode(code); }
    void WakePasses() { passesAwake = 1; }

private:
    friend class ObjectAlpha;
    friend class ObjectFooting;
    friend class ObjectOnScreen;
    friend class ObjectPose;
    friend class ObjectRemoveTimer;
    void PlaceModelAtWalker();
    void UpdateFloating();
    // Takes the walker's position; the model follows when it stands elsewhere.
    void FollowWalker() {
        if (!walker) return;
        position = walker->position;
        if (mapIcon.pTexture || model) PlaceModelAtWalker();
    }
    // Where the model stands: the position raised by the height offset and the floating.
    Vector3 ModelPlace() const;
    // A fade taken back as it was saved: the target and the time of a full step (0: none), the alpha kept.
    void ResumeAlphaFade(float target, float time) {
        visibility.ResumeAlphaFade(target, time);
        WakePasses();
    }
    // Whether DrawModel draws the model in this pass (by the byte alpha), and whether the pass draws
    // anything of its own besides (the current layer, the debug cylinders).
    bool DrawsModelInPass(int pass) const;
    bool DrawsExtrasInPass(int pass) const;
    void CopyStaticFx(const Object3D& prototype);
    void UpdateStaticFx();
    bool AnyPassRunning() const;
    // The throw's step in the update's timed passes, answered by its handlers.
    void UpdateTrajectory();
    void BuildShadow(const Matrix4x3& world, uint32_t colour);
    // The update's passes in their places in the frame: the timed ones (true: the object asked for its removal)
    // and the attached ones, with the off-screen count between them.
    bool RunTimedPasses(float t);
    void RunAttachedPasses(float t);
    // The animation the update advances, then whether any pass still has work.
    void SettlePasses();
    // What follows an object on screen (its emitters on bones, its floating), its links after a move, and
    // the shadow and vertices of one that updates while hidden.
    void UpdateOnScreen();
    void Relink();
    void UpdateHidden();
    void CountOffScreen(float t) {
        onScreen.timeOff += t;
        shadowThisFrame = 0;
    }

private:
    ObjectFloating floating;
    // Read by the update only for an object on screen, or not at all.
    ObjectVisibility visibility;
    ObjectAnimation animation;

protected:
    // What the update reads every frame, last, so that it runs on into the first fields of the classes built
    // on this one (a destroyable object's state) and an update reads a few neighbouring lines of the object
    // instead of many spread over it: the single values first, then the lists it finds empty.
    ModelInstance* model = nullptr;
    WalkerView* walker = nullptr;  // the location's
    Vector3 position;

private:
    Vector3 previousPosition;
    ObjectOnScreen onScreen{*this};
    uint8_t relinkRequested = 1;
    uint8_t shadowThisFrame = 0;
    uint8_t passesAwake = 1;  // see PassesAwake
    ObjectRemoveTimer removeTimer{*this};
    Vector3 framePosition;  // where the last update left the object; previousPosition is the one before
    // A destroyable object's update takes the box's roots and radii every frame: they come first in it, its
    // corners last.
    ObjectBox box;
    ObjectThrow flight;
    // Its lists, which the update asks about when its passes are awake, come first in it.
    ObjectAttachments attached;
};

// Builds the method table of Object3D once.
void RegisterObject3DMethods();
extern ScriptClass* object3DScriptClass;

inline WalkerView* ObjectFooting::Walker() const { return object.walker; }
inline const Vector3& ObjectPose::PreviousPosition() const { return object.previousPosition; }
inline void ObjectPose::SetPositionAlone(const Vector3& at) { object.position = at; }
