/*
 * Keeps a mesh of triangles, vertices and outline edges, and moves it to and from a binary stream.
 * Load and Save share one field order, so a change to either needs the same change in the other.
 * Neighbours are pointers in memory and triangle indices in the stream. The area also hands out
 * PathPos walkers: a linked list of them, plus one default walker kept outside that list.
 */
#include "collision/Area.h"

#include <cstdlib>

#include "collision/PathPos.h"
#include "foundation/Console.h"
#include "foundation/DataStream.h"

Area::Area(uint32_t previewColor, uint32_t triangleColor, uint32_t hoverColor)
    : previewColor(previewColor), triangleColor(triangleColor), hoverColor(hoverColor) {}

Area::~Area() { Clear(); }

// Load runs this first and again on rejection, so a default walker obtained earlier is deleted by
// either and must be fetched anew.
void Area::Clear() {
    triangles.Free();
    vertices.Free();
    edges.Free();
    editMode = 0;
    realTriangleCount = 0;
    delete pDefaultWalker;
    pDefaultWalker = nullptr;
}

// The table is kept by pointer, so it must outlive its use here.
void Area::SetTypeTable(const AreaTypeEntry* table, int count) {
    pTypeTable = table;
    numTypes = count;
}

namespace {

// Reads one count of the block and checks that count elements of elementBytes each fit the bytes left.
bool ReadCount(DataStream* stream, int64_t elementBytes, int32_t* count) {
    *count = stream->ReadI32();
    if (stream->GetError() != 0 || *count < 0) return false;
    int64_t left = static_cast<int64_t>(stream->Size()) - stream->Tell();
    // The 64-bit product cannot overflow, and the test comes before the caller sizes an array:
    // with 100 bytes left, 3 triangles at 48 bytes need 144 and are refused.
    return *count * elementBytes <= left;
}

}  // namespace

bool Area::Load(DataStream* stream) {
    Clear();
    auto reject = [this](const char* why) {
        Clear();
        if (console) console->Printf("Area block not loaded: %s", why);
        return false;
    };
    int32_t real = stream->ReadI32();
    int32_t n, m, e;
    if (stream->GetError() != 0) return reject("cut short");
    // Every triangle also brings 3 cost/neighbour pairs, a type, flags and a zone: 36 bytes more.
    if (!ReadCount(stream, 12 + 36, &n)) return reject("bad triangle count");
    if (real < 0 || real > n) return reject("bad committed triangle count");
    // The neighbour pointers set below point into this array, so its size must be final here.
    triangles.SetSize(n);
    for (AreaTriangle& t : triangles) {
        t = AreaTriangle();
        t.reserved = -1;
        for (int32_t& v : t.v) v = stream->ReadI32();
    }
    if (!ReadCount(stream, 12, &m)) return reject("bad vertex count");
    vertices.SetSize(m);
    for (Vector3& v : vertices) {
        v.x = stream->ReadF32();
        v.y = stream->ReadF32();
        v.z = stream->ReadF32();
    }
    if (!ReadCount(stream, 2, &e) || e % 2 != 0) return reject("bad edge count");
    edges.SetSize(e);
    for (int16_t& entry : edges) entry = stream->ReadI16();
    // Checked again because the vertices and edges have used up bytes since the first test.
    if (static_cast<int64_t>(stream->Size()) - stream->Tell() < int64_t{n} * 36) return reject("cut short");
    for (AreaTriangle& t : triangles) {
        for (int k = 0; k < 3; ++k) {
            t.cost[k] = stream->ReadF32();
            int32_t neighbour = stream->ReadI32();
            // An index outside the array, such as the -1 that Save writes, means no neighbour.
            t.pNeighbour[k] = neighbour >= 0 && neighbour < n ? &triangles[neighbour] : nullptr;
        }
    }
    for (AreaTriangle& t : triangles) t.type = stream->ReadI32();
    for (AreaTriangle& t : triangles) t.flags = stream->ReadI32();
    for (AreaTriangle& t : triangles) t.zone = stream->ReadI32();
    if (stream->GetError() != 0) return reject("cut short");

    for (const AreaTriangle& t : triangles)
        for (int32_t v : t.v)
            if (v < 0 || v >= m) return reject("vertex index out of range");
    // Entries may be negative and their magnitude is the index: with 10 vertices, -9 passes and
    // -10 is refused.
    for (int i = 0; i < e; ++i)
        if (std::abs(int32_t{edges[i]}) >= m) return reject("outline vertex out of range");
    realTriangleCount = real;
    return true;
}

void Area::Save(DataStream* stream) {
    const int n = triangles.Count();
    stream->WriteI32(realTriangleCount);
    stream->WriteI32(n);
    for (int i = 0; i < n; ++i) {
        AreaTriangle& t = triangles[i];
        // Numbered in this first pass because a neighbour may come later in the array than the
        // triangle naming it.
        t.saveIndex = i;
        for (int32_t v : t.v) stream->WriteI32(v);
    }
    stream->WriteI32(vertices.Count());
    for (const Vector3& v : vertices) {
        stream->WriteF32(v.x);
        stream->WriteF32(v.y);
        stream->WriteF32(v.z);
    }
    stream->WriteI32(edges.Count());
    for (int16_t entry : edges) stream->WriteI16(entry);
    for (const AreaTriangle& t : triangles) {
        for (int k = 0; k < 3; ++k) {
            stream->WriteF32(t.cost[k]);
            stream->WriteI32(t.pNeighbour[k] ? t.pNeighbour[k]->saveIndex : -1);
        }
    }
    for (AreaTriangle& t : triangles) {
        stream->WriteI32(t.type);
        t.saveIndex = 0;
    }
    for (const AreaTriangle& t : triangles) stream->WriteI32(t.flags);
    for (const AreaTriangle& t : triangles) stream->WriteI32(t.zone);
}

PathPos* Area::NewPathPos() {
    auto* walker = new PathPos();
    walker->pNext = pWalkers;
    pWalkers = walker;
    return walker;
}

void Area::DeletePathPos(PathPos* walker) {
    // Walking the links themselves lets the head be removed like any other node.
    for (PathPos** link = &pWalkers; *link; link = &(*link)->pNext) {
        if (*link == walker) {
            *link = walker->pNext;
            break;
        }
    }
    // Without this reset, Clear would delete the default walker a second time.
    if (walker == pDefaultWalker) pDefaultWalker = nullptr;
    delete walker;
}

PathPos* Area::GetDefaultWalker() {
    if (!pDefaultWalker) pDefaultWalker = new PathPos();
    return pDefaultWalker;
}
