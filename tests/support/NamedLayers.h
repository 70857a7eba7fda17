#pragma once
// Model layers a test knows by name, for objectEffectHooks.findModelLayer; drawing is not part of these
// tests. Like the energy layers, they go when their object dies.

#include <map>
#include <memory>
#include <string>

#include "objects/Object3D.h"
#include "objects/ObjectEffects.h"

namespace layertest {

class NamedLayer : public ObjectModelLayer {
public:
    void Draw(ModelInstance*, const Matrix4x3&, float, float) override {}
};

inline std::map<std::string, std::unique_ptr<NamedLayer>>& Layers() {
    static std::map<std::string, std::unique_ptr<NamedLayer>> layers;
    return layers;
}

// The layer of that name, made on first asking.
inline ObjectModelLayer* FindLayer(const char* name) {
    auto& slot = Layers()[name];
    if (!slot) {
        slot = std::make_unique<NamedLayer>();
        slot->name = Layers().find(name)->first.c_str();
        slot->stateFlags = ObjectModelLayer::kRemoveOnDie;
    }
    return slot.get();
}

inline bool HasLayer(const Object3D& object, const char* name) {
    auto found = Layers().find(name);
    return found != Layers().end() && object.Attached().FindLayerRef(found->second.get()) != nullptr;
}

}  // namespace layertest
