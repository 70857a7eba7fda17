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

Vector3 Midpoint(const Vector3& a, const Vector3& b) { return (a + b) * 0.5f; }

}  // namespace

Vector3 Object3D::ModelPlace() const { return position + Vector3{0, heightOffset + floating.Offset(), 0}; }

void Object3D::UpdateTransform() {
    const Vector3 p = ModelPlace();
    if (model) {
        MoveAttachedEffects(p - model->position);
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
    const float r = bucketRadius;
    location->AddGameObjectToBuckets(this, position.x - r, position.z - r, position.x + r, position.z + r);
}

void Object3D::UpdateRectLinks() {
    if (!location) return;
    const float q = collisionRadius / 4.0f;
    location->AddGameObjectToRects(this, position.x - q, position.z - q, position.x + q, position.z + q);
}

void Object3D::SetDisabled(int flag) {
    if (!location) return;
    disabled = static_cast<int16_t>(flag);
    OnDisabledChanged();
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

void Object3D::SetModelBox(const ModelBox& box) {
    if (model) model->box = box;
}

void Object3D::ComputeBoxCorners() {
    Vector3 min, max;
    GetBounds(&min, &max);
    Matrix4x3 world;
    // Without a model the box is the position itself, with no transform.
    const bool transform = GetWorldMatrix(&world);
    ComputeBoxCorners(min, max, transform ? &world : nullptr);
}

void Object3D::ComputeBoxCorners(const Vector3& min, const Vector3& max, const Matrix4x3* world) {
    // Which of min (0) and max (1) each corner takes on x, y and z.
    static constexpr int kSides[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                         {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
    // The roots are taken from corners 0, 2 and 6: a box on screen is computed every frame, mostly the same.
    const Vector3 rootCorners[3] = {boxCorners[0], boxCorners[2], boxCorners[6]};
    if (!world) {
        for (int k = 0; k < 8; ++k)
            boxCorners[k] = {kSides[k][0] ? max.x : min.x, kSides[k][1] ? max.y : min.y, kSides[k][2] ? max.z : min.z};
    } else {
        TransformBoxCorners(min, max, *world, boxCorners);
    }
    const auto same = [](const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    if (!same(rootCorners[0], boxCorners[0]) || !same(rootCorners[1], boxCorners[2]) ||
        !same(rootCorners[2], boxCorners[6]))
        boundsStale = 1;
    groundRect[0] = groundRect[1] = 10000000.0f;
    groundRect[2] = groundRect[3] = -10000000.0f;
    for (int k = 0; k < 4; ++k) {
        groundRect[0] = std::min(groundRect[0], boxCorners[k].x);
        groundRect[1] = std::min(groundRect[1], boxCorners[k].z);
        groundRect[2] = std::max(groundRect[2], boxCorners[k].x);
        groundRect[3] = std::max(groundRect[3], boxCorners[k].z);
    }
}

Vector3 Object3D::BoxPointAt(float t) const {
    if (std::fabs(t - 0.5f) < 0.0001f) return Midpoint(boxCorners[0], boxCorners[6]);
    const Vector3 lower = Midpoint(boxCorners[0], boxCorners[2]);
    const Vector3 upper = Midpoint(boxCorners[4], boxCorners[6]);
    return lower + (upper - lower) * t;
}

// Every frame's update asks for the bounds, but the corners change only when they are computed again or set by
// hand: the roots are taken again only then.
void Object3D::TakeBoxRoots() {
    boxCentre = Midpoint(boxCorners[0], boxCorners[6]);
    const Vector3 lower = Midpoint(boxCorners[0], boxCorners[2]);
    Vector3 axis = boxCentre - lower;
    const float half = axis.Length();
    boxHeight = 2.0f * half;
    boxAxis = half > 0 ? axis / half : Vector3{0, 1, 0};
    boxFootRadius = (boxCorners[0] - lower).Length();
    boundsStale = 0;
}

int Object3D::RayTestBox(const Vector3& from, const Vector3& to, Vector3* hit, float* distance) const {
    if (hit && distance) return NearestBoxHit(from, to, boxCorners, hit, distance);
    return SegmentHitsCorners(from, to, boxCorners) ? 1 : 0;
}

bool Object3D::PointInside(const Vector3& p) const {
    // Every crossing of the box's faces counts, whatever its distance.
    static constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                         {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    const Vector3 top = p + Vector3{0, 10000, 0};
    int crossings = 0;
    for (const auto& f : kFaces) {
        const Vector3* c = boxCorners;
        Vector3 hit;
        // A face is crossed once even where the segment meets the diagonal its two triangles share.
        crossings += SegmentHitsQuad(&p, &top, &c[f[0]], &c[f[1]], &c[f[2]], &c[f[3]], &hit) ? 1 : 0;
    }
    return (crossings & 1) != 0;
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
