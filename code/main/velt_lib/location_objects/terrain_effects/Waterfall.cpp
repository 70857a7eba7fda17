/*
 * Draws a model's first mesh several times over as layers of scrolling water, with layer 0 set a
 * little ahead of the others. Load takes the model, texture, speed and colour from the definition
 * and resets the placement. Each layer caches a world matrix derived from the shared frame, so the
 * placement setters here also clear those caches. Animate sets one scroll offset per layer, which
 * DrawLayers works into the texture coordinates as it fills the vertex buffer. RayTest picks
 * against the mesh through the same layer matrices.
 */
#include "location_objects/terrain_effects/Waterfall.h"

#include <algorithm>
#include <cstring>

#include "device_api/RenderDevice.h"
#include "device_api/Vertex.h"
#include "foundation/Angles.h"
#include "foundation/FrameClock.h"
#include "foundation/Log.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "location/LocationWater.h"
#include "models/Mdl2.h"
#include "models/ModelCache.h"
#include "objects/Object3D.h"

namespace {

// The faint water colour of a location that has none set.
constexpr uint32_t kDefaultFaintWater = 0x60002299;

}  // namespace

Waterfall::Waterfall() : TerrainEffect("WATERFALL", kTeClassWaterfall) {
    blended = true;
    castShadow = false;
    updateRate = TeUpdateRate::kPerStep;
}

Waterfall::~Waterfall() { ReleaseResources(); }

// Gives back this object's one reference to each resource. Clearing the pointers lets Load,
// CopyClassBody and the destructor all call it without releasing anything twice.
void Waterfall::ReleaseResources() {
    if (model) modelCache.Release(model);
    if (texture) textureCache.Release(texture);
    model = nullptr;
    texture = nullptr;
}

bool Waterfall::Load(const char* file) {
    ReleaseResources();
    // Without a colour of its own the fall takes the location's light, faint.
    const Vector3 light = Owner() ? Owner()->LightColor() : Vector3{1, 1, 1};
    // Set before the file is read, so a "color" entry overrides it. The light is sampled at load
    // time, with an alpha of 0.4.
    baseColour = PackColor(light.x, light.y, light.z, 0.4f);
    static constexpr ParconKey<Waterfall> kKeys[] = {
        {"model",
         [](Waterfall& o, ParconCursor& c) {
             // The new model is fetched before the old one is released, so a repeated entry naming
             // the same model never drops its last reference in between. The texture below follows
             // the same order.
             Mdl2Model* next = modelCache.Get(c.NextString(true, ""));
             if (o.model) modelCache.Release(o.model);
             o.model = next;
         }},
        {"img",
         [](Waterfall& o, ParconCursor& c) {
             TextureEntry* next = textureCache.Get(0, c.NextString(true, ""));
             if (o.texture) textureCache.Release(o.texture);
             o.texture = next;
         }},
        {"speed", [](Waterfall& o, ParconCursor& c) { o.speed = static_cast<float>(c.NextInt(true, 0)); }},
        {"color",
         [](Waterfall& o, ParconCursor& c) {
             const float r = c.NextFloat(true, 0), g = c.NextFloat(true, 0), b = c.NextFloat(true, 0),
                         a = c.NextFloat(true, 0);
             o.baseColour = PackColor(r, g, b, a);
         }},
    };
    static_assert(ParconKeysUnique(kKeys));
    ReadDefinition(file, [this](const char* key, ParconCursor& values) {
        if (ReadParconKey(kKeys, *this, key, values)) return;
        // Of the shared keys, the fall takes these.
        if (std::strcmp(key, "telight") == 0 || std::strcmp(key, "alwaysUpdate") == 0) ReadCommonKey(key, values);
    });
    // Comes after the reading, since both the base colour and the telight flag may come from the
    // file.
    ApplyColours();
    LoadPendingTextures();
    // Loading resets scale, facing and position, so a caller has to place the fall after Load, not
    // before.
    frame.scale = {30, 70, 30};
    frame.direction = {0, 0, 1};
    frame.up = {0, 1, 0};
    SetPosition({0, 0, 0});
    Vector3 low = model ? model->bboxMin : Vector3{}, high = model ? model->bboxMax : Vector3{};
    // The margin is in local units, before the scale is applied. Without a model the box is only
    // this margin, above and below the origin.
    low.y -= kBoxMargin;
    high.y += kBoxMargin;
    frame.SetBox(low, high);
    InvalidateLayers();
    warnedIncomplete = false;
    return true;
}

// All four corners get the same base colour, so the first lit corner stands for the whole fall.
void Waterfall::ApplyColours() {
    // The common lighting, on the one colour.
    std::fill(common.baseColours, common.baseColours + 4, baseColour);
    TerrainEffect::ApplyColours();
    litColour = common.litColours[0];
}

// The layer matrices are built from copies of the frame, so any change to the frame must clear
// them as well, or the layers would be drawn and picked at the old placement.
void Waterfall::InvalidateLayers() {
    frame.Invalidate();
    std::fill(layerMatrixValid, layerMatrixValid + kLayers, false);
}

void Waterfall::SetPosition(const Vector3& point) {
    TerrainEffect::SetPosition(point);
    InvalidateLayers();
}

void Waterfall::SetDirection(const Vector3& direction) {
    TerrainEffect::SetDirection(direction);
    InvalidateLayers();
}

void Waterfall::SetScale(const Vector3& scale) {
    TerrainEffect::SetScale(scale);
    InvalidateLayers();
}

void Waterfall::SetAngle(float degrees) {
    TerrainEffect::SetAngle(degrees);
    InvalidateLayers();
}

float Waterfall::RotateStep(int step) {
    const float turned = TerrainEffect::RotateStep(step);
    InvalidateLayers();
    return turned;
}

const Matrix4x3& Waterfall::GetLayerMatrix(int layer) {
    // An index out of range is clamped to the nearest layer, so the array accesses below stay
    // within bounds.
    layer = std::clamp(layer, 0, kLayers - 1);
    if (layerMatrixValid[layer]) return layerMatrix[layer];
    // The frame's rule with the layer's own position: the front layer a little ahead along the direction.
    TeFrame layerFrame = frame;
    if (layer == 0) {
        Vector3 d = frame.direction;
        const float length = d.Length();
        // Normalising makes the shift depend on the z scale alone: directions (0, 0, 1) and (0, 0,
        // 5) move the layer equally. A zero direction falls back to z, which avoids a division by
        // zero.
        d = length > 0 ? d * (1 / length) : Vector3{0, 0, 1};
        layerFrame.position = frame.position + d * (frame.scale.z * kFrontLayerOffset);
    }
    // The copy carries over the frame's cached matrix and its valid flag. Without clearing the
    // flag, the front layer could get the unshifted matrix back.
    layerFrame.matrixValid = false;
    layerMatrix[layer] = layerFrame.GetWorldMatrix();
    layerMatrixValid[layer] = true;
    return layerMatrix[layer];
}

// Lower layers scroll faster, as the divisor is i + 0.5. With speed 3 at game time 2, layer 0 is
// at 6 / 0.5 = 12 and layer 1 at 6 / 1.5 = 4. The offsets are set afresh rather than added up, so
// dt is not needed.
void Waterfall::Animate(float /*dt*/) {
    // From the game time alone: a fall that comes back on screen shows the offsets of now.
    for (int i = 0; i < kLayers; ++i)
        scroll[i] = static_cast<float>(speed * frameClock.gameTime / (static_cast<double>(i) + 0.5));
}

// Tests the model only; a missing texture is left for Render to find and log.
bool Waterfall::VisibilityGate() const { return model != nullptr && model->meshes != nullptr; }

void Waterfall::Render(int pass, uint32_t tint) {
    if (!renderDevice || !loadedDefinition) return;
    const uint32_t colour = tint != 0 ? tint : litColour;
    if (pass != 1 && pass != 2) return;
    // Both are needed: a fall without its model or its water is not drawn at all.
    if (!model || !model->meshes || !texture) {
        if (!warnedIncomplete && appLog)
            appLog->Printf("%s: the waterfall lacks its %s; not drawn\n", fileName.c_str(), texture ? "model" : "img");
        // Keeps the message to one per load, as Load clears the flag. If both resources are
        // missing, the message names "img".
        warnedIncomplete = true;
        return;
    }
    SetTwoSidedCulling(true);
    DrawLayers(colour);
}

void Waterfall::DrawLayers(uint32_t colour) {
    renderDevice->SetTexture(0, texture->texture);
    const Location* where = Owner();
    const uint32_t faint = where ? where->Water().waterColorHigh : kDefaultFaintWater;
    const Mdl2Mesh* mesh = model->meshes;
    const int n = mesh->vertexCount;
    // Drops a trailing incomplete triangle: 100 indices become 99.
    const int indexCount = mesh->indexCount - mesh->indexCount % 3;
    if (n <= 0 || indexCount <= 0) return;
    // The coordinates are used only if there is one for each vertex; otherwise all vertices take
    // (0, 0), which avoids reading past the end of the set.
    const bool hasUv = mesh->uvSetCount > 0 && static_cast<int>(mesh->uvSets[0].size()) >= n;
    for (int layer = 0; layer < kLayers; ++layer) {
        renderDevice->SetWorldMatrix(&GetLayerMatrix(layer));
        int32_t first = 0;
        // A mesh bigger than the shared buffer is refused: the layer is skipped.
        auto* v =
            static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, static_cast<uint32_t>(n)));
        if (!v) continue;
        // Layer 1 alone carries the tint or lit colour; the others take the faint water colour.
        const uint32_t c = layer == 1 ? colour : faint;
        for (int j = 0; j < n; ++j) {
            const Vector3& p = mesh->positions[static_cast<size_t>(j)];
            const Vector3& nn = mesh->normals[static_cast<size_t>(j)];
            const Mdl2Uv uv = hasUv ? mesh->uvSets[0][static_cast<size_t>(j)] : Mdl2Uv{};
            // The v coordinate is flipped before scrolling: a v of 0.25 with a scroll of 0.5 gives
            // 0.25.
            v[j] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, c, uv.u, 1.0f - uv.v - scroll[layer]};
        }
        renderDevice->UnlockVertexBuffer(vertexBuffer3D);
        // The lock reported where this layer's vertices begin in the shared buffer, and the draw
        // must start from that same offset.
        renderDevice->DrawIndexedPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first),
                                           static_cast<uint32_t>(n), mesh->indices.data(),
                                           static_cast<uint32_t>(indexCount));
    }
}

bool Waterfall::RayTest(const Vector3& start, const Vector3& end, Vector3* hit, float* distance, const void* /*skip*/) {
    if (!loadedDefinition || !model) return false;
    const Matrix4x3& middle = GetLayerMatrix(1);
    Vector3 low = frame.boxMin, high = frame.boxMax;
    Matrix4x3::TransformPoint(middle, low);
    Matrix4x3::TransformPoint(middle, high);
    // Rotation can swap which transformed corner is lower on an axis, so the limits are sorted
    // again for the box test.
    const Vector3 boxLow{std::min(low.x, high.x), std::min(low.y, high.y), std::min(low.z, high.z)};
    const Vector3 boxHigh{std::max(low.x, high.x), std::max(low.y, high.y), std::max(low.z, high.z)};
    if (!SegmentHitsBox(start, end, boxLow, boxHigh)) return false;
    for (int layer = 0; layer < kLayers; ++layer) {
        Vector3 point;
        if (!model->IntersectRay(GetLayerMatrix(layer) * identityMatrix, start, end, &point, nullptr, nullptr))
            continue;
        // The first layer hit, in index order, settles the answer, even when the hit is refused
        // for not being nearer than the given distance.
        return TakeNearerHit(start, point, hit, distance);
    }
    return false;
}

void Waterfall::CopyClassBody(const TerrainEffect& other) {
    // The cast relies on the caller passing an effect of the same class.
    const auto& source = static_cast<const Waterfall&>(other);
    TerrainEffect::CopyClassBody(other);
    ReleaseResources();
    // Fetching by name gives the copy references of its own, matching what its ReleaseResources
    // later gives back.
    if (source.model) model = modelCache.Get(source.model->fileName.c_str());
    if (source.texture) texture = textureCache.Get(source.texture->kind, source.texture->name);
    speed = source.speed;
    baseColour = source.baseColour;
    litColour = source.litColour;
    // The base call replaced the frame, so layer matrices built for the old placement no longer
    // hold. The scroll offsets are not copied; the next Animate sets them.
    InvalidateLayers();
}
