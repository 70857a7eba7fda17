#pragma once
// The two vertex layouts all immediate drawing goes through, with their device vertex-format numbers.

#include <cstdint>

// Vertex-format bits, in the device's numbering.
enum VertexFormatBits : uint32_t {
    kFvfXyz = 0x002,        // 3 floats, transformed by the device
    kFvfXyzRhw = 0x004,     // 4 floats: screen x, y in pixels, depth 0..1, reciprocal w
    kFvfNormal = 0x010,     // 3 floats
    kFvfDiffuse = 0x040,    // uint32 0xAARRGGBB
    kFvfSpecular = 0x080,   // uint32 0xAARRGGBB
    kFvfTexCountShift = 8,  // bits 8-11: number of 2-float texture coordinate sets
    kFvfTex1 = 0x100,
    kFvfTex2 = 0x200,
};

struct Vertex3D {
    float x, y, z;
    float nx, ny, nz;
    uint32_t color;  // 0xAARRGGBB
    float u, v;
};
static_assert(sizeof(Vertex3D) == 36);
inline constexpr uint32_t kFvfVertex3D = kFvfXyz | kFvfNormal | kFvfDiffuse | kFvfTex1;  // 0x152
static_assert(kFvfVertex3D == 0x152);

struct Vertex2D {
    float x, y;  // screen pixels
    float z;     // depth 0..1
    float rhw;   // always 1.0
    float u, v;
};
static_assert(sizeof(Vertex2D) == 24);
inline constexpr uint32_t kFvfVertex2D = kFvfXyzRhw | kFvfTex1;  // 0x104
static_assert(kFvfVertex2D == 0x104);
