// Vertex buffers and drawing of the OpenGL render device. Vertex buffers live in system memory and are
// drawn as client arrays: the engine refills them every frame, so there is nothing to keep on the GPU.
#include <algorithm>

#include "render_device/GlRenderDevice.h"

namespace render_gl {

bool MakeVertexLayout(uint32_t fvf, uint32_t stride, VertexLayout* pLayout) {
    VertexLayout layout;
    layout.fvf = fvf;
    uint32_t offset = 0;
    uint32_t position = fvf & 0x00E;
    if (position == kFvfXyz) {
        layout.positionSize = 3;
    } else if (position == kFvfXyzRhw) {
        layout.positionSize = 4;
    } else {
        return false;  // blended positions are not drawn by this device
    }
    offset += static_cast<uint32_t>(layout.positionSize) * 4;
    if (fvf & kFvfNormal) {
        if (layout.positionSize == 4) return false;
        layout.normalOffset = static_cast<int32_t>(offset);
        offset += 12;
    }
    if (fvf & kFvfDiffuse) {
        layout.diffuseOffset = static_cast<int32_t>(offset);
        offset += 4;
    }
    if (fvf & kFvfSpecular) {
        layout.specularOffset = static_cast<int32_t>(offset);
        offset += 4;
    }
    layout.numTexSets = static_cast<int32_t>((fvf >> kFvfTexCountShift) & 0xF);
    if (layout.numTexSets > 8) return false;
    for (int32_t i = 0; i < layout.numTexSets; ++i) {
        layout.texOffset[i] = static_cast<int32_t>(offset);
        offset += 8;  // two floats per set
    }
    if (stride < offset) return false;
    layout.stride = stride;
    *pLayout = layout;
    return true;
}

uint32_t GlRenderDevice::CreateVertexBuffer(uint32_t fvf, uint32_t count, uint32_t stride) {
    VertexLayout layout;
    if (!glContext || count == 0 || count > 0x100000 || !MakeVertexLayout(fvf, stride, &layout)) return 0;
    VertexBuffer buffer;
    buffer.layout = layout;
    buffer.capacity = count;
    buffer.data.assign(static_cast<size_t>(count) * stride, 0);
    uint32_t handle = nextHandle++;
    vertexBuffers.emplace(handle, std::move(buffer));
    return handle;
}

void GlRenderDevice::ReleaseVertexBuffer(uint32_t handle) {
    vertexBuffers.erase(handle);
    if (boundArrays == handle) arraysValid = false;
}

VertexBuffer* GlRenderDevice::FindBuffer(uint32_t handle) {
    auto it = vertexBuffers.find(handle);
    return it == vertexBuffers.end() ? nullptr : &it->second;
}

void* GlRenderDevice::LockVertexBuffer(uint32_t handle, int32_t* pFirst, uint32_t count) {
    VertexBuffer* pBuffer = FindBuffer(handle);
    if (!pBuffer || !pFirst || count == 0 || count > pBuffer->capacity) return nullptr;
    // The next free range; when the rest of the buffer is too short, start again at the front, as a
    // discarding lock would (everything drawn before has been sent to GL already).
    if (pBuffer->next + count > pBuffer->capacity) pBuffer->next = 0;
    *pFirst = static_cast<int32_t>(pBuffer->next);
    pBuffer->next += count;
    pBuffer->locked = true;
    return pBuffer->data.data() + static_cast<size_t>(*pFirst) * pBuffer->layout.stride;
}

void GlRenderDevice::UnlockVertexBuffer(uint32_t handle) {
    if (VertexBuffer* pBuffer = FindBuffer(handle)) pBuffer->locked = false;
}

void GlRenderDevice::BindArrays(VertexBuffer* pBuffer) {
    const VertexLayout& layout = pBuffer->layout;
    const uint8_t* base = pBuffer->data.data();
    const auto stride = static_cast<GLsizei>(layout.stride);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, base);  // rhw is not used: the engine always passes 1
    if (layout.normalOffset >= 0) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, base + layout.normalOffset);
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
        glNormal3f(0, 0, 1);
    }
    if (layout.diffuseOffset >= 0) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, base + layout.diffuseOffset);
    } else {
        // A vertex without a colour is white.
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4f(1, 1, 1, 1);
    }
    for (int unit = 0; unit < kNumStages; ++unit) {
        gl.ClientActiveTexture(GL_TEXTURE0 + unit);
        int32_t set = static_cast<int32_t>(stages[unit].value[kTssTexCoordIndex] & 0xFFFF);
        if (set < layout.numTexSets) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, stride, base + layout.texOffset[set]);
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    gl.ClientActiveTexture(GL_TEXTURE0);
    boundArrays = 0;
    arraysValid = true;
}

// Checks the call, switches GL between screen-space and transformed vertices, and sends what changed.
bool GlRenderDevice::PrepareDraw(uint32_t type, uint32_t bufferHandle, uint32_t first, uint32_t count) {
    if (!glContext || type < kPrimPointList || type > kPrimTriangleFan || count == 0) return false;
    VertexBuffer* pBuffer = FindBuffer(bufferHandle);
    if (!pBuffer || pBuffer->locked) return false;
    if (first > pBuffer->capacity || count > pBuffer->capacity - first) return false;

    bool pretransformed = pBuffer->layout.positionSize == 4;
    bool hasDiffuse = pBuffer->layout.diffuseOffset >= 0;
    if (pretransformed != pretransformedMode) {
        pretransformedMode = pretransformed;
        // Screen-space vertices are neither lit nor fogged.
        if (rs[kRsLighting]) {
            if (pretransformed)
                glDisable(GL_LIGHTING);
            else
                glEnable(GL_LIGHTING);
        }
        ApplyFog();
        matricesDirty = true;
    }
    if (hasDiffuse != vertexHasDiffuse || pretransformed != colorMaterialPretransformed) {
        vertexHasDiffuse = hasDiffuse;
        colorMaterialPretransformed = pretransformed;
        ApplyColorMaterial();
    }
    for (uint32_t s = 0; s < kNumStages; ++s) {
        if (stageDirty[s]) {
            ApplyStage(s);
            arraysValid = false;  // the stage's coordinate set may have changed
        } else if (stageTexture[s]) {
            ApplySampler(s, stageTexture[s]);
        }
    }
    if (matricesDirty || (lightsDirty && rs[kRsLighting] && !pretransformed)) LoadMatrices();
    if (!arraysValid || boundArrays != bufferHandle) {
        BindArrays(pBuffer);
        boundArrays = bufferHandle;
    }
    return true;
}

static GLenum PrimitiveToGl(uint32_t type) {
    static const GLenum kMap[] = {GL_POINTS,    GL_POINTS,         GL_LINES,       GL_LINE_STRIP,
                                  GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
    return kMap[type];
}

void GlRenderDevice::DrawPrimitive(uint32_t type, uint32_t buffer, uint32_t first, uint32_t count) {
    if (!PrepareDraw(type, buffer, first, count)) return;
    glDrawArrays(PrimitiveToGl(type), static_cast<GLint>(first), static_cast<GLsizei>(count));
}

void GlRenderDevice::DrawIndexedPrimitive(uint32_t type, uint32_t buffer, uint32_t first, uint32_t count,
                                          const uint16_t* pIndices, uint32_t numIndices) {
    if (!pIndices || numIndices == 0 || !PrepareDraw(type, buffer, first, count)) return;
    // Indices count from the first vertex; one past the range would read another call's vertices
    // or past the buffer, so such a draw is dropped.
    uint16_t highest = *std::max_element(pIndices, pIndices + numIndices);
    if (highest >= count) return;
    indexScratch.resize(numIndices);
    for (uint32_t i = 0; i < numIndices; ++i) indexScratch[i] = first + pIndices[i];
    glDrawElements(PrimitiveToGl(type), static_cast<GLsizei>(numIndices), GL_UNSIGNED_INT, indexScratch.data());
}

}  // namespace render_gl
