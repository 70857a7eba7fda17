#pragma once
// A patrol path: the ordered walking points an actor's AI walks between, in order or at random, each with a
// facing direction, an animation and a wait. Written into the actor's save text and read back from it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Math3D.h"

class Ai;
class InputFrame;
class Location;
class Mdl2Model;
class ParconCursor;
struct ParconList;

struct WalkingPoint {
    Vector3 pos;
    Vector3 dir;
    std::string anim;  // empty: none
    float waitMin = 0.5f;
    float waitMax = 1.5f;
    int32_t setDir = 0;

    // Longer names name no animation, and a save line has room for one this long.
    static constexpr size_t kMaxAnimName = 255;

    // An empty text or none removes the animation; a longer name is cut to kMaxAnimName characters.
    void SetAnim(const char* text) { anim = text ? std::string(text).substr(0, kMaxAnimName) : ""; }
    void Save(std::string& out, int indent) const;
    void Load(const ParconList* list);
    // Where the point model stands: turned upright, scaled by 30, facing dir, at pos.
    Matrix4x3 ModelTransform() const;
    // Whether the segment meets the point model placed by ModelTransform.
    bool HitTest(const Mdl2Model* model, const Vector3& start, const Vector3& end) const;
};

// The point models of the walking-path editor: loaded once at start-up (loading again frees the one
// before), freed at shutdown. Each answers whether the file read.
bool LoadWalkPointMarker(const char* file);
bool LoadWalkPointDirModel(const char* file);
void FreeWalkPointMarkers();
// The model for a point with (or without) its turn flag; null when it did not load.
const Mdl2Model* WalkPointModel(bool setDir);

class WalkingPath {
public:
    // The point to walk to next: the one chosen already, else by the path's order or at random, never
    // the point just left when there is a choice. Null for an empty path.
    WalkingPoint* NextPoint();
    // The reached point becomes the previous one.
    void LeavePoint();
    WalkingPoint* PointAt(int index);
    int Count() const { return static_cast<int>(points.size()); }
    // Inserts at index (appended when index is negative or past the end); answers its index.
    int AddPoint(const Vector3& position, const Vector3& direction, int index);
    int InsertPointCopy(const WalkingPoint* point, int index);
    // Deletes the point, keeping the current point current; answers current. Outside the list: nothing.
    int RemovePoint(int index);
    void Clear();
    void BeginEdit() { ResetEdit(); }
    void ResetEdit() {
        ClearEditFlags();
        current = -1;
    }
    void ClearEditFlags() { placing = dragging = false; }
    // The editor's frame of mouse input: a left click selects the point under the mouse or appends one at
    // the ground point; a selected point follows the ground point, a left click on it starts placing (a drag
    // turns it toward the mouse, the release lays a copy after it), a right click deletes it. Without a
    // selection a right click copies the point under the mouse (deletes it with Alt); Ctrl and a left click
    // show the point's properties.
    void UpdateEditor(Location& location, const InputFrame& input);
    // The point whose model, as drawn, the ray under the mouse meets: the last in list order; -1 for none.
    int PickPoint(const InputFrame& input) const;
    // The point models (the selected one tinted) and, for an ordered path, the lines joining the points.
    void Draw(int pass) const;
    // Calls the scripts' "C_WalkingPointProperties" (owning actor's id, index) when the path has an owner,
    // the index names a point and the function is defined; answers whether it was called.
    bool ShowPointProperties(int index) const;
    void Save(std::string& out, int indent) const;
    // Clears the path, then reads it; an "actPoint" naming no point leaves none current.
    void Load(const ParconList* list);
    void CopyFrom(const WalkingPath& other);
    // Expires when the path is deleted: whoever keeps a pointer to the path (the location's editor) keeps
    // this beside it and no longer uses the pointer once it has expired.
    std::weak_ptr<const void> LifeToken() const { return lifeToken.alive; }

    std::vector<std::unique_ptr<WalkingPoint>> points;
    int32_t randomPoints = 1;
    int32_t current = -1;
    int32_t previous = -1;
    Ai* owner = nullptr;
    bool placing = false;
    bool dragging = false;

private:
    // Each path object has a token of its own: one moved from, or assigned to, keeps its own.
    struct Token {
        Token() = default;
        Token(const Token&) : Token() {}
        Token& operator=(const Token&) { return *this; }
        std::shared_ptr<const int> alive = std::make_shared<const int>(0);
    };
    Token lifeToken;
};
