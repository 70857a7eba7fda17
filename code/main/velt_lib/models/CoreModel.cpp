/*
 * Shares loaded models by file name and picks the animations to play. CreateModelInstance searches
 * a sorted list, loads the description on a miss, counts one reference for the new instance and,
 * on first use, turns the description's material data into engine materials; Release destroys all
 * this with the last reference. IndexAnimName splits animation names into a sorted index of four
 * levels, which FindAnim walks down to the variants it draws from, while PickFromGroup draws from
 * separately named groups.
 */
#include "models/CoreModel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "anim/AnimCoreModel.h"
#include "anim/AnimModel.h"
#include "base/CaseFold.h"
#include "foundation/BinarySearch.h"
#include "foundation/Console.h"
#include "foundation/DataFile.h"
#include "foundation/Exception.h"
#include "foundation/Paths.h"
#include "foundation/Random.h"
#include "graphics/Material.h"
#include "graphics/TextureCache.h"
#include "models/ModelInstance.h"
#include "platform/files/PathResolver.h"

CoreModelCache* coreModelCache = nullptr;

// The text "ab" gives 0x6261. Characters after the fourth are ignored, and the cast to uint8_t
// keeps a character above 127 from spreading its sign into the higher bytes.
int32_t PackAnimCode(const char* text, size_t length) {
    uint32_t code = 0;
    for (size_t i = 0; i < length && i < 4; ++i)
        code |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * i);
    return static_cast<int32_t>(code);
}

// Adds up each member's share of totalWeight until it reaches a random r from 0 to 1. Weights 30
// and 70 of a total of 100 give the first member for r = 0.25 and the second for r = 0.31. If the
// shares end below r, or there are no members, the answer is null and *pFactor keeps its value.
ModelAnim* AnimGroup::PickMember(float* pFactor) const {
    const float r = static_cast<float>(Rand() / 32767.0);
    float sum = 0;
    for (const AnimGroupMember& member : members) {
        sum += static_cast<float>(member.weight) / static_cast<float>(totalWeight);
        if (r <= sum) {
            if (pFactor) *pFactor = member.factor;
            return member.anim;
        }
    }
    return nullptr;
}

CoreModel::CoreModel(const char* fileName_) : fileName(fileName_ ? fileName_ : "") {}

CoreModel::~CoreModel() = default;

namespace {

// Sorted-level search: the element with the key, or where it belongs. Codes and numbers order as signed
// 32-bit values.
template <typename Node, typename Key>
size_t LowerBound(const std::vector<Node>& level, Key key, Key Node::*field) {
    return static_cast<size_t>(
        std::lower_bound(level.begin(), level.end(), key, [field](const Node& n, Key k) { return n.*field < k; }) -
        level.begin());
}

size_t GroupPosition(const std::vector<CoreModel::GroupNode>& level, const std::string& name) {
    return static_cast<size_t>(std::lower_bound(level.begin(), level.end(), name,
                                                [](const CoreModel::GroupNode& n, const std::string& k) {
                                                    return CompareNoCase(n.name, k) < 0;
                                                }) -
                               level.begin());
}

// The node with the code, or the level's code-0 node when it is the first; null otherwise.
template <typename Node>
const Node* FindCode(const std::vector<Node>& level, int32_t code) {
    // Code 0 is what IndexAnimName files for a part the name lacks, so an animation named without
    // a code answers for codes that have no entry of their own.
    if (level.empty()) return nullptr;
    size_t at = LowerBound(level, code, &Node::code);
    if (at < level.size() && level[at].code == code) return &level[at];
    if (level.front().code == 0) return &level.front();
    return nullptr;
}

}  // namespace

// Splits the name at its first three dots; a missing part counts as 0. "walk.ab.c.2" is filed
// under group "walk", codes 0x6261 and 0x63, number 2. The group is cut to 63 characters, and a
// number part that does not start with digits reads as 0.
void CoreModel::IndexAnimName(ModelAnim* anim, int32_t weight) {
    const std::string& name = anim->name;
    const size_t dot1 = name.find('.');
    std::string group = name.substr(0, std::min<size_t>(dot1 == std::string::npos ? name.size() : dot1, 63));
    int32_t code1 = 0, code2 = 0, number = 0;
    if (dot1 != std::string::npos) {
        const size_t dot2 = name.find('.', dot1 + 1);
        const size_t end1 = dot2 == std::string::npos ? name.size() : dot2;
        code1 = PackAnimCode(name.c_str() + dot1 + 1, end1 - dot1 - 1);
        if (dot2 != std::string::npos) {
            const size_t dot3 = name.find('.', dot2 + 1);
            const size_t end2 = dot3 == std::string::npos ? name.size() : dot3;
            code2 = PackAnimCode(name.c_str() + dot2 + 1, end2 - dot2 - 1);
            if (dot3 != std::string::npos) number = std::atoi(name.substr(dot3 + 1, 7).c_str());
        }
    }
    size_t at = GroupPosition(nameIndex, group);
    if (at == nameIndex.size() || CompareNoCase(nameIndex[at].name, group) != 0)
        nameIndex.insert(nameIndex.begin() + static_cast<ptrdiff_t>(at), GroupNode{group, {}});
    // Each level is referenced only after the insertion above it, because inserting can move the
    // nodes and would leave an earlier reference dangling.
    std::vector<CodeNode1>& level1 = nameIndex[at].codes;
    size_t at1 = LowerBound(level1, code1, &CodeNode1::code);
    if (at1 == level1.size() || level1[at1].code != code1)
        level1.insert(level1.begin() + static_cast<ptrdiff_t>(at1), CodeNode1{code1, {}});
    std::vector<CodeNode2>& level2 = level1[at1].codes;
    size_t at2 = LowerBound(level2, code2, &CodeNode2::code);
    if (at2 == level2.size() || level2[at2].code != code2)
        level2.insert(level2.begin() + static_cast<ptrdiff_t>(at2), CodeNode2{code2, {}});
    std::vector<Variant>& variants = level2[at2].variants;
    size_t at3 = LowerBound(variants, number, &Variant::number);
    if (at3 == variants.size() || variants[at3].number != number)
        variants.insert(variants.begin() + static_cast<ptrdiff_t>(at3), Variant{number, nullptr, 100});
    // Set for new and existing entries alike, which is how a repeated name replaces the earlier
    // one. The index only borrows the animation, so it must live as long as the index is used.
    variants[at3].anim = anim;
    variants[at3].weight = weight;
}

ModelAnim* CoreModel::FindAnim(const char* groupName, int32_t code1, int32_t code2, int32_t lowest,
                               int32_t highest) const {
    if (!groupName) return nullptr;
    size_t at = GroupPosition(nameIndex, groupName);
    if (at == nameIndex.size() || CompareNoCase(nameIndex[at].name, groupName) != 0) return nullptr;
    const CodeNode1* node1 = FindCode(nameIndex[at].codes, code1);
    if (!node1) return nullptr;
    const CodeNode2* node2 = FindCode(node1->codes, code2);
    if (!node2 || node2->variants.empty()) return nullptr;
    const std::vector<Variant>& variants = node2->variants;
    size_t first = 0, last = variants.size() - 1;
    // Narrows first and last to the numbers in the range; the scan can stop at the first number
    // above highest because the variants are sorted. With numbers 1, 2 and 5 and a range of 2 to
    // 4, both end at index 1.
    if (lowest >= 0) {
        bool any = false;
        for (size_t i = 0; i < variants.size() && variants[i].number <= highest; ++i) {
            if (variants[i].number < lowest) continue;
            if (!any) first = i;
            last = i;
            any = true;
        }
        // A range that matches nothing still gives an animation, the variant with the lowest
        // number, and not null.
        if (!any) return variants.front().anim;
    }
    int32_t sum = 0;
    for (size_t i = first; i <= last; ++i) sum += variants[i].weight;
    // Without any weight there is nothing to draw from, and sum - 1 would be negative.
    if (sum <= 0) return variants.front().anim;
    const int32_t r = RandomInt(0, sum - 1);
    int32_t running = 0;
    for (size_t i = first; i <= last; ++i) {
        running += variants[i].weight;
        if (running >= r) return variants[i].anim;
    }
    return variants[last].anim;
}

// Unlike FindAnim, this compares case and takes the name whole, without splitting it at dots; of
// two equal names the earlier one wins.
ModelAnim* CoreModel::GetAnim(const char* name) const {
    if (!name) return nullptr;
    for (const auto& anim : anims) {
        if (anim->name == name) return anim.get();
    }
    return nullptr;
}

ModelAnim* CoreModel::PickFromGroup(const char* groupName, const AnimGroup** pGroup, float* pFactor) const {
    if (!groupName) return nullptr;
    for (const auto& group : groups) {
        if (group->name != groupName) continue;
        // Written before the draw, so the caller can receive the group even when no member is
        // picked.
        if (pGroup && *pGroup) *pGroup = group.get();
        return group->PickMember(pFactor);
    }
    return nullptr;
}

namespace {

// *pAt is set on a miss too: it is then the place where the name belongs, which
// CreateModelInstance uses to insert without breaking the order.
bool FindModel(const std::vector<CoreModel*>& models, const char* fileName, size_t* pAt) {
    auto it = std::lower_bound(models.begin(), models.end(), fileName,
                               [](const CoreModel* m, const char* k) { return CompareNoCase(m->fileName, k) < 0; });
    *pAt = static_cast<size_t>(it - models.begin());
    return it != models.end() && CompareNoCase((*it)->fileName, fileName) == 0;
}

void DestroyCoreModel(CoreModel* model) {
    AnimCoreModel* cal = model->calCoreModel.get();
    // Until materialsMade is set, the user data of a map holds plain material flags, not a
    // pointer, so it must not be deleted as a Material.
    if (cal && model->materialsMade) {
        for (int m = 0; m < cal->MaterialCount(); ++m) {
            for (int k = 0; k < cal->MaterialMapCount(m); ++k) {
                auto* material = reinterpret_cast<Material*>(cal->MaterialMapUserData(m, k));
                if (!material) continue;
                material->Release();
                delete material;
                cal->SetMaterialMapUserData(m, k, 0);
            }
        }
    }
    delete model;
}

}  // namespace

std::unique_ptr<Parcon> CoreModelCache::MakeParcon() const {
    return fileOpener ? std::make_unique<Parcon>(fileOpener) : std::make_unique<Parcon>();
}

// An empty file is a success with no bytes; only a stream that cannot be had or reports an error
// after opening gives false.
bool CoreModelCache::ReadFile(const char* path, std::vector<uint8_t>* pBytes) const {
    std::unique_ptr<DataStream> stream;
    if (fileOpener) {
        stream = fileOpener(path);
    } else {
        auto file = std::make_unique<DataFile>();
        file->Open(path, 'r');
        stream = std::move(file);
    }
    if (!stream || stream->GetError() != kStreamOk) return false;
    const int size = stream->Size();
    pBytes->assign(static_cast<size_t>(size > 0 ? size : 0), 0);
    if (size > 0) stream->Read(pBytes->data(), size);
    return true;
}

// Drops the pointers without destroying the models, so it belongs before the first load; Shutdown
// is what frees them.
void CoreModelCache::Init() {
    pendingInfluences.clear();
    models.clear();
}

void CoreModelCache::Shutdown() {
    // Every instance gives its core model back before the cache ends; one still counted would keep a
    // freed model.
    for (CoreModel* model : models) VELT_ASSERT(model->refCount == 0);
    for (CoreModel* model : models) DestroyCoreModel(model);
    models.clear();
    pendingInfluences.clear();
}

// Adds no reference: the pointer is good only while some instance keeps the model in the cache.
CoreModel* CoreModelCache::Find(const char* fileName) const {
    size_t at = 0;
    return fileName && FindModel(models, fileName, &at) ? models[at] : nullptr;
}

ModelInstance* CoreModelCache::CreateModelInstance(const char* fileName) {
    if (!fileName) return nullptr;
    size_t at = 0;
    CoreModel* core = nullptr;
    bool newlyLoaded = false;
    if (FindModel(models, fileName, &at)) {
        core = models[at];
    } else {
        // Held by the unique_ptr until it proves usable, so a failed or throwing load frees it and
        // the cache never lists it. The position found by the search is reused for the insertion,
        // so loading must leave the list unchanged.
        auto fresh = std::make_unique<CoreModel>(fileName);
        fresh->owner = this;
        fresh->calCoreModel = std::make_unique<AnimCoreModel>(fileName);
        bool loaded = false;
        try {
            loaded = LoadMdl(fileName, fresh.get());
        } catch (...) {
            pendingInfluences.clear();  // no later description may take a failed one's influences
            throw;
        }
        if (!loaded) {
            pendingInfluences.clear();
            return nullptr;
        }
        // A model without a skeleton, or whose influences name missing bones, can make no instance.
        if (!AnimModel::CanInstantiate(*fresh->calCoreModel)) {
            if (console) console->Printf("Model <%s> has no usable skeleton.", fileName);
            return nullptr;
        }
        core = fresh.release();
        models.insert(models.begin() + static_cast<ptrdiff_t>(at), core);
        newlyLoaded = true;
    }
    AnimCoreModel* cal = core->calCoreModel.get();
    auto* instance = new ModelInstance();
    instance->coreModel = core;
    ++core->refCount;
    if (core->hasBox) instance->box = core->box;
    if (newlyLoaded) cal->CreateMaterialThreads();
    instance->calModel = std::make_unique<AnimModel>(cal);
    // This work changes data shared by all instances, so it is done once per core model. A second
    // pass would flip the texture coordinates back and read material pointers as flags.
    if (!core->materialsMade) {
        core->materialsMade = true;
        std::string directory = DirectoryPart(core->fileName);
        if (!directory.empty() && (directory.back() == '\\' || directory.back() == '/')) directory.pop_back();
        for (int m = 0; m < cal->MaterialCount(); ++m) {
            for (int k = 0; k < cal->MaterialMapCount(m); ++k) {
                std::string name = cal->MaterialMapFileName(m, k);
                const size_t dot = name.rfind('.');
                // The extension is cut and a bare name is placed beside the description: for
                // models\guard\guard.mdl, "skin.tga" becomes models\guard\skin. A name that
                // already has a backslash keeps its own path.
                if (dot != std::string::npos) name.resize(dot);
                if (name.find('\\') == std::string::npos) name = directory + "\\" + name;
                auto* material = new Material();
                material->texture = textureCache.Get(0, name.c_str());
                // The flags have to be read here, since the next statement overwrites the same
                // slot with the material's address.
                material->flags = static_cast<uint32_t>(cal->MaterialMapUserData(m, k));
                cal->SetMaterialMapUserData(m, k, reinterpret_cast<uintptr_t>(material));
            }
        }
        for (int mesh = 0; mesh < cal->MeshCount(); ++mesh) {
            for (int sub = 0; sub < cal->SubmeshCount(mesh); ++sub) cal->FlipTextureV(mesh, sub);
        }
    }
    for (int mesh = 0; mesh < cal->MeshCount(); ++mesh) instance->calModel->AttachMesh(mesh);
    instance->calModel->SetMaterialSet(0);
    instance->CheckBoneRotations();
    instance->BuildFaceBuffers();
    instance->Update(0);
    instance->FillVertexBuffers();
    return instance;
}

void CoreModelCache::Release(CoreModel* model) {
    if (!model) return;
    // Nothing is kept for later: once the count reaches zero the model goes, and the next instance
    // loads the description again.
    if (--model->refCount > 0) return;
    size_t at = 0;
    // The entry leaves the list before the model is destroyed, because later searches read the
    // file name of the models listed. The pointer comparison keeps another model of the same name
    // from being removed.
    if (FindModel(models, model->fileName.c_str(), &at) && models[at] == model)
        models.erase(models.begin() + static_cast<ptrdiff_t>(at));
    DestroyCoreModel(model);
}
