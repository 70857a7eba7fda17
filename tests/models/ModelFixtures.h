#pragma once
// Model tests work in a scratch folder of their own with a fresh core-model cache and a console that keeps
// what models print. The text fixtures build a two-bone chain holding a quad and its animations.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/Console.h"
#include "foundation/Exception.h"
#include "graphics/Material.h"
#include "models/CoreModel.h"
#include "models/ModelInstance.h"
#include "support/ScratchDirectory.h"

namespace modeltest {

// A bone of a text skeleton or frame: origin, length, rotation (x y z w), absolute rotation.
struct RawBoneText {
    float origin[3] = {0, 0, 0};
    float length = 1;
    float rotation[4] = {0, 0, 0, 1};
    float absolute[4] = {0, 0, 0, 1};
};

inline std::string BonesText(const std::vector<RawBoneText>& bones) {
    std::string text;
    char line[256];
    for (const RawBoneText& b : bones) {
        std::snprintf(line, sizeof line,
                      " origin %g %g %g len %g QUATERNIONabsmatrix %g %g %g %g QUATERNION-PRISM 0 0 0 1 QUATERNION %g "
                      "%g %g %g end\n",
                      b.origin[0], b.origin[1], b.origin[2], b.length, b.absolute[0], b.absolute[1], b.absolute[2],
                      b.absolute[3], b.rotation[0], b.rotation[1], b.rotation[2], b.rotation[3]);
        text += line;
    }
    return text;
}

// One "Skeleton" list; influences go before the bones (so their bone numbers count from this list).
inline std::string SkeletonList(const char* name, const std::vector<RawBoneText>& bones,
                                const std::string& influences = "", int bonesCount = -1) {
    return "(Skeleton SkeletonName " + std::string(name) + " SkeletonId 7 BonesCount " +
           std::to_string(bonesCount < 0 ? static_cast<int>(bones.size()) : bonesCount) + "\n" + influences +
           "(Bones\n" + BonesText(bones) + "))\n";
}

// A quad of side 2 around (cx, cy, 0) facing +z as sub-mesh id 0, vertices 0..3 (OryginalId 10..13).
inline std::string QuadSubmesh(float cx, float cy, const std::string& texture = "skin.tga none", int vertexCount = 4,
                               int facesCount = 2, const std::string& extraFace = "") {
    std::string text = "(SubMesh id 0 VertexCount " + std::to_string(vertexCount) + " FacesCount " +
                       std::to_string(facesCount) + " Material TextureName " + texture + " TextureCoordinateCount 1\n";
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    char line[200];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(line, sizeof line, " (vertex v %d OryginalId %d position %g %g 0 normal 0 0 1 uv %g %g)\n", i,
                      10 + i, cx + corners[i][0], cy + corners[i][1], (corners[i][0] + 1) / 2, (corners[i][1] + 1) / 2);
        text += line;
    }
    text += " (face vertices 0 1 2) (face vertices 0 2 3)" + extraFace + ")\n";
    return text;
}

// Influences of the quad's four vertices on one bone.
inline std::string QuadInfluences(int bone) {
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += " Influence 0 v " + std::to_string(10 + i) + " b " + std::to_string(bone) + " w 1.0 x 0\n";
    return text;
}

// An animation list of frames, each the bones' (origin, length) with identity rotations.
inline std::string AnimationList(float duration, const std::vector<std::vector<RawBoneText>>& frames,
                                 const std::vector<float>& times, int bonesCount = -1, int framesCount = -1) {
    std::string text =
        "(Animation duration " + std::to_string(duration) + " SkeletonName Body SkeletonId 7 Frames " +
        std::to_string(framesCount < 0 ? static_cast<int>(frames.size()) : framesCount) + " BonesCount " +
        std::to_string(bonesCount < 0 ? static_cast<int>(frames.empty() ? 0 : frames[0].size()) : bonesCount) + "\n";
    for (size_t f = 0; f < frames.size(); ++f)
        text += " (Frame time " + std::to_string(times[f]) + "\n" + BonesText(frames[f]) + ")\n";
    return text + ")\n";
}

// The standard model in folder m: a two-bone chain (root at the origin, length 1; bone 1 at x = 1)
// holding the quad on bone 1, and "move", which carries the chain from x = 0 to x = 4 in 1 s.
inline void WriteChainModel(const std::string& extraDescription = "", const std::string& texture = "skin.tga none") {
    ScratchDirectory::Write("m/chain.raw.skl", SkeletonList("Body", {RawBoneText{}, RawBoneText{}}, QuadInfluences(1)));
    ScratchDirectory::Write("m/quad.raw.msh", "SubMeshCount 1\n" + QuadSubmesh(1, 0, texture));
    RawBoneText start, end;
    end.origin[0] = 4;
    ScratchDirectory::Write("m/move.raw.anm",
                            AnimationList(1.0f, {{start, RawBoneText{}}, {end, RawBoneText{}}}, {0.0f, 1.0f}));
    ScratchDirectory::Write(
        "m/chain.mdl",
        "(skeleton chain.raw.skl)\n(mesh quad.raw.msh)\n(animation move.raw.anm move)\n" + extraDescription);
}

// A one-bone model holding the two-sided quad (m/q.mdl), and the game-object definition "data/q.object3d"
// that shows it.
inline void WriteQuadObject() {
    ScratchDirectory::Write("m/q.raw.skl", SkeletonList("B", {RawBoneText{}}, QuadInfluences(0)));
    ScratchDirectory::Write("m/q.raw.msh", "SubMeshCount 1\n" + QuadSubmesh(0, 0, "plain.tga [twosided]"));
    ScratchDirectory::Write("m/q.mdl", "(skeleton q.raw.skl)\n(mesh q.raw.msh)\n");
    ScratchDirectory::Write("data/q.object3d", "(model \"m\\\\q.mdl\")");
}

// Two halves of a 4 x 2 quad facing the camera (+z): the left half's normals lean to -x, the right half's to
// +x, so a light on one side lights one half only.
inline std::string TwoSidedPanel() {
    std::string text =
        "SubMeshCount 1\n(SubMesh id 0 VertexCount 8 FacesCount 4 Material TextureName plain.tga none "
        "TextureCoordinateCount 1\n";
    const float halves[2][2] = {{-2, 0}, {0, 2}};
    char line[200];
    for (int h = 0; h < 2; ++h) {
        const float x0 = halves[h][0], x1 = halves[h][1], nx = h == 0 ? -0.7071f : 0.7071f;
        const float corners[4][2] = {{x0, -1}, {x1, -1}, {x1, 1}, {x0, 1}};
        for (int i = 0; i < 4; ++i) {
            const int v = h * 4 + i;
            std::snprintf(line, sizeof line,
                          " (vertex v %d OryginalId %d position %g %g 0 normal %g 0 0.7071 uv 0 0)\n", v, 10 + v,
                          corners[i][0], corners[i][1], nx);
            text += line;
        }
    }
    text += " (face vertices 0 1 2) (face vertices 0 2 3) (face vertices 4 5 6) (face vertices 4 6 7))\n";
    return text;
}

inline std::string PanelInfluences() {
    std::string text;
    for (int v = 0; v < 8; ++v) text += " Influence 0 v " + std::to_string(10 + v) + " b 0 w 1.0 x 0\n";
    return text;
}

// The panel as a game object's files: data\p.object3d showing m\p.mdl.
inline void WritePanelObject() {
    ScratchDirectory::Write("m/p.raw.skl", SkeletonList("B", {RawBoneText{}}, PanelInfluences()));
    ScratchDirectory::Write("m/p.raw.msh", TwoSidedPanel());
    ScratchDirectory::Write("m/p.mdl", "(skeleton p.raw.skl)\n(mesh p.raw.msh)\n");
    ScratchDirectory::Write("data/p.object3d", "(model \"m\\\\p.mdl\")");
}

// A pixel's red, green and blue summed.
inline int Brightness(uint32_t rgb) {
    return static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF));
}

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousConsole = console;
        testConsole.Init(200, 64000);
        console = &testConsole;
        previousCache = coreModelCache;
        cache.Init();
        coreModelCache = &cache;
    }
    void TearDown() override {
        for (ModelInstance* instance : instances) delete instance;
        instances.clear();
        cache.Shutdown();
        coreModelCache = previousCache;
        console = previousConsole;
        testConsole.Free();
    }

    static void Write(const std::string& path, const std::string& text) { ScratchDirectory::Write(path, text); }

    // An instance kept until the end of the test.
    ModelInstance* Create(const char* description) {
        ModelInstance* instance = cache.CreateModelInstance(description);
        if (instance) instances.push_back(instance);
        return instance;
    }
    void Destroy(ModelInstance* instance) {
        std::erase(instances, instance);
        delete instance;
    }

    // The fatal message of a call, or "" when it returns.
    template <typename F>
    static std::string FatalOf(F&& call) {
        try {
            call();
        } catch (const Exception& e) {
            return e.message;
        }
        return "";
    }

    bool ConsoleHas(const std::string& text) const {
        for (int i = 0; i < testConsole.NumLines(); ++i) {
            if (std::string(testConsole.Line(i)).find(text) != std::string::npos) return true;
        }
        return false;
    }

    void WriteChainModel(const std::string& extraDescription = "") { modeltest::WriteChainModel(extraDescription); }

    ScratchDirectory scratch;
    Console testConsole;
    Console* previousConsole = nullptr;
    CoreModelCache cache;
    CoreModelCache* previousCache = nullptr;
    std::vector<ModelInstance*> instances;
};

}  // namespace modeltest
