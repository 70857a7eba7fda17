/*
 * Loads, saves and builds collision objects and tests line segments against them. Each object is a
 * prism: a bottom and a top vertex list of equal length, with index lists for walls and caps that
 * serve both. LoadCDOFile reads the global list and then builds the models, since reading alone
 * makes none and RayCollision passes over objects without one. In the editor, MakePrism turns a
 * flat outline mesh into those lists. A failed load leaves the list empty, not half filled.
 */
#include "collision/CDO.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "coldet/ColDet.h"
#include "collision/Area.h"
#include "foundation/Console.h"
#include "foundation/DataFile.h"
#include "foundation/FileStream.h"
#include "foundation/Log.h"
#include "foundation/WholeFile.h"

CDOList cdoList;
std::string cdoFileName;

void FreeCDOs() {
    cdoList.Clear();
    cdoFileName.clear();
}

void LoadCDOList(const char* file) {
    // The name is kept even when the load fails.
    cdoFileName = file;
    LoadCDOFile(file);
}

namespace {

// Set in the first word of a record when a name follows: 8 wall indices with a name are stored as
// 0x40000008.
constexpr int32_t kNameBit = 0x40000000;
// The outline editor's colours: preview, committed and hovered triangles.
constexpr uint32_t kOutlinePreviewColor = 0x509696ff, kOutlineTriangleColor = 0x50ffffff,
                   kOutlineHoverColor = 0x96ffffff;
constexpr float kPrismHeight = 10.0f;

int64_t BytesLeft(const DataStream* stream) { return int64_t{stream->Size()} - stream->Tell(); }

// A count of elementBytes-sized elements that must fit the bytes left and come in whole groups.
bool ReadCount(DataStream* stream, int64_t elementBytes, int group, int32_t* count) {
    *count = stream->ReadI32();
    // The product is 64-bit, so a huge count cannot wrap around and pass. Checking against the
    // bytes left comes before any array is sized; a count of zero is fine.
    return stream->GetError() == 0 && *count >= 0 && *count % group == 0 && *count * elementBytes <= BytesLeft(stream);
}

// The caller has already checked count against the stream.
void ReadIndices(DataStream* stream, GrowArray<int16_t>& out, int32_t count) {
    out.SetSize(count);
    for (int16_t& v : out) v = stream->ReadI16();
}

void ReadPoints(DataStream* stream, GrowArray<Vector3>& out, int32_t count) {
    out.SetSize(count);
    for (Vector3& v : out) {
        v.x = stream->ReadF32();
        v.y = stream->ReadF32();
        v.z = stream->ReadF32();
    }
}

bool PointsUsable(const GrowArray<Vector3>& points) {
    for (const Vector3& v : points)
        if (!UsableCDOPoint(v)) return false;
    return true;
}

// Negative values fail too; an empty list passes.
bool IndicesWithin(const GrowArray<int16_t>& indices, int count) {
    for (int16_t v : indices)
        if (v < 0 || v >= count) return false;
    return true;
}

void WriteIndices(DataStream* stream, const GrowArray<int16_t>& values) {
    stream->WriteI32(values.Count());
    for (int16_t v : values) stream->WriteI16(v);
}

void WritePoints(DataStream* stream, const GrowArray<Vector3>& points) {
    stream->WriteI32(points.Count());
    for (const Vector3& v : points) {
        stream->WriteF32(v.x);
        stream->WriteF32(v.y);
        stream->WriteF32(v.z);
    }
}

}  // namespace

// Defined here, where Area and the collision model are complete types, which their owning pointers
// need in order to delete them.
CDO::CDO() = default;
CDO::~CDO() = default;

// The disabled flag is left as it was.
void CDO::Free() {
    walls.Free();
    capEdges.Free();
    caps.Free();
    bottom.Free();
    top.Free();
    pColModel.reset();
    bottomCap = topCap = 0;
    dragState = 0;
    pOutline.reset();
    name[0] = 0;
}

// A null name becomes an empty one, and a name that is too long is cut to fit with its terminator.
void CDO::SetName(const char* newName) { std::snprintf(name, sizeof name, "%s", newName ? newName : ""); }

bool UsableCDOPoint(const Vector3& point) {
    // Written so that a NaN fails too.
    return std::fabs(point.x) <= kMaxCDOCoordinate && std::fabs(point.y) <= kMaxCDOCoordinate &&
           std::fabs(point.z) <= kMaxCDOCoordinate;
}

// Once ok turns false, the remaining reads are skipped. The object is emptied at the start and
// again on failure, so it never keeps part of a record. failure may be null.
bool CDO::Read(DataStream* stream, const char** failure) {
    Free();
    int32_t wallWord = stream->ReadI32();
    const bool hasName = (wallWord & kNameBit) != 0;
    int32_t count = wallWord & ~kNameBit;
    // The same check as ReadCount, written out because the name bit has to be masked off first.
    bool ok = stream->GetError() == 0 && count >= 0 && count % 2 == 0 && count * int64_t{2} <= BytesLeft(stream);
    if (ok) ReadIndices(stream, walls, count);
    ok = ok && ReadCount(stream, 2, 2, &count);
    if (ok) ReadIndices(stream, capEdges, count);
    ok = ok && ReadCount(stream, 2, 3, &count);
    if (ok) ReadIndices(stream, caps, count);
    ok = ok && ReadCount(stream, 12, 1, &count);
    if (ok) ReadPoints(stream, bottom, count);
    // One index addresses both bottom[i] and top[i], so the two lists must match in length.
    ok = ok && ReadCount(stream, 12, 1, &count) && count == bottom.Count();
    if (ok) ReadPoints(stream, top, count);
    if (ok) {
        bottomCap = stream->ReadU8();
        topCap = stream->ReadU8();
    }
    if (ok && hasName) {
        ok = ReadCount(stream, 1, 1, &count);
        for (int32_t i = 0; ok && i < count; ++i) {
            char c = static_cast<char>(stream->ReadU8());
            // Characters beyond the buffer are still read, so that the stream stands at the next
            // record.
            if (i < kNameSize - 1) name[i] = c;
        }
        name[kNameSize - 1] = 0;
    }
    // The index lists come before the points in the stream, so they can only be checked here. The
    // model building indexes the points without further tests.
    const int vertexCount = bottom.Count();
    ok = ok && stream->GetError() == 0 && IndicesWithin(walls, vertexCount) && IndicesWithin(capEdges, vertexCount) &&
         IndicesWithin(caps, vertexCount);
    if (ok && !(PointsUsable(bottom) && PointsUsable(top))) {
        if (failure) *failure = "a point is no number or lies beyond 1e9 on an axis";
        Free();
        return false;
    }
    if (!ok) {
        if (failure) *failure = "the file is damaged";
        Free();
    }
    return ok;
}

// The field order must match Read. The name bit is set even for an empty name, since a length and
// a terminator are written regardless.
void CDO::Write(DataStream* stream) const {
    stream->WriteI32(walls.Count() | kNameBit);
    for (int16_t v : walls) stream->WriteI16(v);
    WriteIndices(stream, capEdges);
    WriteIndices(stream, caps);
    WritePoints(stream, bottom);
    WritePoints(stream, top);
    stream->WriteU8(bottomCap);
    stream->WriteU8(topCap);
    // The terminator counts: "box" is stored with length 4.
    const int32_t length = static_cast<int32_t>(std::strlen(name)) + 1;
    stream->WriteI32(length);
    stream->Write(name, length);
}

void CDO::BuildCollisionModel() {
    pColModel.reset();
    // Without walls there is no model, even when caps are present, and rays pass the object by.
    if (walls.Count() == 0) return;
    pColModel.reset(newCollisionModel3D(true));
    const int capTriangles = caps.Count() / 3;
    // Two wall indices make one wall of two triangles, so the index count is also the triangle
    // count. A square prism has 8 wall indices and 6 cap indices: with both caps on, 8 + 2 + 2 =
    // 12 triangles.
    pColModel->setTriangleNumber(walls.Count() + (bottomCap ? capTriangles : 0) + (topCap ? capTriangles : 0));
    for (int k = 0; k + 1 < walls.Count(); k += 2) {
        int i = walls[k], j = walls[k + 1];
        // Each wall is split along the diagonal from bottom[j] to top[i], with both halves wound
        // the same way.
        pColModel->addTriangle(bottom[i], bottom[j], top[i]);
        pColModel->addTriangle(top[i], bottom[j], top[j]);
    }
    if (bottomCap)
        for (int k = 0; k + 2 < caps.Count(); k += 3)
            pColModel->addTriangle(bottom[caps[k]], bottom[caps[k + 2]], bottom[caps[k + 1]]);  // facing down
    if (topCap)
        for (int k = 0; k + 2 < caps.Count(); k += 3)
            pColModel->addTriangle(top[caps[k]], top[caps[k + 1]], top[caps[k + 2]]);
    // ColDet needs this after the last triangle and before the first collision test.
    pColModel->finalize();
}

// Created on first use and owned by the object. The pointer dies with the next Free or successful
// MakePrism.
Area* CDO::GetOutline() {
    if (!pOutline) pOutline = std::make_unique<Area>(kOutlinePreviewColor, kOutlineTriangleColor, kOutlineHoverColor);
    return pOutline.get();
}

bool CDO::MakePrism() {
    // The prism's indices are 16 bits; subdividing can leave an outline with more vertices than that.
    constexpr int kMaxPrismVertices = 32768;
    // A refusal comes before anything is freed, so the object and its outline stay unchanged. With
    // 32768 vertices the highest index is 32767, the largest that 16 bits can hold.
    if (!pOutline || pOutline->vertices.Count() == 0 || pOutline->vertices.Count() > kMaxPrismVertices) return false;
    Area& outline = *pOutline;
    walls.Free();
    capEdges.Free();
    caps.Free();
    bottom.Free();
    top.Free();
    // Walls are told from inner edges by the neighbour pointers, so they have to be current.
    outline.Link();
    for (const Vector3& v : outline.vertices) {
        bottom.Append(v);
        top.Append(Vector3{v.x, v.y + kPrismHeight, v.z});
    }
    for (const AreaTriangle& t : outline.triangles) {
        for (int k = 0; k < 3; ++k) {
            // An edge without a neighbour becomes a wall. A square of two triangles gives 4 walls
            // (8 indices), and its diagonal goes into capEdges twice, once from each side.
            GrowArray<int16_t>& list = t.pNeighbour[k] ? capEdges : walls;
            list.Append(static_cast<int16_t>(t.v[k]));
            list.Append(static_cast<int16_t>(t.v[(k + 1) % 3]));
        }
        for (int32_t v : t.v) caps.Append(static_cast<int16_t>(v));
    }
    // The outline is used up here. The collision model is not rebuilt; that takes a call to
    // BuildCollisionModel.
    pOutline.reset();
    return true;
}

void CDOList::Clear() {
    objects.clear();
    current = 0;
}

bool CDOList::Read(DataStream* stream, const char** failure) {
    Clear();
    int32_t count = stream->ReadI32();
    // The smallest record: five counts and the two cap bytes.
    constexpr int64_t kMinRecord = 5 * 4 + 2;
    const char* what = "the file is damaged";
    // Bounds the count before anything is allocated: 100 objects need at least 2200 bytes.
    bool ok = stream->GetError() == 0 && count >= 0 && count * kMinRecord <= BytesLeft(stream);
    for (int32_t i = 0; ok && i < count; ++i) {
        objects.push_back(std::make_unique<CDO>());
        // The object replaces the general message with its own reason.
        ok = objects.back()->Read(stream, &what);
    }
    if (ok) return true;
    Clear();
    if (failure) *failure = what;
    if (console) console->Printf("Collision objects not loaded: %s", what);
    return false;
}

void CDOList::Write(DataStream* stream) const {
    stream->WriteI32(static_cast<int32_t>(objects.size()));
    for (const auto& object : objects) object->Write(stream);
}

void CDOList::BuildAll() {
    for (const auto& object : objects) object->BuildCollisionModel();
}

bool CDOList::RayCollision(const Vector3& origin, const Vector3& target, Vector3* hit, bool nearest) const {
    Vector3 direction = target - origin;
    const float length = direction.Length();
    // When both points coincide, the direction stays zero, which avoids normalizing a zero vector.
    if (length != 0) direction.Normalize();
    float best = std::numeric_limits<float>::infinity();
    bool found = false;
    for (const auto& object : objects) {
        if (object->disabled || !object->pColModel) continue;
        // With a unit direction, the range 0 to length confines the test to the segment between
        // the two points.
        if (!object->pColModel->rayCollision(origin, direction, nearest, 0, length)) continue;
        Vector3 point;
        // False asks for world space, the space origin is in, so the distance below is meaningful.
        object->pColModel->getCollisionPoint(point, false);
        // Any hit will do, so the first object hit in list order ends the search. hit is written
        // only on success and must not be null.
        if (!nearest) {
            *hit = point;
            return true;
        }
        float distance = (point - origin).Length();
        if (distance < best) {
            best = distance;
            *hit = point;
            found = true;
        }
    }
    return found;
}

// The match is exact, case included. Of several objects with the same name the first is returned,
// and the list keeps ownership.
CDO* CDOList::Find(const char* wanted) const {
    for (const auto& object : objects)
        if (std::strcmp(object->name, wanted) == 0) return object.get();
    return nullptr;
}

bool SaveCDOFile(const char* gamePath, std::string* writtenPath) {
    return SaveGameFile(
        gamePath, [](DataStream* stream) { cdoList.Write(stream); }, writtenPath);
}

void LoadCDOFile(const char* gamePath) {
    cdoList.Clear();
    DataFile file;
    file.Open(gamePath, 'r');
    // Stands for a failed open; once Read runs and fails, it puts its own reason here.
    const char* failure = "the file is missing or unreadable";
    if (file.GetError() == 0 && cdoList.Read(&file, &failure)) {
        cdoList.BuildAll();
        return;
    }
    appLog->Printf("Collision objects \"%s\" not loaded: %s\n", gamePath, failure);
}
