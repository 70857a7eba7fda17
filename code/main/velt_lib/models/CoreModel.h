#pragma once
// Core models: one loaded model description (.mdl) with its skeletal-animation data, the engine's own
// animation list with settings and events, animation groups, the index of animation names used to pick
// variants, the bounding box, scale, pivot and quarter-turn flag. Core models are shared by every
// instance made from the same description through the core-model cache, by file name without regard to
// case, with a reference count.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Math3D.h"
#include "foundation/Parcon.h"
#include "models/AnimEvent.h"

class AnimCoreModel;
class CoreModelCache;
class ModelInstance;

struct ModelBox {
    Vector3 min;
    Vector3 max;
};
static_assert(sizeof(ModelBox) == 24);

struct AnimGroup;

// One animation of a core model.
struct ModelAnim {
    std::string name;
    std::string path;
    int32_t coreAnimId = -1;
    // Written by the playback of the instance that last started the animation; read by nobody here.
    float startTime = 0;
    float effectiveSpeed = 0;
    float limit = 0;
    float blendIn = 0;
    float groupDuration = 0;
    const AnimGroup* group = nullptr;  // null: not chosen through a group
    float speed = 1.0f;
    int32_t weight = 100;
    std::vector<ModelBox> boxes;  // the model's box at equal steps of the animation, first and last included
    uint32_t boxWord = 0;         // the box file's second word
    float duration = 0;           // of the library animation
    std::vector<AnimEvent> events;
};

struct AnimGroupMember {
    ModelAnim* anim = nullptr;
    int32_t weight = 0;
    float factor = 5.0f;
};

struct AnimGroup {
    static constexpr size_t kMaxName = 127;
    std::string name;
    int32_t totalWeight = 0;
    std::vector<AnimGroupMember> members;

    // A member chosen at random by weight (the engine's 15-bit generator); null when none qualifies.
    ModelAnim* PickMember(float* pFactor) const;
};

// Packs up to four characters of text into a code, the first character lowest; missing ones are 0.
int32_t PackAnimCode(const char* text, size_t length);

class CoreModel {
public:
    struct Variant {
        int32_t number = 0;
        ModelAnim* anim = nullptr;
        int32_t weight = 100;
    };
    struct CodeNode2 {
        int32_t code = 0;
        std::vector<Variant> variants;  // sorted by number
    };
    struct CodeNode1 {
        int32_t code = 0;
        std::vector<CodeNode2> codes;  // sorted by code
    };
    struct GroupNode {
        std::string name;
        std::vector<CodeNode1> codes;  // sorted by code
    };

    explicit CoreModel(const char* fileName);
    ~CoreModel();
    CoreModel(const CoreModel&) = delete;
    CoreModel& operator=(const CoreModel&) = delete;

    // Files the animation under group.code1.code2.number; the same full name again replaces the entry.
    void IndexAnimName(ModelAnim* anim, int32_t weight);
    // A variant of the group with the codes (code 0 stands in for a missing code) and a number from
    // lowest to highest (lowest < 0: any), chosen at random by weight; null when the group or codes fail.
    ModelAnim* FindAnim(const char* groupName, int32_t code1, int32_t code2, int32_t lowest, int32_t highest) const;
    // By exact name, in list order.
    ModelAnim* GetAnim(const char* name) const;
    // The group of that exact name: *pGroup receives it when it held non-null on entry; answers a member.
    ModelAnim* PickFromGroup(const char* groupName, const AnimGroup** pGroup, float* pFactor) const;

    CoreModelCache* owner = nullptr;  // the cache that made it, which its instances give it back to
    std::vector<std::unique_ptr<ModelAnim>> anims;
    std::vector<std::unique_ptr<AnimGroup>> groups;
    Vector3 pivot;
    bool rotate90 = false;
    float scale = 1.0f;
    int32_t refCount = 0;
    std::vector<GroupNode> nameIndex;  // sorted by name without regard to case
    std::string fileName;
    std::unique_ptr<AnimCoreModel> calCoreModel;
    ModelBox box;
    bool hasBox = false;
    bool materialsMade = false;  // the first instance made the materials and flipped the coordinates
};

// A bone influence a text skeleton leaves for the next text mesh.
struct RawInfluence {
    int32_t submeshId = 0;
    int32_t vertexId = 0;
    int32_t bone = 0;
    float weight = 0;
    float extra = 0;
};

class CoreModelCache {
public:
    static constexpr size_t kMaxPath = 259;

    void Init();
    // Releases every core model (instances still alive must be released first: asserted).
    void Shutdown();

    // A new instance of the description, loading it on first use; null when it cannot be made.
    ModelInstance* CreateModelInstance(const char* fileName);
    void Release(CoreModel* model);
    CoreModel* Find(const char* fileName) const;

    bool LoadMdl(const char* path, CoreModel* model);
    bool ParseRawSkeleton(const char* path, AnimCoreModel* target);
    bool ParseRawMesh(const char* path, AnimCoreModel* target);
    bool ParseRawAnimation(const char* path, AnimCoreModel* target, int32_t* pAnimId);

    // A new Parcon reading through fileOpener.
    std::unique_ptr<Parcon> MakeParcon() const;
    // A model file read whole; false when it cannot be opened.
    bool ReadFile(const char* path, std::vector<uint8_t>* pBytes) const;

    // Opens the files models are read from; empty: the game's data (loose files and archives).
    Parcon::FileOpener fileOpener;
    std::vector<RawInfluence> pendingInfluences;
    std::vector<CoreModel*> models;  // sorted by file name without regard to case; owned
};

extern CoreModelCache* coreModelCache;  // made by the game's start-up, ended by its shutdown

// The material flags word of a description or text-mesh material: factors one and zero by default.
inline constexpr uint32_t kDefaultModelMaterialFlags = (2u << 20) | (1u << 16);
