#pragma once
// MDL2 files built in memory for tests and fuzz seeds: meshes in file order (the loader chains them from
// the last to the first), every count written as given so that bad files can be made too.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/Math3D.h"

namespace mdl2test {

struct MeshSpec {
    std::string name;  // stored as 64 UTF-16 units
    Vector3 boxMin, boxMax;
    std::vector<Vector3> positions;  // vertices x frames
    std::vector<Vector3> normals;    // empty: (0, 0, 1) for every position
    int32_t frames = 1;
    std::vector<std::vector<float>> uvSets;  // u, v pairs per set
    std::vector<uint32_t> colours;           // empty: white
    std::vector<int32_t> indices;
    // Written in place of the real counts when set (>= 0 or any value with the flag).
    bool overrideCounts = false;
    int32_t v = 0, i = 0, u = 0, f = 0;
};

class ByteWriter {
public:
    void U32(uint32_t value) {
        for (int k = 0; k < 4; ++k) bytes += static_cast<char>((value >> (8 * k)) & 0xFF);
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F32(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    void U16(uint16_t value) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
    }
    void Vec(const Vector3& v) {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    std::string bytes;
};

inline std::string WriteMdl2(const std::vector<MeshSpec>& meshes) {
    ByteWriter w;
    w.bytes = "MDL2";
    w.Vec({-7, -7, -7});  // the header box is ignored
    w.Vec({7, 7, 7});
    w.I32(static_cast<int32_t>(meshes.size()));
    for (const MeshSpec& m : meshes) {
        for (int k = 0; k < 64; ++k) w.U16(k < static_cast<int>(m.name.size()) ? static_cast<uint8_t>(m.name[k]) : 0);
        w.Vec(m.boxMin);
        w.Vec(m.boxMax);
        int32_t frames = m.frames;
        int32_t v = frames > 0 ? static_cast<int32_t>(m.positions.size()) / frames : 0;
        if (m.overrideCounts) {
            w.I32(m.v);
            w.I32(m.i);
            w.I32(m.u);
            w.I32(m.f);
        } else {
            w.I32(v);
            w.I32(static_cast<int32_t>(m.indices.size()));
            w.I32(static_cast<int32_t>(m.uvSets.size()));
            w.I32(frames);
        }
        for (const Vector3& p : m.positions) w.Vec(p);
        for (size_t k = 0; k < m.positions.size(); ++k) w.Vec(m.normals.empty() ? Vector3{0, 0, 1} : m.normals[k]);
        for (const auto& set : m.uvSets)
            for (float value : set) w.F32(value);
        for (int32_t k = 0; k < v; ++k) w.U32(m.colours.empty() ? 0xFFFFFFFF : m.colours[k]);
        for (int32_t index : m.indices) w.I32(index);
    }
    return w.bytes;
}

// A rectangle (x0, z0)-(x1, z1) in the plane y = y of model space (z up), facing -y, with the UV set
// (0, 0) at (x0, z0) and (1, 1) at (x1, z1) when uv is set.
inline MeshSpec Rectangle(const std::string& name, float x0, float z0, float x1, float z1, float y = 0.5f,
                          bool uv = true) {
    MeshSpec m;
    m.name = name;
    m.positions = {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}};
    m.normals = std::vector<Vector3>(4, Vector3{0, -1, 0});
    m.boxMin = {x0, y, z0};
    m.boxMax = {x1, y, z1};
    if (uv) m.uvSets = {{0, 0, 1, 0, 1, 1, 0, 1}};
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

}  // namespace mdl2test
