// Drawing model instances: the CPU vertex buffers refreshed lazily after a pose change, the two passes
// through the device's shared vertex buffer, the projected shadow's draw and the bone-chain drawing.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "anim/AnimModel.h"
#include "device_api/RenderDevice.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawGlobals.h"
#include "graphics/Material.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "models/ModelInstance.h"

// Skin writes AnimVertex records straight into Vertex3D arrays through a cast, so the size and the
// colour and texture coordinate offsets must agree. A change to either struct that moves them
// stops the build here.
static_assert(sizeof(AnimVertex) == sizeof(Vertex3D));
static_assert(offsetof(AnimVertex, color) == offsetof(Vertex3D, color));
static_assert(offsetof(AnimVertex, u) == offsetof(Vertex3D, u));

// Makes one buffer for each submesh, indexed the same way as the meshes and submeshes of calModel.
// New lists are appended, so a second call without emptying submeshBuffers would add duplicates
// behind the first set.
void ModelInstance::BuildFaceBuffers() {
    if (!calModel) return;
    for (int mesh = 0; mesh < calModel->MeshCount(); ++mesh) {
        std::vector<SubmeshBuffer> list;
        for (int sub = 0; sub < calModel->SubmeshCount(mesh); ++sub) {
            SubmeshBuffer buffer;
            buffer.vertexCount = calModel->SubmeshVertexCount(mesh, sub);
            buffer.byteSize = buffer.vertexCount * static_cast<int32_t>(sizeof(Vertex3D));
            buffer.vertices.assign(static_cast<size_t>(buffer.vertexCount), Vertex3D{});
            buffer.work.assign(static_cast<size_t>(buffer.vertexCount), Vertex3D{});
            int faceCount = 0;
            // Only the pointer to the indices is kept, so the array behind it has to outlive this
            // buffer.
            buffer.indices = calModel->SubmeshFaces(mesh, sub, &faceCount);
            buffer.faceCount = faceCount;
            // The user data of map 0 is taken to be a Material pointer; null is allowed and draws
            // without a texture.
            buffer.material = reinterpret_cast<Material*>(calModel->SubmeshMapUserData(mesh, sub, 0));
            list.push_back(std::move(buffer));
        }
        submeshBuffers.push_back(std::move(list));
    }
    verticesDirty = true;
}

// Skins every submesh now instead of at its first use. Setting the flag first makes the first
// GetSubmeshVertices call start a new pose, and the calls after it skin their own buffers for that
// same pose.
bool ModelInstance::FillVertexBuffers() {
    if (!calModel) return false;
    verticesDirty = true;
    for (size_t mesh = 0; mesh < submeshBuffers.size(); ++mesh) {
        for (size_t sub = 0; sub < submeshBuffers[mesh].size(); ++sub) {
            int count = 0;
            GetSubmeshVertices(static_cast<int>(mesh), static_cast<int>(sub), &count, nullptr, nullptr);
        }
    }
    UpdateFrame();
    // Cleared after UpdateFrame, so the buffers just filled stay current even if that call marked
    // them dirty.
    verticesDirty = false;
    return true;
}

SubmeshBuffer* ModelInstance::GetSubmeshBuffer(int mesh, int submesh) {
    if (mesh < 0 || static_cast<size_t>(mesh) >= submeshBuffers.size()) return nullptr;
    std::vector<SubmeshBuffer>& list = submeshBuffers[static_cast<size_t>(mesh)];
    if (submesh < 0 || static_cast<size_t>(submesh) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(submesh)];
}

Vertex3D* ModelInstance::GetSubmeshVertices(int mesh, int submesh, int* pVertexCount, const uint16_t** pIndices,
                                            int* pFaceCount) {
    SubmeshBuffer* buffer = GetSubmeshBuffer(mesh, submesh);
    if (!buffer) return nullptr;
    // One flag serves all the buffers by way of the pose number. With pose 4 and the flag set, the
    // first call moves to pose 5 and clears the flag; another buffer still holding skinnedPose 4
    // then differs from 5 and is skinned when its own turn comes. Repeated calls within a pose
    // reuse the vertices.
    if (verticesDirty) {
        ++pose;
        verticesDirty = false;
    }
    if (buffer->skinnedPose != pose) {
        ++refreshCount;
        buffer->vertexCount =
            calModel->Skin(mesh, submesh, reinterpret_cast<AnimVertex*>(buffer->vertices.data()), vertexColor);
        buffer->skinnedPose = pose;
    }
    if (pVertexCount) *pVertexCount = buffer->vertexCount;
    if (pIndices) *pIndices = buffer->indices;
    if (pFaceCount) *pFaceCount = buffer->faceCount;
    return buffer->vertices.data();
}

// The destination needs room for the whole submesh, as nothing here limits the copy. An unknown
// mesh or submesh gives 0 and leaves the destination and the outputs untouched.
int ModelInstance::CopySubmeshVertices(Vertex3D* pDestination, int mesh, int submesh, const uint16_t** pIndices,
                                       int* pFaceCount) {
    int count = 0;
    Vertex3D* vertices = GetSubmeshVertices(mesh, submesh, &count, pIndices, pFaceCount);
    if (!vertices) return 0;
    std::memcpy(pDestination, vertices, static_cast<size_t>(count) * sizeof(Vertex3D));
    return count;
}

// Reads the stored count without skinning, so it stays const and does not use up the dirty flag.
int ModelInstance::GetSubmeshVertexCount(int mesh, int submesh) const {
    if (mesh < 0 || static_cast<size_t>(mesh) >= submeshBuffers.size()) return 0;
    const std::vector<SubmeshBuffer>& list = submeshBuffers[static_cast<size_t>(mesh)];
    if (submesh < 0 || static_cast<size_t>(submesh) >= list.size()) return 0;
    return list[static_cast<size_t>(submesh)].vertexCount;
}

// Pass 0 draws the opaque submeshes and pass 1 the blended ones; any other value draws both kinds.
// Vertices are refreshed on the way, so a submesh skipped by the pass is not skinned by it.
void ModelInstance::Render(const Matrix4x3& M, int pass) {
    if (!renderDevice) return;
    renderDevice->SetWorldMatrix(&M);
    if (showBoxes) {
        renderDevice->SetTexture(0, 0);
        DrawBoxLines3D(&box.min, &box.max, 0xFFFFFFFF);
    }
    if (!calModel) return;
    // A translucent instance colour moves every submesh to pass 1, even those whose material is
    // opaque.
    const bool translucent = IsTranslucentColor(vertexColor);
    for (size_t mesh = 0; mesh < submeshBuffers.size(); ++mesh) {
        for (size_t sub = 0; sub < submeshBuffers[mesh].size(); ++sub) {
            const SubmeshBuffer& buffer = submeshBuffers[mesh][sub];
            const bool blended = buffer.material && (buffer.material->flags & kStateBlend);
            if (pass == 0 && (translucent || blended)) continue;
            if (pass == 1 && !(translucent || blended)) continue;
            const int n = buffer.vertexCount;
            if (n <= 0) continue;
            // The lock reports in first where this submesh's vertices start in the shared buffer.
            // The indices are passed on unchanged, so the draw call needs first to find them.
            int32_t first = 0;
            auto* locked = static_cast<Vertex3D*>(
                renderDevice->LockVertexBuffer(vertexBuffer3D, &first, static_cast<uint32_t>(n)));
            if (!locked) continue;
            const uint16_t* indices = nullptr;
            int faceCount = 0;
            const int count =
                CopySubmeshVertices(locked, static_cast<int>(mesh), static_cast<int>(sub), &indices, &faceCount);
            // Unlocked before the draw, and also when nothing was copied, so that each successful
            // lock is matched.
            renderDevice->UnlockVertexBuffer(vertexBuffer3D);
            if (buffer.material)
                ApplyBlendState(buffer.material, 0, translucent, nullptr);
            else
                renderDevice->SetTexture(0, 0);
            if (count > 0 && faceCount > 0)
                renderDevice->DrawIndexedPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first),
                                                   static_cast<uint32_t>(count), indices,
                                                   static_cast<uint32_t>(faceCount) * 3);
        }
    }
}

// Looks at the materials only: an instance that is translucent just through vertexColor gives
// false here, although Render draws it in pass 1.
bool ModelInstance::HasAlphaSortedSubmesh() const {
    for (const auto& mesh : submeshBuffers) {
        for (const SubmeshBuffer& buffer : mesh) {
            if (buffer.material && (buffer.material->flags & kStateBlend)) return true;
        }
    }
    return false;
}

void ModelInstance::DrawProjectedShadow() { DrawWorkVertices(); }

// Widens the box it is given and never resets it, so the caller sets the starting corners and can
// gather several instances in one box. False means no vertex was found and the corners are
// unchanged.
bool ModelInstance::GrowProjectedShadowBox(Vector3* lo, Vector3* hi) const {
    bool any = false;
    // The same buffers and vertices DrawWorkVertices sends.
    for (const auto& mesh : submeshBuffers) {
        for (const SubmeshBuffer& buffer : mesh) {
            if (buffer.work.empty() || buffer.vertexCount <= 0 || !buffer.indices) continue;
            const size_t n = std::min(buffer.work.size(), static_cast<size_t>(buffer.vertexCount));
            for (size_t i = 0; i < n; ++i) {
                const Vertex3D& v = buffer.work[i];
                lo->x = std::min(lo->x, v.x), lo->y = std::min(lo->y, v.y), lo->z = std::min(lo->z, v.z);
                hi->x = std::max(hi->x, v.x), hi->y = std::max(hi->y, v.y), hi->z = std::max(hi->z, v.z);
                any = true;
            }
        }
    }
    return any;
}

// Sends the work vertices as they stand, without skinning them. World matrix, texture and blending
// are not set here, so the caller's states apply. Until something else is written to them, the
// work vertices are the zeroed ones from BuildFaceBuffers.
void ModelInstance::DrawWorkVertices() {
    if (!renderDevice) return;
    for (const auto& mesh : submeshBuffers) {
        for (const SubmeshBuffer& buffer : mesh) {
            if (buffer.work.empty() || buffer.vertexCount <= 0 || !buffer.indices) continue;
            int32_t first = 0;
            auto* locked = static_cast<Vertex3D*>(
                renderDevice->LockVertexBuffer(vertexBuffer3D, &first, static_cast<uint32_t>(buffer.vertexCount)));
            if (!locked) continue;
            std::memcpy(locked, buffer.work.data(), static_cast<size_t>(buffer.vertexCount) * sizeof(Vertex3D));
            renderDevice->UnlockVertexBuffer(vertexBuffer3D);
            renderDevice->DrawIndexedPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first),
                                               static_cast<uint32_t>(buffer.vertexCount), buffer.indices,
                                               static_cast<uint32_t>(buffer.faceCount) * 3);
        }
    }
}

// Rebuilds each bone name from the chain's prefix and a number from 0 up: prefix "tail" with count
// 3 looks for tail_0, tail_1 and tail_2. The drawing itself goes through the two callbacks, and
// either may be empty.
void ModelInstance::DrawBoneChains(const BoneChainDrawing& drawing) {
    std::vector<BoneChain> chains;
    if (!CollectBoneChain(&chains)) return;
    if (renderDevice) {
        // The bone positions go to the callbacks untransformed, so a world matrix left from an
        // earlier draw would displace them.
        const Matrix4x3 identity = Matrix4x3::Identity();
        renderDevice->SetWorldMatrix(&identity);
        renderDevice->SetTexture(0, 0);
    }
    for (const BoneChain& chain : chains) {
        Vector3 previous;
        bool hasPrevious = false;
        for (int k = 0; k < chain.count; ++k) {
            char name[128];
            std::snprintf(name, sizeof name, "%s_%d", chain.prefix.c_str(), k);
            ModelBone bone = FindBone(name);
            // A gap in the numbering breaks the line; the next link starts it again.
            if (!bone) {
                hasPrevious = false;
                continue;
            }
            Vector3 position;
            GetBonePosition(bone, &position, nullptr);
            // If links 0, 1 and 3 of a chain of 4 are found, there are three crosses but a single
            // line, from 0 to 1.
            if (hasPrevious && drawing.drawLine) drawing.drawLine(previous, position, 0xFFFFFF00);
            if (drawing.drawCross) drawing.drawCross(position, 0xFFFF0000, 1.5f);
            previous = position;
            hasPrevious = true;
        }
    }
}
