// Object3D: placement, orientation, the walker, grid links and the model's box in the world.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Angles.h"
#include "models/ModelInstance.h"
#include "objects/LocationView.h"
#include "objects/Object3D.h"

namespace {

// The pitch's vertical part of the model's facing: tan(angle up), 0 for a level pitch.
float PitchRise(float angleUpDegrees) {
    if (std::fabs(angleUpDegrees) <= 0.001f) return 0.0f;
    const float c = std::cos(angleUpDegrees * kPi / 180.0f);
    const float h = std::sqrt(1.0f / (c * c) - 1.0f);
    return angleUpDegrees < 0 ? -h : h;
}

}  // namespace

Vector3 Object3D::ModelPlace() const { return position + Vector3{0, heightOffset + floating.Offset(), 0}; }

void Object3D::UpdateTransform() {
    const Vector3 p = ModelPlace();
    if (model) {
        attached.MoveEffects(p - model->position);
        model->position = p;
        model->worldMatrixValid = false;
    }
    // Only an icon that is drawn needs the heading.
    if (mapIcon.pTexture) mapIcon.Place(p, HeadingDeg(direction) - 180.0f, 1.0f, location);
}

void Object3D::Place(float x, float y, float z) {
    DeleteWalker();
    position = {x, y, z};
    UpdateTransform();
    relinkRequested = 1;
}

void Object3D::PlaceOnArea(const Vector3& point, bool keepExact) {
    const bool made = !walker;
    if (!walker && location) {
        walker = location->NewWalker();
        if (walker) walker->acceptMask = kind;
    }
    if (!keepExact || made) {
        if (walker && location) location->DropPoint(point, walker);
    } else if (walker) {
        walker->position = point;
    }
    if (keepExact) {
        if (walker) {
            walker->Reset();
            walker->ClearTriangle();
        }
        position = point;
    } else if (walker) {
        position = walker->position;
    } else {
        position = point;  // no walk area: the point as given
    }
    UpdateTransform();
}

void Object3D::SetAngle(float degrees) {
    angle = degrees;
    const float a = degrees * kPi / 180.0f;
    SetDirection({std::cos(a), 0, std::sin(a)});
}

void Object3D::RotateBy(float degrees) { SetAngle(HeadingDeg(direction) + degrees); }

void Object3D::TurnToward(const Vector3& point) {
    if (model) SetAngle(HeadingBetween(GetPosition(), point));
}

void Object3D::SetDirection(const Vector3& v) {
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    // A vector without a horizontal part names no heading: the object keeps the one it has.
    if (!(length > 0) || !std::isfinite(length)) return;
    direction = {v.x / length, 0, v.z / length};
    facing = direction;
    if (model) {
        model->direction = {direction.x, PitchRise(angleUp), direction.z};
        model->worldMatrixValid = false;
        if (mapIcon.pTexture) mapIcon.Place(model->position, HeadingDeg(direction) - 180.0f, 1.0f, location);
    }
    relinkRequested = 1;
}

void Object3D::SetDirectionAndAngle(const Vector3& v) {
    SetDirection(v);
    angle = HeadingDeg(v);
}

void Object3D::SetFacing(const Vector3& v) {
    facing = v;
    direction = v;
    if (model) {
        model->direction = v;
        model->worldMatrixValid = false;
        if (mapIcon.pTexture) mapIcon.Place(model->position, HeadingDeg(direction) - 180.0f, 1.0f, location);
    }
    angle = HeadingDeg(direction);
    relinkRequested = 1;
}

void Object3D::SetAngleUp(float degrees) {
    angleUp = std::clamp(degrees, -kMaxAngleUp, kMaxAngleUp);
    SetDirection(direction);
}

void Object3D::SetFacingWithPitch(const Vector3& v) {
    const float d = std::sqrt(v.x * v.x + v.z * v.z);
    float pitch;
    if (d < 0.0000001f)
        pitch = v.y >= 0 ? 90.0f : -90.0f;
    else if (v.y == 0)
        pitch = 0;
    else
        pitch = std::atan(v.y / d) * 180.0f / kPi;
    SetAngleUp(pitch);
    SetFacing(v);
}

void Object3D::SetUp(const Vector3& v) {
    up = v;
    if (model) {
        model->up = v;
        model->worldMatrixValid = false;
    }
    relinkRequested = 1;
}

void Object3D::SetScale(float s) {
    relinkRequested = 1;
    scale = s;
    if (model) {
        model->scale[0] = model->scale[1] = model->scale[2] = s;
        model->worldMatrixValid = false;
    }
}

void Object3D::CreateWalker() {
    if (!walker && location) walker = location->NewWalker();
    if (!walker) return;
    walker->acceptMask = kind;
    walker->radius = walkerRadius;
}

void Object3D::DeleteWalker() {
    if (walker && location) location->DeleteWalker(walker);
    walker = nullptr;
}

void Object3D::PlaceModelAtWalker() {
    // An object standing still keeps its model where it stands, and the model's world matrix with it (every
    // other change of the matrix's parts marks it itself); a map icon is placed every time.
    if (!mapIcon.pTexture && (!model || Vec3Equal(model->position, ModelPlace()))) return;
    UpdateTransform();
}

float Object3D::GetRadius() const { return walker ? walker->radius : 0.0f; }

void Object3D::DetachFromLocation() {
    if (location) DeleteWalker();
    GameObject::DetachFromLocation();
}

void Object3D::UpdateCellLinks() {
    if (!location) return;
    const float r = box.BucketRadius();
    location->AddGameObjectToBuckets(this, position.x - r, position.z - r, position.x + r, position.z + r);
}

void Object3D::UpdateRectLinks() {
    if (!location) return;
    const float q = box.CollisionRadius() / 4.0f;
    location->AddGameObjectToRects(this, position.x - q, position.z - q, position.x + q, position.z + q);
}

void Object3D::SetDisabled(int flag) {
    if (!location) return;
    GameObject::SetDisabled(flag);
    if (flag) {
        location->RemoveGameObjectFromBuckets(this);
        location->RemoveGameObjectFromRects(this);
    } else {
        relinkRequested = 1;
    }
}

bool Object3D::GetWorldMatrix(Matrix4x3* out) const {
    if (!model) return false;
    *out = model->GetWorldMatrix();
    return true;
}

void Object3D::GetBounds(Vector3* min, Vector3* max) const {
    if (model) {
        *min = model->box.min;
        *max = model->box.max;
    } else {
        *min = *max = position;
    }
}

void Object3D::SetModelBox(const ModelBox& modelBox) {
    if (model) model->box = modelBox;
}

void Object3D::ComputeBoxCorners() {
    Vector3 min, max;
    GetBounds(&min, &max);
    Matrix4x3 world;
    // Without a model the box is the position itself, with no transform.
    const bool transform = GetWorldMatrix(&world);
    box.SetFromBounds(min, max, transform ? &world : nullptr);
}

float Object3D::GetFrameMove(char axis) const {
    const Vector3 d = framePosition - previousPosition;
    switch (axis) {
    case 0: return d.Length();
    case 'x': return d.x;
    case 'y': return d.y;
    case 'z': return d.z;
    default: return 0;
    }
}

int32_t Object3D::GetAreaTriangle() const {
    int32_t reserved = -1;
    Vector3 corners[3];
    if (!walker || !walker->Triangle(&reserved, corners)) return -1;
    return reserved;
}

float Object3D::GetAreaSlope() const {
    int32_t reserved = 0;
    Vector3 v[3];
    if (!walker || !walker->Triangle(&reserved, v)) return 0;
    Vector3 n = Cross(v[1] - v[0], v[2] - v[1]);
    const float length = n.Length();
    if (!(length > 0)) return 0;
    n = n / length;
    const float s = std::fabs(n.x) + std::fabs(n.z);
    if (!(s > 0)) return 0;
    // Steep triangles seen diagonally sum above 1: they count as vertical.
    return std::acos(std::min(s, 1.0f)) * 180.0f / kPi - 90.0f;
}
