// What the figure generators share: a skeleton of named bones with no turns in the bind pose, a mesh of
// rigid boxes (each following one bone, coloured by one vertical strip of the figure's texture), animations
// sampled from a function of bone and time, the description's text and the .box file of the rest pose. The
// files are the animation library's own formats; every number is computed, so a run writes the same bytes.

#pragma once

#include <cal3d/cal3d.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace figure {

constexpr float kPi = 3.14159265358979f;

// Parents come before their children.
struct BoneDef {
    const char* name;
    int parent;
    float x, y, z;  // absolute bind position
};

// A rigid box of the mesh: the bone it follows, its corners in the bind pose and its texture strip.
struct Piece {
    int bone;
    float min[3], max[3];
    int strip;
};

// A bone's pose at one time: turns about x, then y, then z, and a shift of its place beside its parent.
struct Turn {
    float aboutX = 0, aboutY = 0, aboutZ = 0;
    float dx = 0, dy = 0, dz = 0;
};
using TurnOf = Turn (*)(int bone, float t);

// An animation of the figure, written as <name>.caf.
struct Animation {
    const char* name;
    TurnOf turnOf;
    float duration;
};

inline void PutWord(std::string* out, uint32_t w) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((w >> (8 * i)) & 0xFF));
}

inline void PutFloat(std::string* out, float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    PutWord(out, w);
}

// 0 at the start, 1 at the end, smooth at both: for blending a pose in over [a, b].
inline float Ease(float t, float a, float b) {
    if (t <= a) return 0;
    if (t >= b) return 1;
    const float s = (t - a) / (b - a);
    return s * s * (3 - 2 * s);
}

// A turn by aboutX, then aboutY, then aboutZ; the library keeps rotations conjugated, hence the signs. A
// missing turn is left out, so that figures written before the third axis keep their bytes.
inline CalQuaternion LibraryRotation(const Turn& turn) {
    CalQuaternion q(-std::sin(turn.aboutX / 2), 0, 0, std::cos(turn.aboutX / 2));
    const CalQuaternion y(0, -std::sin(turn.aboutY / 2), 0, std::cos(turn.aboutY / 2));
    q *= y;
    if (turn.aboutZ != 0) q *= CalQuaternion(0, 0, -std::sin(turn.aboutZ / 2), std::cos(turn.aboutZ / 2));
    return q;
}

class Figure {
public:
    Figure(std::string folder, std::string name, std::vector<BoneDef> bones, std::vector<Piece> pieces, int strips)
        : dir(std::move(folder)),
          base(std::move(name)),
          bones(std::move(bones)),
          pieces(std::move(pieces)),
          strips(strips) {}

    bool WriteSkeleton() const {
        CalCoreSkeletonPtr skeleton = new CalCoreSkeleton();
        for (size_t b = 0; b < bones.size(); ++b) {
            auto* bone = new CalCoreBone(bones[b].name);
            const CalVector offset = Offset(static_cast<int>(b));
            bone->setParentId(bones[b].parent);
            bone->setTranslation(offset);
            bone->setRotation(CalQuaternion(0, 0, 0, 1));
            // The bind pose has no turns, so bone space is the model moved by minus the bone's position.
            bone->setTranslationBoneSpace(CalVector(-bones[b].x, -bones[b].y, -bones[b].z));
            bone->setRotationBoneSpace(CalQuaternion(0, 0, 0, 1));
            bone->setCoreSkeleton(skeleton.get());
            skeleton->addCoreBone(bone);
            if (bones[b].parent >= 0) skeleton->getCoreBone(bones[b].parent)->addChildId(static_cast<int>(b));
        }
        skeleton->calculateState();
        return CalSaver::saveCoreSkeleton(dir + "/" + base + ".csf", skeleton.get());
    }

    bool WriteMesh() const {
        const int count = static_cast<int>(pieces.size());
        auto* submesh = new CalCoreSubmesh();
        submesh->reserve(count * 24, 1, count * 12, 0);
        submesh->setCoreMaterialThreadId(0);
        int vertex = 0, face = 0;
        for (const Piece& piece : pieces) {
            const float u = (static_cast<float>(piece.strip) + 0.5f) / static_cast<float>(strips);
            // Six faces, each its own four corners so that the normals stay flat: axis, sign.
            for (int axis = 0; axis < 3; ++axis) {
                for (int sign = -1; sign <= 1; sign += 2) {
                    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
                    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                    const int first = vertex;
                    for (const auto& corner : corners) {
                        float p[3];
                        p[axis] = sign < 0 ? piece.min[axis] : piece.max[axis];
                        // Counter-clockwise seen from outside: swap the walk on the negative side.
                        const float ca = sign > 0 ? corner[0] : corner[1], cb = sign > 0 ? corner[1] : corner[0];
                        p[a] = ca == 0 ? piece.min[a] : piece.max[a];
                        p[b] = cb == 0 ? piece.min[b] : piece.max[b];
                        float n[3] = {0, 0, 0};
                        n[axis] = static_cast<float>(sign);
                        CalCoreSubmesh::Vertex v;
                        v.position = CalVector(p[0], p[1], p[2]);
                        v.normal = CalVector(n[0], n[1], n[2]);
                        v.vectorInfluence.push_back({piece.bone, 1.0f});
                        v.collapseId = -1;
                        v.faceCollapseCount = 0;
                        submesh->setVertex(vertex, v);
                        submesh->setTextureCoordinate(vertex, 0, {u, 0.25f + 0.5f * corner[1]});
                        ++vertex;
                    }
                    CalCoreSubmesh::Face f0, f1;
                    f0.vertexId[0] = first, f0.vertexId[1] = first + 1, f0.vertexId[2] = first + 2;
                    f1.vertexId[0] = first, f1.vertexId[1] = first + 2, f1.vertexId[2] = first + 3;
                    submesh->setFace(face++, f0);
                    submesh->setFace(face++, f1);
                }
            }
        }
        CalCoreMeshPtr mesh = new CalCoreMesh();
        mesh->addCoreSubmesh(submesh);
        return CalSaver::saveCoreMesh(dir + "/" + base + ".cmf", mesh.get());
    }

    // frames samples, the first and last at the animation's ends.
    bool WriteAnimation(const char* file, TurnOf turnOf, float duration, int frames) const {
        CalCoreAnimationPtr animation = new CalCoreAnimation();
        animation->setDuration(duration);
        for (size_t b = 0; b < bones.size(); ++b) {
            auto* track = new CalCoreTrack();
            track->create();
            track->setCoreBoneId(static_cast<int>(b));
            const CalVector offset = Offset(static_cast<int>(b));
            for (int f = 0; f < frames; ++f) {
                const float t = duration * static_cast<float>(f) / static_cast<float>(frames - 1);
                const Turn turn = turnOf(static_cast<int>(b), t);
                auto* key = new CalCoreKeyframe();
                key->create();
                key->setTime(t);
                key->setTranslation(CalVector(offset.x + turn.dx, offset.y + turn.dy, offset.z + turn.dz));
                key->setRotation(LibraryRotation(turn));
                track->addCoreKeyframe(key);
            }
            animation->addCoreTrack(track);
        }
        return CalSaver::saveCoreAnimation(dir + "/" + file, animation.get());
    }

    // The rest pose's bounds, as the model's box.
    void WriteBox() const {
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (const Piece& piece : pieces) {
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::fmin(lo[k], piece.min[k]);
                hi[k] = std::fmax(hi[k], piece.max[k]);
            }
        }
        std::string box;
        PutWord(&box, 0);
        PutWord(&box, 0);
        for (float v : lo) PutFloat(&box, v);
        for (float v : hi) PutFloat(&box, v);
        WriteText((base + ".box").c_str(), box);
    }

    void WriteText(const char* name, const std::string& text) const {
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out << text;
    }

    // The skeleton, the mesh and the animations; false at the first file that cannot be written.
    bool WriteAll(const std::vector<Animation>& animations, int frames) const {
        if (!WriteSkeleton() || !WriteMesh()) return false;
        for (const Animation& animation : animations) {
            const std::string file = std::string(animation.name) + ".caf";
            if (!WriteAnimation(file.c_str(), animation.turnOf, animation.duration, frames)) return false;
        }
        return true;
    }

    const std::string& Folder() const { return dir; }

private:
    CalVector Offset(int b) const {
        const int p = bones[static_cast<size_t>(b)].parent;
        const BoneDef& bone = bones[static_cast<size_t>(b)];
        if (p < 0) return CalVector(bone.x, bone.y, bone.z);
        const BoneDef& parent = bones[static_cast<size_t>(p)];
        return CalVector(bone.x - parent.x, bone.y - parent.y, bone.z - parent.z);
    }

    std::string dir, base;
    std::vector<BoneDef> bones;
    std::vector<Piece> pieces;
    int strips;
};

}  // namespace figure
