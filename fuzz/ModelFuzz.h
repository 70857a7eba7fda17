#pragma once
// What the model fuzz targets share: a core-model cache reading from files held in memory, and a run of
// the instance operations a game makes on whatever loaded (play, update, events, skinning, bones).

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "models/CoreModel.h"
#include "models/ModelInstance.h"

namespace modelfuzz {

class MemoryModels {
public:
    MemoryModels() {
        cache.Init();
        cache.fileOpener = MemoryFileOpener(&files);
        coreModelCache = &cache;
    }
    ~MemoryModels() {
        cache.Shutdown();
        coreModelCache = nullptr;
    }

    // Makes an instance of the description and plays every animation it has for a while; fatal reports
    // (the engine exception) are expected, anything else is a fault.
    void Exercise(const char* description) {
        ModelInstance* instance = nullptr;
        try {
            instance = cache.CreateModelInstance(description);
        } catch (const Exception&) {
            cache.pendingInfluences.clear();
            return;
        }
        if (!instance) return;
        for (const auto& anim : instance->coreModel->anims) {
            instance->PlayAnimByName(0, anim->name.c_str(), 0.1f, 0, 1.5f);
            for (float step : {0.0f, 0.3f, 2.5f}) {
                instance->Update(step);
                int index = 0, channel = 0;
                for (int i = 0; i < 64 && instance->NextDueEvent(&index, &channel, 0); ++i) {}
            }
            instance->SetAnimTime(0, 7.25f);
            instance->FillVertexBuffers();
        }
        std::vector<BoneChain> chains;
        instance->CollectBoneChain(&chains);
        for (const BoneChain& chain : chains) {
            ModelBone bone = instance->FindBone((chain.prefix + "_0").c_str());
            if (!bone) continue;
            Vector3 position, direction;
            instance->GetBonePosition(bone, &position, &direction);
            Matrix4x3 attachment;
            instance->GetAttachmentMatrix(&attachment, bone, bone);
        }
        instance->BuildProjectedShadow(instance->GetWorldMatrix(), {0.3f, -1, 0.2f}, 0, 0x4F000000);
        delete instance;
    }

    std::map<std::string, std::string> files;
    CoreModelCache cache;
};

// Splits the input at NUL bytes into up to count parts (the last takes the rest).
inline std::vector<std::string> SplitParts(const uint8_t* data, size_t size, size_t count) {
    std::vector<std::string> parts;
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    while (parts.size() + 1 < count) {
        size_t end = start;
        while (end < size && text[end] != '\0') ++end;
        parts.emplace_back(text + start, std::min(end, size) - start);
        if (end >= size) break;
        start = end + 1;
    }
    if (parts.size() + 1 == count && start <= size) parts.emplace_back(text + start, size - start);
    parts.resize(count);
    return parts;
}

// The sound text files a text-format target puts around the one it fuzzes: a chain of two bones holding
// a triangle, with a two-frame animation.
inline const char kSkeleton[] =
    "(Skeleton SkeletonName B BonesCount 2 Influence 0 v 0 b 1 w 1 x 0 Influence 0 v 1 b 0 w 1 x 0 (Bones origin 0 0 0"
    " len 1 QUATERNION 0 0 0 1 end len 1 QUATERNION 0 0 0.2 0.98 end))";
inline const char kMesh[] =
    "SubMeshCount 1 (SubMesh id 0 VertexCount 3 FacesCount 1 TextureName t.tga [twosided] TextureCoordinateCount 1"
    " (vertex v 0 OryginalId 0 position 0 0 0 uv 0 0) (vertex v 1 OryginalId 1 position 1 0 0 uv 1 0)"
    " (vertex v 2 OryginalId 2 position 0 1 0 uv 0 1) (face vertices 0 1 2))";
inline const char kAnimation[] =
    "(Animation duration 1 Frames 2 BonesCount 2 (Frame time 0 len 1 QUATERNION 0 0 0 1 end len 1 end)"
    " (Frame time 1 origin 1 0 0 len 2 QUATERNION 0 0 0.5 0.87 end len 1 end))";

// One text file from the input, the others sound, under a description naming all three.
inline void ExerciseTextFile(const char* name, const uint8_t* data, size_t size) {
    MemoryModels models;
    models.files["m\\s.raw.skl"] = kSkeleton;
    models.files["m\\m.raw.msh"] = kMesh;
    models.files["m\\a.raw.anm"] = kAnimation;
    models.files[std::string("m\\") + name] = std::string(reinterpret_cast<const char*>(data), size);
    models.files["m\\x.mdl"] = "(skeleton s.raw.skl)\n(mesh m.raw.msh)\n(animation a.raw.anm a (step 0.5))\n";
    models.Exercise("m\\x.mdl");
}

}  // namespace modelfuzz
