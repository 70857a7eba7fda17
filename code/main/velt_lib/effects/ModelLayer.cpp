/*
 * Reads model layers from Parcon files, holds them in a library and draws one over a posed model.
 * LoadList walks a list file and passes each joined path to Add, which has a new ModelLayer load
 * itself and files it under two sorted orders: byFile owns the layers and rejects repeats, byName
 * serves Find. Draw asks the model for skinned vertices, has them rewritten with the layer's
 * offset, tint and texture shift, then submits them. Load starts from the defaults set by Clear,
 * so a key left out of a file keeps its default.
 */
#include "effects/ModelLayer.h"

#include <algorithm>

#include "base/CaseFold.h"
#include "device_api/RenderDevice.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "models/ModelInstance.h"

ModelLayerLibrary modelLayers;

ModelLayer::ModelLayer() { onAttached = 1; }

ModelLayer::~ModelLayer() { Clear(); }

void ModelLayer::Clear() {
    if (texture) textureCache.Release(texture);
    texture = nullptr;
    file.clear();
    layerName.clear();
    name = "";
    dist = 1.0f;
    // White with alpha 0x33, which is 51 of 255 or one fifth opaque.
    colour = 0x33ffffff;
    addU = addV = 0.2f;
    modelAlpha = 1.0f;
    level = 0;
    timeStart = timeStop = 0;
    onAttached = 1;
    stateFlags = 0;
}

uint32_t LayerFlagFromName(const char* text) {
    if (!text) return 0;
    if (EqualNoCase(text, "REMOVE_ON_DIE")) return ObjectModelLayer::kRemoveOnDie;
    if (EqualNoCase(text, "FORCE_ALPHA")) return ObjectModelLayer::kForceAlpha;
    return 0;
}

bool ModelLayer::Load(const char* path, const Parcon::FileOpener& opener) {
    if (!path) return false;
    // Clear empties file and layerName before path is read, so path must not point into either of
    // them.
    Clear();
    file = path;
    // Named before parsing, so a layer whose file cannot be read is still found by its name.
    layerName = FileNamePart(path, false);
    name = layerName.c_str();
    std::unique_ptr<Parcon> parcon = opener ? std::make_unique<Parcon>(opener) : std::make_unique<Parcon>();
    if (!parcon->Parse(path, false) || !parcon->root) return false;
    // One row per key, each taking its values from the cursor in file order. A key given twice is
    // read twice and the later value wins, except that the bits of "state" add up.
    static constexpr ParconKey<ModelLayer> kKeys[] = {
        {"dist", [](ModelLayer& o, ParconCursor& c) { o.dist = c.NextFloat(true, 0); }},
        {"color",
         [](ModelLayer& o, ParconCursor& c) {
             // Each declarator finishes before the next begins, so the channels are read in the
             // order r, g, b, alpha. As four arguments of one call they could be read in any
             // order.
             const float r = c.NextFloat(true, 0), g = c.NextFloat(true, 0), b = c.NextFloat(true, 0);
             o.colour = PackColor(r, g, b, c.NextFloat(true, 0));
         }},
        {"addU", [](ModelLayer& o, ParconCursor& c) { o.addU = c.NextFloat(true, 0); }},
        {"addV", [](ModelLayer& o, ParconCursor& c) { o.addV = c.NextFloat(true, 0); }},
        {"texture",
         [](ModelLayer& o, ParconCursor& c) {
             const char* textureName = c.NextString(true, "");
             // A second "texture" key must give back the reference taken by the first.
             if (o.texture) textureCache.Release(o.texture);
             o.texture = textureCache.Get(0, textureName ? textureName : "");
             LoadPendingTextures();
         }},
        {"modelAlpha", [](ModelLayer& o, ParconCursor& c) { o.modelAlpha = c.NextFloat(true, 0); }},
        {"level", [](ModelLayer& o, ParconCursor& c) { o.level = c.NextInt(true, 0); }},
        {"timeStart", [](ModelLayer& o, ParconCursor& c) { o.timeStart = c.NextFloat(true, 0); }},
        {"timeStop", [](ModelLayer& o, ParconCursor& c) { o.timeStop = c.NextFloat(true, 0); }},
        {"onAttached",
         [](ModelLayer& o, ParconCursor& c) { o.onAttached = static_cast<uint8_t>(c.NextInt(true, 0) & 0xFF); }},
        {"state",
         [](ModelLayer& o, ParconCursor& c) {
             // Takes every word left in the list; an unknown one adds 0 and changes nothing.
             while (c.Next())
                 if (!c.IsList()) o.stateFlags |= LayerFlagFromName((*c.list)[c.index].text);
         }},
    };
    ParconCursor top(parcon->root);
    while (top.Next()) {
        if (!top.IsList()) continue;
        ParconCursor cursor(top.GetList());
        if (const ParconKey<ModelLayer>* key = FindParconKey(kKeys, cursor.ListName())) key->read(*this, cursor);
    }
    return true;
}

uint32_t ModelLayer::FadedColour(float fade) const {
    // A negative fade means no fading: the colour goes out with its own alpha.
    if (fade < 0) return colour;
    // The integer part's low 8 bits; a fade beyond any real one (or not a number) is kept from overflowing.
    const double scaled = static_cast<double>(fade) * static_cast<double>(colour >> 24);
    // The self-comparison is false only for a number that is not one. Alpha 0x33 with fade 0.5
    // gives 25.5, cut to 25, so 0x33ffffff becomes 0x19ffffff. The result wraps and is not
    // clamped: fade 6 gives 306, which leaves 50.
    const uint32_t alpha = scaled == scaled && scaled < 4294967296.0 ? static_cast<uint32_t>(scaled) & 0xFF : 0;
    return (colour & 0x00FFFFFF) | alpha << 24;
}

void ModelLayer::Draw(ModelInstance* model, const Matrix4x3& world, float time, float fade) {
    if (!model || !renderDevice) return;
    renderDevice->SetTexture(0, texture ? texture->texture : 0);
    // The world matrix is handed to TransformSubmeshVertices below, so the device must not apply
    // one again.
    renderDevice->SetWorldMatrix(&identityMatrix);
    const uint32_t argb = FadedColour(fade);
    // The shift grows with time: at the default 0.2 it reaches 1, a whole texture, when time is 5.
    const float du = addU * time, dv = addV * time;
    const int meshes = static_cast<int>(model->submeshBuffers.size());
    for (int mesh = 0; mesh < meshes; ++mesh) {
        const int submeshes = static_cast<int>(model->submeshBuffers[static_cast<size_t>(mesh)].size());
        for (int sub = 0; sub < submeshes; ++sub) {
            int count = 0;
            // Skins the vertices for the current pose when the model's own draw has not.
            model->GetSubmeshVertices(mesh, sub, &count, nullptr, nullptr);
            if (SubmeshBuffer* buffer = model->GetSubmeshBuffer(mesh, sub))
                TransformSubmeshVertices(buffer, world, dist, argb, du, dv);
        }
    }
    // Kept because the state string replaces the current word; ApplyBlendState gets it back after
    // drawing. The single draw call comes after both loops, when every sub-mesh has been
    // rewritten.
    const uint32_t savedWord = renderStateWord;
    SetRenderStateString("cm1");
    model->DrawWorkVertices();
    ApplyBlendState(nullptr, savedWord, false, nullptr);
}

// ---- the library ----

namespace {

// Orders without regard to case, as the EqualNoCase tests do after each binary search. Both must
// agree, or entries would be missed or added twice.
bool FileBefore(const std::unique_ptr<ModelLayer>& a, const std::string& file) {
    return CompareNoCase(a->file, file) < 0;
}

bool NameBefore(const ModelLayer* a, const std::string& name) { return CompareNoCase(a->layerName, name) < 0; }

}  // namespace

ModelLayerLibrary::~ModelLayerLibrary() {
    // With the pointer null, the Clear run by each layer's destructor skips the texture cache.
    for (const std::unique_ptr<ModelLayer>& layer : byFile) layer->texture = nullptr;
}

void ModelLayerLibrary::Add(const std::string& path) {
    auto at = std::lower_bound(byFile.begin(), byFile.end(), path, FileBefore);
    if (at != byFile.end() && EqualNoCase((*at)->file, path)) return;
    auto layer = std::make_unique<ModelLayer>();
    layer->Load(path.c_str(), fileOpener);
    // Taken before the move, which leaves layer empty. The pointer stays good as byFile grows,
    // since only the owning pointers are moved.
    ModelLayer* raw = layer.get();
    byFile.insert(at, std::move(layer));
    // Files of one name in different folders both get in. The new one lands before its equals, so
    // Find returns the one added last.
    byName.insert(std::lower_bound(byName.begin(), byName.end(), raw->layerName, NameBefore), raw);
}

void ModelLayerLibrary::LoadList(const char* directory, const char* listName) {
    const std::string folder = directory ? directory : "";
    const std::string listPath = folder + (listName ? listName : "");
    if (listPath.size() > kMaxPath) {
        if (appLog) appLog->Printf("Model layer list path too long, not read: %.64s...\n", listPath.c_str());
        return;
    }
    std::unique_ptr<Parcon> parcon = fileOpener ? std::make_unique<Parcon>(fileOpener) : std::make_unique<Parcon>();
    parcon->Parse(listPath.c_str(), true);
    ParconCursor top(parcon->root);
    while (top.Next()) {
        if (!top.IsList()) continue;
        ParconCursor entry(top.GetList());
        while (entry.Next()) {
            // Only words directly inside a top-level list are file names; words outside a list and
            // deeper lists are passed over.
            if (entry.IsList()) continue;
            const char* layerFile = (*entry.list)[entry.index].text;
            if (!layerFile) continue;
            const std::string path = folder + layerFile;
            if (path.size() > kMaxPath) {
                if (appLog) appLog->Printf("Model layer path too long, not loaded: %.64s...\n", path.c_str());
                continue;
            }
            Add(path);
        }
    }
}

ModelLayer* ModelLayerLibrary::Find(const char* name) const {
    if (!name) return nullptr;
    auto at = std::lower_bound(byName.begin(), byName.end(), std::string(name), NameBefore);
    // The search stops at the first name not before the one asked for, which may be a different,
    // later name, hence the second test.
    return at != byName.end() && EqualNoCase((*at)->layerName, name) ? *at : nullptr;
}

void ModelLayerLibrary::Clear() {
    // The borrowed pointers go before their owners. Destroying the layers releases their textures,
    // so the texture cache must still exist here.
    byName.clear();
    byFile.clear();
}
