/*
 * Holds a patrol path's points and the two indices that steer a walk along them: current is the
 * point being walked to, previous the one last left, and -1 means none. NextPoint chooses a point
 * and keeps answering it until LeavePoint turns it into the previous one, which the next choice
 * starts from. Saving and loading carry the points and this progress as text. The rest places the
 * marker models that show the points and tests a ray against them.
 */
#include "actors/WalkingPath.h"

#include <cstring>

#include "actors/Actor.h"
#include "foundation/Console.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "foundation/Random.h"
#include "lua4/Lua4.h"
#include "models/Mdl2.h"
#include "script/ScriptHost.h"

namespace {

void WriteVector(ParconWriter& writer, const char* key, const Vector3& v) {
    writer.Begin(key);
    for (float c : {v.x, v.y, v.z}) writer.Fixed(c, 3);
    writer.End();
}

// Every value is required: a short list is the parser's fatal error, naming the file.
Vector3 ReadVector(ParconCursor& values, const Vector3& fallback) {
    Vector3 v;
    v.x = values.NextFloat(true, fallback.x);
    v.y = values.NextFloat(true, fallback.y);
    v.z = values.NextFloat(true, fallback.z);
    return v;
}

}  // namespace

void WalkingPoint::Save(std::string& out, int indent) const {
    ParconWriter writer(out, indent);
    writer.Begin("point", true);
    WriteVector(writer, "pos", pos);
    WriteVector(writer, "dir", dir);
    writer.Begin("setDir");
    writer.Int(setDir);
    writer.End();
    // An empty name is left out of the text, and a freshly made point that reads it back keeps its
    // empty default.
    if (!anim.empty()) {
        writer.Begin("anim");
        writer.Text(anim);
        writer.End();
    }
    writer.Begin("waitMin");
    writer.Fixed(waitMin, 1);
    writer.End();
    writer.Begin("waitMax");
    writer.Fixed(waitMax, 1);
    writer.End();
    writer.End();
}

void WalkingPoint::Load(const ParconList* list) {
    static constexpr ParconKey<WalkingPoint> kKeys[] = {
        {"pos", [](WalkingPoint& o, ParconCursor& c) { o.pos = ReadVector(c, o.pos); }},
        {"dir", [](WalkingPoint& o, ParconCursor& c) { o.dir = ReadVector(c, o.dir); }},
        {"setDir", [](WalkingPoint& o, ParconCursor& c) { o.setDir = c.NextInt(true, o.setDir) != 0; }},
        {"anim", [](WalkingPoint& o, ParconCursor& c) { o.SetAnim(c.NextString(true, nullptr)); }},
        {"waitMin", [](WalkingPoint& o, ParconCursor& c) { o.waitMin = c.NextFloat(true, o.waitMin); }},
        {"waitMax", [](WalkingPoint& o, ParconCursor& c) { o.waitMax = c.NextFloat(true, o.waitMax); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    // Each entry is a list whose name picks the key. An unknown name is ignored, and a key that is
    // absent leaves its field as it was.
    ParconCursor items(list);
    while (items.Next()) {
        ParconCursor values(items.GetList());
        ReadParconKey(kKeys, *this, values.ListName(), values);
    }
}

WalkingPoint* WalkingPath::NextPoint() {
    const int n = Count();
    if (n == 0) return nullptr;
    if (n == 1) {
        current = 0;
    } else if (current < 0 || current >= n) {
        if (previous < 0 || previous >= n) {
            current = RandomInt(0, n - 1);
        } else if (randomPoints) {
            // The draw covers one value fewer than there are points, and values from previous
            // upward move up by one to skip it. With 4 points and previous 1, draws of 0, 1 and 2
            // become points 0, 2 and 3.
            const int r = RandomInt(0, n - 2);
            current = r < previous ? r : r + 1;
        } else {
            // Past the last point the order starts over: with 4 points, previous 3 leads to 0.
            current = previous + 1 >= n ? 0 : previous + 1;
        }
    }
    return points[static_cast<size_t>(current)].get();
}

void WalkingPath::LeavePoint() {
    // With no point chosen there is nothing to leave, so a second call in a row does not overwrite
    // previous with -1.
    if (current < 0) return;
    previous = current;
    current = -1;
}

WalkingPoint* WalkingPath::PointAt(int index) {
    return index >= 0 && index < Count() ? points[static_cast<size_t>(index)].get() : nullptr;
}

int WalkingPath::InsertPointCopy(const WalkingPoint* point, int index) {
    if (!point) return -1;
    // The source may be a point of this same path, as it is in the editor. Growing the vector
    // moves only the owning pointers, so the points themselves keep their addresses.
    auto copy = std::make_unique<WalkingPoint>(*point);
    if (index < 0 || index > Count()) index = Count();
    points.insert(points.begin() + index, std::move(copy));
    return index;
}

int WalkingPath::AddPoint(const Vector3& position, const Vector3& direction, int index) {
    WalkingPoint point;
    point.pos = position;
    point.dir = direction;
    return InsertPointCopy(&point, index);
}

int WalkingPath::RemovePoint(int index) {
    if (index < 0 || index >= Count()) return current;
    points.erase(points.begin() + index);
    // Removing the chosen point leaves none chosen, while removing an earlier one shifts the
    // index: with current 3, removing point 1 makes it 2.
    if (current == index) {
        current = -1;
    } else if (current > index) {
        --current;
    }
    // The previous point shifts the same way, so the choice after it stays right.
    if (previous == index) {
        previous = -1;
    } else if (previous > index) {
        --previous;
    }
    return current;
}

bool WalkingPath::ShowPointProperties(int index) const {
    static const char kFunction[] = "C_WalkingPointProperties";
    if (!owner || index < 0 || index >= Count() || !luaState || !ScriptFunctionExists(kFunction)) return false;
    lua4::PushNumber(luaState, owner->Owner().id.Value());
    lua4::PushNumber(luaState, index);
    // The arguments go on the stack as id, then index. A script that fails is reported to the
    // console, and the answer is still true because the call was made.
    if (lua4::CallGlobal(luaState, kFunction, 2, 0) != lua4::kOk && console) console->SetScriptError();
    return true;
}

void WalkingPath::Clear() {
    points.clear();
    current = previous = -1;
}

void WalkingPath::Save(std::string& out, int indent) const {
    for (const auto& point : points) point->Save(out, indent);
    ParconWriter writer(out, indent);
    // Only 0 is written, since a new path starts with 1. Load does not reset this field, so a text
    // without the key keeps the value the path already has.
    if (randomPoints == 0) {
        writer.Begin("randomPoints");
        writer.Word("0");
        writer.End();
    }
    if (current >= 0) {
        writer.Begin("actPoint");
        writer.Int(current);
        writer.Int(previous);
        writer.End();
    }
}

void WalkingPath::Load(const ParconList* list) {
    Clear();
    ParconCursor items(list);
    while (items.Next()) {
        const ParconList* sub = items.GetList();
        if (!sub) continue;
        ParconCursor values(sub);
        const char* key = values.ListName();
        if (!key) continue;
        if (std::strcmp(key, "point") == 0) {
            auto point = std::make_unique<WalkingPoint>();
            point->Load(sub);
            points.push_back(std::move(point));
        } else if (std::strcmp(key, "randomPoints") == 0) {
            randomPoints = values.NextInt(true, randomPoints);
        } else if (std::strcmp(key, "actPoint") == 0) {
            // This key may come before the points it refers to, so the range checks wait until the
            // whole list is read. With 3 points, an index of 5 ends up as -1.
            current = values.NextInt(true, -1);
            previous = values.NextInt(true, -1);
        }
    }
    // Indices that name no point (a hand-edited or damaged text) are dropped rather than followed.
    if (current < -1 || current >= Count()) current = -1;
    if (previous < -1 || previous >= Count()) previous = -1;
}

void WalkingPath::CopyFrom(const WalkingPath& other) {
    // Copying a path onto itself would clear the very points it is about to read. The owner and
    // the editing flags are not copied.
    if (&other == this) return;
    points.clear();
    for (const auto& point : other.points) points.push_back(std::make_unique<WalkingPoint>(*point));
    randomPoints = other.randomPoints;
    current = other.current;
    previous = other.previous;
}

// ---- point models ----

namespace {

std::unique_ptr<Mdl2Model> pointModels[2];  // without and with the turn flag

bool LoadPointModel(int slot, const char* file) {
    // The slot is emptied first, so a failed load leaves null there, which drawing and hit testing
    // both accept.
    pointModels[slot].reset();
    if (!file) return false;
    auto model = std::make_unique<Mdl2Model>();
    if (!LoadMdl2(model.get(), file)) return false;
    pointModels[slot] = std::move(model);
    return true;
}

}  // namespace

bool LoadWalkPointMarker(const char* file) { return LoadPointModel(0, file); }
bool LoadWalkPointDirModel(const char* file) { return LoadPointModel(1, file); }

void FreeWalkPointMarkers() {
    for (auto& model : pointModels) model.reset();
}

const Mdl2Model* WalkPointModel(bool setDir) { return pointModels[setDir ? 1 : 0].get(); }

Matrix4x3 WalkingPoint::ModelTransform() const {
    constexpr float kScale = 30.0f;
    Vector3 forward = dir;
    // Written as a negated comparison so that a NaN length also takes the default direction, not
    // just a zero one.
    if (!(forward.Length() > 1e-6f)) forward = {0, 0, -1};
    forward.Normalize();
    Vector3 right = Cross({0, 1, 0}, forward);
    if (!(right.Length() > 1e-6f)) right = {1, 0, 0};  // facing straight up or down
    right.Normalize();
    // Both inputs are unit vectors at right angles, so up needs no normalizing.
    const Vector3 up = Cross(forward, right);
    // The basis takes the model's x, y and z to right, up and forward; before it the model is turned by
    // -90 degrees about x (y goes to -z, z to y) and scaled.
    Matrix4x3 basis;
    const Vector3 axes[3] = {right, up, forward};
    for (int column = 0; column < 3; ++column) {
        basis.m[0][column] = axes[column].x;
        basis.m[1][column] = axes[column].y;
        basis.m[2][column] = axes[column].z;
    }
    Matrix4x3 upright;
    upright.m[0][0] = kScale;
    upright.m[1][2] = kScale;
    upright.m[2][1] = -kScale;
    // For a point facing (0, 0, -1), right is (-1, 0, 0) and up is (0, 1, 0), so the model's z
    // axis ends up pointing along world y, 30 long. The position is set after the product, so it
    // is neither turned nor scaled.
    Matrix4x3 result = basis * upright;
    result.t = pos;
    return result;
}

bool WalkingPoint::HitTest(const Mdl2Model* model, const Vector3& start, const Vector3& end) const {
    return model && model->IntersectRay(ModelTransform(), start, end, nullptr, nullptr, nullptr);
}
