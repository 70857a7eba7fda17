#pragma once
// What the two halves of the animation layer share inside it: the library objects behind its classes.

#include <cal3d/cal3d.h>
#include <cal3d/coretrack.h>

#include <list>
#include <string>
#include <vector>

#include "anim/AnimCoreModel.h"

struct AnimCoreModel::Impl {
    explicit Impl(const std::string& name) : model(name) {}
    // An animation leaves its tracks to whoever made them.
    ~Impl() {
        for (int id = 0; id < model.getCoreAnimationCount(); ++id) {
            std::list<CalCoreTrack*>& tracks = model.getCoreAnimation(id)->getListCoreTrack();
            for (CalCoreTrack* track : tracks) {
                track->destroy();
                delete track;
            }
            tracks.clear();
        }
    }

    CalCoreBone* CoreBone(int boneId) {
        CalCoreSkeleton* skeleton = model.getCoreSkeleton();
        if (!skeleton || boneId < 0 || boneId >= static_cast<int>(skeleton->getVectorCoreBone().size())) return nullptr;
        return skeleton->getCoreBone(boneId);
    }
    CalCoreSubmesh* Submesh(int meshId, int submeshId) {
        if (meshId < 0 || meshId >= model.getCoreMeshCount()) return nullptr;
        CalCoreMesh* mesh = model.getCoreMesh(meshId);
        if (submeshId < 0 || submeshId >= mesh->getCoreSubmeshCount()) return nullptr;
        return mesh->getCoreSubmesh(submeshId);
    }
    CalCoreAnimation* Animation(int id) {
        if (id < 0 || id >= model.getCoreAnimationCount()) return nullptr;
        return model.getCoreAnimation(id);
    }
    CalCoreMaterial* Material(int id) {
        if (id < 0 || id >= model.getCoreMaterialCount()) return nullptr;
        return model.getCoreMaterial(id);
    }
    void AddFaces(CalCoreMesh* mesh);

    CalCoreModel model;
    std::vector<std::vector<std::vector<uint16_t>>> faces;  // per mesh, per sub-mesh, three per face
};
