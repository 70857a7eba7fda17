/*
 * Reads, copies and animates the settings of a model's sub-meshes: texture frames, scrolling,
 * colours and lighting switches. Parsed entries fill a SubmeshParams, and a SubmeshSet holds one
 * for each mesh beside parallel arrays of results that Update refreshes every step. Named sets are
 * stored apart and copied over a model's set when applied. Texture frames are counted references
 * from the shared cache, so copying takes a reference and freeing gives it back.
 */
#include "models/SubMeshSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/CaseFold.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "foundation/Tokenizer.h"
#include "graphics/DrawHelpers.h"
#include "graphics/TextureCache.h"
#include "models/ModelCache.h"

namespace {

constexpr float kDefaultFrameTime = 0.05f;  // the fixed step

// The comparison is false for a NaN as well, so that also gives the minimum.
float ClampFrameTime(float time) { return time > kMinSubmeshFrameTime ? time : kMinSubmeshFrameTime; }

}  // namespace

// One value is a number of frames and two are the first and last: 8 gives 0..7, while 3 and 9 give
// 3..9. Without values the range is frame 0 alone. A count of 0 gives 0..-1 and is answered with
// false.
bool ReadFrameRange(ParconCursor& cursor, int* first, int* last) {
    int values = 0;
    // Counts ahead on its own index, so the cursor still stands before the values when they are
    // read.
    for (int k = cursor.index + 1; cursor.list && k < cursor.list->Count(); ++k) ++values;
    *first = 0;
    *last = 0;
    if (values == 1) {
        *last = cursor.NextInt(true, 0) - 1;
    } else if (values >= 2) {
        *first = cursor.NextInt(true, 0);
        *last = cursor.NextInt(true, 0);
    }
    if (*last < *first) return false;
    // Subtracts in 64 bits, because the distance between two int values can be too large for an
    // int.
    if (static_cast<int64_t>(*last) - *first >= kMaxNumberedFrames) {
        appLog->Printf("Frame range %d..%d is longer than %d frames; cut\n", *first, *last, kMaxNumberedFrames);
        *last = *first + kMaxNumberedFrames - 1;
    }
    return true;
}

// ---- SubmeshParams --------------------------------------------------------------------------------

void SubmeshParams::Free() {
    // The list holds bare pointers, so each reference must be given back before the list is
    // cleared.
    for (TextureEntry* texture : frames) textureCache.Release(texture);
    frames.clear();
    frameTimes.clear();
    frameClock = 0;
    frame = 0;
    moveU = moveV = offsetU = offsetV = 0;
    noShadow = noTLight = waterColor = averageColor = false;
    color = 0;
    name.clear();
}

void SubmeshParams::Load(ParconCursor& cursor) {
    Free();
    // What the entries set: the parameters and the frame time that stands for 0.
    struct Reading {
        SubmeshParams& params;
        // Applied after all entries are read, so "frameRate" may stand anywhere in the list: a
        // rate of 20 gives 0.05 to each frame whose time is 0.
        float defaultTime = kDefaultFrameTime;
    } reading{*this};
    static constexpr ParconKey<Reading> kKeys[] = {
        {"frame",
         [](Reading& o, ParconCursor& c) {
             const char* texture = c.NextString(true, "");
             // The keyword counts as an element, so a list longer than 2 carries a time after the
             // texture name.
             float time = c.list->Count() > 2 ? c.NextFloat(true, 0) : 0.0f;
             o.params.frames.push_back(textureCache.Get(0, texture));
             // Pushed together with the texture: frames and frameTimes must stay the same length,
             // as one index serves both.
             o.params.frameTimes.push_back(time);
         }},
        {"frameRate", [](Reading& o, ParconCursor& c) { o.defaultTime = 1.0f / c.NextFloat(true, 0); }},
        {"moveU", [](Reading& o, ParconCursor& c) { o.params.moveU = c.NextFloat(true, 0); }},
        {"moveV", [](Reading& o, ParconCursor& c) { o.params.moveV = c.NextFloat(true, 0); }},
        {"noShadow", [](Reading& o, ParconCursor& c) { o.params.noShadow = c.NextInt(true, 0) != 0; }},
        {"noTLight", [](Reading& o, ParconCursor& c) { o.params.noTLight = c.NextInt(true, 0) != 0; }},
        {"color",
         [](Reading& o, ParconCursor& c) {
             float r = c.NextFloat(true, 0), g = c.NextFloat(true, 0), b = c.NextFloat(true, 0);
             // The keyword and three channels make 4 elements; a fifth is the alpha, which is
             // otherwise 1.
             float a = c.list->Count() > 4 ? c.NextFloat(true, 0) : 1.0f;
             o.params.color = PackColor(r, g, b, a);
         }},
        {"waterColor", [](Reading& o, ParconCursor& c) { o.params.waterColor = c.NextInt(true, 0) != 0; }},
        {"averageColor", [](Reading& o, ParconCursor& c) { o.params.averageColor = c.NextInt(true, 0) != 0; }},
        {"fileNameMask",
         [](Reading& o, ParconCursor& c) {
             const char* mask = c.NextString(true, "");
             int first = 0, last = 0;
             if (ReadFrameRange(c, &first, &last))
                 for (int i = first; i <= last; ++i) {
                     o.params.frames.push_back(textureCache.Get(0, FormatNumberedName(mask, i).c_str()));
                     o.params.frameTimes.push_back(0);
                 }
         }},
        {"frameTime",
         [](Reading& o, ParconCursor& c) {
             // Changes a frame that is already listed, so it must come after the entry that adds
             // the frame; an index outside the list is ignored.
             int index = c.NextInt(true, 0);
             float time = c.NextFloat(true, 0);
             if (index >= 0 && static_cast<size_t>(index) < o.params.frameTimes.size())
                 o.params.frameTimes[index] = time;
         }},
        {"randomStart", [](Reading& o, ParconCursor& c) { o.params.randomStart = c.NextInt(true, 0) != 0; }},
        {"randomFrames", [](Reading& o, ParconCursor& c) { o.params.randomFrames = c.NextInt(true, 0) != 0; }},
    };
    static_assert(ParconKeysUnique(kKeys));
    while (cursor.Next()) {
        const ParconList* list = cursor.GetList();
        if (!list) continue;
        ParconCursor item(list);
        ReadParconKey(kKeys, reading, item.ListName(), item);
    }
    // 0 means the default; nothing may be so short that stepping through the frames never ends.
    for (float& time : frameTimes) time = ClampFrameTime(time == 0 ? reading.defaultTime : time);
}

void SubmeshParams::CopyFrom(const SubmeshParams& other) {
    // Copying onto itself would release the very frames that are about to be copied.
    if (&other == this) return;
    Free();
    // Both lists now point to the same textures, so each gets one more reference for this object's
    // own Free to release.
    frames = other.frames;
    for (TextureEntry* texture : frames)
        if (texture) ++texture->refCount;
    frameTimes = other.frameTimes;
    randomStart = other.randomStart;
    randomFrames = other.randomFrames;
    // Each copy draws its own starting frame, so models sharing these settings need not run in
    // step.
    if (randomStart) {
        frame = RandomInt(0, static_cast<int>(frames.size()) - 1);
        frameClock = 0;
    } else {
        frame = other.frame;
        frameClock = other.frameClock;
    }
    moveU = other.moveU;
    moveV = other.moveV;
    offsetU = other.offsetU;
    offsetV = other.offsetV;
    noShadow = other.noShadow;
    noTLight = other.noTLight;
    color = other.color;
    waterColor = other.waterColor;
    averageColor = other.averageColor;
    name = other.name;
}

void SubmeshParams::Advance(float dt) {
    offsetU += dt * moveU;
    offsetV += dt * moveV;
    // Scrolling is done by now, so a sub-mesh without frames still moves its texture.
    if (frameTimes.empty()) return;
    int n = static_cast<int>(frameTimes.size());
    if (frame < 0 || frame >= n) frame = 0;
    frameClock += dt;
    // A long step goes round whole cycles at once.
    float cycle = 0;
    for (float time : frameTimes) cycle += time;
    // Dropping whole cycles bounds the stepping below without changing where a sequential
    // animation ends. With two frames of 0.25 the cycle is 0.5: a clock of 1.75 becomes 0.75,
    // which takes 3 steps instead of 7 and ends on the same frame.
    if (frameClock >= 2 * cycle) frameClock = std::fmod(frameClock, cycle) + cycle;
    while (frameClock >= frameTimes[frame]) {
        frameClock -= frameTimes[frame];
        frame = randomFrames ? RandomInt(0, n - 1) : (frame + 1 < n ? frame + 1 : 0);
    }
}

TextureEntry* SubmeshParams::CurrentTexture() const {
    if (frames.empty()) return nullptr;
    // An index outside the list falls back to the first frame.
    return frames[frame >= 0 && static_cast<size_t>(frame) < frames.size() ? frame : 0];
}

// ---- SubmeshSet -----------------------------------------------------------------------------------

void SubmeshSet::Init(int n) {
    // Must start from empty, since the entries are appended; all the arrays then get the same
    // length, and a negative n counts as 0.
    Free();
    count = std::max(n, 0);
    for (int i = 0; i < count; ++i) entries.push_back(std::make_unique<SubmeshParams>());
    textures.assign(count, nullptr);
    uvOffsets.assign(count, Mdl2UvOffset());
    noShadowFlags.assign(count, 0);
    noTLightFlags.assign(count, 0);
    colours.assign(count, 0);
}

void SubmeshSet::Free() {
    entries.clear();
    textures.clear();
    uvOffsets.clear();
    noShadowFlags.clear();
    noTLightFlags.clear();
    colours.clear();
    count = 0;
}

// Loads the entry alone. The flag arrays keep their old values until RefreshFlags copies the
// switches over, whereas SetEntry does that itself.
bool SubmeshSet::LoadEntry(int index, ParconCursor& cursor) {
    if (index < 0 || index >= count) return false;
    entries[index]->Load(cursor);
    return true;
}

void SubmeshSet::SetEntry(int index, const SubmeshParams& params) {
    if (index < 0 || index >= count) return;
    entries[index]->CopyFrom(params);
    noShadowFlags[index] = params.noShadow;
    noTLightFlags[index] = params.noTLight;
}

void SubmeshSet::RefreshFlags() {
    for (int i = 0; i < count; ++i) {
        noShadowFlags[i] = entries[i]->noShadow;
        noTLightFlags[i] = entries[i]->noTLight;
    }
}

void SubmeshSet::CopyFrom(const SubmeshSet& other) {
    if (&other == this) return;
    Init(other.count);
    for (int i = 0; i < count; ++i) entries[i]->CopyFrom(*other.entries[i]);
    // Textures and scroll offsets are not copied: Init has emptied them, and the next Update fills
    // them in.
    noShadowFlags = other.noShadowFlags;
    noTLightFlags = other.noTLightFlags;
    colours = other.colours;
}

void SubmeshSet::Update(float dt, const uint32_t* waterColour) {
    for (int i = 0; i < count; ++i) {
        SubmeshParams& entry = *entries[i];
        // Advances first, so the texture and offsets stored below belong to the new time.
        entry.Advance(dt);
        textures[i] = entry.CurrentTexture();
        uvOffsets[i] = {entry.offsetU, entry.offsetV};
        // The water colour replaces the entry's own when the entry asks for it and the caller gave
        // one.
        colours[i] = entry.waterColor && waterColour ? *waterColour : entry.color;
    }
}

// Unnamed entries are passed over, so an empty name finds nothing; among equal names the first
// wins.
int SubmeshSet::FindByName(const char* name) const {
    if (!name) return -1;
    for (int i = 0; i < count; ++i)
        if (!entries[i]->name.empty() && EqualNoCase(entries[i]->name, name)) return i;
    return -1;
}

void SubmeshSet::ApplyAverageColour(BakedColours* colours_, const std::vector<int32_t>& sizes) const {
    if (!colours_) return;
    // The three lists may differ in length, so the loop stops at the shortest.
    size_t n = std::min({static_cast<size_t>(count), sizes.size(), colours_->size()});
    for (size_t i = 0; i < n; ++i) {
        if (!entries[i]->averageColor) continue;
        std::vector<uint32_t>& meshColours = (*colours_)[i];
        // A size is divided by the 4 bytes of a colour, so 1024 covers 256 colours; a negative
        // size counts as 0.
        size_t m = std::min(static_cast<size_t>(std::max(sizes[i], 0) / 4), meshColours.size());
        if (m == 0) continue;
        double sums[4] = {};
        for (size_t k = 0; k < m; ++k)
            for (int c = 0; c < 4; ++c) sums[c] += (meshColours[k] >> (8 * c)) & 0xFF;
        uint32_t average = 0;
        // Each 8-bit channel is averaged by itself and cut to a whole number: 10 and 13 give 11.
        for (int c = 0; c < 4; ++c) average |= static_cast<uint32_t>(sums[c] / static_cast<double>(m)) << (8 * c);
        std::fill_n(meshColours.begin(), m, average);
    }
}

int Mdl2Model::FillSubmeshNames(SubmeshSet* set) const {
    // Init discards the entries the set held, so names must be filled in before any settings are
    // loaded.
    set->Init(meshCount);
    int i = 0;
    for (const Mdl2Mesh* mesh = meshes; mesh && i < set->count; mesh = mesh->next, ++i)
        set->entries[i]->name = mesh->name;
    return meshCount;
}

// ---- Named sets -----------------------------------------------------------------------------------

bool NamedSubmeshSet::Load(ParconCursor& cursor) {
    Clear();
    // The first element must be a plain value, the set's name; a list in its place is refused.
    if (!cursor.Next() || cursor.IsList()) return false;
    const ParconList* list = cursor.list;
    name = list->elements[cursor.index].text ? list->elements[cursor.index].text : "";
    while (cursor.Next()) {
        const ParconList* sub = cursor.GetList();
        if (!sub) continue;
        ParconCursor item(sub);
        const char* keyword = item.ListName();
        if (!keyword || std::strcmp(keyword, "subMesh") != 0) continue;
        auto entry = std::make_unique<NamedSubmeshEntry>();
        // The index comes first and must be read before Load takes the rest of the list as
        // settings.
        entry->submeshIndex = item.NextInt(true, 0);
        entry->params.Load(item);
        entries.push_back(std::move(entry));
    }
    // A set without a single "subMesh" list counts as not loaded.
    return !entries.empty();
}

void NamedSubmeshSet::Clear() {
    name.clear();
    entries.clear();
}

void NamedSubmeshSet::CopyFrom(const NamedSubmeshSet& other) {
    if (&other == this) return;
    Clear();
    name = other.name;
    for (const auto& entry : other.entries) {
        auto copy = std::make_unique<NamedSubmeshEntry>();
        copy->submeshIndex = entry->submeshIndex;
        copy->params.CopyFrom(entry->params);
        entries.push_back(std::move(copy));
    }
}

std::unique_ptr<NamedSubmeshSet> NamedSubmeshSet::Clone() const {
    auto copy = std::make_unique<NamedSubmeshSet>();
    copy->CopyFrom(*this);
    return copy;
}

void NamedSubmeshSet::ApplyTo(std::unique_ptr<SubmeshSet>& set, int meshCount) const {
    // A model without a set gets an empty one here. An existing set keeps the entries this one
    // does not name.
    if (!set) {
        set = std::make_unique<SubmeshSet>();
        set->Init(meshCount);
    }
    for (const auto& entry : entries)
        if (entry->submeshIndex >= 0 && entry->submeshIndex < meshCount)
            set->SetEntry(entry->submeshIndex, entry->params);
}

void NamedSubmeshSetList::Free() {
    sets.clear();
    appliedName.clear();
}

void NamedSubmeshSetList::CopyFrom(const NamedSubmeshSetList& other) {
    if (&other == this) return;
    sets.clear();
    for (const auto& set : other.sets) sets.push_back(set->Clone());
}

bool NamedSubmeshSetList::LoadSet(ParconCursor& cursor) {
    auto set = std::make_unique<NamedSubmeshSet>();
    if (!set->Load(cursor)) return false;
    // Keeps the list sorted without regard to case, which the binary search in Find relies on. A
    // name that is already there is refused and the earlier set stays: after "Red", "red" is not
    // added.
    auto at = std::lower_bound(sets.begin(), sets.end(), set->name,
                               [](const auto& s, const std::string& n) { return CompareNoCase(s->name, n) < 0; });
    if (at != sets.end() && EqualNoCase((*at)->name, set->name)) return false;
    sets.insert(at, std::move(set));
    return true;
}

const NamedSubmeshSet* NamedSubmeshSetList::Find(const char* name) const {
    if (!name) return nullptr;
    auto at = std::lower_bound(sets.begin(), sets.end(), name,
                               [](const auto& s, const char* n) { return CompareNoCase(s->name, n) < 0; });
    return at != sets.end() && EqualNoCase((*at)->name, name) ? at->get() : nullptr;
}

bool NamedSubmeshSetList::Apply(std::unique_ptr<SubmeshSet>& set, int meshCount, const char* name) {
    const NamedSubmeshSet* found = Find(name);
    if (!found) return false;
    found->ApplyTo(set, meshCount);
    // Recorded after the set was found, so an unknown name leaves the earlier one in place.
    appliedName = name;
    return true;
}

bool ReadSubmeshEntry(SubmeshSet& set, ParconCursor& cursor, const std::string& modelFile, bool& sized) {
    // Sizes the set from the model once. Doing it again for a later entry would wipe those already
    // loaded, so sized must carry over between calls.
    if (!sized) {
        if (modelFile.empty()) return false;
        Mdl2Model* model = modelCache.Get(modelFile.c_str());
        model->FillSubmeshNames(&set);
        // The names have been copied into the set, so the model is not needed any longer.
        modelCache.Release(model);
        sized = true;
    }
    if (!cursor.Next()) return false;
    const ParconNode& node = (*cursor.list)[cursor.index];
    if (node.type != kParconAtom || !node.text) return false;
    // A whole number is taken as the index, other text as a sub-mesh name. An unknown name gives
    // -1, which LoadEntry refuses.
    int index = cursor.IsInt() && node.text[0] ? TextToInt(node.text) : set.FindByName(node.text);
    return set.LoadEntry(index, cursor);
}
