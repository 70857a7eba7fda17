/*
 * Runs a camera held as an eye position, a pitch and a yaw, and writes the resulting view to
 * background.cs, from which it is applied to the device. Update is the per-frame path: input moves
 * the target angles, rx and ry ease towards them, the eye walks or orbits, a traced object pulls
 * it to the standard height, and the area limit and smoothing come last. The setters skip the
 * easing by setting angles and targets alike. Changes are flagged on a location: the hook's
 * current one in the setters, the one passed in for Update.
 */
#include "graphics/StandardCamera.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

#include "foundation/Angles.h"
#include "foundation/AppState.h"
#include "foundation/InputFrame.h"
#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "foundation/WholeFile.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/Projection.h"
#include "graphics/ScreenTiles.h"

namespace {

constexpr double kHalfPi = 1.570796325;
constexpr float kTwoPi = 2 * kPi;
// Just short of straight down (-1.5708), where the view would have no horizontal part left.
constexpr float kMinPitch = -1.57f;
constexpr float kWheelTurn = 0.15f * kPi;
constexpr float kKeyTurn = kPi / 20;  // per 50 ms
constexpr float kWalkStep = 20;       // per 50 ms
constexpr float kFieldOfView = 45.0f;

enum CameraKey : int {
    kKeyComma = 44,
    kKeyPoint = 46,
    kKeyUp = 140,
    kKeyDown = 141,
    kKeyLeft = 142,
    kKeyRight = 143,
};

CameraLocation* CurrentLocation() {
    return standardCameraHooks.currentLocation ? standardCameraHooks.currentLocation() : nullptr;
}

void FlagCurrentLocation() {
    if (CameraLocation* current = CurrentLocation()) current->SetCameraChanged();
}

// The frame time in 50 ms steps, without the game's time scale: the camera turns and walks at the
// player's pace even in slow motion and while the game stands still (time scale 0).
float FrameSteps() {
    // actFrameTime has the scale in it, so dividing takes it out: 0.01 s at scale 0.5 is 0.02 s,
    // or 0.4 steps. At scale 0 that would divide by zero.
    double frame =
        frameClock.timeScale > 0 ? frameClock.actFrameTime / frameClock.timeScale : frameClock.smoothedFrameTime;
    return static_cast<float>(frame / 0.05);
}

// The scene camera of a view set from outside: the game's field of view over the device's shape.
void SetSceneProjection() {
    background.cs.fov = kFieldOfView;
    if (renderDevice && renderDevice->width > 0)
        background.cs.aspect = static_cast<float>(renderDevice->height) / static_cast<float>(renderDevice->width);
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// Pitch is 0 for a level view and -pi/2 straight down. Only ratios of the components enter, so d
// need not have unit length.
void DirectionToAngles(const Vector3& d, float* pitch, float* yaw) {
    *yaw = DirectionToYaw(d);
    double horizontal = std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.z) * d.z);
    *pitch = static_cast<float>(kHalfPi - std::atan2(horizontal, static_cast<double>(d.y)));
}

float DirectionToYaw(const Vector3& d) {
    // Yaw 0 looks along -z and grows towards -x: (-1, 0, 0) gives pi/2. AnglesToDirection is the
    // inverse.
    return static_cast<float>(-std::atan2(static_cast<double>(d.x), -static_cast<double>(d.z)));
}

Vector3 AnglesToDirection(float pitch, float yaw) {
    float c = std::cos(pitch);
    return {-std::sin(yaw) * c, std::sin(pitch), -std::cos(yaw) * c};
}

void StandardCamera::Init() {
    inputEnabled = true;
    tracedId = -1;
    position = prevPosition = {0, 250, 400};
    direction = prevDirection = {0, 0, -1};
    move = {};
    standardRx = kDefaultStandardRx;
    standardHeight = kDefaultStandardHeight;
    // Only the yaw of this, 0, survives: ResetToStandard below replaces the pitch and the height
    // of 250. direction is not recomputed here.
    DirectionToAngles({0, -0.8f, -1}, &rx, &ry);
    rxTarget = rx;
    ryTarget = ry;
    ResetToStandard();
}

void StandardCamera::ResetToStandard() {
    // The target goes along, or Update would ease back to the old pitch. Nothing is sent to the
    // device here.
    rx = rxTarget = standardRx;
    position.y = standardHeight;
}

void StandardCamera::UpdateDirection() {
    direction = AnglesToDirection(rx, ry);
    background.cs.pos = position;
    background.cs.dir = direction;
}

void StandardCamera::ApplyToDevice() {
    background.UpdateMarginCamera();
    background.cs.Apply(renderDevice);
}

void StandardCamera::ApplyAngles() {
    UpdateDirection();
    ApplyToDevice();
    FlagCurrentLocation();
}

bool StandardCamera::SaveStandard(const char* path) {
    // Saves the pitch and height in use now, not the standard ones; loading the file makes them
    // the standard.
    return SaveTextFile(path, FormatText("(%s %.6f %.3f)\n", kStandardCameraKeyword, static_cast<double>(rx),
                                         static_cast<double>(position.y)));
}

bool StandardCamera::LoadStandard(const char* path) {
    Parcon parcon;
    parcon.Parse(path, true);
    ApplyStandardLists(parcon.root);
    return true;
}

void StandardCamera::ApplyStandardLists(const ParconList* root) {
    ParconCursor top(root);
    while (top.Next()) {
        if (!top.IsList()) continue;
        ParconCursor list(top.GetList());
        const char* name = list.ListName();
        if (!name || std::strcmp(name, kStandardCameraKeyword) != 0) continue;
        standardRx = list.NextFloat(true, 0);
        rx = rxTarget = standardRx;
        standardHeight = list.NextFloat(true, 0);
        position.y = standardHeight;
        ApplyAngles();
    }
}

Vector3& StandardCamera::UpVector() { return background.cs.up; }

void StandardCamera::SetPosition(const Vector3& newPosition, bool flagChange) {
    position = newPosition;
    background.cs.pos = newPosition;
    SetSceneProjection();
    ApplyToDevice();
    if (flagChange) FlagCurrentLocation();
}

void StandardCamera::SetDirection(const Vector3& newDirection) {
    DirectionToAngles(newDirection, &rx, &ry);
    // Without this Update would ease the view back to the old targets. It still limits the pitch
    // to at most 0, so an upward direction does not last.
    rxTarget = rx;
    ryTarget = ry;
    direction = newDirection;
    background.cs.dir = newDirection;
    SetSceneProjection();
    background.cs.Apply(renderDevice);
    FlagCurrentLocation();
}

void StandardCamera::SetUpVector(const Vector3& up) {
    background.cs.up = up;
    SetSceneProjection();
    background.cs.Apply(renderDevice);
    FlagCurrentLocation();
}

void StandardCamera::SetPositionDirection(const Vector3& newPosition, const Vector3& newDirection) {
    position = newPosition;
    direction = newDirection;
    DirectionToAngles(newDirection, &rx, &ry);
    rxTarget = rx;
    ryTarget = ry;
    background.cs.pos = newPosition;
    background.cs.dir = newDirection;
    SetSceneProjection();
    background.cs.Apply(renderDevice);
    FlagCurrentLocation();
}

GameObject* StandardCamera::Traced(uint32_t kindBit) {
    if (tracedId < 0 || !location) return nullptr;
    // Looked up by id each time, so no object pointer is kept between calls. An object that is
    // gone or lacks kindBit ends the trace, so even a query can change tracedId.
    GameObject* object = location->FindObject(tracedId);
    if (object && (location->ObjectKind(object) & kindBit)) return object;
    tracedId = -1;
    return nullptr;
}

GameObject* StandardCamera::TracedObject() { return Traced(kCameraObject3D); }
GameObject* StandardCamera::TracedActor() { return Traced(kCameraActor); }

Vector3 StandardCamera::FocusPoint() {
    if (GameObject* object = TracedObject()) return location->ObjectPosition(object) + Vector3{0, kFocusHeight, 0};
    Vector3 e = position + direction * 1000000.0f;
    // A horizontal view never meets the ground: the eye itself stands in for the point.
    if (e.y == position.y || position.y == 0) return position;
    // From (0, 250, 400) along (0, -0.6, -0.8), t is 250 / 600000 and the point is about (0, 0,
    // 66.7). Looking up makes t negative and puts the point behind the eye.
    float t = (0 - position.y) / (e.y - position.y);
    return {position.x + t * (e.x - position.x), 0, position.z + t * (e.z - position.z)};
}

void StandardCamera::Follow(const Vector3* point) {
    Vector3 focus;
    if (point) {
        focus = *point;
    } else if (GameObject* object = TracedObject()) {
        focus = location->ObjectPosition(object) + Vector3{0, kFocusHeight, 0};
    } else {
        return;
    }
    // The eye goes along the view line until it is h above the focus: with h 200 and direction.y
    // -0.5 the factor is -400, so it moves backwards. That is standardHeight above a traced
    // object; a given point is used as it is, without kFocusHeight added.
    float h = standardHeight - kFocusHeight;
    Vector3 target = position;  // a horizontal view has no such line: the eye stays
    if (h == 0)
        target = focus;
    else if (direction.y != 0)
        target = focus + direction * (h / direction.y);
    SetPosition(target, true);
}

void StandardCamera::Update(CameraLocation* pLocation, const InputFrame& input) {
    const float dt = FrameSteps();
    const bool editor = pLocation && pLocation->EditorEnabled();
    const bool updates = !pLocation || pLocation->UpdatesEnabled();

    // 1. The focus: the traced object's.
    GameObject* traced = nullptr;
    Vector3 focus;
    // In the editor or with updates stopped the trace is ignored but kept, so the arrow keys can
    // walk.
    if (!editor && updates) traced = TracedObject();
    if (traced) focus = location->ObjectPosition(traced) + Vector3{0, kFocusHeight, 0};

    // 2, 3. Input.
    const Vector3 oldPosition = position;
    const float oldRx = rx, oldRy = ry;
    move = {};
    if (inputEnabled) {
        CameraLocation* current = CurrentLocation();
        bool blocked = input.KeyDown(kKeyCtrl) && current && current->HasCurrentObject();
        if (!traced && !blocked) {
            if (input.KeyDown(kKeyLeft)) move.x -= kWalkStep * dt;
            if (input.KeyDown(kKeyRight)) move.x += kWalkStep * dt;
            if (input.KeyDown(kKeyUp)) move.z += kWalkStep * dt;
            if (input.KeyDown(kKeyDown)) move.z -= kWalkStep * dt;
        }
        if (input.MouseStruck(kMouseWheelUp)) ryTarget += kWheelTurn;
        if (input.MouseStruck(kMouseWheelDown)) ryTarget -= kWheelTurn;
        if (input.KeyDown(kKeyPoint)) ryTarget += kKeyTurn * dt;
        if (input.KeyDown(kKeyComma)) ryTarget -= kKeyTurn * dt;
    }

    // 4, 5. Pitch: eases 0.6 of the gap per frame.
    rxTarget = Clamp(rxTarget, kMinPitch, 0);
    float d = rxTarget - rx;
    if (std::fabs(0.6f * d) > 0.01f)
        rx += 0.6f * d;
    else
        rx = rxTarget;

    // 6. Yaw: eases by half the gap per 50 ms, at least 0.005 per frame.
    d = ryTarget - ry;
    // The cap of 1 keeps a frame longer than 100 ms from turning past the target. The 0.005
    // minimum cannot overshoot either, as gaps up to 0.015 are closed outright.
    float s = d * std::min(0.5f * dt, 1.0f);
    if (s < 0)
        s = std::min(s, -0.005f);
    else
        s = std::max(s, 0.005f);
    if (std::fabs(d) > 0.015f)
        ry += s;
    else
        ry = ryTarget;
    const float dRy = oldRy - ry;

    // 7. Walking over the ground.
    direction = {-std::sin(ry), 0, -std::cos(ry)};
    // direction is level for now, so walking keeps the eye's height and its pace does not depend
    // on pitch; step 10 builds the real one.
    position.x += move.z * direction.x;
    position.z += move.z * direction.z;
    // Points right: yaw 0 with up (0, 1, 0) gives (1, 0, 0). It has no length when up lies along
    // the view, hence the test before dividing.
    Vector3 side = Cross(direction, background.cs.up);
    float sideLength = side.Length();
    if (sideLength > 0) {
        side = side * (1 / sideLength);
        position.x += move.x * side.x;
        position.z += move.x * side.z;
    }

    // 8. Turning orbits the focus, or the ground under the middle of the screen.
    if (dRy != 0) {
        Vector3 pivot = focus;
        if (!traced) {
            if (renderDevice)
                PickPlanePoint(&pivot, screen.width / 2, screen.height / 2, 0);
            else
                pivot = FocusPoint();
        }
        position = RotateAroundY(position, dRy * 180 / 3.14159265f, pivot);
    } else {
        // Wrapped only while yaw rests on its target; wrapping the target mid-turn would open a
        // gap of a whole turn. 6.4 becomes about 0.117.
        ryTarget = std::fmod(ryTarget, kTwoPi);
        ry = ryTarget;
    }

    // 9.
    if (pLocation && (rx != oldRx || ry != oldRy || (position - oldPosition).Length() > 0.01f))
        pLocation->SetCameraChanged();

    // 10, 11. The view from the angles, the eye on it at the standard height above the traced object.
    const Vector3 p0 = position;
    direction = AnglesToDirection(rx, ry);
    move = {};
    if (traced && direction.y != 0) {
        // focus already contains kFocusHeight, so the eye ends standardHeight above the object, as
        // in Follow.
        float g = focus.y + standardHeight - kFocusHeight;
        if (g - focus.y == 0) {
            position = focus;
        } else {
            float k = (g - focus.y) / direction.y;
            position = {focus.x + direction.x * k, g, focus.z + direction.z * k};
        }
    }

    // 12. The camera area and the follow smoothing.
    if (!editor) {
        CameraArea area = pLocation ? pLocation->GetCameraArea() : CameraArea{};
        float dx =
            position.x < area.minX ? area.minX - position.x : (position.x > area.maxX ? area.maxX - position.x : 0);
        float dz =
            position.z < area.minZ ? area.minZ - position.z : (position.z > area.maxZ ? area.maxZ - position.z : 0);
        if (dx != 0 || dz != 0) {
            position += Vector3{dx, 0, dz};
            if (traced) {
                float r = 0, y = 0;
                // When the area limit shifts the eye, the view is turned to the focus through
                // direction alone; rx and ry stay, so it returns to them once the limit no longer
                // applies.
                DirectionToAngles(focus - position, &r, &y);
                if (std::fabs(rx - r) > 0.0005f || std::fabs(ry - y) > 0.0005f)
                    direction = AnglesToDirection(Clamp(r, kMinPitch, 0), y);
            }
        }
        // An orbit is taken at once, as easing it would pull the eye off its circle. Otherwise a
        // way of 0.5 units is done in full, 6 moves 1 and 50 moves 5, per frame whatever its
        // length.
        if (dRy == 0) {
            Vector3 delta = position - p0;
            float length = delta.Length();
            if (length >= 1) {
                if (0.1f * length < 1)
                    position = p0 + delta / length;
                else
                    position = p0 + delta * 0.1f;
            }
        }
    }

    // 13, 14.
    if (pLocation && ((prevPosition - position).Length() > 0.01f || direction.x != prevDirection.x ||
                      direction.y != prevDirection.y || direction.z != prevDirection.z))
        pLocation->SetCameraChanged();
    background.cs.pos = position;
    background.cs.dir = direction;
    // The setters leave these two alone, so the next Update also compares against what they
    // changed.
    prevPosition = position;
    prevDirection = direction;
    ApplyToDevice();
}
