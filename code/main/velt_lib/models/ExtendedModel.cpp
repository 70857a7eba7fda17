/*
 * Turns definition files of weighted variants into settings on placed models. Load parses a file,
 * LoadFrom walks its "mdl" lists, and each key inside one goes through the kVariantKeys table into
 * a variant that AddVariant keeps or drops. NewModel, ApplyVariantIndex and ApplyRandomVariant
 * choose a variant, and ApplyVariant writes it into the model. Definitions are shared through one
 * sorted registry: GetExtModelDef finds or loads them, applying a variant adds a use, and
 * ReleaseExtModelDef takes one away. Models hold plain pointers to their definition and variant,
 * so both must outlive them.
 */
#include "models/ExtendedModel.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "base/CaseFold.h"
#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "graphics/DrawHelpers.h"
#include "models/ModelLocation.h"
#include "models/ModelParcon.h"

namespace {

// Sorted by name without regard to case. Made at first use, so it goes before the model cache at exit
// (its morph animations give their frames back to the cache).
std::vector<std::unique_ptr<ExtModelDef>>& Registry() {
    // Held by pointer, so a definition keeps its address while the vector shifts its entries on
    // insert and erase; placed models point at it.
    static std::vector<std::unique_ptr<ExtModelDef>> extModelDefs;
    return extModelDefs;
}

// Case counts here, unlike in PathKindBit and "vMoveType"; neither argument may be null.
bool Is(const char* keyword, const char* name) { return std::strcmp(keyword, name) == 0; }

// An unknown word gives 0, which changes nothing when the caller combines it into the mask.
int32_t PathKindBit(const char* word) {
    static const struct {
        const char* name;
        int32_t bit;
    } kinds[] = {{"ACTOR", kPathKindActor}, {"ENEMY", kPathKindEnemy}, {"NPC", kPathKindNpc}, {"HERO", kPathKindHero}};
    for (const auto& kind : kinds)
        if (EqualNoCase(word, kind.name)) return kind.bit;
    return 0;
}

// What a variant's keys read into: the variant, and what its reading needs besides.
struct VariantReading {
    ExtModelVariant& v;
    const ModelLocation* location;  // null: read without a location
    bool& sized;                    // the sub-mesh set has taken the model's size
};

bool ReadFlag(ParconCursor& item) { return item.NextInt(true, 0) != 0; }

// One value, or two: the range of a random pick.
void ReadRange(ParconCursor& item, float* low, float* high) {
    // Counted before the first read, which uses up a value. A single value gives low == high, so
    // the pick has no spread.
    bool two = ValuesLeft(item) >= 2;
    *low = item.NextFloat(true, 0);
    *high = two ? item.NextFloat(true, 0) : *low;
}

using VariantKey = ParconKey<VariantReading>;

// Keys run in the order they stand in the file, so a repeated plain key overwrites the earlier
// value, while "anim" and "dynamicAction" add to a list.
const VariantKey kVariantKeys[] = {
    {"fileName", [](VariantReading& r, ParconCursor& item) { r.v.fileName = item.NextString(true, ""); }},
    // The set takes the size and mesh names of the variant's model, so "fileName" comes first.
    {"subMesh",
     [](VariantReading& r, ParconCursor& item) {
         if (ReadSubmeshEntry(r.v.submeshSet, item, r.v.fileName, r.sized)) r.v.hasSubmeshSettings = true;
     }},
    {"txr", [](VariantReading& r, ParconCursor& item) { r.v.namedSets.LoadSet(item); }},
    {"actTxr", [](VariantReading& r, ParconCursor& item) { r.v.actTxr = item.NextString(true, ""); }},
    {"size", [](VariantReading& r, ParconCursor& item) { r.v.size = item.NextFloat(true, 0); }},
    {"autoSize",
     [](VariantReading& r, ParconCursor& item) {
         r.v.autoSize = ReadFlag(item);
         if (r.location) r.v.size = r.location->RectSizeX();
     }},
    {"sizePartition",
     [](VariantReading& r, ParconCursor& item) {
         // Percentages of "size". AddVariant drops the variant when the first is above the second.
         r.v.sizeMin = static_cast<int16_t>(item.NextInt(true, 0));
         r.v.sizeMax = static_cast<int16_t>(item.NextInt(true, 0));
     }},
    {"changeDir", [](VariantReading& r, ParconCursor& item) { r.v.changeDir = ReadFlag(item); }},
    {"probability", [](VariantReading& r, ParconCursor& item) { r.v.probability = item.NextInt(true, 0); }},
    {"fillType",
     [](VariantReading& r, ParconCursor& item) {
         // An unknown word leaves both the type and the value as they were; "no" resets the type
         // only.
         const char* word = item.NextString(true, "");
         if (Is(word, "no")) {
             r.v.fillType = 0;
         } else if (Is(word, "circle") || Is(word, "model")) {
             r.v.fillType = Is(word, "circle") ? 1 : 2;
             r.v.fillValue = item.NextFloat(true, 0);
         }
     }},
    {"transparent", [](VariantReading& r, ParconCursor& item) { r.v.transparent = ReadFlag(item); }},
    {"clearPath", [](VariantReading& r, ParconCursor& item) { r.v.clearPath = ReadFlag(item); }},
    {"collide", [](VariantReading& r, ParconCursor& item) { r.v.collide = ReadFlag(item); }},
    {"controlPath", [](VariantReading& r, ParconCursor& item) { r.v.controlPath = ReadFlag(item); }},
    {"placeWherever", [](VariantReading& r, ParconCursor& item) { r.v.placeWherever = ReadFlag(item); }},
    {"dynamicShadow", [](VariantReading& r, ParconCursor& item) { r.v.dynamicShadow = ReadFlag(item); }},
    {"removeOutOfTrn", [](VariantReading& r, ParconCursor& item) { r.v.removeOutOfTrn = ReadFlag(item); }},
    {"placeOnVertex",
     [](VariantReading& r, ParconCursor& item) {
         const char* word = item.NextString(true, "");
         // Each key names one word, and several keys add up. The default 7 means all, so the first
         // single word replaces it instead of joining it: "main" then "edge" goes 7, 1, 5.
         uint8_t bit = Is(word, "main") ? 1 : Is(word, "midle") ? 2 : Is(word, "edge") ? 4 : 0;
         if (Is(word, "all"))
             r.v.placeOnVertex = 7;
         else if (bit)
             r.v.placeOnVertex = r.v.placeOnVertex == 7 ? bit : static_cast<uint8_t>(r.v.placeOnVertex | bit);
     }},
    {"_maxForceAlpha",
     [](VariantReading& r, ParconCursor& item) {
         const char* word = item.NextString(true, "");
         const char* level = Is(word, "vhi")  ? "FORCE_ALPHA_VHI"
                             : Is(word, "hi") ? "FORCE_ALPHA_HI"
                             : Is(word, "lo") ? "FORCE_ALPHA_LO"
                                              : nullptr;
         // The levels belong to a location; read without one, the variant keeps its own rule.
         if (!level)
             r.v.maxForceAlpha = 0xFF;
         else if (r.location)
             r.v.maxForceAlpha = r.location->ForceAlphaLevel(level);
     }},
    {"shadowFromBox",
     [](VariantReading& r, ParconCursor& item) {
         // Turning the box shadow on also turns the light direction on. A later "lightDir" key can
         // still change that, so the order of the two keys matters.
         r.v.shadowFromBox = ReadFlag(item);
         if (r.v.shadowFromBox) r.v.lightDir = true;
     }},
    {"lightDir", [](VariantReading& r, ParconCursor& item) { r.v.lightDir = ReadFlag(item); }},
    {"mapTexture", [](VariantReading& r, ParconCursor& item) { r.v.mapTexture = item.NextString(true, ""); }},
    {"mapColor",
     [](VariantReading& r, ParconCursor& item) {
         // Separate declarators fix the reading order. As arguments of one call, the four reads
         // could run in any order and mix up the channels.
         float red = item.NextFloat(true, 0), green = item.NextFloat(true, 0), blue = item.NextFloat(true, 0);
         r.v.mapColor = PackColor(red, green, blue, item.NextFloat(true, 0));
     }},
    {"vMoveSpeed",
     [](VariantReading& r, ParconCursor& item) { ReadRange(item, &r.v.vMoveSpeedMin, &r.v.vMoveSpeedMax); }},
    {"vMoveDist", [](VariantReading& r, ParconCursor& item) { ReadRange(item, &r.v.vMoveDistMin, &r.v.vMoveDistMax); }},
    {"vMoveType",
     [](VariantReading& r, ParconCursor& item) {
         const char* word = item.NextString(true, "");
         if (EqualNoCase(word, "UP")) r.v.vMoveType = 0;
         if (EqualNoCase(word, "DOWN")) r.v.vMoveType = 1;
     }},
    {"shadowTolerance",
     [](VariantReading& r, ParconCursor& item) { r.v.shadowTolerance = static_cast<float>(item.NextInt(true, 0)); }},
    {"anim",
     [](VariantReading& r, ParconCursor& item) {
         auto anim = std::make_unique<MorphAnim>();
         if (!anim->Load(item)) return;
         // Keeps the list sorted by name; an animation with a name already present goes in front
         // of the earlier one.
         auto at = std::lower_bound(r.v.morphAnims.begin(), r.v.morphAnims.end(), anim->name,
                                    [](const auto& a, const std::string& n) { return CompareNoCase(a->name, n) < 0; });
         r.v.morphAnims.insert(at, std::move(anim));
     }},
    {"dynamicAction",
     [](VariantReading& r, ParconCursor& item) {
         if (!placedModelHooks.newTrigger) return;
         std::unique_ptr<ModelTrigger> trigger(placedModelHooks.newTrigger());
         trigger->Load(item);
         r.v.triggers.push_back(std::move(trigger));
     }},
    {"acceptOnPath",
     [](VariantReading& r, ParconCursor& item) {
         // Starts from nothing, so the default actor bit stays only if the file names it.
         r.v.pathKinds = 0;
         while (item.HasNextValue()) r.v.pathKinds |= PathKindBit(item.NextString(true, ""));
     }},
    {"exceptOnPath",
     [](VariantReading& r, ParconCursor& item) {
         while (item.HasNextValue()) r.v.pathKinds ^= PathKindBit(item.NextString(true, ""));
     }},
};

// An unknown key is skipped.
void ReadKey(ExtModelVariant& v, const ParconList* list, const ModelLocation* location, bool& sized) {
    ParconCursor item(list);
    if (const VariantKey* key = FindParconKey(kVariantKeys, item.ListName())) {
        VariantReading reading{v, location, sized};
        key->read(reading, item);
    }
}

}  // namespace

// Old variants go before the parse, so a file that fails to parse leaves a named definition
// without variants. Models that still point at those variants must be gone before a reload. The
// use count is left alone.
void ExtModelDef::Load(const char* fileName, const ModelLocation* location) {
    variants.clear();
    totalProbability = 0;
    name = fileName ? fileName : "";
    Parcon parcon;
    if (!parcon.Parse(name.c_str(), false)) return;
    LoadFrom(parcon.root, location);
}

void ExtModelDef::LoadFrom(const ParconList* root, const ModelLocation* location) {
    ParconCursor top(root);
    while (top.Next()) {
        const ParconList* list = top.GetList();
        if (!list) continue;
        ParconCursor mdl(list);
        const char* keyword = mdl.ListName();
        if (!keyword || !Is(keyword, "mdl")) continue;
        auto variant = std::make_unique<ExtModelVariant>();
        bool sized = false;
        while (mdl.Next())
            if (const ParconList* key = mdl.GetList()) ReadKey(*variant, key, location, sized);
        // Done once, after the last key, when the set holds all the entries of this variant.
        if (variant->hasSubmeshSettings) variant->submeshSet.RefreshFlags();
        AddVariant(std::move(variant));
    }
}

void ExtModelDef::AddVariant(std::unique_ptr<ExtModelVariant> variant) {
    // Written as a negated comparison so that a NaN size is dropped along with zero and negative
    // ones.
    if (variant->fileName.empty() || variant->probability < 1 || variant->sizeMin > variant->sizeMax ||
        !(variant->size > 0))
        return;
    // The sum stays within int: the windows must all be reachable.
    if (variant->probability > INT32_MAX - totalProbability) return;
    // Must grow in step with the list: VariantAt relies on the total being the sum of the kept
    // probabilities.
    totalProbability += variant->probability;
    variants.push_back(std::move(variant));
}

// Adds up probabilities until the running sum reaches r. With 50, 30 and 20 the windows are 1..50,
// 51..80 and 81..100, so r = 60 passes the first (60 > 50) and stops at the second (60 <= 80).
const ExtModelVariant* ExtModelDef::VariantAt(int r) const {
    int end = 0;
    for (const auto& variant : variants) {
        end += variant->probability;
        if (r <= end) return variant.get();
    }
    return nullptr;
}

const ExtModelVariant* ExtModelDef::ChooseVariant() const {
    if (variants.empty()) return nullptr;
    return VariantAt(RandomInt(1, totalProbability));
}

// The use is counted only once a model exists and has its variant, so the early returns leave the
// count unchanged.
PlacedModel* ExtModelDef::NewModel(ModelLocation* location) {
    const ExtModelVariant* variant = ChooseVariant();
    if (!variant || !placedModelHooks.newExtendedModel) return nullptr;
    PlacedModel* model = placedModelHooks.newExtendedModel(location);
    if (!model) return nullptr;
    ApplyVariant(*model, *variant);
    ++useCount;
    return model;
}

// An index out of range, such as the -1 VariantIndex gives for "not found", falls back to a random
// draw. That path releases the part itself, hence the return before the release here.
void ExtModelDef::ApplyVariantIndex(PlacedModel& model, int index) {
    if (index < 0 || static_cast<size_t>(index) >= variants.size()) {
        ApplyRandomVariant(model);
        return;
    }
    model.part.Release();
    ApplyVariant(model, *variants[index]);
    ++useCount;
}

void ExtModelDef::ApplyRandomVariant(PlacedModel& model) {
    model.part.Release();
    const ExtModelVariant* variant = ChooseVariant();
    if (!variant) return;
    ApplyVariant(model, *variant);
    ++useCount;
}

// Compares addresses, not contents, so only a variant owned by this definition is found.
int ExtModelDef::VariantIndex(const ExtModelVariant* variant) const {
    for (size_t i = 0; variant && i < variants.size(); ++i)
        if (variants[i].get() == variant) return static_cast<int>(i);
    return -1;
}

// Does not count a use; the callers in this class do that after it returns. The model gets its own
// copies of sub-mesh sets and animations, but only pointers to the definition and the variant.
void ExtModelDef::ApplyVariant(PlacedModel& model, const ExtModelVariant& v) {
    ModelPart& part = model.part;
    part.SetModelByName(v.fileName.c_str());
    // The pick is a percentage of the size: 80 with size 12 gives 80 * 0.01 * 12 = 9.6, used on
    // all three axes.
    float s = static_cast<float>(RandomInt(v.sizeMin, v.sizeMax)) * 0.01f * v.size;
    part.scale = {s, s, s};
    part.Invalidate();
    if (v.changeDir) part.SetHeading(static_cast<float>(RandomInt(0, 360)));

    model.size = v.size;
    model.definition = this;
    model.variant = &v;
    model.shadowFromBox = v.shadowFromBox;
    float d = RandomFloat(v.vMoveDistMin, v.vMoveDistMax);
    // No distance, no movement: the rate would divide by zero.
    model.vMoveDistance = d;
    // Scales the speed by the shortest distance over the drawn one: speed 1, shortest 2 and drawn
    // 4 give 1 / 4 * 2 = 0.5. A draw equal to the shortest keeps the speed as it is.
    model.vMoveRate = d != 0 ? RandomFloat(v.vMoveSpeedMin, v.vMoveSpeedMax) / d * v.vMoveDistMin : 0.0f;
    model.vMoveType = v.vMoveType;
    model.shadowTolerance = v.shadowTolerance;
    model.collide = v.collide;
    model.controlPath = v.controlPath;
    model.pathKinds = v.pathKinds;
    model.placeWherever = v.placeWherever;
    model.dynamicShadow = v.dynamicShadow;

    if (!v.mapTexture.empty() || v.mapColor != 0)
        model.SetMapIcon(v.mapTexture.empty() ? nullptr : v.mapTexture.c_str(), v.mapColor);

    // Light direction and force alpha come from the location, so a model without one keeps its own
    // values for both.
    if (ModelLocation* location = model.PlacedLocation()) {
        if (v.lightDir) {
            Vector3 light = location->LightDir();
            model.SetPlacedDirection({light.x, 0, light.z});
        }
        // Zero means no level was set in the file; then clearPath chooses between the location's
        // low and high level.
        model.forceAlpha = v.maxForceAlpha != 0
                               ? v.maxForceAlpha
                               : location->ForceAlphaLevel(v.clearPath ? "FORCE_ALPHA_LO" : "FORCE_ALPHA_HI");
    }

    // The settings belong to meshes by position, so they fit only a model with the same number of
    // meshes.
    if (v.hasSubmeshSettings && part.model && part.model->meshCount == v.submeshSet.count) {
        model.submeshSet = std::make_unique<SubmeshSet>();
        model.submeshSet->CopyFrom(v.submeshSet);
    }

    // Copied before the texture is set, since "actTxr" names one of these sets, as "winter" does
    // in the header's example.
    model.namedSets.CopyFrom(v.namedSets);
    if (!v.actTxr.empty()) model.SetTexture(v.actTxr.c_str());

    // The old animations go first; otherwise applying a second variant would pile its copies on
    // top of them. Copying in list order keeps the names sorted.
    model.FreeAnimations();
    for (const auto& anim : v.morphAnims) {
        auto copy = std::make_unique<MorphAnim>();
        copy->CopyFrom(*anim);
        model.anims.push_back(std::move(copy));
    }
    model.PlayAnim("idle", 1e9f, 3.0f);

    for (const auto& trigger : v.triggers) model.triggers.push_back(trigger->Clone());
}

// Only the first call for a name uses the location. Later callers share the definition as it was
// loaded then, with the sizes and levels of that first location.
ExtModelDef* GetExtModelDef(const char* fileName, const ModelLocation* location) {
    auto& extModelDefs = Registry();
    const char* name = fileName ? fileName : "";
    auto at = std::lower_bound(extModelDefs.begin(), extModelDefs.end(), name,
                               [](const auto& def, const char* n) { return CompareNoCase(def->name, n) < 0; });
    if (at != extModelDefs.end() && EqualNoCase((*at)->name, name)) return at->get();
    auto definition = std::make_unique<ExtModelDef>();
    definition->Load(name, location);
    // Inserted even when the file gave no variants, so a missing file is not looked for again
    // while its entry stays. The place found before Load is reused, so loading must not change the
    // registry.
    return extModelDefs.insert(at, std::move(definition))->get();
}

// The pointer is looked up by address before it is used, so a stale one is compared but not
// followed. Erasing frees the variants as well, so no model may still point at them.
void ReleaseExtModelDef(ExtModelDef* definition) {
    auto& extModelDefs = Registry();
    auto at = std::find_if(extModelDefs.begin(), extModelDefs.end(),
                           [definition](const auto& def) { return def.get() == definition; });
    if (at == extModelDefs.end()) return;
    if (--definition->useCount <= 0) extModelDefs.erase(at);
}

// Ignores use counts, so placed models must not use their definitions afterwards.
void FreeExtModelDefs() { Registry().clear(); }

int ExtModelDefCount() { return static_cast<int>(Registry().size()); }
