/*
 * Moves a terrain effect along named points of its location and keeps its light, enabled flag and
 * saved state. LoadMoving reads the keys and calls BuildPath, which turns a name and a number
 * range into positions; each call of Move then handles one step towards the current target.
 * BuildPath needs the owning location, so it runs again when the effect is placed, moved or
 * refreshed. Move does not look at the enabled flag; that test is the caller's.
 */
#include "location_objects/terrain_effects/TeMovingObject.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "effects/PlacedEffectParts.h"
#include "foundation/FrameClock.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "foundation/Paths.h"
#include "foundation/Random.h"
#include "location/Location.h"
#include "location_objects/ObjectGroup.h"
#include "objects/ObjectEffects.h"

TeMovingObject::TeMovingObject(const char* typeName, uint32_t ownBit)
    : TerrainEffect(typeName, ownBit ? ownBit : kTeClassMovingObject) {
    // The moving-object bit is added even when a derived class passes a bit of its own, so a test
    // for either bit finds it.
    classFlags |= kTeClassMovingObject;
}

TeMovingObject::~TeMovingObject() {
    // The light is detached from its location before the unique_ptr frees it.
    if (light) light->Detach();
}

bool TeMovingObject::LoadMoving(const char* file) {
    speed = 1.0f;
    static constexpr ParconKey<TeMovingObject> kKeys[] = {
        {"moving", [](TeMovingObject& o, ParconCursor& c) { o.moving = c.NextInt(true, 0) != 0; }},
        {"movingSpeed", [](TeMovingObject& o, ParconCursor& c) { o.speed = c.NextFloat(true, 1); }},
        {"maxSpeed", [](TeMovingObject& o, ParconCursor& c) { o.maxSpeed = c.NextFloat(true, 0); }},
        {"minSpeed", [](TeMovingObject& o, ParconCursor& c) { o.minSpeed = c.NextFloat(true, 0); }},
        {"randomSpeed", [](TeMovingObject& o, ParconCursor& c) { o.randomSpeed = c.NextInt(true, 0) != 0; }},
        {"randomPoints", [](TeMovingObject& o, ParconCursor& c) { o.randomPoints = c.NextInt(true, 0) != 0; }},
        {"movingToRandomPoints",
         [](TeMovingObject& o, ParconCursor& c) { o.movingToRandomPoints = c.NextInt(true, 0) != 0; }},
        {"points",
         [](TeMovingObject& o, ParconCursor& c) {
             // The values "way 1 4" name the points way_1 to way_4.
             o.pointsName = c.NextString(true, "");
             o.firstPoint = c.NextInt(true, 0);
             o.lastPoint = c.NextInt(true, 0);
         }},
        {"disable", [](TeMovingObject& o, ParconCursor& c) { o.enabled = c.NextInt(true, 0) == 0; }},
        {"light",
         [](TeMovingObject& o, ParconCursor& c) {
             if (o.light) o.light->Detach();
             o.light.reset(NewPlacedLight());
             if (o.light) {
                 o.light->Load(c.list);
                 // The origin is only a starting place: UpdateLight and SetLocation put the light
                 // at the effect's centre.
                 o.light->Attach(o.Owner(), {0, 0, 0});
             }
         }},
    };
    static_assert(ParconKeysUnique(kKeys));
    ReadDefinition(file, [this](const char* key, ParconCursor& values) { ReadParconKey(kKeys, *this, key, values); });
    // The path waits until all keys are read, and a random speed drawn after them replaces any
    // movingSpeed.
    BuildPath();
    if (randomSpeed) DrawRandomSpeed();
    return true;
}

void TeMovingObject::DrawRandomSpeed() {
    // Tenths between the bounds; bounds beyond an int's range (or no number) draw nothing new.
    const double low = std::trunc(static_cast<double>(minSpeed) * 10),
                 high = std::trunc(static_cast<double>(maxSpeed) * 10);
    if (!(low >= -1e9 && low <= 1e9 && high >= -1e9 && high <= 1e9)) return;
    // With bounds 0.5 and 1.25 the draw is between 5 and 12, giving speeds from 0.5 to 1.2 in
    // steps of 0.1.
    speed = static_cast<float>(RandomInt(static_cast<int>(low), static_cast<int>(high)) / 10.0);
}

void TeMovingObject::BuildPath() {
    Location* where = Owner();
    // Returning before the clear keeps the present path when there is no name, no location or a
    // number of 0, which counts as unset.
    if (pointsName.empty() || firstPoint == 0 || lastPoint == 0 || !where) return;
    points.clear();
    int last = lastPoint;
    // The difference is taken in 64 bits because a far negative first number would overflow an
    // int. For 5..2000 it is 1995, so last becomes 1028 and 1024 points remain.
    if (last >= firstPoint && static_cast<int64_t>(last) - firstPoint >= kMaxPathPoints) {
        appLog->Printf("%s: the path %s_%d..%d is longer than %d points; cut\n", fileName.c_str(), pointsName.c_str(),
                       firstPoint, lastPoint, kMaxPathPoints);
        last = firstPoint + kMaxPathPoints - 1;
    }
    for (int n = firstPoint; n <= last; ++n) {
        const std::string name = pointsName + "_" + std::to_string(n);
        bool found = false;
        Vector3 at;
        if (group) {
            for (const ObjectGroup::Member& member : group->Members()) {
                const LocationObject* object = member.object;
                if (!object || !object->IsDevModel() || !object->devObject ||
                    !(object->devObject->kindFlags & kDevPoint))
                    continue;
                // Names compare without regard to case, and the first matching member wins.
                if (strcasecmp(object->name.c_str(), name.c_str()) != 0) continue;
                at = object->GetPosition();
                found = true;
                break;
            }
        }
        if (!found) at = where->DevObjects().PointPosition(name.c_str());
        points.push_back(at);
    }
}

void TeMovingObject::StepToward(const Vector3& p, float distance) {
    // Velocity is the displacement of one call, not scaled by frame time: a target 10 away along x
    // at speed 2 gives (2, 0, 0). Move steps only when the distance exceeds speed, so with a speed
    // of zero or more there is no division by zero and no overshoot.
    velocity = (points[static_cast<size_t>(target)] - p) / distance * speed;
    SetPosition(p + velocity);
}

void TeMovingObject::Move() {
    const int count = static_cast<int>(points.size());
    if (count == 0) return;
    // A rebuilt path may be shorter than the old one, so a target left outside it starts again at
    // the first point.
    if (target < 0 || target >= count) target = 0;
    const Vector3 p = GetPosition();
    const float distance = (points[static_cast<size_t>(target)] - p).Length();
    const bool arrived = distance <= speed + 1e-7f;
    if (moving) {
        timer += static_cast<float>(frameClock.actFrameTime);
        if (randomPoints) {
            // In this mode speed is a waiting time, not a distance: at 3 the effect jumps once the
            // timer has gathered 3 units of frame time.
            if (timer >= speed) {
                timer = 0;
                SetPosition(points[static_cast<size_t>(RandomInt(0, count - 1))]);
            }
            return;
        }
        if (arrived) {
            // Arriving only chooses the next target; the walk goes on with the next call. A path
            // of three or more points closes into a loop, walking from the last point back to the
            // first, while a shorter one jumps to the first and sets out again.
            if (++target >= count) {
                if (count < 3) {
                    SetPosition(points[0]);
                    target = count > 1 ? 1 : 0;
                } else {
                    target = 0;
                }
            }
        } else {
            StepToward(p, distance);
        }
    } else if (movingToRandomPoints) {
        if (arrived) {
            SetPosition(points[0]);
            // Point 0 is the starting place of each flight and so is left out of the draw; with 4
            // points the target is 1, 2 or 3. A single point leaves only itself.
            target = count > 1 ? RandomInt(1, count - 1) : 0;
        } else {
            StepToward(p, distance);
        }
    }
}

void TeMovingObject::PlaceAt(const Vector3& point) {
    TerrainEffect::PlaceAt(point);
    BuildPath();
    UpdateLight();
}

void TeMovingObject::OnMoved() {
    BuildPath();
    UpdateLight();
}

void TeMovingObject::Refresh(int keepLighting, const LocationState* state, bool skip) {
    if (skip) return;
    TerrainEffect::Refresh(keepLighting, state, false);
    BuildPath();
}

void TeMovingObject::UpdateLight() {
    if (!light) return;
    light->Refresh();
    light->SetPosition(centre);
}

void TeMovingObject::SetLocation(TerrainSite* site) {
    TerrainEffect::SetLocation(site);
    Location* newLocation = Owner();
    // A light read before the effect had its location shines there now.
    if (!light) return;
    // The base call above has already set the new location, so the light can move over. With no
    // location it stays detached but is still owned, ready for a later call.
    light->Detach();
    if (newLocation) light->Attach(newLocation, centre);
}

void S_TE_MOV::Write(std::string& out, int indent) const {
    S_OBJ::Write(out, indent);
    ParconWriter writer(out, indent);
    writer.Begin("enabled");
    writer.Word(enabled ? "1" : "0");
    writer.End();
}

bool S_TE_MOV::ReadItem(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (key && std::strcmp(key, "enabled") == 0) {
        enabled = cursor.NextInt(true, 1) != 0;
        return true;
    }
    return S_OBJ::ReadItem(cursor);
}

void TeMovingObject::SaveState(S_OBJ& record) const {
    // A record of another type takes the placed object's state only, without the flag.
    TerrainEffect::SaveState(record);
    if (auto* mine = dynamic_cast<S_TE_MOV*>(&record)) mine->enabled = enabled;
}

void TeMovingObject::RestoreState(const S_OBJ& record) {
    TerrainEffect::RestoreState(record);
    // Going through the virtual SetEnabled lets a derived class react to the restored flag.
    if (const auto* mine = dynamic_cast<const S_TE_MOV*>(&record)) SetEnabled(mine->enabled);
}

void TeMovingObject::CopyClassBody(const TerrainEffect& other) {
    TerrainEffect::CopyClassBody(other);
    // The cast is unchecked: other must be a moving effect.
    CopyMoving(static_cast<const TeMovingObject&>(other));
}

void TeMovingObject::CopyMoving(const TeMovingObject& other) {
    fileName = other.fileName;
    moving = other.moving;
    target = other.target;
    speed = other.speed;
    randomSpeed = other.randomSpeed;
    points = other.points;
    velocity = other.velocity;
    minSpeed = other.minSpeed;
    maxSpeed = other.maxSpeed;
    randomPoints = other.randomPoints;
    movingToRandomPoints = other.movingToRandomPoints;
    enabled = other.enabled;
    // The copy keeps the copied path when moved: it has no names to build another from.
    pointsName.clear();
    firstPoint = lastPoint = 0;
    // The copy draws its own speed instead of keeping the source's, which needs the bounds copied
    // above.
    if (randomSpeed) DrawRandomSpeed();
    if (light) light->Detach();
    light.reset(other.light ? other.light->Copy() : nullptr);
    // The copied light is attached in the source's location for now; SetLocation detaches it and
    // attaches it wherever the copy is put.
    if (light && other.Owner()) light->Attach(other.Owner(), GetPosition());
}
