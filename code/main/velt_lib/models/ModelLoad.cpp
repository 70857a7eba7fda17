// Reading model descriptions (.mdl): the part files they name, per-animation settings and events,
// animation groups, scale, pivot and the quarter-turn flag, and the .box files beside them.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "anim/AnimCoreModel.h"
#include "foundation/Console.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "graphics/BlendMode.h"
#include "graphics/RenderStates.h"
#include "models/CoreModel.h"
#include "models/ModelBoxFile.h"
#include "models/ModelParcon.h"

namespace {

struct EventKey {
    const char* name;
    int32_t kind;
};

const EventKey kEventKeys[] = {
    {"step", kEventStep},
    {"water", kEventWater},
    {"sound", kEventSound},
    {"attack", kEventAttack},
    {"shaft_begin", kEventShaftBegin},
    {"shaft_end", kEventShaftEnd},
    {"missile_hide", kEventMissileHide},
    {"missile_weapon", kEventMissileWeapon},
    {"missile_hand", kEventMissileHand},
    {"fx", kEventFx},
    {"die", kEventDie},
    {"rotate", kEventRotate},
};

// Zero means "not an event", and the animation reader relies on that to pass over unknown keys, so
// no kind in the table may be zero.
int32_t EventKind(const char* name) {
    if (!name) return 0;
    for (const EventKey& key : kEventKeys) {
        if (std::strcmp(name, key.name) == 0) return key.kind;
    }
    return 0;
}

// One event sub-list: optional key code, the time, then the kind's arguments.
void ReadEvent(ParconCursor c, int32_t kind, ModelAnim* anim) {
    AnimEvent event;
    event.kind = kind;
    // Copied now, so the animation must have its library id before its events are read.
    event.animId = anim->coreAnimId;
    bool onTime = c.Next();
    // The key code is optional and is recognised by not being a number: in "sound 0.5 file" the
    // time comes first, in "sound code 0.5 file" the code is packed and the time is read from the
    // next element.
    if (onTime && !c.IsNumber()) {
        const char* code = AtomText(c);
        if (code) event.key = PackAnimCode(code, std::strlen(code));
        onTime = c.Next();
    }
    const char* timeText = onTime ? AtomText(c) : nullptr;
    event.time = timeText ? ParconFloat(timeText) : 0.0f;
    switch (kind) {
    case kEventStep: {
        auto data = std::make_unique<StepEventData>();
        // The HasMore tests here and in the cases below leave the data's own default in place when
        // the argument is absent.
        if (HasMore(c)) data->value = c.NextInt(false, -1);
        event.data = std::move(data);
        break;
    }
    case kEventWater: {
        auto data = std::make_unique<WaterEventData>();
        // Two separate statements fix the reading order; as arguments of one call, the two reads
        // could run in either order.
        std::string classFile = c.NextString(true, "");
        std::string second = c.NextString(true, "");
        data->Set(classFile.c_str(), second.c_str());
        event.data = std::move(data);
        break;
    }
    case kEventSound: {
        auto data = std::make_unique<SoundEventData>();
        data->SetName(c.NextString(true, ""));
        // The arguments are positional, so a level can only be given after a value.
        if (HasMore(c)) data->value = c.NextInt(false, 0);
        if (HasMore(c)) data->level = c.NextFloat(false, 1.0f);
        event.data = std::move(data);
        break;
    }
    case kEventAttack: {
        auto data = std::make_unique<AttackEventData>();
        if (HasMore(c)) data->value = c.NextFloat(false, 1.0f);
        event.data = std::move(data);
        break;
    }
    case kEventRotate: {
        auto data = std::make_unique<RotateEventData>();
        if (HasMore(c)) data->value = c.NextFloat(false, 1.0f);
        event.data = std::move(data);
        break;
    }
    case kEventFx: {
        auto data = std::make_unique<FxEventData>();
        std::string classFile = c.NextString(true, "");
        std::string bone;
        float height = 0;
        // The one optional argument is told apart by type: a number is the height, other text the
        // bone. "flash 1.2" gives height 1.2 and no bone, "flash hand" gives the bone "hand" and
        // height 0.
        if (HasMore(c)) {
            c.Next();
            const char* text = AtomText(c);
            if (text && c.IsNumber())
                height = ParconFloat(text);
            else if (text)
                bone = text;
        }
        data->Set(classFile.c_str(), bone.empty() ? nullptr : bone.c_str(), height);
        event.data = std::move(data);
        break;
    }
    default: break;
    }
    // Events keep the order of the description; a ModelInstance matches its counters to them by
    // index.
    anim->events.push_back(std::move(event));
}

// For files the model cannot do without: a failed read goes to Fatal. Optional files, such as
// boxes and materials, are read through ReadFile directly and passed over when absent.
std::vector<uint8_t> ReadLibraryFile(const CoreModelCache& cache, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!cache.ReadFile(path.c_str(), &bytes)) Fatal("Cal3d file: %s load error.", path.c_str());
    return bytes;
}

}  // namespace

float ParconFloat(const char* text) { return static_cast<float>(TextToDouble(text)); }

// The cursor is a copy, so the caller's position does not move. Reading starts after the element
// it stands on, and elements that are not plain words or not known are passed over.
uint32_t ReadMaterialFlags(ParconCursor c, const char* path) {
    uint32_t flags = kDefaultModelMaterialFlags;
    while (c.Next()) {
        const ParconNode& node = (*c.list)[c.index];
        const char* word = node.type == kParconAtom ? node.text : nullptr;
        if (!word) continue;
        if (std::strcmp(word, "blendFunc") == 0) {
            // Both names are consumed before either is checked, so after an unknown one the loop
            // goes on with the next keyword and not with a leftover factor.
            std::string source = c.NextString(true, "");
            std::string destination = c.NextString(true, "");
            const int32_t s = BlendModeFromName(source.c_str());
            const int32_t d = BlendModeFromName(destination.c_str());
            // A factor the table does not know keeps the default blending (its value fits no factor field).
            if (s == kNotABlendFactor || d == kNotABlendFactor) {
                if (console)
                    console->Printf("Unknown blend mode \"%s %s\" in %s: default blending.", source.c_str(),
                                    destination.c_str(), path);
                continue;
            }
            flags = StateWordWithBlend(flags, s, d);
        } else if (std::strcmp(word, "sort") == 0) {
            flags |= kStateSort;
        } else if (std::strcmp(word, "twosided") == 0) {
            flags |= kStateTwoSided;
        }
    }
    return flags;
}

// Entries are carried out in the order of the description, each adding to what earlier ones
// loaded. When a row fails the result is false, and what was loaded up to then stays in the model.
bool CoreModelCache::LoadMdl(const char* path, CoreModel* model) {
    AnimCoreModel* cal = model->calCoreModel.get();
    const std::string description = path;
    const size_t slash = description.rfind('\\');
    // Part files are named relative to the description: "models\dog\dog.mdl" gives "models\dog\",
    // and a path without a backslash gives an empty prefix.
    const std::string prefix = slash == std::string::npos ? std::string() : description.substr(0, slash + 1);

    std::vector<uint8_t> bytes;
    // The box file is optional: hasBox is set only when it could be both read and parsed.
    if (ReadFile(BoxPathOf(description).c_str(), &bytes) && ParseModelBox(bytes.data(), bytes.size(), &model->box))
        model->hasBox = true;

    // What the entries read into: the model, its animation core and the file's folder; false from a
    // row ends the load as failed.
    struct MdlLoading {
        // The references lead to locals of LoadMdl, so this must not outlive the call. bytes is
        // one buffer that each row overwrites, so nothing may keep a pointer into it across rows.
        CoreModelCache& cache;
        CoreModel* model;
        AnimCoreModel* cal;
        const std::string& prefix;
        const char* path;
        std::vector<uint8_t>& bytes;
    } loading{*this, model, cal, prefix, path, bytes};
    struct MdlKey {
        const char* name;
        // A plain function pointer, which only a lambda without captures converts to; hence the
        // shared state travels in as o.
        bool (*read)(MdlLoading& o, ParconCursor& c);
    };
    static constexpr MdlKey kKeys[] = {
        {"skeleton",
         [](MdlLoading& o, ParconCursor& c) {
             const std::string file = o.prefix + c.NextString(true, "");
             // The two formats fail differently: a raw file that does not parse makes LoadMdl
             // return false, while a library file that does not load goes to Fatal.
             if (file.find(".raw") != std::string::npos) {
                 if (!o.cache.ParseRawSkeleton(file.c_str(), o.cal)) return false;
             } else {
                 o.bytes = ReadLibraryFile(o.cache, file);
                 if (!o.cal->LoadSkeleton(o.bytes.data(), o.bytes.size()))
                     Fatal("Cal3d parser skeleton: %s load error.", file.c_str());
             }
             return true;
         }},
        {"mesh",
         [](MdlLoading& o, ParconCursor& c) {
             const std::string file = o.prefix + c.NextString(true, "");
             if (file.find(".raw") != std::string::npos) {
                 if (!o.cache.ParseRawMesh(file.c_str(), o.cal)) return false;
                 // Material lists after a raw mesh are not read.
                 return true;
             }
             o.bytes = ReadLibraryFile(o.cache, file);
             if (o.cal->LoadMesh(o.bytes.data(), o.bytes.size(), file.c_str()) < 0)
                 Fatal("Cal3d parser mesh: %s load error.", file.c_str());
             while (c.Next()) {
                 const ParconList* materialList = c.GetList();
                 // A list needs the texture and at least one more element; shorter ones add no
                 // material.
                 if (!materialList || materialList->Count() <= 1) continue;
                 ParconCursor m(materialList);
                 m.Next();
                 const char* texture = AtomText(m);
                 // The cursor still stands on the texture, so the flags are read from the element
                 // after it.
                 const uint32_t flags = ReadMaterialFlags(m, o.path);
                 o.cal->AddMaterial(texture ? texture : "", flags);
             }
             return true;
         }},
        {"animation",
         [](MdlLoading& o, ParconCursor& c) {
             const char* fileElement = c.NextString(true, "");
             const std::string file = o.prefix + fileElement;
             int32_t animId = -1;
             if (file.find(".raw") != std::string::npos) {
                 if (!o.cache.ParseRawAnimation(file.c_str(), o.cal, &animId)) return false;
             } else {
                 o.bytes = ReadLibraryFile(o.cache, file);
                 animId = o.cal->LoadAnimation(o.bytes.data(), o.bytes.size(), file.c_str());
                 if (animId < 0) Fatal("Cal3d parser skeleton: %s load error.", file.c_str());
             }
             auto anim = std::make_unique<ModelAnim>();
             anim->coreAnimId = animId;
             anim->path = file;
             anim->duration = o.cal->AnimationDuration(animId);
             // Looks at the next element without moving: an atom is the animation's name, a
             // sub-list already a setting. HasMore is tested first so that the index stays in
             // range. Without a name, the file name as written, without the folder, serves as one.
             const bool named = HasMore(c) && c.list->elements[c.index + 1].type == kParconAtom;
             anim->name = named ? c.NextString(true, "") : fileElement;
             while (c.Next()) {
                 const ParconList* sub = c.GetList();
                 if (!sub) continue;
                 ParconCursor s(sub);
                 const char* key = s.ListName();
                 if (!key) continue;
                 if (std::strcmp(key, "speed") == 0) {
                     // PlayAnim multiplies this by the caller's speed, so 1.5 here and 2 there
                     // play at 3.
                     anim->speed = s.NextFloat(true, 1.0f);
                 } else if (std::strcmp(key, "pr") == 0) {
                     anim->weight = s.NextInt(true, 100);
                 } else if (int32_t kind = EventKind(key)) {
                     ReadEvent(s, kind, anim.get());
                 }
             }
             // Comes after the sub-lists because "pr" may have changed the weight, and before the
             // move below, which empties anim. The address handed over stays good, since moving a
             // unique_ptr does not move the object.
             o.model->IndexAnimName(anim.get(), anim->weight);
             if (o.cache.ReadFile(BoxPathOf(file).c_str(), &o.bytes))
                 ParseAnimBoxes(o.bytes.data(), o.bytes.size(), &anim->boxes, &anim->boxWord);
             o.model->anims.push_back(std::move(anim));
             return true;
         }},
        {"material",
         [](MdlLoading& o, ParconCursor& c) {
             const std::string file = o.prefix + c.NextString(true, "");
             // A material file that cannot be read is passed over and the load goes on.
             if (o.cache.ReadFile(file.c_str(), &o.bytes))
                 o.cal->LoadMaterial(o.bytes.data(), o.bytes.size(), file.c_str());
             return true;
         }},
        {"animationGroup",
         [](MdlLoading& o, ParconCursor& c) {
             auto group = std::make_unique<AnimGroup>();
             group->name = c.NextString(true, "");
             while (c.Next()) {
                 const char* animName = AtomText(c);
                 // Looks only among animations loaded so far, so a group must follow its members
                 // in the description.
                 ModelAnim* member = animName ? o.model->GetAnim(animName) : nullptr;
                 if (!member) {
                     if (console)
                         console->Printf("Animation in animationGroup not found. %s\n", animName ? animName : "");
                     // Steps over the weight of the unknown member; otherwise it would be taken
                     // for the next animation name.
                     c.Next();
                     continue;
                 }
                 std::string weightText = c.NextString(false, "");
                 AnimGroupMember entry;
                 entry.anim = member;
                 const size_t colon = weightText.rfind(':');
                 // "30:2.5" gives weight 30 and factor 2.5. Without a colon the substr takes the
                 // whole text and the factor keeps its default; a missing weight reads as 0.
                 entry.weight = std::atoi(weightText.substr(0, colon).c_str());
                 if (colon != std::string::npos) entry.factor = ParconFloat(weightText.c_str() + colon + 1);
                 group->members.push_back(entry);
                 // Must remain the sum of the members' weights: members of 30 and 70 make 100.
                 group->totalWeight += entry.weight;
             }
             o.model->groups.push_back(std::move(group));
             return true;
         }},
        {"rotate90",
         [](MdlLoading& o, ParconCursor& c) {
             o.model->rotate90 = c.NextInt(true, 0) != 0;
             return true;
         }},
        {"scale",
         [](MdlLoading& o, ParconCursor& c) {
             // Multiplies the instance's own scale in GetWorldMatrix, and the pivot with it.
             o.model->scale = c.NextFloat(true, 1.0f);
             return true;
         }},
        {"pivot",
         [](MdlLoading& o, ParconCursor& c) {
             o.model->pivot.x = c.NextFloat(true, 0);
             o.model->pivot.y = c.NextFloat(true, 0);
             o.model->pivot.z = c.NextFloat(true, 0);
             return true;
         }},
    };
    // A keyword entered twice in the table stops the build, since a lookup returns a single row.
    static_assert(NamedRowsUnique(kKeys));
    std::unique_ptr<Parcon> parcon = MakeParcon();
    // The cursors below walk lists owned by parcon, so it has to live until the loop ends.
    parcon->Parse(path, true);
    ParconCursor top(parcon->root);
    while (top.Next()) {
        const ParconList* list = top.GetList();
        if (!list) continue;
        ParconCursor c(list);
        const char* keyword = c.ListName();
        if (!keyword) continue;
        // A keyword without a row is ignored, so a description may hold entries this loader does
        // not use.
        if (const MdlKey* row = FindNamedRow(kKeys, keyword); row && !row->read(loading, c)) return false;
    }
    return true;
}
