#pragma once
// TE_MOVINGOBJECT: the base of the terrain effects that travel through a location (sprites, particle
// emitters). It walks a path of the location's named points, jumps between them or flies out from the first
// to random ones, can be switched off by the scripts and the saved state, and may carry a point light. By
// itself it draws nothing and is never made from a location file.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "location_objects/terrain_effects/TerrainEffect.h"
#include "objects/LocationState.h"

class ObjectLight;

// The saved state of a moving terrain effect: the placed object's, then its enabled flag.
inline constexpr uint32_t kRecordTerrainMover = 0x8;
inline constexpr uint32_t kSavedTerrainMover = kSavedPlaced | kRecordTerrainMover;

struct S_TE_MOV : S_OBJ {
    static constexpr std::string_view kTag = "S_TE_MOV";
    S_TE_MOV() { typeFlags |= kRecordTerrainMover; }
    std::string_view Tag() const override { return kTag; }
    bool enabled = true;

    // The placed object's lines, then "(enabled 0|1)", always.
    void Write(std::string& out, int indent) const override;
    // "enabled" (non-zero: on), else the placed object's keys; a record without it stays enabled.
    bool ReadItem(ParconCursor& cursor) override;
};

class TeMovingObject : public TerrainEffect {
public:
    // Paths longer than this are cut (a file asking for millions of names would stall the location).
    static constexpr int kMaxPathPoints = 1024;

    TeMovingObject() : TeMovingObject("TE_MOVINGOBJECT", 0) {}
    ~TeMovingObject() override;

    // The moving-object keys of the definition, then the path and the speed.
    bool Load(const char* file) override { return LoadMoving(file); }
    bool LoadMoving(const char* file);
    // The path again from the location's points name_first .. name_last (a POINT of its group first).
    void BuildPath();
    // One motion step along the path (an empty path leaves it where it is).
    void Move();
    virtual void SetEnabled(bool on) { enabled = on; }
    bool IsEnabled() const { return enabled; }

    // Alone it is never read from a location file: no creation arguments, and the entry is dropped.
    std::string GetCreateArgs() const override { return {}; }
    bool CreateFromArgs(ParconCursor& /*cursor*/) override { return false; }
    // The editor places moving effects (sprites, emitters) freely, as it does developer objects.
    bool PlacedFreely() const override { return true; }
    // Alone it keeps no position of its own: it stays at the origin wherever it is put or moved, and is
    // filed there. The sprites and emitters built on it keep theirs.
    void SetPosition(const Vector3& /*point*/) override {}
    // Alone it has no box, draws nothing and is never picked.
    bool HasBox() const override { return false; }
    void UpdateBounds() override { boundsMin = boundsMax = position; }
    bool RayTest(const Vector3&, const Vector3&, Vector3*, float*, const void*) override { return false; }
    void DrawBounds() override {}
    bool UpdateVisibility() override { return LocationObject::UpdateVisibility(); }

    // Placed or moved: the path again and the light to the new place. Placed, after its group has followed
    // (a point of the group may be on the path).
    void PlaceAt(const Vector3& point) override;
    void OnMoved() override;
    void Refresh(int keepLighting, const LocationState* state = nullptr, bool skip = false) override;
    void UpdateLight() override;
    void SetLocation(TerrainSite* newLocation) override;

    bool HasState() const override { return true; }
    std::unique_ptr<S_OBJ> NewStateRecord() const override { return std::make_unique<S_TE_MOV>(); }
    void SaveState(S_OBJ& record) const override;
    void RestoreState(const S_OBJ& record) override;

    std::vector<Vector3> points;
    Vector3 velocity;
    float speed = 0;
    int target = 0;
    float timer = 0;
    bool moving = false;
    bool randomSpeed = false;
    float minSpeed = 0, maxSpeed = 0;
    bool randomPoints = false;
    bool movingToRandomPoints = false;
    std::string pointsName;
    int firstPoint = 0, lastPoint = 0;
    std::unique_ptr<ObjectLight> light;

protected:
    // A derived class's type name and own class bit; the moving-object bit is added.
    TeMovingObject(const char* typeName, uint32_t ownBit);
    TerrainEffect* NewOfSameClass() const override { return new TeMovingObject; }
    void CopyClassBody(const TerrainEffect& other) override;
    // The moving-object part of a copy (a derived class's copy calls it).
    void CopyMoving(const TeMovingObject& other);

    bool enabled = true;

private:
    void DrawRandomSpeed();
    void StepToward(const Vector3& p, float distance);
};
