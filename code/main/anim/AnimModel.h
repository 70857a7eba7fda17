#pragma once
// One model instance of the skeletal-animation library on a core model, with the engine's one-channel
// mixer and the skinning into the render device's vertex layout.
//
// The mixer plays one action on channel 0:
// - its time starts at 0 and grows by the elapsed seconds times the speed, across loops; the tracks are
//   sampled at the time modulo the animation's duration (at 0 for a duration of 0);
// - the action ends when its time reaches the limit (1e9 plays without end); an ended or stopped
//   channel is no longer animating and holds the pose it last showed;
// - fade-in: over the first fadeIn seconds of its time the action's pose is blended from the pose shown
//   when it started (the previous animation's last pose, or the rest pose) to its own; fade-out: over the
//   last fadeOut seconds before the limit it is blended towards the rest pose;
// - the pose-changed flag is set by an update that moved the time or ended the action, by a time jump,
//   and by the first update; the skeleton is posed only then, so an idle model costs nothing.

#include <cstdint>
#include <memory>

#include "anim/AnimTypes.h"

class AnimCoreModel;

// A bone of an instance's skeleton: an opaque handle, valid while the instance lives.
struct AnimBoneHandle;
using AnimBone = AnimBoneHandle*;

class AnimModel {
public:
    static constexpr float kEndless = 1e9f;

    // A core model makes an instance only when it has a skeleton and every influence names one of its
    // bones.
    static bool CanInstantiate(const AnimCoreModel& core);

    explicit AnimModel(AnimCoreModel* core);
    ~AnimModel();
    AnimModel(const AnimModel&) = delete;
    AnimModel& operator=(const AnimModel&) = delete;

    AnimCoreModel* Core() const { return core; }
    bool AttachMesh(int meshId);
    void SetMaterialSet(int setId);

    // Advances the mixer; answers the pose-changed flag (and poses the skeleton when it is set).
    bool Update(float seconds);
    bool PoseChanged() const;

    // Starts an action on the channel; false for an unknown animation or channel.
    bool ExecuteAction(int channel, int animationId, float fadeIn, float fadeOut, float speed, float limit);
    void Stop(int channel);
    bool IsAnimating(int channel) const;
    float ChannelTime(int channel) const;
    // Moves the channel's action to the time and poses the skeleton; false without an action.
    bool SetAnimTime(int channel, float time);

    // Attached meshes, in the order attached.
    int MeshCount() const;
    int SubmeshCount(int meshIndex) const;
    int SubmeshVertexCount(int meshIndex, int submeshIndex) const;
    const uint16_t* SubmeshFaces(int meshIndex, int submeshIndex, int* faceCount) const;
    // The user data of the sub-mesh's material map under the current material set; 0 when none.
    uintptr_t SubmeshMapUserData(int meshIndex, int submeshIndex, int mapId) const;
    // Skins the sub-mesh in its current pose into out (room for its vertex count): position, normal, the
    // colour and texture-coordinate set 0. Answers the vertex count, 0 when there is no such sub-mesh.
    int Skin(int meshIndex, int submeshIndex, AnimVertex* out, uint32_t color);
    // The same through the library's own per-vertex routine, which Skin leaves to sub-meshes with morph
    // targets in play or springs; gives the same vertices, only slower.
    int SkinThroughLibrary(int meshIndex, int submeshIndex, AnimVertex* out, uint32_t color);

    // Bones of the skeleton, in skeleton order; absolute values are in model space after the last pose.
    int BoneCount() const;
    AnimBone Bone(int boneId) const;
    const char* BoneName(AnimBone bone) const;
    void GetBoneAbsolute(AnimBone bone, AnimVector* translation, AnimQuaternion* rotation) const;
    // The rest rotation of the bone relative to its parent.
    AnimQuaternion CoreBoneRotation(AnimBone bone) const;

    struct Impl;

private:
    AnimCoreModel* core;
    std::unique_ptr<Impl> impl;
    bool lastChanged = false;
};
