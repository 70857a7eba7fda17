// Writes the apprentice of data/models/apprentice: a humanoid figure in the animation library's own
// formats (a skeleton of named bones, one mesh of rigid boxes, an "idle" and a "walk" animation), its
// description and its .box file. Everything is computed here; run tools/models/make_apprentice.sh to write
// it again. The figure stands on z = 0, z up, facing -y (the engine stands
// it upright with "rotate90", its face then along the object's direction), 1.8 units tall before "scale".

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

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kFrames = 17;  // of each animation, first and last at its ends
constexpr float kIdleDuration = 2.0f;
constexpr float kWalkDuration = 1.0f;  // one stride of each leg

std::string dir;

// Parents come before their children; the names are those the actors' definitions use for grips.
struct BoneDef {
    const char* name;
    int parent;
    float x, y, z;  // absolute bind position
};
const BoneDef kBones[] = {
    {"pelvis", -1, 0.0f, 0.0f, 0.95f},      {"spine", 0, 0.0f, 0.0f, 1.10f},       {"head", 1, 0.0f, 0.0f, 1.55f},
    {"upperarm_l", 1, -0.24f, 0.0f, 1.48f}, {"forearm_l", 3, -0.24f, 0.0f, 1.18f}, {"hand_l", 4, -0.24f, 0.0f, 0.91f},
    {"upperarm_r", 1, 0.24f, 0.0f, 1.48f},  {"forearm_r", 6, 0.24f, 0.0f, 1.18f},  {"hand_r", 7, 0.24f, 0.0f, 0.91f},
    {"thigh_l", 0, -0.1f, 0.0f, 0.95f},     {"shin_l", 9, -0.1f, 0.0f, 0.5f},      {"thigh_r", 0, 0.1f, 0.0f, 0.95f},
    {"shin_r", 11, 0.1f, 0.0f, 0.5f},
};
constexpr int kBoneCount = sizeof kBones / sizeof kBones[0];
enum {
    kPelvis,
    kSpine,
    kHead,
    kUpperArmL,
    kForeArmL,
    kHandL,
    kUpperArmR,
    kForeArmR,
    kHandR,
    kThighL,
    kShinL,
    kThighR,
    kShinR
};

// The texture's four strips, left to right.
enum Strip { kSkin, kTunic, kTrousers, kApron };

// A rigid box of the mesh: the bone it follows, its corners in the bind pose and the texture strip.
struct Piece {
    int bone;
    float min[3], max[3];
    Strip strip;
};
const Piece kPieces[] = {
    {kPelvis, {-0.17f, -0.11f, 0.88f}, {0.17f, 0.11f, 1.10f}, kTrousers},
    {kSpine, {-0.2f, -0.12f, 1.10f}, {0.2f, 0.12f, 1.50f}, kTunic},
    {kSpine, {-0.16f, -0.14f, 0.80f}, {0.16f, -0.12f, 1.40f}, kApron},  // the leather apron in front
    {kHead, {-0.1f, -0.11f, 1.53f}, {0.1f, 0.11f, 1.80f}, kSkin},
    {kUpperArmL, {-0.3f, -0.06f, 1.18f}, {-0.18f, 0.06f, 1.50f}, kTunic},
    {kForeArmL, {-0.29f, -0.05f, 0.92f}, {-0.19f, 0.05f, 1.18f}, kSkin},
    {kHandL, {-0.285f, -0.035f, 0.80f}, {-0.195f, 0.035f, 0.92f}, kSkin},
    {kUpperArmR, {0.18f, -0.06f, 1.18f}, {0.3f, 0.06f, 1.50f}, kTunic},
    {kForeArmR, {0.19f, -0.05f, 0.92f}, {0.29f, 0.05f, 1.18f}, kSkin},
    {kHandR, {0.195f, -0.035f, 0.80f}, {0.285f, 0.035f, 0.92f}, kSkin},
    {kThighL, {-0.18f, -0.08f, 0.5f}, {-0.02f, 0.08f, 0.95f}, kTrousers},
    {kShinL, {-0.165f, -0.07f, 0.0f}, {-0.035f, 0.07f, 0.5f}, kTrousers},
    {kShinL, {-0.165f, -0.2f, 0.0f}, {-0.035f, -0.07f, 0.08f}, kApron},  // the boot's toe
    {kThighR, {0.02f, -0.08f, 0.5f}, {0.18f, 0.08f, 0.95f}, kTrousers},
    {kShinR, {0.035f, -0.07f, 0.0f}, {0.165f, 0.07f, 0.5f}, kTrousers},
    {kShinR, {0.035f, -0.2f, 0.0f}, {0.165f, -0.07f, 0.08f}, kApron},
};

void PutWord(std::string* out, uint32_t w) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((w >> (8 * i)) & 0xFF));
}

void PutFloat(std::string* out, float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    PutWord(out, w);
}

void WriteText(const char* name, const std::string& text) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << text;
}

void ParentPosition(int b, float* x, float* y, float* z) {
    const int p = kBones[b].parent;
    *x = p < 0 ? 0 : kBones[p].x;
    *y = p < 0 ? 0 : kBones[p].y;
    *z = p < 0 ? 0 : kBones[p].z;
}

bool WriteSkeleton() {
    CalCoreSkeletonPtr skeleton = new CalCoreSkeleton();
    for (int b = 0; b < kBoneCount; ++b) {
        auto* bone = new CalCoreBone(kBones[b].name);
        float px, py, pz;
        ParentPosition(b, &px, &py, &pz);
        bone->setParentId(kBones[b].parent);
        bone->setTranslation(CalVector(kBones[b].x - px, kBones[b].y - py, kBones[b].z - pz));
        bone->setRotation(CalQuaternion(0, 0, 0, 1));
        // The bind pose has no turns, so bone space is the model moved by minus the bone's position.
        bone->setTranslationBoneSpace(CalVector(-kBones[b].x, -kBones[b].y, -kBones[b].z));
        bone->setRotationBoneSpace(CalQuaternion(0, 0, 0, 1));
        bone->setCoreSkeleton(skeleton.get());
        skeleton->addCoreBone(bone);
        if (kBones[b].parent >= 0) skeleton->getCoreBone(kBones[b].parent)->addChildId(b);
    }
    skeleton->calculateState();
    return CalSaver::saveCoreSkeleton(dir + "/apprentice.csf", skeleton.get());
}

bool WriteMesh() {
    const int pieces = sizeof kPieces / sizeof kPieces[0];
    auto* submesh = new CalCoreSubmesh();
    submesh->reserve(pieces * 24, 1, pieces * 12, 0);
    submesh->setCoreMaterialThreadId(0);
    int vertex = 0, face = 0;
    for (const Piece& piece : kPieces) {
        const float u = (static_cast<float>(piece.strip) + 0.5f) / 4;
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
    return CalSaver::saveCoreMesh(dir + "/apprentice.cmf", mesh.get());
}

// The turn of each bone at time t: an angle about x (forward swing) and one about y (sideways lean).
struct Turn {
    float aboutX = 0, aboutY = 0;
};

// "idle": the figure breathes, its weight shifting from foot to foot and its arms hanging loose.
Turn IdleTurn(int bone, float t) {
    const float phase = 2 * kPi * t / kIdleDuration;
    Turn turn;
    if (bone == kSpine) turn.aboutX = 0.04f * std::sin(phase);
    if (bone == kPelvis) turn.aboutY = 0.03f * std::sin(phase);
    if (bone == kHead) turn.aboutY = 0.06f * std::sin(phase + 1.0f);
    if (bone == kUpperArmL || bone == kUpperArmR) turn.aboutX = 0.05f * std::sin(phase + 0.5f);
    if (bone == kForeArmL || bone == kForeArmR) turn.aboutX = -0.1f;
    return turn;
}

// "walk": legs swing opposite each other, the arms against the legs, the knees bend on the back swing.
Turn WalkTurn(int bone, float t) {
    const float s = std::sin(2 * kPi * t / kWalkDuration);
    Turn turn;
    switch (bone) {
    case kThighL: turn.aboutX = 0.5f * s; break;
    case kThighR: turn.aboutX = -0.5f * s; break;
    case kShinL: turn.aboutX = 0.35f * (1 - s) * 0.5f + 0.1f; break;
    case kShinR: turn.aboutX = 0.35f * (1 + s) * 0.5f + 0.1f; break;
    case kUpperArmL: turn.aboutX = -0.4f * s; break;
    case kUpperArmR: turn.aboutX = 0.4f * s; break;
    case kForeArmL:
    case kForeArmR: turn.aboutX = -0.3f; break;
    case kSpine: turn.aboutX = 0.06f; break;
    default: break;
    }
    return turn;
}

// A turn by aboutX then aboutY; the library keeps rotations conjugated, hence the signs.
CalQuaternion LibraryRotation(const Turn& turn) {
    const CalQuaternion x(-std::sin(turn.aboutX / 2), 0, 0, std::cos(turn.aboutX / 2));
    const CalQuaternion y(0, -std::sin(turn.aboutY / 2), 0, std::cos(turn.aboutY / 2));
    CalQuaternion q = x;
    q *= y;
    return q;
}

bool WriteAnimation(const char* file, Turn (*turnOf)(int, float), float duration) {
    CalCoreAnimationPtr animation = new CalCoreAnimation();
    animation->setDuration(duration);
    for (int b = 0; b < kBoneCount; ++b) {
        auto* track = new CalCoreTrack();
        track->create();
        track->setCoreBoneId(b);
        float px, py, pz;
        ParentPosition(b, &px, &py, &pz);
        for (int f = 0; f < kFrames; ++f) {
            const float t = duration * static_cast<float>(f) / (kFrames - 1);
            auto* key = new CalCoreKeyframe();
            key->create();
            key->setTime(t);
            key->setTranslation(CalVector(kBones[b].x - px, kBones[b].y - py, kBones[b].z - pz));
            key->setRotation(LibraryRotation(turnOf(b, t)));
            track->addCoreKeyframe(key);
        }
        animation->addCoreTrack(track);
    }
    return CalSaver::saveCoreAnimation(dir + "/" + file, animation.get());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    dir = argv[1];
    if (!WriteSkeleton() || !WriteMesh() || !WriteAnimation("idle.caf", IdleTurn, kIdleDuration) ||
        !WriteAnimation("walk.caf", WalkTurn, kWalkDuration)) {
        std::fprintf(stderr, "could not write the apprentice into %s\n", dir.c_str());
        return 1;
    }
    WriteText("apprentice.mdl",
              "# The apprentice: a humanoid figure of named bones, standing and walking.\n"
              "(skeleton apprentice.csf)\n"
              "(mesh apprentice.cmf (material apprentice.tga))\n"
              "(animation idle.caf idle)\n"
              "(animation walk.caf walk)\n"
              "(animationGroup stand idle 1)\n"
              "(rotate90 1)\n"
              "(scale 100)\n");
    // The rest pose's bounds, as the model's box.
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const Piece& piece : kPieces) {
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
    WriteText("apprentice.box", box);
    return 0;
}
