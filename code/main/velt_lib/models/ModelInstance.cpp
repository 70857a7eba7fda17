/*
 * Poses one skeletal model in the world, plays its animation and supplies its bone positions and
 * shadow geometry. PlayAnim hands an animation to calModel and records it per channel; Update
 * advances calModel, and a changed pose marks the vertices dirty and picks the matching bounding
 * box. NextDueEvent compares the channel time with per-event loop counters, which PlayAnim zeroes
 * and SetAnimTime realigns. Bone positions combine calModel's bone matrices with the cached world
 * matrix, so code that changes the placement must clear worldMatrixValid. The shadow and push-out
 * code reads the skinned vertices and writes only the work copies.
 */
#include "models/ModelInstance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "anim/AnimCoreModel.h"
#include "anim/AnimModel.h"
#include "foundation/AppState.h"
#include "foundation/Console.h"
#include "graphics/DebugDraw.h"

void DrawChainLine(const Vector3& from, const Vector3& to, uint32_t argb) { DrawLine3D(&from, &to, argb); }
void DrawChainCross(const Vector3& point, uint32_t argb, float size) { DrawMarker3D(&point, argb, size); }

namespace {

constexpr double kMaxMissedLoops = 16;
// Keeps loop numbers inside int32_t before they are cast: even one more than 1e9 stays below
// 2147483647.
constexpr double kMaxLoopCount = 1e9;

float GameTimeNow() { return static_cast<float>(frameClock.gameTime); }

Vector3 Normalized(Vector3 v) {
    v.Normalize();
    return v;
}

}  // namespace

ModelInstance::ModelInstance() = default;

ModelInstance::~ModelInstance() {
    Release();
    submeshBuffers.clear();
    for (AnimChannel& channel : channels) channel = AnimChannel();
}

void ModelInstance::Release() {
    // The library model refers to the core model's data: it ends first.
    calModel.reset();
    // A core model without an owner is only forgotten. Clearing the pointer afterwards lets the
    // destructor call Release again after an explicit call without giving the model back twice.
    if (coreModel && coreModel->owner) coreModel->owner->Release(coreModel);
    coreModel = nullptr;
    for (int channel = 0; channel < kChannels; ++channel) ResizeEventCounters(nullptr, channel);
}

// Builds O * P, so a point first gets the model's own turn, scale and pivot and then the
// instance's orientation and position. The returned reference is to the cache, whose content
// changes with the next rebuild.
const Matrix4x3& ModelInstance::GetWorldMatrix() const {
    if (worldMatrixValid) return worldMatrix;
    Matrix4x3 P = Matrix4x3::Identity();
    // A turn by -90 degrees about x takes (x, y, z) to (x, z, -y), which stands a model built with
    // z up upright along y.
    if (coreModel && coreModel->rotate90) {
        const float a = static_cast<float>(-M_PI / 2);
        P.m[1][1] = std::cos(a);
        P.m[1][2] = -std::sin(a);
        P.m[2][1] = std::sin(a);
        P.m[2][2] = std::cos(a);
    }
    if (coreModel) P.t = coreModel->pivot;
    const float coreScale = coreModel ? coreModel->scale : 1.0f;
    float* pivot[3] = {&P.t.x, &P.t.y, &P.t.z};
    for (int i = 0; i < 3; ++i) {
        // Scales whole rows, so the factors act along the axes after the quarter turn, and the
        // pivot scales with the model. A core scale of 2 and an instance scale of 1.5 on y turn a
        // pivot y of 1 into 3.
        const float s = coreScale * scale[i];
        for (int k = 0; k < 3; ++k) P.m[i][k] *= s;
        *pivot[i] *= s;
    }
    const Vector3 d = Normalized(direction);
    Vector3 u = up;
    // A direction straight up or down is parallel to the default up vector, and their cross
    // product would be zero. Tilting up by 0.1 in x and z gives it a usable length.
    if (d.x == 0 && d.z == 0) u = Normalized(Vector3{up.x + 0.1f, up.y, up.z + 0.1f});
    const Vector3 r = Normalized(Cross(u, d));
    // Both factors are perpendicular unit vectors, so v needs no normalising. The default
    // direction (0, 0, 1) with up (0, 1, 0) gives r = (1, 0, 0) and v = (0, 1, 0): no turn at all.
    const Vector3 v = Cross(d, r);
    Matrix4x3 O;
    const Vector3 columns[3] = {r, v, d};
    for (int c = 0; c < 3; ++c) {
        O.m[0][c] = columns[c].x;
        O.m[1][c] = columns[c].y;
        O.m[2][c] = columns[c].z;
    }
    O.t = position;
    Matrix4x3::Multiply(worldMatrix, O, P);
    worldMatrixValid = true;
    return worldMatrix;
}

bool ModelInstance::Update(float seconds) {
    if (!calModel) return false;
    const bool changed = calModel->Update(seconds);
    // A pose not yet skinned stays pending through updates that change nothing.
    if (changed) verticesDirty = true;
    if (changed) {
        if (channelAnims[0]) channels[0].time = calModel->ChannelTime(0);
        lastChangeTime = GameTimeNow();
        UpdateFrame();
    }
    return changed;
}

void ModelInstance::PlayAnim(int channel, ModelAnim* anim, float blendIn, float limit, float speed) {
    if (!anim || !calModel || channel < 0 || channel >= kChannels) return;
    calModel->Stop(channel);
    // The record keeps the limit as passed in, even a negative one; only the library gets kEndless
    // in its place.
    channels[channel].Set(anim->name.c_str(), speed, limit);
    if (limit < 0) limit = AnimModel::kEndless;
    // A blend is cut to the length of the animation: 0.5 asked for an animation of 0.3 gives 0.3.
    const float blend = blendIn < anim->duration ? blendIn : anim->duration;
    calModel->ExecuteAction(channel, anim->coreAnimId, blend, 0.0f, speed * anim->speed, limit);
    channelAnims[channel] = anim;
    // These values sit in the core model's ModelAnim, not in the instance, so they describe the
    // latest start of the animation.
    anim->startTime = GameTimeNow();
    anim->effectiveSpeed = speed * anim->speed;
    anim->blendIn = blend;
    ResizeEventCounters(&anim->events, channel);
}

bool ModelInstance::PlayAnimByName(int channel, const char* name, float blendIn, float limit, float speed) {
    if (!coreModel) return false;
    ModelAnim* anim = GetAnim(name);
    // Takes a limit of 0 just below zero, which PlayAnim treats as endless; a limit of 2 becomes
    // 1.999.
    limit -= 0.001f;
    static const AnimGroup kAskForGroup;
    const AnimGroup* group = &kAskForGroup;
    float factor = 5.0f;
    bool viaGroup = false;
    if (!anim) {
        anim = coreModel->PickFromGroup(name, &group, &factor);
        viaGroup = anim != nullptr;
    }
    if (!anim) return false;
    PlayAnim(channel, anim, blendIn, limit, speed);
    // A duration of 2 with a factor of 5 gives 10. A direct hit leaves groupDuration as it was and
    // sets group to null, so the value belongs to this play only while group is set.
    if (viaGroup) anim->groupDuration = anim->duration * factor;
    anim->group = viaGroup ? group : nullptr;
    anim->limit = limit;
    return true;
}

// The channel's animation and counters stay in place; UpdateFrame and NextDueEvent ask IsAnimating
// before they use them.
void ModelInstance::StopAnim(int channel) {
    if (calModel) calModel->Stop(channel);
}

bool ModelInstance::IsAnimating(int channel) const { return calModel && calModel->IsAnimating(channel); }

bool ModelInstance::SetAnimTime(int channel, float time) {
    if (!calModel || channel < 0 || channel >= kChannels) return false;
    const bool changed = calModel->SetAnimTime(channel, time);
    // Has to be set before FillVertexBuffers runs below, since it is what marks the skinned
    // vertices as outdated.
    if (changed) verticesDirty = true;
    if (!changed) return false;
    ModelAnim* anim = channelAnims[channel];
    if (anim) {
        const float t = calModel->ChannelTime(channel);
        channels[channel].time = t;
        lastChangeTime = GameTimeNow();
        UpdateFrame();
        FillVertexBuffers();
        // Events before the new time in its loop must not fire again.
        std::vector<int32_t>& counters = eventCounters[channel];
        const float D = anim->duration;
        for (size_t i = 0; i < counters.size() && i < anim->events.size(); ++i) {
            const float eventTime = anim->events[i].time;
            if (D > 0) {
                const double loops = std::min(std::floor(static_cast<double>(t) / D), kMaxLoopCount);
                const double phase = t - loops * D;
                // With D = 2 and t = 5, two loops are complete and the phase is 1. An event at 0.5
                // has passed, so its counter becomes 3 and it is next due at 6.5; one at 1.5 gets
                // 2 and is due at 5.5. An event exactly at the phase still fires.
                counters[i] = static_cast<int32_t>(eventTime < phase ? loops + 1 : loops);
            } else {
                counters[i] = eventTime < t ? 1 : 0;
            }
        }
    }
    return true;
}

// The boxes are spread evenly from the start to the end of the animation, and the nearest one
// becomes current. Without a playing animation, boxes or a duration the previous box stays.
void ModelInstance::UpdateFrame() {
    ModelAnim* anim = channelAnims[0];
    if (!anim || !IsAnimating(0) || anim->boxes.empty() || !(anim->duration > 0)) return;
    const int n = static_cast<int>(anim->boxes.size());
    // Five boxes over a duration of 2 at time 0.7 give f = 1.4 and so box 1; a tie such as 1.5
    // takes the lower box.
    const double f = static_cast<double>(calModel->ChannelTime(0)) / anim->duration * (n - 1);
    const double low = std::floor(f), high = std::ceil(f);
    const double index = f - low <= high - f ? low : high;
    if (index >= 0 && index < n) box = anim->boxes[static_cast<size_t>(index)];
}

void ModelInstance::ResizeEventCounters(const std::vector<AnimEvent>* events, int channel) {
    if (channel < 0 || channel >= kChannels) return;
    eventCounters[channel].clear();
    if (events && !events->empty()) eventCounters[channel].assign(events->size(), 0);
}

// Hands out one due event per call, so the owner calls again until it gets null. The pointer leads
// into the animation's own event list.
const AnimEvent* ModelInstance::NextDueEvent(int* pEventIndex, int* pChannel, int32_t key) {
    for (int channel = *pChannel; channel < kChannels; ++channel) {
        *pChannel = channel;
        if (!IsAnimating(channel)) continue;
        ModelAnim* anim = channelAnims[channel];
        if (!anim) continue;
        const float D = anim->duration;
        const float t = calModel->ChannelTime(channel);
        std::vector<int32_t>& counters = eventCounters[channel];
        for (size_t i = static_cast<size_t>(*pEventIndex > 0 ? *pEventIndex : 0);
             i < anim->events.size() && i < counters.size(); ++i) {
            const AnimEvent& event = anim->events[i];
            // An event with key 0 suits any caller. One held back by its key keeps its counter and
            // stays due until a call brings the right key.
            if (event.key != 0 && event.key != key) continue;
            // An animation without duration has one pass: each event falls due once.
            const bool due =
                D > 0 ? static_cast<float>(counters[i]) * D + event.time <= t : counters[i] == 0 && event.time <= t;
            if (due) {
                // A stall hands out each missed loop, but never more than kMaxMissedLoops of them: a tiny
                // duration must not keep the owner asking for ever.
                const double behind = (static_cast<double>(t) - event.time) / D - counters[i];
                // With D = 1, an event at 0, counter 0 and t = 100, the counter jumps to 85,
                // leaving the 16 loops 85 to 100 to hand out.
                if (D > 0 && behind > kMaxMissedLoops)
                    counters[i] = static_cast<int32_t>(std::min(
                        std::floor((static_cast<double>(t) - event.time) / D) - kMaxMissedLoops + 1, kMaxLoopCount));
                ++counters[i];
                return &event;
            }
        }
    }
    return nullptr;
}

// ---- Bones ----

ModelBone ModelInstance::FindBone(const char* name) const {
    if (!calModel || !name) return nullptr;
    for (int i = 0; i < calModel->BoneCount(); ++i) {
        ModelBone bone = calModel->Bone(i);
        if (std::strcmp(calModel->BoneName(bone), name) == 0) return bone;
    }
    return nullptr;
}

// The matrix is in model space, before the world matrix. It needs a live calModel, so call it only
// between loading and Release.
void ModelInstance::GetBoneMatrix(Matrix4x3* pOut, ModelBone bone) const {
    AnimVector t;
    AnimQuaternion q;
    calModel->GetBoneAbsolute(bone, &t, &q);
    AnimRotationMatrix(q, pOut->m);
    pOut->t.Set(t.x, t.y, t.z);
}

namespace {

void PositionAndDirection(const Matrix4x3& P, Vector3* pPosition, Vector3* pDirection) {
    if (pPosition) *pPosition = P.t;
    // The first column is where the bone's x axis ends up; normalising takes out the model's
    // scale.
    if (pDirection) *pDirection = Normalized(Vector3{P.m[0][0], P.m[1][0], P.m[2][0]});
}

}  // namespace

void ModelInstance::GetBonePosition(ModelBone bone, Vector3* pPosition, Vector3* pDirection) const {
    Matrix4x3 B, P;
    GetBoneMatrix(&B, bone);
    Matrix4x3::Multiply(P, GetWorldMatrix(), B);
    PositionAndDirection(P, pPosition, pDirection);
}

// Gives A * inverse(B), the move that carries bone b onto bone a. With unrotated bones, b at
// height 1 and a at height 3, it is a shift by 2 upwards. If b's rotation cannot be inverted, the
// identity stands in and the result is A.
void ModelInstance::GetAttachmentMatrix(Matrix4x3* pOut, ModelBone a, ModelBone b) const {
    Matrix4x3 inverse = Matrix4x3::Identity();
    Matrix4x3 B;
    GetBoneMatrix(&B, b);
    Matrix3x3 rotation, inverted;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) rotation.m[i][k] = B.m[i][k];
    if (Matrix3x3::Inverse(rotation, inverted)) {
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) inverse.m[i][k] = inverted.m[i][k];
        Vector3 negated{-B.t.x, -B.t.y, -B.t.z};
        Matrix3x3::Transform(inverted, negated, inverse.t);
    }
    Matrix4x3 A;
    GetBoneMatrix(&A, a);
    Matrix4x3::Multiply(*pOut, A, inverse);
}

// Places a bone as if the whole skeleton had been moved to bring b onto a; asking for b itself
// yields the place of a.
void ModelInstance::GetBoneTransform(ModelBone a, ModelBone b, ModelBone bone, Vector3* pPosition,
                                     Vector3* pDirection) const {
    Matrix4x3 T, B, WT, P;
    GetAttachmentMatrix(&T, a, b);
    GetBoneMatrix(&B, bone);
    Matrix4x3::Multiply(WT, GetWorldMatrix(), T);
    Matrix4x3::Multiply(P, WT, B);
    PositionAndDirection(P, pPosition, pDirection);
}

bool ModelInstance::CollectBoneChain(std::vector<BoneChain>* pChains) const {
    if (!calModel || !coreModel || !coreModel->calCoreModel->HasSkeleton()) return false;
    for (int i = 0; i < calModel->BoneCount(); ++i) {
        const std::string name = calModel->BoneName(calModel->Bone(i));
        // The last underscore splits the name: "left_arm_3" counts for "left_arm". Counts add to
        // entries already in pChains, so start with an empty list for a fresh tally.
        const size_t underscore = name.rfind('_');
        if (underscore == std::string::npos || underscore == 0 || underscore >= 128) continue;
        const std::string prefix = name.substr(0, underscore);
        bool found = false;
        for (BoneChain& chain : *pChains) {
            if (chain.prefix == prefix) {
                ++chain.count;
                found = true;
                break;
            }
        }
        if (!found) pChains->push_back({prefix, 1});
    }
    return true;
}

bool ModelInstance::CheckBoneRotations() const {
    if (!calModel || !coreModel || !coreModel->calCoreModel->HasSkeleton()) return false;
    bool sound = true;
    for (int i = 0; i < calModel->BoneCount(); ++i) {
        ModelBone bone = calModel->Bone(i);
        const AnimQuaternion q = calModel->CoreBoneRotation(bone);
        const float m = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // A rotation quaternion has length 1, and 2 percent either way is tolerated. The loop goes
        // on after a bad bone so that each one is reported.
        if (m < 0.98f || m > 1.02f) {
            if (console)
                console->Printf("Bone <%s> in object <%s> has incorrect rotation, cant be animated!",
                                calModel->BoneName(bone), coreModel->fileName.c_str());
            sound = false;
        }
    }
    return sound;
}

// ---- Shadows ----

void SubmeshBuffer::ProjectShadow(const Matrix4x3& M, const Vector3& light, float groundHeight, uint32_t argb) {
    work = vertices;
    for (int i = 0; i < vertexCount && static_cast<size_t>(i) < work.size(); ++i) {
        Vertex3D& w = work[static_cast<size_t>(i)];
        Vector3 p{w.x, w.y, w.z};
        Matrix4x3::TransformPoint(M, p);
        const Vector3 q = p + light;
        const float dy = q.y - p.y;
        if (dy != 0) {
            const float h = groundHeight - p.y;
            if (h == 0) {
                w.x = p.x;
                w.y = p.y;
                w.z = p.z;
            } else {
                // The light vector is stretched until it meets the ground: from height 3 to ground
                // 1 with light (1, -1, 0), t is 2 and the point lands 2 further along x.
                const float t = h / dy;
                w.x = p.x + (q.x - p.x) * t;
                w.y = groundHeight;
                w.z = p.z + (q.z - p.z) * t;
            }
        }
        w.color = argb;
    }
}

// Uses the vertices as last skinned and does not refresh them, so they must be filled for the
// current pose beforehand.
void ModelInstance::BuildProjectedShadow(const Matrix4x3& M, const Vector3& light, float groundHeight, uint32_t argb) {
    for (auto& mesh : submeshBuffers)
        for (SubmeshBuffer& buffer : mesh) buffer.ProjectShadow(M, light, groundHeight, argb);
}

void SubmeshBuffer::SetColour(uint32_t argb) {
    for (Vertex3D& v : vertices) v.color = argb;
}

void TransformSubmeshVertices(SubmeshBuffer* pBuffer, const Matrix4x3& M, float push, uint32_t argb, float du,
                              float dv) {
    pBuffer->work = pBuffer->vertices;
    for (Vertex3D& w : pBuffer->work) {
        Vector3 p{w.x, w.y, w.z};
        Matrix4x3::TransformPoint(M, p);
        Vector3 tip{w.x + w.nx, w.y + w.ny, w.z + w.nz};
        Matrix4x3::TransformPoint(M, tip);
        // Transforming both ends of the normal cancels the translation, and normalising removes
        // the scale, so push is a distance in the space M leads to: under a scale of 2, a push of
        // 0.1 still moves the vertex by 0.1.
        Vector3 n = Normalized(tip - p);
        w.x = p.x + push * n.x;
        w.y = p.y + push * n.y;
        w.z = p.z + push * n.z;
        w.color = argb;
        w.u += du;
        w.v += dv;
    }
}
