/*
 * Animates one instance of a core model and skins its meshes into engine vertices. ExecuteAction
 * starts an animation in the ChannelMixer, Update advances its clock and poses the skeleton when
 * something changed, and Skin reads the bones as they were last posed. Run Update once before
 * skinning, since that first call sets the initial pose. Meshes are addressed by the order in
 * which they were attached and translated to core ids through meshIds. The core model is borrowed
 * and must outlive the instance, because the mixer keeps pointers to its animation and tracks.
 */
#include "anim/AnimModel.h"

#include <cal3d/cal3d.h>
#include <cal3d/coretrack.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "anim/AnimInternal.h"

namespace {

// A bone's skinning transform as rows (x, y, z) of the rotation with the translation last, copied from the
// library's bone once per skin.
struct SkinBone {
    float row[3][4];
};

// The one channel: the action playing on it and the pose it started from.
class ChannelMixer : public CalAbstractMixer {
public:
    explicit ChannelMixer(CalModel* model_) : model(model_) {}

    // Moves only the clock and leaves posing to updateSkeleton. At time 0.9 with limit 1, a delta
    // of 0.1 at speed 2 gives 1.1, which is held at 1 and ends the action; changed is still set,
    // so the final pose gets shown.
    void updateAnimation(float deltaTime) override {
        if (!active) return;
        const float step = deltaTime * speed;
        // No movement leaves changed alone, so a paused action costs no new pose, while one
        // requested by Start still happens.
        if (step == 0.0f) return;
        time += step;
        if (!(time < limit)) {  // the limit, or a time no longer finite
            time = limit;
            active = false;
        }
        changed = true;
    }

    // Computes each bone's full local state itself and uses the library only to turn those into
    // absolute transforms. Without an animation the bones receive no state, and calculateState
    // falls back to the rest pose.
    void updateSkeleton() override {
        CalSkeleton* skeleton = model->getSkeleton();
        std::vector<CalBone*>& bones = skeleton->getVectorBone();
        skeleton->clearState();
        if (animation) {
            const float duration = animation->getDuration();
            float sample = 0.0f;
            if (duration > 0.0f) {
                // The action loops over its duration: with duration 2, time 5 samples at 1. Time 4
                // samples at 0 while running, but at 2 once the action has ended.
                sample = std::fmod(time, duration);
                if (!std::isfinite(sample)) sample = 0.0f;
                // An action that ended on a loop boundary holds its last frame, not its first.
                if (!active && time > 0.0f && sample == 0.0f) sample = duration;
            }
            float weight = 1.0f;
            // Rises from 0 to 1 over the fade-in: time 0.1 of 0.4 gives 0.25, a quarter of the way
            // from the starting pose to the animation.
            if (fadeIn > 0.0f && time < fadeIn) weight = time / fadeIn;
            // Measured back from the limit, not from the end of a loop: with limit 10 and fadeOut
            // 1 it begins after time 9.
            const bool fadingOut = fadeOut > 0.0f && limit - time < fadeOut;
            for (size_t i = 0; i < bones.size(); ++i) {
                CalCoreBone* coreBone = bones[i]->getCoreBone();
                CalVector translation = coreBone->getTranslation();
                CalQuaternion rotation = coreBone->getRotation();
                // A bone without a track keeps the rest pose fetched above.
                if (tracks[i]) tracks[i]->getState(sample, translation, rotation);
                if (fadingOut) {
                    // Falls from 1 to 0, so the pose moves from the animation to the rest pose: at
                    // time 9.5 of 10 with fadeOut 1 it is 0.5, halfway. This comes before the
                    // fade-in, so where the two overlap the fade-in leads towards a pose that is
                    // already fading.
                    const float out = (limit - time) / fadeOut;
                    CalVector restT = coreBone->getTranslation();
                    CalQuaternion restR = coreBone->getRotation();
                    restT.blend(out, translation);
                    restR.blend(out, rotation);
                    translation = restT;
                    rotation = restR;
                }
                if (weight < 1.0f) {
                    CalVector fromT = startTranslations[i];
                    CalQuaternion fromR = startRotations[i];
                    fromT.blend(weight, translation);
                    fromR.blend(weight, rotation);
                    translation = fromT;
                    rotation = fromR;
                }
                // One state of weight 1 per bone, so the library has nothing further to mix.
                bones[i]->blendState(1.0f, translation, rotation);
            }
            // Turns the blended state into the bone's own; without it calculateState would treat
            // the bone as untouched and use the rest pose.
            skeleton->lockState();
        }
        skeleton->calculateState();
    }

    // Prepares an action without moving the bones; the next Update does that. The vectors are
    // sized per bone here, which lets updateSkeleton index them whenever animation is set.
    bool Start(CalCoreAnimation* newAnimation, float newFadeIn, float newFadeOut, float newSpeed, float newLimit) {
        // The pose shown now is where the fade-in starts.
        std::vector<CalBone*>& bones = model->getSkeleton()->getVectorBone();
        startTranslations.resize(bones.size());
        startRotations.resize(bones.size());
        for (size_t i = 0; i < bones.size(); ++i) {
            startTranslations[i] = bones[i]->getTranslation();
            startRotations[i] = bones[i]->getRotation();
        }
        tracks.assign(bones.size(), nullptr);
        for (CalCoreTrack* track : newAnimation->getListCoreTrack()) {
            const int bone = track->getCoreBoneId();
            // Tracks for bones the skeleton lacks, or without keyframes, are passed over. If two
            // tracks name the same bone, the later one wins.
            if (bone >= 0 && static_cast<size_t>(bone) < bones.size() && track->getCoreKeyframeCount() > 0)
                tracks[static_cast<size_t>(bone)] = track;
        }
        animation = newAnimation;
        fadeIn = newFadeIn;
        fadeOut = newFadeOut;
        // A speed that is not finite becomes 0, so the clock stands still and cannot turn into NaN
        // through it.
        speed = std::isfinite(newSpeed) ? newSpeed : 0.0f;
        limit = newLimit;
        time = 0.0f;
        active = true;
        // Forces a pose at the next Update, even one with a step of 0.
        changed = true;
        return true;
    }

    CalModel* model;
    // Null until the first Start. It stays set after the action ends or is stopped, so SetAnimTime
    // can still pose it.
    CalCoreAnimation* animation = nullptr;
    std::vector<CalCoreTrack*> tracks;  // per bone, null where the animation has none
    std::vector<CalVector> startTranslations;
    std::vector<CalQuaternion> startRotations;
    float fadeIn = 0, fadeOut = 0, speed = 1, limit = AnimModel::kEndless, time = 0;
    bool active = false;
    bool changed = true;  // the first update poses the skeleton
};

}  // namespace

struct AnimModel::Impl {
    explicit Impl(CalCoreModel* coreModel) : model(coreModel) {
        // The library model deletes the mixer it holds at the end, but not one it is given a replacement for.
        CalAbstractMixer* own = model.getAbstractMixer();
        mixer = new ChannelMixer(&model);
        model.setAbstractMixer(mixer);
        // Deleted only after the replacement is in place, so the model does not hold a dead mixer
        // in between.
        delete own;
    }
    // Takes the attachment order, not the core id: after attaching core meshes 4 and 2, index 1
    // means core mesh 2.
    CalSubmesh* Submesh(int meshIndex, int submeshIndex) {
        if (meshIndex < 0 || static_cast<size_t>(meshIndex) >= meshIds.size()) return nullptr;
        CalMesh* mesh = model.getMesh(meshIds[static_cast<size_t>(meshIndex)]);
        if (!mesh || submeshIndex < 0 || submeshIndex >= mesh->getSubmeshCount()) return nullptr;
        return mesh->getSubmesh(submeshIndex);
    }

    CalModel model;
    ChannelMixer* mixer;
    std::vector<int> meshIds;         // attached core meshes, in order
    std::vector<float> scratch;       // the library's own skinning writes here
    std::vector<SkinBone> skinBones;  // the bones' transforms while skinning
};

// Check this before constructing, as the constructor does not. Both halves count: a core without a
// skeleton still passes the influence test if its meshes have no influences.
bool AnimModel::CanInstantiate(const AnimCoreModel& core) { return core.HasSkeleton() && core.InfluencesFitSkeleton(); }

AnimModel::AnimModel(AnimCoreModel* core_) : core(core_), impl(std::make_unique<Impl>(&core_->impl->model)) {}

AnimModel::~AnimModel() = default;

bool AnimModel::AttachMesh(int meshId) {
    if (meshId < 0 || meshId >= core->MeshCount()) return false;
    if (!impl->model.attachMesh(meshId)) return false;
    // Recorded only once the library has accepted the mesh, so each index in meshIds stands for an
    // attached one.
    impl->meshIds.push_back(meshId);
    return true;
}

// Acts on the meshes attached so far, so call it after AttachMesh. Set 0 is the one
// CreateMaterialThreads fills.
void AnimModel::SetMaterialSet(int setId) { impl->model.setMaterialSet(setId); }

// Returns whether the skeleton was posed in this call. The first call returns true even for 0
// seconds; after an action reaches its limit, one call returns true for the final pose and later
// ones return false.
bool AnimModel::Update(float seconds) {
    ChannelMixer* mixer = impl->mixer;
    mixer->updateAnimation(seconds);
    const bool changed = mixer->changed;
    if (changed) mixer->updateSkeleton();
    mixer->changed = false;
    lastChanged = changed;
    return changed;
}

bool AnimModel::PoseChanged() const { return lastChanged; }

// Only channel 0 exists. A refused call leaves the running action as it was.
bool AnimModel::ExecuteAction(int channel, int animationId, float fadeIn, float fadeOut, float speed, float limit) {
    if (channel != 0) return false;
    CalCoreAnimation* animation = core->impl->Animation(animationId);
    if (!animation) return false;
    return impl->mixer->Start(animation, fadeIn, fadeOut, speed, limit);
}

// Freezes the pose where it is: the clock and the animation are kept, and no return to the rest
// pose starts.
void AnimModel::Stop(int channel) {
    if (channel == 0) impl->mixer->active = false;
}

bool AnimModel::IsAnimating(int channel) const { return channel == 0 && impl->mixer->active; }

// The running time since the start, not wrapped to the animation's duration.
float AnimModel::ChannelTime(int channel) const { return channel == 0 ? impl->mixer->time : 0.0f; }

// Jumps to a time and poses at once, without waiting for Update. With limit 3, a time of 5 becomes
// 3 and ends the action; a negative time becomes 0. Going back below the limit does not restart an
// action that has ended.
bool AnimModel::SetAnimTime(int channel, float time) {
    ChannelMixer* mixer = impl->mixer;
    if (channel != 0 || !mixer->animation) {
        lastChanged = false;
        return false;
    }
    mixer->time = time < 0.0f ? 0.0f : time;
    if (mixer->time >= mixer->limit) {
        mixer->time = mixer->limit;
        mixer->active = false;
    }
    mixer->updateSkeleton();
    // The pose is up to date, so the next Update need not repeat it.
    mixer->changed = false;
    lastChanged = true;
    return true;
}

int AnimModel::MeshCount() const { return static_cast<int>(impl->meshIds.size()); }

int AnimModel::SubmeshCount(int meshIndex) const {
    if (meshIndex < 0 || meshIndex >= MeshCount()) return 0;
    CalMesh* mesh = impl->model.getMesh(impl->meshIds[static_cast<size_t>(meshIndex)]);
    return mesh ? mesh->getSubmeshCount() : 0;
}

int AnimModel::SubmeshVertexCount(int meshIndex, int submeshIndex) const {
    CalSubmesh* sub = impl->Submesh(meshIndex, submeshIndex);
    return sub ? sub->getVertexCount() : 0;
}

const uint16_t* AnimModel::SubmeshFaces(int meshIndex, int submeshIndex, int* faceCount) const {
    if (!impl->Submesh(meshIndex, submeshIndex)) return nullptr;
    return core->SubmeshFaces(impl->meshIds[static_cast<size_t>(meshIndex)], submeshIndex, faceCount);
}

uintptr_t AnimModel::SubmeshMapUserData(int meshIndex, int submeshIndex, int mapId) const {
    CalSubmesh* sub = impl->Submesh(meshIndex, submeshIndex);
    if (!sub) return 0;
    // An id outside the core's materials gives null here and so 0, the same answer as for a
    // missing map.
    CalCoreMaterial* material = core->impl->Material(sub->getCoreMaterialId());
    if (!material || mapId < 0 || mapId >= material->getMapCount()) return 0;
    return reinterpret_cast<uintptr_t>(material->getMapUserData(mapId));
}

namespace {

// The library's own routine skins a sub-mesh with morph targets in play or springs, which need it.
bool NeedsLibrarySkinning(CalSubmesh* sub) {
    if (sub->getBaseWeight() != 1.0f) return true;  // morph targets weigh in (NaN too)
    // Springs matter only when the sub-mesh keeps vertex data of its own; otherwise the direct
    // path in Skin serves.
    return sub->getCoreSubmesh()->getSpringCount() > 0 && sub->hasInternalData();
}

}  // namespace

// Writes one vertex per sub-mesh vertex, so out needs room for SubmeshVertexCount entries. Returns
// the number written, or 0 when there is nothing to skin.
int AnimModel::Skin(int meshIndex, int submeshIndex, AnimVertex* out, uint32_t color) {
    CalSubmesh* sub = impl->Submesh(meshIndex, submeshIndex);
    if (!sub) return 0;
    if (NeedsLibrarySkinning(sub)) return SkinThroughLibrary(meshIndex, submeshIndex, out, color);
    // The library's linear blend, computed as it computes it (same operations in the same order, so the
    // same floats), without its calls per vertex and influence and the copy out of its own vertex layout.
    CalCoreSubmesh* coreSub = sub->getCoreSubmesh();
    const std::vector<CalCoreSubmesh::Vertex>& vertices = coreSub->getVectorVertex();
    const int count = sub->getVertexCount();
    if (count < 0 || static_cast<size_t>(count) > vertices.size()) return 0;
    const std::vector<std::vector<CalCoreSubmesh::TextureCoordinate>>& uvSets =
        coreSub->getVectorVectorTextureCoordinate();
    // A missing or too short first set leaves this null, and the vertices then get coordinates (0,
    // 0).
    const CalCoreSubmesh::TextureCoordinate* uvs =
        !uvSets.empty() && uvSets[0].size() >= static_cast<size_t>(count) ? uvSets[0].data() : nullptr;

    std::vector<CalBone*>& bones = impl->model.getSkeleton()->getVectorBone();
    std::vector<SkinBone>& skinBones = impl->skinBones;
    skinBones.resize(bones.size());
    for (size_t b = 0; b < bones.size(); ++b) {
        const CalMatrix& m = bones[b]->getTransformMatrix();
        const CalVector& t = bones[b]->getTranslationBoneSpace();
        skinBones[b] = {{{m.dxdx, m.dxdy, m.dxdz, t.x}, {m.dydx, m.dydy, m.dydz, t.y}, {m.dzdx, m.dzdy, m.dzdz, t.z}}};
    }
    const size_t boneCount = skinBones.size();
    const SkinBone* boneData = skinBones.data();

    for (int i = 0; i < count; ++i) {
        const CalCoreSubmesh::Vertex& vertex = vertices[static_cast<size_t>(i)];
        const float px = vertex.position.x, py = vertex.position.y, pz = vertex.position.z;
        const float qx = vertex.normal.x, qy = vertex.normal.y, qz = vertex.normal.z;
        float x = px, y = py, z = pz, nx = qx, ny = qy, nz = qz;  // no influence: the vertex as it is
        if (!vertex.vectorInfluence.empty()) {
            x = y = z = nx = ny = nz = 0.0f;
            for (const CalCoreSubmesh::Influence& influence : vertex.vectorInfluence) {
                // The cast turns a negative id into a huge number, so this single comparison
                // rejects both ends of the range.
                if (static_cast<size_t>(influence.boneId) >= boneCount) continue;  // checked at load; never trusted
                const float(*m)[4] = boneData[influence.boneId].row;
                const float w = influence.weight;
                // Adds each bone's result by weight: weights 0.75 and 0.25 on results 4 and 8 give
                // 3 + 2 = 5. The weights are used as stored, without scaling their sum to 1.
                x += w * (m[0][0] * px + m[0][1] * py + m[0][2] * pz + m[0][3]);
                y += w * (m[1][0] * px + m[1][1] * py + m[1][2] * pz + m[1][3]);
                z += w * (m[2][0] * px + m[2][1] * py + m[2][2] * pz + m[2][3]);
                // A normal is a direction, so the translation column is left out.
                nx += w * (m[0][0] * qx + m[0][1] * qy + m[0][2] * qz);
                ny += w * (m[1][0] * qx + m[1][1] * qy + m[1][2] * qz);
                nz += w * (m[2][0] * qx + m[2][1] * qy + m[2][2] * qz);
            }
        }
        // Blending shortens normals: two unit normals at right angles with weights of 0.5 give a
        // length of about 0.707, so the scale is about 1.414.
        const float scale = 1.0f / std::sqrt(nx * nx + ny * ny + nz * nz);
        AnimVertex& v = out[i];
        v.x = x;
        v.y = y;
        v.z = z;
        v.nx = nx * scale;
        v.ny = ny * scale;
        v.nz = nz * scale;
        v.color = color;
        v.u = uvs ? uvs[i].u : 0.0f;
        v.v = uvs ? uvs[i].v : 0.0f;
    }
    return count;
}

// Lets the library write packed floats into scratch, then spreads them over the engine's vertices.
// The room needed in out and the return value are as in Skin.
int AnimModel::SkinThroughLibrary(int meshIndex, int submeshIndex, AnimVertex* out, uint32_t color) {
    CalSubmesh* sub = impl->Submesh(meshIndex, submeshIndex);
    if (!sub) return 0;
    const int count = sub->getVertexCount();
    const bool hasUv = !sub->getCoreSubmesh()->getVectorVectorTextureCoordinate().empty();
    // Position and normal take 6 floats, the coordinate pair 2 more: 100 vertices with coordinates
    // need 800.
    const int stride = hasUv ? 8 : 6;
    impl->scratch.resize(static_cast<size_t>(count) * static_cast<size_t>(stride));
    CalPhysique* physique = impl->model.getPhysique();
    int written = physique->calculateVerticesNormalsAndTexCoords(sub, impl->scratch.data(), hasUv ? 1 : 0);
    // A different count means the library did not skin the whole sub-mesh; out has not been
    // touched yet.
    if (written != count) return 0;
    const float* s = impl->scratch.data();
    for (int i = 0; i < count; ++i, s += stride) {
        AnimVertex& v = out[i];
        v.x = s[0];
        v.y = s[1];
        v.z = s[2];
        v.nx = s[3];
        v.ny = s[4];
        v.nz = s[5];
        v.color = color;
        v.u = hasUv ? s[6] : 0.0f;
        v.v = hasUv ? s[7] : 0.0f;
    }
    return count;
}

int AnimModel::BoneCount() const { return static_cast<int>(impl->model.getSkeleton()->getVectorBone().size()); }

// The handle is the library bone's own address, so it is valid only while this model lives. An id
// out of range gives null.
AnimBone AnimModel::Bone(int boneId) const {
    std::vector<CalBone*>& bones = impl->model.getSkeleton()->getVectorBone();
    if (boneId < 0 || static_cast<size_t>(boneId) >= bones.size()) return nullptr;
    return reinterpret_cast<AnimBone>(bones[static_cast<size_t>(boneId)]);
}

// Expects a handle obtained from Bone that is not null, as do the two methods below.
const char* AnimModel::BoneName(AnimBone bone) const {
    return reinterpret_cast<CalBone*>(bone)->getCoreBone()->getName().c_str();
}

// Gives the bone in model space as of the last pose, so call it after Update or SetAnimTime.
// Either output may be null.
void AnimModel::GetBoneAbsolute(AnimBone bone, AnimVector* translation, AnimQuaternion* rotation) const {
    auto* b = reinterpret_cast<CalBone*>(bone);
    const CalVector& t = b->getTranslationAbsolute();
    const CalQuaternion& r = b->getRotationAbsolute();
    if (translation) *translation = {t.x, t.y, t.z};
    if (rotation) *rotation = {r.x, r.y, r.z, r.w};
}

// The rest rotation relative to the parent, which does not change with the animation.
AnimQuaternion AnimModel::CoreBoneRotation(AnimBone bone) const {
    const CalQuaternion& r = reinterpret_cast<CalBone*>(bone)->getCoreBone()->getRotation();
    return {r.x, r.y, r.z, r.w};
}
