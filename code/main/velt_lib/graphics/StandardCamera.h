#pragma once
// The game camera of a location: a perspective view hanging above and behind the traced object (the
// hero), looking down at it at the standard pitch, turning about it under the mouse wheel and two keys,
// and walking over the ground under the arrow keys when nothing is traced. Every update writes the view
// into the scene camera (background.cs) and applies it to the render device. Angles are radians: rx the
// pitch (0 horizontal, negative looking down), ry the yaw about the vertical (0 looking along -z).

#include <cstdint>

#include "base/Math3D.h"

class GameObject;  // the object model's; the camera only hands it on
class InputFrame;
struct ParconList;

// The rectangle of the world the eye keeps to (x and z, world units).
struct CameraArea {
    float minX = -10000000.0f, minZ = -10000000.0f;
    float maxX = 10000000.0f, maxZ = 10000000.0f;
};

// The location as its camera sees it: the location owning a camera implements this.
class CameraLocation {
public:
    virtual ~CameraLocation() = default;

    // The enabled object with exactly this id (slot and generation); null for a stale, deleted or
    // disabled object and for an id <= 0.
    virtual GameObject* FindObject(int32_t id) = 0;
    // The object's kind bits (kCameraObject3D, kCameraActor) and position.
    virtual uint32_t ObjectKind(const GameObject* object) = 0;
    virtual Vector3 ObjectPosition(const GameObject* object) = 0;
    // The location's camera moved: what it shows must be worked out again.
    virtual void SetCameraChanged() = 0;
    // An object is selected in the location editor (with "ctrl" it takes the arrow keys).
    virtual bool HasCurrentObject() = 0;
    // Unbounded when the location has no area or while the location editor is on.
    virtual CameraArea GetCameraArea() = 0;
    // The location editor is on; location updates are on.
    virtual bool EditorEnabled() = 0;
    virtual bool UpdatesEnabled() = 0;
};

inline constexpr uint32_t kCameraObject3D = 0x1;
inline constexpr uint32_t kCameraActor = 0x200;

// The standard values' list in a standard-camera file and in location files.
inline constexpr char kStandardCameraKeyword[] = "standardCamRxPoxY";

class StandardCamera {
public:
    static constexpr float kDefaultStandardRx = -0.686425f;
    static constexpr float kDefaultStandardHeight = 250.0f;
    static constexpr float kFocusHeight = 55.0f;  // above the traced object's position

    // Every field but location to its starting value: the standard pitch, yaw 0, eye at (0, 250, 400).
    void Init();
    void ResetToStandard();
    // The direction from the angles, into the scene camera with the position.
    void UpdateDirection();
    void ApplyAngles();

    // "(standardCamRxPoxY pitch height)" with the current pitch and eye height. False when no place takes it.
    bool SaveStandard(const char* path);
    // Every standardCamRxPoxY list of the file becomes the standard, in file order. A missing file or a list
    // without two numbers is fatal.
    bool LoadStandard(const char* path);
    // The same for a parsed file's top-level list.
    void ApplyStandardLists(const ParconList* root);

    Vector3& Position() { return position; }
    Vector3& Direction() { return direction; }
    Vector3& UpVector();
    void SetPosition(const Vector3& newPosition, bool flagChange);
    void SetDirection(const Vector3& newDirection);
    void SetUpVector(const Vector3& up);
    void SetPositionDirection(const Vector3& newPosition, const Vector3& newDirection);

    GameObject* TracedObject();
    GameObject* TracedActor();
    // The traced object's focus, else where the view ray meets the ground (y = 0).
    Vector3 FocusPoint();
    // Puts the eye at the standard height on the view line through the point (null: the traced object's focus).
    void Follow(const Vector3* point);

    // The per-frame step: input (the frame's keys and wheel), easing, orbit, following, the camera area and
    // the follow smoothing.
    void Update(CameraLocation* pLocation, const InputFrame& input);

    bool inputEnabled = true;
    int32_t tracedId = -1;
    Vector3 position{0, 250, 400};
    Vector3 prevPosition{0, 250, 400};
    Vector3 direction{0, 0, -1};
    Vector3 prevDirection{0, 0, -1};
    Vector3 move;  // this frame's keyboard motion: x sideways, z forwards
    float rx = 0, ry = 0;
    float rxTarget = 0, ryTarget = 0;
    float standardRx = kDefaultStandardRx;
    float standardHeight = kDefaultStandardHeight;
    CameraLocation* location = nullptr;  // the owner, set by the location

private:
    GameObject* Traced(uint32_t kindBit);
    void ApplyToDevice();
};

// Pitch and yaw of a direction (a zero direction gives pitch pi/2, yaw 0).
void DirectionToAngles(const Vector3& direction, float* pitch, float* yaw);
float DirectionToYaw(const Vector3& direction);
// The unit direction of a pitch and yaw.
Vector3 AnglesToDirection(float pitch, float yaw);
