/*
 * Decides whether a block may be handed to the library, walking it once from front to back without
 * creating a library object. AnimCheckFile matches the magic and version, then runs the check for
 * the kind. One Walk is passed by reference through the steps, so each starts where the previous
 * one stopped, and the first failure ends the check with false. Bytes after the last record are
 * not examined.
 */
#include <cstring>
#include <vector>

#include "anim/AnimCoreModel.h"

// The library's binary files, as its reader takes them: a 4-byte magic, the version (699 to 1100), then
// little-endian 32-bit integers and floats; strings are a length (terminator included) and the bytes.
// The reader trusts counts (it reserves from them), indices (it reads vertices and bones through them)
// and string terminators; this walk checks each of them against the block before the reader runs.

namespace {

constexpr int32_t kEarliestVersion = 699;
constexpr int32_t kCurrentVersion = 1100;

// A cursor over the block that keeps pos <= size: it moves only after the step has been compared
// with Left(), so the subtraction there cannot wrap.
class Walk {
public:
    Walk(const uint8_t* data_, size_t size_) : data(data_), size(size_) {}

    size_t Left() const { return size - pos; }
    bool Skip(size_t n) {
        // Compares with what is left instead of adding n to pos, so a huge n cannot overflow.
        if (n > Left()) return false;
        pos += n;
        return true;
    }
    bool Int(int32_t* value) {
        if (Left() < 4) return false;
        // Built byte by byte, so neither the alignment of the block nor the byte order of the
        // machine matters: BC 02 00 00 gives 700.
        uint32_t v = static_cast<uint32_t>(data[pos]) | static_cast<uint32_t>(data[pos + 1]) << 8 |
                     static_cast<uint32_t>(data[pos + 2]) << 16 | static_cast<uint32_t>(data[pos + 3]) << 24;
        *value = static_cast<int32_t>(v);
        pos += 4;
        return true;
    }
    // A count of records of at least minSize bytes each that must fit in what is left.
    bool Count(int32_t* value, size_t minSize) {
        // Left() is taken after the integer itself has been consumed. Dividing avoids the overflow
        // a multiplication could have: with 100 bytes left and records of 32, at most 3 are
        // accepted. It also bounds the memory that callers reserve from the count.
        return Int(value) && *value >= 0 && static_cast<size_t>(*value) <= Left() / minSize;
    }
    bool String() {
        int32_t length = 0;
        // The length includes the terminator, so even an empty string has length 1 and 0 is
        // refused.
        if (!Count(&length, 1) || length == 0) return false;
        if (data[pos + static_cast<size_t>(length) - 1] != 0) return false;
        pos += static_cast<size_t>(length);
        return true;
    }
    bool Header(const char magic[4]) {
        // The three-letter literals end in a zero byte, which is the fourth byte compared. This
        // reads from the start of the block, so it must be the first step of a walk.
        if (Left() < 4 || std::memcmp(data, magic, 4) != 0) return false;
        pos = 4;
        int32_t version = 0;
        return Int(&version) && version >= kEarliestVersion && version <= kCurrentVersion;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

bool CheckSkeleton(Walk& w) {
    int32_t boneCount = 0;
    // 68 bytes is a lower bound for a bone: name length, 14 four-byte values, parent and child
    // count. 680 bytes thus admit no more than 10 bones, which limits the vectors below.
    if (!w.Count(&boneCount, 4 + 14 * 4 + 8) || boneCount == 0) return false;
    std::vector<int32_t> parents(static_cast<size_t>(boneCount));
    std::vector<std::vector<int32_t>> children(static_cast<size_t>(boneCount));
    for (int32_t b = 0; b < boneCount; ++b) {
        int32_t parent = 0, childCount = 0;
        if (!w.String() || !w.Skip(14 * 4) || !w.Int(&parent) || !w.Count(&childCount, 4)) return false;
        // A parent may come later in the file, unlike in SetSkeleton, so loops are still possible
        // here and need the second pass.
        if (parent < -1 || parent >= boneCount || parent == b) return false;
        parents[static_cast<size_t>(b)] = parent;
        for (int32_t c = 0; c < childCount; ++c) {
            int32_t child = 0;
            if (!w.Int(&child) || child < 0 || child >= boneCount) return false;
            children[static_cast<size_t>(b)].push_back(child);
        }
    }
    // Children must name bones whose parent is this bone, each once; parent chains must end at a root.
    std::vector<bool> claimed(static_cast<size_t>(boneCount), false);
    for (int32_t b = 0; b < boneCount; ++b) {
        for (int32_t child : children[static_cast<size_t>(b)]) {
            if (parents[static_cast<size_t>(child)] != b || claimed[static_cast<size_t>(child)]) return false;
            claimed[static_cast<size_t>(child)] = true;
        }
        int32_t p = parents[static_cast<size_t>(b)];
        for (int32_t steps = 0; p != -1; ++steps) {
            // A chain without a loop ends in fewer than boneCount steps. Two bones naming each
            // other never reach -1 and are refused when steps gets to 3.
            if (steps > boneCount) return false;
            p = parents[static_cast<size_t>(p)];
        }
    }
    return true;
}

bool CheckSubmesh(Walk& w) {
    int32_t thread = 0, vertexCount = 0, faceCount = 0, lodCount = 0, springCount = 0, uvSets = 0;
    if (!w.Int(&thread) || !w.Int(&vertexCount) || !w.Int(&faceCount) || !w.Int(&lodCount) || !w.Int(&springCount) ||
        !w.Int(&uvSets))
        return false;
    if (vertexCount < 0 || vertexCount > AnimCoreModel::kMaxSubmeshVertices || uvSets < 0 ||
        uvSets > AnimCoreModel::kMaxUvSets || faceCount < 0 || springCount < 0)
        return false;
    // The smallest size of a vertex: with 2 coordinate sets and springs it is 32 + 16 + 4 + 4 = 56
    // bytes. Influences come on top and are counted in the loop.
    const size_t vertexSize = 8 * 4 + static_cast<size_t>(uvSets) * 8 + 4 + (springCount > 0 ? 4 : 0);
    if (static_cast<size_t>(vertexCount) > w.Left() / vertexSize) return false;
    for (int32_t v = 0; v < vertexCount; ++v) {
        int32_t influences = 0;
        if (!w.Skip(8 * 4 + static_cast<size_t>(uvSets) * 8) || !w.Count(&influences, 8)) return false;
        if (!w.Skip(static_cast<size_t>(influences) * 8)) return false;
        if (springCount > 0 && !w.Skip(4)) return false;
    }
    if (static_cast<size_t>(springCount) > w.Left() / 16) return false;
    for (int32_t s = 0; s < springCount; ++s) {
        int32_t a = 0, b = 0;
        if (!w.Int(&a) || !w.Int(&b) || !w.Skip(8)) return false;
        if (a < 0 || a >= vertexCount || b < 0 || b >= vertexCount) return false;
    }
    // Three indices of 4 bytes per face. In a sub-mesh without vertices the loop below refuses the
    // first index it meets.
    if (static_cast<size_t>(faceCount) > w.Left() / 12) return false;
    for (int32_t f = 0; f < faceCount * 3; ++f) {
        int32_t index = 0;
        if (!w.Int(&index) || index < 0 || index >= vertexCount) return false;
    }
    return true;
}

bool CheckMesh(Walk& w) {
    int32_t submeshCount = 0;
    // 24 bytes are the six integers that open a sub-mesh; a mesh with no sub-meshes passes.
    if (!w.Count(&submeshCount, 24)) return false;
    for (int32_t s = 0; s < submeshCount; ++s) {
        if (!CheckSubmesh(w)) return false;
    }
    return true;
}

bool CheckAnimation(Walk& w) {
    int32_t trackCount = 0;
    if (!w.Skip(4) || !w.Count(&trackCount, 8) || trackCount == 0) return false;
    for (int32_t t = 0; t < trackCount; ++t) {
        int32_t bone = 0, keyframes = 0;
        // The skeleton is not known here, so a bone id is only required not to be negative. Each
        // keyframe takes 32 bytes.
        if (!w.Int(&bone) || bone < 0 || !w.Count(&keyframes, 32) || keyframes == 0) return false;
        // The result can be ignored, as Count has just shown that this many bytes are left.
        w.Skip(static_cast<size_t>(keyframes) * 32);
    }
    return true;
}

bool CheckMaterial(Walk& w) {
    int32_t mapCount = 0;
    // A map takes at least 5 bytes: the length and a lone terminator.
    if (!w.Skip(16) || !w.Count(&mapCount, 5)) return false;
    for (int32_t m = 0; m < mapCount; ++m) {
        if (!w.String()) return false;
    }
    return true;
}

}  // namespace

bool AnimCheckFile(AnimFileKind kind, const uint8_t* data, size_t size) {
    if (!data) return false;
    Walk w(data, size);
    switch (kind) {
    case AnimFileKind::kSkeleton: return w.Header("CSF") && CheckSkeleton(w);
    case AnimFileKind::kMesh: return w.Header("CMF") && CheckMesh(w);
    case AnimFileKind::kAnimation: return w.Header("CAF") && CheckAnimation(w);
    case AnimFileKind::kMaterial: return w.Header("CRF") && CheckMaterial(w);
    }
    // Reached when kind holds a value outside the enumeration.
    return false;
}
