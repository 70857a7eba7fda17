#pragma once
// Shared by the collision tests: little-endian byte blocks built field by field, streams over them, and
// a fixture with a scratch game folder and a console of its own.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "collision/Area.h"
#include "foundation/Console.h"
#include "foundation/FileStream.h"
#include "support/ScratchDirectory.h"
#include "support/ScriptTestFixture.h"

struct Bytes {
    std::string data;
    Bytes& I32(int32_t v) { return Raw(&v, 4); }
    Bytes& I16(int16_t v) { return Raw(&v, 2); }
    Bytes& U8(uint8_t v) { return Raw(&v, 1); }
    Bytes& F32(float v) { return Raw(&v, 4); }
    Bytes& Text(const char* text, size_t n) { return Raw(text, n); }
    Bytes& Raw(const void* p, size_t n) {  // the tests run on little-endian machines only
        data.append(static_cast<const char*>(p), n);
        return *this;
    }
};

// The script fixture's scratch game folder and console of its own serve these tests too.
class CollisionTest : public ScriptTest {
protected:
    // What write puts into a stream, as bytes.
    static std::string WrittenBytes(const std::function<void(DataStream*)>& write) {
        {
            FileStream file;
            file.Open("stream.bin", 'c');
            EXPECT_EQ(file.GetError(), 0);
            write(&file);
            file.Close();
        }
        return ScratchDirectory::Read("stream.bin");
    }

    static bool ConsoleHas(const char* text) { return ConsoleText().find(text) != std::string::npos; }
};

// A reading stream over bytes, which must outlive it.
struct ByteReader {
    explicit ByteReader(const std::string& bytes) { stream.OpenMemory(bytes.data(), static_cast<int>(bytes.size())); }
    FileStream stream;
};

inline int AddVertex(Area& area, float x, float y, float z) {
    area.vertices.Append(Vector3{x, y, z});
    return area.vertices.Count() - 1;
}
inline AreaTriangle& AddTriangle(Area& area, int a, int b, int c, int32_t zone = -1) {
    AreaTriangle t;
    t.v[0] = a;
    t.v[1] = b;
    t.v[2] = c;
    t.zone = zone;
    area.triangles.Append(t);
    return area.triangles[area.triangles.Count() - 1];
}

// A strip of cells of the given size along +x from x = 0, z 0..size, two up-facing triangles per cell
// (the first of cell i is triangle 2i), linked.
inline void BuildStrip(Area& area, int cells, float size) {
    for (int i = 0; i <= cells; ++i) {
        AddVertex(area, i * size, 0, 0);
        AddVertex(area, i * size, 0, size);
    }
    for (int i = 0; i < cells; ++i) {
        AddTriangle(area, 2 * i, 2 * i + 1, 2 * i + 2);
        AddTriangle(area, 2 * i + 2, 2 * i + 1, 2 * i + 3);
    }
    area.realTriangleCount = area.triangles.Count();
    area.Link();
}
