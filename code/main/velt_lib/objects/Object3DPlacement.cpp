// Object3D: placement, orientation, the walker, grid links and the model's box in the world.

#include <algorithm>
#include <cmath>

#include "foundation/Angles.h"
#include "models/ModelInstance.h"
#include "objects/LocationView.h"
#include "objects/Object3D.h"

Vector3 Object3D::ModelPlace() const { return position + Vector3{0, pose.HeightOffset() + floating.Offset(), 0}; }

void Object3D::UpdateTransform() {
    const Vector3 p = ModelPlace();
    if (model) {
        attached.MoveEffects(p - model->position);
        model->position = p;
        model->worldMatrixValid = false;
    }
    // Only an icon that is drawn needs the heading.
    if (mapIcon.pTexture) mapIcon.Place(p, HeadingDeg(pose.Direction()) - 180.0f, 1.0f, location);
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
