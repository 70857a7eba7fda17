/*
 * Has the location make a walker for the object, then reads the walk area's triangle under it;
 * without a walker the queries answer -1 and 0.
 */
#include "objects/ObjectFooting.h"

#include <algorithm>
#include <cmath>

#include "foundation/Angles.h"
#include "objects/LocationView.h"
#include "objects/Object3D.h"

void ObjectFooting::CreateWalker() {
    WalkerView*& walker = object.walker;
    if (!walker && object.location) walker = object.location->NewWalker();
    if (!walker) return;
    // A walker that already exists gets the kind and radius again too.
    walker->acceptMask = object.kind;
    walker->radius = walkerRadius;
}

int32_t ObjectFooting::GetAreaTriangle() const {
    const WalkerView* walker = object.walker;
    int32_t reserved = -1;
    Vector3 corners[3];
    if (!walker || !walker->Triangle(&reserved, corners)) return -1;
    return reserved;
}

// Measures the tilt from the triangle's unit normal: level ground gives 0 and steeper ground goes
// negative. A normal of (0.5, 0.866, 0) sums to 0.5, so acos gives 60 and the result is -30.
float ObjectFooting::GetAreaSlope() const {
    const WalkerView* walker = object.walker;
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
