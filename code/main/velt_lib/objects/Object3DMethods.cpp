// Object3D: the methods scripts call through "go".

#include "foundation/Angles.h"
#include "models/ModelInstance.h"
#include "objects/Object3D.h"
#include "script/ScriptClasses.h"

// Null until RegisterObject3DMethods fills it. FindScriptMethod reads it on each lookup, so
// registration has to come before scripts call these methods.
ScriptClass* object3DScriptClass = nullptr;

// The table below is searched first and GameObject's methods second, so a name present in both
// resolves to the one here.
ScriptMethod* Object3D::FindScriptMethod(const char* methodName) {
    if (ScriptMethod* method = ScriptClassRegistry::FindMethod(object3DScriptClass, methodName)) return method;
    return GameObject::FindScriptMethod(methodName);
}

namespace {

// The cast is unchecked: the functions in this table may only be called on script objects that
// really are Object3D.
Object3D* Self(void* o) { return static_cast<Object3D*>(ScriptSelf(o)); }

// Fixes the two extra point arguments at 0 and 1 for methods that take just a point. PlacePos
// calls ScriptPointArg itself because there the script supplies them.
bool PointArg(const ScriptValues& p, int i, Vector3* out) { return ScriptPointArg(p, i, 0, 1, out); }

void PlacePos(void* o, ScriptValues& p, ScriptValues&) {
    Vector3 at;
    // A point that cannot be resolved leaves the object where it is. The false asks PlaceOnArea to
    // drop the point onto the walk area and take the walker's position, not to keep the exact
    // point.
    if (ScriptPointArg(p, 0, GetArgInt(p, 1), GetArgInt(p, 2), &at)) Self(o)->PlaceOnArea(at, false);
}
void Rotate(void* o, ScriptValues& p, ScriptValues&) { Self(o)->Pose().RotateBy(GetArgFloat(p, 0)); }
// An animation the object's model lacks stops the program with the model's error, as the game function Anim
// and an actor's anim do.
void Anim(void* o, ScriptValues& p, ScriptValues&) {
    Self(o)->PlayAnimByName(GetArgString(p, 0), GetArgFloat(p, 1), GetArgFloat(p, 2), GetArgFloat(p, 3));
}
void AnimVariant(void* o, ScriptValues& p, ScriptValues&) {
    // Takes the same four script arguments as Anim but goes through PlayAnim, with the remaining
    // selection arguments fixed at 0, 0, -1 and -1.
    Self(o)->PlayAnim(GetArgString(p, 0), GetArgFloat(p, 1), GetArgFloat(p, 2), GetArgFloat(p, 3), 0, 0, -1, -1);
}
// Sets and reads in one: a float argument changes the value first, and the current value is
// returned either way. Scale, VUp, VDir and AngUp follow the same pattern, so a call without the
// argument is a plain query.
void Alpha(void* o, ScriptValues& p, ScriptValues& r) {
    if (GetArgType(p, 0) == kScriptFloat) Self(o)->Alpha().Set(GetArgFloat(p, 0));
    SetResultFloat(r, 0, Self(o)->Visibility().BaseAlpha());
}
void SetPosY(void* o, ScriptValues& p, ScriptValues&) {
    Self(o)->Pose().SetHeightOffset(GetArgFloat(p, 0));
    // The offset only changes the pose, and this call carries it to the model at once. With
    // position.y at 2, an offset of 0.5 and no floating, the model is placed at 2.5 while
    // position.y stays 2.
    Self(o)->UpdateTransform();
}
void FloatingOnM(void* o, ScriptValues& p, ScriptValues&) {
    Self(o)->Floating().Start(GetArgFloat(p, 0), GetArgFloat(p, 1), GetArgFloat(p, 2), GetArgFloat(p, 3));
}
void FloatingOffM(void* o, ScriptValues&, ScriptValues&) { Self(o)->Floating().Stop(); }
void StopAnim(void* o, ScriptValues&, ScriptValues&) { Self(o)->StopModelAnim(); }
void IsAnimating(void* o, ScriptValues&, ScriptValues& r) {
    // The result is written only when the answer is yes; without a model, or with nothing playing,
    // it is left untouched. Other yes-or-no methods here do the same.
    if (Self(o)->Model() && Self(o)->Model()->IsAnimating(0)) SetResultInt(r, 0, 1);
}
void Angle(void* o, ScriptValues&, ScriptValues& r) { SetResultFloat(r, 0, HeadingDeg(Self(o)->Pose().Direction())); }
void Scale(void* o, ScriptValues& p, ScriptValues& r) {
    if (GetArgType(p, 0) == kScriptFloat) Self(o)->Pose().SetScale(GetArgFloat(p, 0));
    SetResultFloat(r, 0, Self(o)->Pose().Scale());
}
void PointInsideM(void* o, ScriptValues& p, ScriptValues& r) {
    const Vector3* v = GetArgVector(p, 0);
    if (v && Self(o)->Box().Contains(*v)) SetResultInt(r, 0, 1);
}
// The three functions starting here fire a handler as if the event had happened. The EvOn
// functions after them install handlers, passing on the whole argument list for Set to read.
void OnMouseOver(void* o, ScriptValues&, ScriptValues&) { Self(o)->Handlers().Fire(ObjectEvent::MouseOver); }
void OnMouseClick(void* o, ScriptValues&, ScriptValues&) { Self(o)->Handlers().Fire(ObjectEvent::MouseClick); }
void OnTake(void* o, ScriptValues&, ScriptValues&) { Self(o)->Handlers().Fire(ObjectEvent::Take); }
void EvOnMouseOver(void* o, ScriptValues& p, ScriptValues&) { Self(o)->Handlers().Set(ObjectEvent::MouseOver, p); }
void EvOnMouseClick(void* o, ScriptValues& p, ScriptValues&) { Self(o)->Handlers().Set(ObjectEvent::MouseClick, p); }
void EvOnTake(void* o, ScriptValues& p, ScriptValues&) { Self(o)->Handlers().Set(ObjectEvent::Take, p); }
void EvOnEndThrow(void* o, ScriptValues& p, ScriptValues&) { Self(o)->Handlers().Set(ObjectEvent::ThrowEnd, p); }
void EvOnUpdateThrow(void* o, ScriptValues& p, ScriptValues&) { Self(o)->Handlers().Set(ObjectEvent::ThrowUpdate, p); }
void EvOnEndAnim(void* o, ScriptValues& p, ScriptValues&) { Self(o)->Handlers().Set(ObjectEvent::AnimEnd, p); }
void AreaM(void* o, ScriptValues&, ScriptValues& r) { SetResultInt(r, 0, Self(o)->Footing().GetAreaTriangle()); }
void ThrowAngle(void* o, ScriptValues& p, ScriptValues& r) {
    Vector3 target;
    // An unresolved target means no throw and no result, the same outcome for the script as a
    // throw that ThrowAtAngle refuses.
    if (!PointArg(p, 0, &target)) return;
    if (Self(o)->ThrowAtAngle(target, GetArgFloat(p, 1), GetArgFloat(p, 2))) SetResultInt(r, 0, 1);
}
void ThrowUpM(void* o, ScriptValues& p, ScriptValues& r) {
    // This argument has no default in its table row, so its type is tested and a missing value
    // counts as 0.
    const float end = GetArgType(p, 2) == kScriptFloat ? GetArgFloat(p, 2) : 0.0f;
    if (Self(o)->ThrowUp(GetArgFloat(p, 0), GetArgFloat(p, 1), end)) SetResultInt(r, 0, 1);
}
void TimeRemove(void* o, ScriptValues& p, ScriptValues&) { Self(o)->RemoveTimer().SetLimit(GetArgFloat(p, 0)); }
void AttachModelM(void* o, ScriptValues& p, ScriptValues&) {
    const char* name = GetArgString(p, 3);
    Self(o)->AttachModelByName(GetArgString(p, 0), GetArgString(p, 1), GetArgString(p, 2),
                               name && name[0] ? name : nullptr, false);
}
// Returns null unless the first argument is a string, which lets the remove, hide and reveal
// methods tell "no name given" from a name.
const char* OptionalName(const ScriptValues& p) {
    return GetArgType(p, 0) == kScriptString ? GetArgString(p, 0) : nullptr;
}
void RemoveAttached(void* o, ScriptValues& p, ScriptValues&) { Self(o)->Attachments().RemoveModels(OptionalName(p)); }
void HideAttached(void* o, ScriptValues& p, ScriptValues&) { Self(o)->Attachments().SetHidden(OptionalName(p), true); }
void RevealAttached(void* o, ScriptValues& p, ScriptValues&) {
    Self(o)->Attachments().SetHidden(OptionalName(p), false);
}
void AnimAttached(void* o, ScriptValues& p, ScriptValues&) {
    Self(o)->Attachments().PlayModelAnim(GetArgString(p, 0), GetArgString(p, 1), GetArgFloat(p, 2), GetArgFloat(p, 3),
                                         GetArgFloat(p, 4));
}
void RemoveAttachedParticle(void* o, ScriptValues& p, ScriptValues&) {
    const int slot = Self(o)->Attached().FindSlot(GetArgString(p, 0));
    // A name that matches no slot gives a negative index and is ignored.
    if (slot >= 0) Self(o)->Attachments().ClearSlot(slot);
}
void BoxMiddle(void* o, ScriptValues& p, ScriptValues& r) {
    SetResultVector(r, 0, Self(o)->Box().PointAt(GetArgFloat(p, 0)));
}
void BonePos(void* o, ScriptValues& p, ScriptValues& r) {
    const ModelInstance* model = Self(o)->Model();
    const char* name = GetArgString(p, 0);
    ModelBone bone = model && name ? model->FindBone(name) : nullptr;
    // No model, no name and an unknown bone all end here, with no result set.
    if (!bone) return;
    // GetBonePosition fills in a direction as well; scripts receive only the position.
    Vector3 at, dir;
    model->GetBonePosition(bone, &at, &dir);
    SetResultVector(r, 0, at);
}
// Shared by the table rows whose names scripts may still call but which do nothing, such as
// addAnimEvent and updateShadow. Removing such a row would make the lookup of its name fall
// through to GameObject.
void NoEffect(void*, ScriptValues&, ScriptValues&) {}
void Stop(void* o, ScriptValues&, ScriptValues&) { Self(o)->Throw().Clear(); }
void RotateToPoint(void* o, ScriptValues& p, ScriptValues&) {
    Vector3 point;
    if (PointArg(p, 0, &point)) Self(o)->Pose().TurnToward(point);
}
void VUp(void* o, ScriptValues& p, ScriptValues& r) {
    // Anything but a vector leaves the up direction as it was, and the call then only reads it.
    if (const Vector3* v = GetArgType(p, 0) == kScriptVector ? GetArgVector(p, 0) : nullptr) Self(o)->Pose().SetUp(*v);
    SetResultVector(r, 0, Self(o)->Pose().Up());
}
void VDir(void* o, ScriptValues& p, ScriptValues& r) {
    if (const Vector3* v = GetArgType(p, 0) == kScriptVector ? GetArgVector(p, 0) : nullptr)
        Self(o)->Pose().SetFacingWithPitch(*v);
    SetResultVector(r, 0, Self(o)->Pose().Direction());
}
void Speed(void* o, ScriptValues& p, ScriptValues& r) {
    const char* axis = GetArgString(p, 0);
    // Only the first character of the name is used. A null name passes 0, the same as an empty
    // string, whose first character is its terminator.
    SetResultFloat(r, 0, Self(o)->Pose().GetFrameMove(axis ? axis[0] : 0));
}
void AngUp(void* o, ScriptValues& p, ScriptValues& r) {
    if (GetArgType(p, 0) == kScriptFloat) Self(o)->Pose().SetAngleUp(GetArgFloat(p, 0));
    SetResultFloat(r, 0, Self(o)->Pose().AngleUp());
}
void AttachedParticle(void* o, ScriptValues& p, ScriptValues& r) {
    // A string is looked up as a slot name, and anything else is read as the slot number itself.
    // The number is also the result, so a script can look a name up once and use the number
    // afterwards.
    const int slot =
        GetArgType(p, 0) == kScriptString ? Self(o)->Attached().FindSlot(GetArgString(p, 0)) : GetArgInt(p, 0);
    // Without a whole number here the call is just a lookup and the emitter is not touched.
    // Nonzero starts the slot, passing on the third argument, which is -1 when left out; zero
    // stops it.
    if (GetArgType(p, 1) == kScriptInt) {
        if (GetArgInt(p, 1) != 0)
            Self(o)->Attachments().StartSlot(slot, GetArgFloat(p, 2));
        else
            Self(o)->Attachments().StopSlot(slot);
    }
    SetResultInt(r, 0, slot);
}
void ToTake(void* o, ScriptValues& p, ScriptValues& r) {
    if (GetArgType(p, 0) == kScriptInt) Self(o)->Handlers().SetTakeable(GetArgInt(p, 0) != 0);
    // Read after the optional change, so toTake with 1 reports 1 in the same call, and with 0 sets
    // no result.
    if (Self(o)->Handlers().Takeable()) SetResultInt(r, 0, 1);
}
void Shadow(void* o, ScriptValues& p, ScriptValues& r) {
    if (GetArgType(p, 0) == kScriptInt) Self(o)->Visibility().SetShadowKind(GetArgInt(p, 0));
    // The kind itself is returned, not just a yes, and a kind of 0 leaves the result unset.
    if (Self(o)->Visibility().ShadowKind() != 0) SetResultInt(r, 0, Self(o)->Visibility().ShadowKind());
}
void AreaAng(void* o, ScriptValues&, ScriptValues& r) { SetResultFloat(r, 0, Self(o)->Footing().GetAreaSlope()); }
void ChangeAlpha(void* o, ScriptValues& p, ScriptValues&) {
    Self(o)->Alpha().Fade(GetArgFloat(p, 0), GetArgFloat(p, 1));
}

// Each row ties a script name to its function, then describes the arguments and the result. The
// argument letters stand in the order of the indexes the function reads, so the two must change
// together. In throwAngle's row, for example, index 0 is a vector or string, index 1 a float that
// must be given, and index 2 a float that becomes 30 when left out. A question mark goes with
// arguments whose type the function tests before using them.
const ScriptMethodRow kObject3DMethods[] = {
    {"placePos", PlacePos, "v|s i=0 i=1"},
    {"rotate", Rotate, "f"},
    {"anim", Anim, "s f=0.2 f=1 f=1"},
    {"_anim", AnimVariant, "s f=0.2 f=1 f=1"},
    {"alpha", Alpha, "f?", "f"},
    {"setPosY", SetPosY, "f"},
    {"floatingOn", FloatingOnM, "f f f f"},
    {"floatingOff", FloatingOffM},
    {"stopAnim", StopAnim},
    {"isAnimating", IsAnimating, "", "i"},
    {"angle", Angle, "", "f"},
    {"scale", Scale, "f?", "f"},
    {"pointInside", PointInsideM, "v", "i"},
    {"onMouseOver", OnMouseOver},
    {"onMouseClick", OnMouseClick},
    {"onTake", OnTake},
    {"evOnMouseOver", EvOnMouseOver, "s? i=0"},
    {"evOnMouseClick", EvOnMouseClick, "s? i=0"},
    {"evOnTake", EvOnTake, "s? i=0"},
    {"evOnEndThrow", EvOnEndThrow, "s? i=0"},
    {"evOnUpdateThrow", EvOnUpdateThrow, "s? i=0"},
    {"evOnEndAnim", EvOnEndAnim, "s? i=0"},
    {"area", AreaM, "", "i"},
    {"throwAngle", ThrowAngle, "v|s f f=30 i=0", "i"},
    {"throwUp", ThrowUpM, "f f=30 f? i=0", "i"},
    {"timeRemove", TimeRemove, "f"},
    {"attachModel", AttachModelM, "s s s s="},
    {"removeAttachedModel", RemoveAttached, "s?"},
    {"hideAttachedModel", HideAttached, "s?"},
    {"revealAttachedModel", RevealAttached, "s?"},
    {"animAttachedModel", AnimAttached, "s s f=0.2 f=1 f=1"},
    {"removeAttachedParticle", RemoveAttachedParticle, "s"},
    {"boxMiddle", BoxMiddle, "f=0.5", "v"},
    {"bonePos", BonePos, "s", "v"},
    {"addAnimEvent", NoEffect, "f s"},
    {"stop", Stop},
    {"rotateToPoint", RotateToPoint, "v|s i=0"},
    {"vUp", VUp, "v?", "v"},
    {"vDir", VDir, "v?", "v"},
    {"speed", Speed, "s=", "f"},
    {"angUp", AngUp, "f?", "f"},
    {"attachedParticle", AttachedParticle, "i|s i? f=-1", "i"},
    {"throwAccelerate", NoEffect, "f?", "f"},
    {"throwAccelerateX", NoEffect, "f?", "f"},
    {"throwAccelerateY", NoEffect, "f?", "f"},
    {"toTake", ToTake, "i?", "i"},
    {"shadow", Shadow, "i?", "i"},
    {"updateShadow", NoEffect},
    {"areaAng", AreaAng, "", "f"},
    {"changeAlpha", ChangeAlpha, "f f"},
};

}  // namespace

void RegisterObject3DMethods() {
    // The check makes a repeated call harmless: the class is added once and the pointer keeps its
    // first value.
    if (!object3DScriptClass) object3DScriptClass = scriptClasses.AddClass(kObject3DMethods);
}
