/*
 * Holds what effects share: copying the base fields, filling a saved record, building a drawing
 * frame, and the table that turns a file extension into a new object of the matching class.
 * NewFxOfKind only constructs the object; reading its file is a separate call to Load. The file
 * name kept by SetName goes into the saved record, from which the class can be found again.
 */
#include "effects/Fx.h"

#include <cstring>

#include "base/CaseFold.h"
#include "effects/FxAnim.h"
#include "effects/FxCross.h"
#include "effects/FxCrossEx.h"
#include "effects/FxGroup.h"
#include "effects/FxLight.h"
#include "effects/FxMpModel.h"
#include "effects/FxParticle.h"
#include "effects/FxTube.h"
#include "effects/FxWShaft.h"
#include "effects/FxWelder.h"
#include "effects/PointTrail.h"
#include "location/Location.h"

Fx* Fx::Clone() const {
    auto* copy = new Fx;
    copy->CopyFx(*this);
    return copy;
}

void Fx::CopyFx(const Fx& prototype) {
    SceneObject::CopyFrom(prototype);
    moveWithModel = prototype.moveWithModel;
    name = prototype.name;
    immortal = prototype.immortal;
}

// Goes through the virtual three-argument form, so a class that overrides that one is started
// properly from here too.
void Fx::Start(const Vector3& position, const Vector3& direction) { Start(position, direction, CurrentLocation()); }

void Fx::FillSaved(SavedEffectRecord* record) const {
    record->serial = Serial();
    record->fileName = name;
    record->position = GetPosition();
    record->direction = GetDirection();
    record->time = age;
}

Matrix4x3 QuarterTurnedFrame(const Vector3& side, const Vector3& up, const Vector3& along, const Vector3& position) {
    Matrix4x3 basis;
    const Vector3 columns[3] = {side, up, along};
    for (int c = 0; c < 3; ++c) {
        basis.m[0][c] = columns[c].x;
        basis.m[1][c] = columns[c].y;
        basis.m[2][c] = columns[c].z;
    }
    basis.t = position;
    Matrix4x3 turn;
    // With this turn the columns of the frame come out as side, -along, up: for side x, up y and
    // along z, local (0, 0, 1) becomes (0, 1, 0) and local (0, 1, 0) becomes (0, 0, -1).
    turn.m[0][0] = 1;
    turn.m[1][2] = 1;
    turn.m[2][1] = -1;
    Matrix4x3 frame;
    Matrix4x3::Multiply(frame, basis, turn);
    return frame;
}

// The downcast relies on location being set through SetLocation, which accepts nothing but a
// Location.
Location* Fx::GetLocation() const { return static_cast<Location*>(location); }

void Fx::SetLocation(Location* where) { location = where; }

namespace {

// One row a kind, in the order the extensions are tried; a kind without its class yet makes nothing.
struct FxKind {
    const char* extension;
    Fx* (*make)();
};

const FxKind kFxKinds[] = {
    {"fxparticle", []() -> Fx* { return new FxParticle; }}, {"fxanim", []() -> Fx* { return new FxAnim; }},
    {"fxwelder", []() -> Fx* { return new FxWelder; }},     {"fxwshaft", []() -> Fx* { return new FxWShaft; }},
    {"fxwshaftEx", []() -> Fx* { return new FxWShaftEx; }}, {"fxgroup", []() -> Fx* { return new FxGroup; }},
    {"fxcross", []() -> Fx* { return new FxCross; }},       {"fxcrossEx", []() -> Fx* { return new FxCrossEx; }},
    {"fxmpmodel", []() -> Fx* { return new FxMpModel; }},   {"fxstech", []() -> Fx* { return new FxStech; }},
    {"fxtube", []() -> Fx* { return new FxTube; }},         {"fxlight", []() -> Fx* { return new FxLight; }},
};

}  // namespace

std::vector<std::string> FxKindExtensions() {
    std::vector<std::string> names;
    for (const FxKind& kind : kFxKinds) names.emplace_back(kind.extension);
    return names;
}

Fx* NewFxOfKind(const char* fileName) {
    if (!fileName) return nullptr;
    // The last dot counts: "sparks.small.FXCROSS" is looked up as "FXCROSS" and makes an FxCross.
    const char* dot = std::strrchr(fileName, '.');
    if (!dot) return nullptr;
    for (const FxKind& kind : kFxKinds)
        if (EqualNoCase(dot + 1, kind.extension)) return kind.make ? kind.make() : nullptr;
    return nullptr;
}
