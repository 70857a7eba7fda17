// Writes the sample animated model of data/models/tail: a ribbon on a chain of three bones in the engine's
// text formats (skeleton, mesh with split influences at the joints, a waving animation), a second
// animation in the animation library's own format, the description and the .box files. Everything is
// computed here; run tools/models/make_sample_model.sh to write it again.

#include <cal3d/cal3d.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kBones = 3;
constexpr float kLength = 2.0f;     // every bone
constexpr int kColumns = 7;         // ribbon vertices along x: 0, 1, ... 6
constexpr float kHalfWidth = 0.5f;  // ribbon from y = -0.5 to 0.5
constexpr float kThickness = 0.1f;  // the boxes' half depth in z
constexpr int kFrames = 9;          // of each animation, first and last at its ends
constexpr float kDuration = 2.0f;   // seconds of "wave"
constexpr float kSwayDuration = 1.0f;
constexpr float kPi = 3.14159265358979f;

std::string dir;

void WriteText(const char* name, const std::string& text) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << text;
}

void PutWord(std::string* out, uint32_t w) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((w >> (8 * i)) & 0xFF));
}

void PutFloat(std::string* out, float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    PutWord(out, w);
}

std::string Format(const char* format, double a = 0, double b = 0, double c = 0, double d = 0) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

// Each bone's angle about z, in radians, at time t of "wave": a travelling wave along the chain.
float WaveAngle(int bone, float t) {
    return 0.35f * std::sin(2 * kPi * t / kDuration - 0.9f * static_cast<float>(bone));
}
// "sway" turns only the root.
float SwayAngle(int bone, float t) { return bone == 0 ? 0.5f * std::sin(2 * kPi * t / kSwayDuration) : 0.0f; }

struct Pose {
    float jointX[kBones], jointY[kBones], angle[kBones];  // absolute joint positions and angles
};

Pose PoseOf(float (*angleOf)(int, float), float t) {
    Pose pose{};
    float x = 0, y = 0, total = 0;
    for (int b = 0; b < kBones; ++b) {
        total += angleOf(b, t);
        pose.jointX[b] = x;
        pose.jointY[b] = y;
        pose.angle[b] = total;
        x += kLength * std::cos(total);
        y += kLength * std::sin(total);
    }
    return pose;
}

// The bones of a vertex at column c: inside a bone's span one bone, at an inner joint the two that meet.
std::vector<int> BonesOfColumn(int c) {
    const float x = static_cast<float>(c);
    const int bone = std::min(static_cast<int>(x / kLength), kBones - 1);
    if (c > 0 && std::fmod(x, kLength) == 0.0f && bone > 0 && bone < kBones) return {bone - 1, bone};
    return {bone};
}

// The ribbon's vertices skinned by linear blending, for the boxes.
void Box(const Pose& pose, float box[6]) {
    box[0] = box[1] = 1e9f;
    box[3] = box[4] = -1e9f;
    for (int c = 0; c < kColumns; ++c) {
        for (float y : {-kHalfWidth, kHalfWidth}) {
            const std::vector<int> bones = BonesOfColumn(c);
            float px = 0, py = 0;
            for (int b : bones) {
                const float lx = static_cast<float>(c) - kLength * static_cast<float>(b), ly = y;
                const float cs = std::cos(pose.angle[b]), sn = std::sin(pose.angle[b]);
                px += (pose.jointX[b] + cs * lx - sn * ly) / static_cast<float>(bones.size());
                py += (pose.jointY[b] + sn * lx + cs * ly) / static_cast<float>(bones.size());
            }
            box[0] = std::min(box[0], px);
            box[1] = std::min(box[1], py);
            box[3] = std::max(box[3], px);
            box[4] = std::max(box[4], py);
        }
    }
    box[2] = -kThickness;
    box[5] = kThickness;
}

std::string AnimationBoxes(float (*angleOf)(int, float), float duration) {
    std::string out;
    PutWord(&out, kFrames);
    PutWord(&out, 0);
    for (int f = 0; f < kFrames; ++f) {
        float box[6];
        Box(PoseOf(angleOf, duration * static_cast<float>(f) / (kFrames - 1)), box);
        for (float v : box) PutFloat(&out, v);
    }
    return out;
}

std::string BoneText(float originX, float angle) {
    return Format(" origin %g 0 0 len %g QUATERNIONabsmatrix 0 0 0 1 QUATERNION-PRISM 0 0 0 1", originX, kLength) +
           Format(" QUATERNION 0 0 %.6f %.6f end\n", std::sin(angle / 2), std::cos(angle / 2));
}

void WriteSkeleton() {
    std::string text = "# The tail's chain: three bones of length 2 along x; influences of the ribbon's vertices.\n";
    text += Format("(Skeleton SkeletonName Tail SkeletonId 1 BonesCount %g\n", kBones);
    for (int c = 0; c < kColumns; ++c) {
        for (int row = 0; row < 2; ++row) {
            for (int b : BonesOfColumn(c))
                text += Format(" Influence 0 vertex %g bone %g weight 1.0 extra 0\n", c * 2 + row, b);
        }
    }
    text += " (Bones\n";
    for (int b = 0; b < kBones; ++b) text += BoneText(0, 0);
    text += " ))\n";
    WriteText("tail.raw.skl", text);
}

void WriteMesh() {
    std::string text = "# A ribbon of six quads along x, facing +z.\nSubMeshCount 1\n";
    text += Format(
        "(SubMesh id 0 VertexCount %g FacesCount %g Material TextureName tail.tga [twosided]"
        " TextureCoordinateCount 1\n",
        kColumns * 2, (kColumns - 1) * 2);
    for (int c = 0; c < kColumns; ++c) {
        for (int row = 0; row < 2; ++row) {
            const int index = c * 2 + row;
            text += Format(" (vertex v %g OryginalId %g", index, index) +
                    Format(" position %g %g 0 normal 0 0 1", c, row == 0 ? -kHalfWidth : kHalfWidth) +
                    Format(" uv %g %g)\n", static_cast<double>(c) / (kColumns - 1), row);
        }
    }
    for (int c = 0; c + 1 < kColumns; ++c) {
        const int a = c * 2;
        text += Format(" (face vertices %g %g %g)", a, a + 2, a + 3) +
                Format(" (face vertices %g %g %g)\n", a, a + 3, a + 1);
    }
    text += ")\n";
    WriteText("tail.raw.msh", text);
}

void WriteWave() {
    std::string text = "# \"wave\": a wave runs down the chain in 2 seconds.\n";
    text += Format("(Animation duration %g SkeletonName Tail SkeletonId 1 Frames %g BonesCount %g\n", kDuration,
                   kFrames, kBones);
    for (int f = 0; f < kFrames; ++f) {
        const float t = kDuration * static_cast<float>(f) / (kFrames - 1);
        text += Format(" (Frame time %g\n", t);
        for (int b = 0; b < kBones; ++b) text += " " + BoneText(0, WaveAngle(b, t));
        text += " )\n";
    }
    text += ")\n";
    WriteText("wave.raw.anm", text);
}

// "sway" in the animation library's own format: the root turns to and fro, the other bones keep their
// rest transform.
void WriteSway() {
    CalCoreAnimationPtr animation = new CalCoreAnimation();
    animation->setDuration(kSwayDuration);
    for (int b = 0; b < kBones; ++b) {
        auto* track = new CalCoreTrack();
        track->create();
        track->setCoreBoneId(b);
        for (int f = 0; f < kFrames; ++f) {
            const float t = kSwayDuration * static_cast<float>(f) / (kFrames - 1);
            const float angle = SwayAngle(b, t);
            auto* key = new CalCoreKeyframe();
            key->create();
            key->setTime(t);
            key->setTranslation(CalVector(b == 0 ? 0.0f : kLength, 0, 0));
            // The library keeps rotations conjugated: this turns by +angle about z.
            key->setRotation(CalQuaternion(0, 0, -std::sin(angle / 2), std::cos(angle / 2)));
            track->addCoreKeyframe(key);
        }
        animation->addCoreTrack(track);
    }
    CalSaver::saveCoreAnimation(dir + "/sway.caf", animation.get());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    dir = argv[1];
    WriteSkeleton();
    WriteMesh();
    WriteWave();
    WriteSway();
    WriteText("tail.mdl",
              "# The sample tail: a ribbon on three bones with a waving and a swaying animation.\n"
              "(skeleton tail.raw.skl)\n"
              "(mesh tail.raw.msh)\n"
              "(animation wave.raw.anm wave (step 0.5 1) (step 1.5 2))\n"
              "(animation sway.caf sway (speed 0.5))\n"
              "(animationGroup idle wave 3:2 sway 1)\n");
    float rest[6];
    Box(PoseOf([](int, float) { return 0.0f; }, 0), rest);
    std::string box;
    PutWord(&box, 0);
    PutWord(&box, 0);
    for (float v : rest) PutFloat(&box, v);
    WriteText("tail.box", box);
    WriteText("wave.raw.box", AnimationBoxes(WaveAngle, kDuration));
    WriteText("sway.box", AnimationBoxes(SwayAngle, kSwayDuration));
    return 0;
}
