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

}  // namespace modelfuzz
