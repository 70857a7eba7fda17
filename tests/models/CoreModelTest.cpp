// Core models: sharing through the cache, texture names, the animation-name index and its picks.
#include <set>

#include "ModelFixtures.h"
#include "anim/AnimCoreModel.h"
#include "foundation/Random.h"
#include "graphics/BlendMode.h"
#include "graphics/TextureCache.h"

namespace {

using modeltest::ModelTest;

// Covers core models from two sides. The ModelTest cases write model files to disk, create
// instances from them and then look at what the model cache and the texture cache hold. The other
// cases mostly build a CoreModel directly in memory and ask it for animations by name, code,
// number range or weight. FindTexture gives back a borrowed entry of the global texture cache, or
// null; it compares names exactly, so letter case or a file extension left in the name makes it
// miss.
const TextureEntry* FindTexture(const char* name) {
    for (int i = 0; i < textureCache.entries.count; ++i) {
        const auto* entry = static_cast<const TextureEntry*>(textureCache.entries[i]);
        if (std::string(entry->name) == name) return entry;
    }
    return nullptr;
}

TEST_F(ModelTest, CoreModelsAreSharedByNameInAnyCaseCountedAndReloadedAfterTheLastRelease) {
    WriteChainModel();
    ModelInstance* a = Create("m\\chain.mdl");
    ModelInstance* b = Create("M\\CHAIN.MDL");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->coreModel, b->coreModel);
    EXPECT_EQ(a->coreModel->refCount, 2);
    ASSERT_EQ(cache.models.size(), 1u);
    // The texture of the quad's material is asked for beside the description.
    const TextureEntry* texture = FindTexture("m\\skin");
    ASSERT_NE(texture, nullptr);
    // The count is one although two instances exist: the texture is held once for the shared core
    // model, not once for each instance.
    EXPECT_EQ(texture->refCount, 1);
    Destroy(a);
    EXPECT_EQ(cache.models.size(), 1u);
    Destroy(b);
    EXPECT_TRUE(cache.models.empty());
    // Looked up by name again because the entry found earlier must not be read once its last user
    // is gone.
    EXPECT_EQ(FindTexture("m\\skin"), nullptr);
    // The description is read again: a changed file shows.
    WriteChainModel("(scale 3)\n");
    ModelInstance* c = Create("m\\chain.mdl");
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->coreModel->scale, 3.0f);
    EXPECT_EQ(c->coreModel->refCount, 1);
}

// A bare map name takes the folder of the description, and a map name with a folder is used as it
// stands. The extension is dropped in both: "skin.tga" beside data\m\hero.mdl becomes
// "data\m\skin", while "tex\skin.tga" becomes "tex\skin".
TEST_F(ModelTest, TextureNamesComeFromTheMapNameAndTheDescriptionsFolder) {
    const struct {
        const char* map;
        const char* texture;
    } cases[] = {{"skin.tga", "data\\m\\skin"}, {"tex\\skin.tga", "tex\\skin"}, {"plain", "data\\m\\plain"}};
    for (const auto& c : cases) {
        Write("data/m/hero.raw.skl", modeltest::SkeletonList("B", {modeltest::RawBoneText{}}));
        Write("data/m/hero.raw.msh",
              "SubMeshCount 1\n" + modeltest::QuadSubmesh(0, 0, std::string("\"") + c.map + "\" x"));
        Write("data/m/hero.mdl", "(skeleton hero.raw.skl)\n(mesh hero.raw.msh)\n");
        ModelInstance* instance = Create("data\\m\\hero.mdl");
        ASSERT_NE(instance, nullptr);
        EXPECT_NE(FindTexture(c.texture), nullptr) << c.map;
        // Each pass rewrites the same file names, so the instance has to go before the next one;
        // otherwise Create would share the cached core model and its old texture.
        Destroy(instance);
    }
}

TEST_F(ModelTest, ADescriptionWithoutSkeletonMakesNoInstanceAndIsNotCached) {
    Write("m/empty.mdl", "(scale 2)\n");
    EXPECT_EQ(Create("m\\empty.mdl"), nullptr);
    EXPECT_TRUE(cache.models.empty());
    EXPECT_TRUE(ConsoleHas("has no usable skeleton"));
}

// Uses a cache of its own instead of the fixture's, since the test shuts it down while an instance
// is still alive.
TEST(ModelShutdown, InstancesAliveAtShutdownAreAnAssertionNotAFreedModel) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("m/chain.raw.skl", modeltest::SkeletonList("Body", {modeltest::RawBoneText{}}));
    ScratchDirectory::Write("m/chain.mdl", "(skeleton chain.raw.skl)\n");
    CoreModelCache local;
    local.Init();
    CoreModelCache* previous = coreModelCache;
    coreModelCache = &local;
    ModelInstance* instance = local.CreateModelInstance("m\\chain.mdl");
    ASSERT_NE(instance, nullptr);
    std::string message;
    // If nothing is thrown, message stays empty and the search below fails the test.
    try {
        local.Shutdown();
    } catch (const Exception& e) {
        message = e.message;
    }
    EXPECT_NE(message.find("refCount == 0"), std::string::npos);
    // The instance still holds a live model; released first, shutdown is clean.
    delete instance;
    // Deleting the last instance already emptied the cache, so the second Shutdown has no counted
    // model to object to.
    EXPECT_TRUE(local.models.empty());
    local.Shutdown();
    // The local cache dies with this scope, so the global pointer must be back on the previous one
    // by then.
    coreModelCache = previous;
}

// The core model owns the animation; the returned pointer is taken before the move and stays good
// as long as the core does. Both steps are needed: the list serves GetAnim and the name index
// serves FindAnim.
ModelAnim* AddAnim(CoreModel* core, const char* name, int32_t weight = 100) {
    auto anim = std::make_unique<ModelAnim>();
    anim->name = name;
    anim->weight = weight;
    ModelAnim* p = anim.get();
    core->anims.push_back(std::move(anim));
    core->IndexAnimName(p, weight);
    return p;
}

// The first character lands in the lowest byte: "AB" gives 0x41 | 0x42 << 8 = 0x4241.
int32_t Code(const char* text) { return PackAnimCode(text, std::strlen(text)); }

TEST(AnimNameIndex, NamesSplitIntoGroupCodesAndNumber) {
    CoreModel core("x");
    AddAnim(&core, "walk");
    AddAnim(&core, "attack.SWRD.ANGR.2");
    AddAnim(&core, "run.LONGCODE");
    ASSERT_EQ(core.nameIndex.size(), 3u);
    // Groups are kept in name order, not in the order they were added: attack, run, walk, although
    // walk came first.
    const CoreModel::GroupNode& attack = core.nameIndex[0];
    EXPECT_EQ(attack.name, "attack");
    EXPECT_EQ(attack.codes[0].code, Code("SWRD"));
    EXPECT_EQ(attack.codes[0].codes[0].code, Code("ANGR"));
    EXPECT_EQ(attack.codes[0].codes[0].variants[0].number, 2);
    EXPECT_EQ(core.nameIndex[1].codes[0].code, Code("LONG"));  // codes keep four characters
    const CoreModel::GroupNode& walk = core.nameIndex[2];
    // Parts missing from a name count as zero, so plain "walk" is filed under codes 0 and 0 with
    // number 0.
    EXPECT_EQ(walk.codes[0].code, 0);
    EXPECT_EQ(walk.codes[0].codes[0].code, 0);
    EXPECT_EQ(walk.codes[0].codes[0].variants[0].number, 0);
    EXPECT_EQ(Code("AB"), 'A' | 'B' << 8);
}

TEST(AnimNameIndex, FindAnimFallsBackToCodeZeroAndHonoursRangesAndWeights) {
    CoreModel core("x");
    ModelAnim* any = AddAnim(&core, "hit");
    ModelAnim* sword = AddAnim(&core, "hit.SWRD");
    AddAnim(&core, "cast.FIRE");
    const struct {
        const char* group;
        const char* code1;
        ModelAnim* expected;
    } cases[] = {{"HIT", "SWRD", sword}, {"hit", "AXE", any}, {"cast", "ICE", nullptr}, {"none", "", nullptr}};
    // Group names match in any case. AXE has no entry under hit, so the animation with code zero
    // is taken; cast holds only FIRE and no code zero, so ICE finds nothing.
    for (const auto& c : cases) EXPECT_EQ(core.FindAnim(c.group, Code(c.code1), 0, -1, -1), c.expected) << c.code1;

    // The empty parts between the dots leave both codes at zero, and the last part is the variant
    // number.
    ModelAnim* v1 = AddAnim(&core, "jump...1");
    ModelAnim* v4 = AddAnim(&core, "jump...4");
    ModelAnim* v9 = AddAnim(&core, "jump...9");
    std::set<ModelAnim*> picked;
    // Both ends of the range count, so 2 to 9 admits variants 4 and 9 but not 1. With equal
    // weights, 400 draws make missing either one practically impossible.
    for (int i = 0; i < 400; ++i) picked.insert(core.FindAnim("jump", 0, 0, 2, 9));
    EXPECT_EQ(picked, (std::set<ModelAnim*>{v4, v9}));
    EXPECT_EQ(core.FindAnim("jump", 0, 0, 20, 30), v1);  // nothing in range: the first variant

    AddAnim(&core, "zero...1", 0);
    ModelAnim* z2 = AddAnim(&core, "zero...2", 0);
    (void)z2;
    // Only variant 2 lies in the range, but its weight of zero means it cannot be drawn, so the
    // first variant is returned here too.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(core.FindAnim("zero", 0, 0, 2, 2)->name, "zero...1");

    // The same full name again replaces the indexed animation; both stay in the list.
    ModelAnim* again = AddAnim(&core, "hit.SWRD");
    EXPECT_EQ(core.FindAnim("hit", Code("SWRD"), 0, -1, -1), again);
    // GetAnim finds the earlier of the two equal names, while FindAnim above gives the later one.
    // Unlike FindAnim, it minds letter case.
    EXPECT_EQ(core.GetAnim("hit.SWRD"), sword);
    EXPECT_EQ(core.GetAnim("HIT.SWRD"), nullptr);
}

TEST(AnimGroups, MembersArePickedByWeightAndGroupsByExactName) {
    CoreModel core("x");
    ModelAnim* a = AddAnim(&core, "a");
    ModelAnim* b = AddAnim(&core, "b");
    auto group = std::make_unique<AnimGroup>();
    group->name = "idle";
    group->members = {{a, 1, 2.5f}, {b, 3, 5.0f}};
    // Has to equal the sum of the member weights, 1 + 3; b is then expected in 3 of 4 draws.
    group->totalWeight = 4;
    core.groups.push_back(std::move(group));
    // A fixed seed makes the draws repeatable, so the tolerance below cannot fail by chance from
    // run to run.
    SeedRand(7);
    int counts[2] = {0, 0};
    for (int i = 0; i < 4000; ++i) {
        float factor = 0;
        const AnimGroup* slot = nullptr;
        ModelAnim* pick = core.PickFromGroup("idle", &slot, &factor);
        EXPECT_EQ(slot, nullptr);  // a slot that held null on entry is left alone
        ASSERT_TRUE(pick == a || pick == b);
        ++counts[pick == b];
        EXPECT_FLOAT_EQ(factor, pick == a ? 2.5f : 5.0f);
    }
    EXPECT_NEAR(counts[1] / 4000.0, 0.75, 0.05);
    // Any non-null start value other than the group itself will do; it is only compared, never
    // followed. It shows that the call overwrites a slot that was not null. The factor pointer may
    // be null.
    const AnimGroup* slot = core.groups[0].get() + 1;
    core.PickFromGroup("idle", &slot, nullptr);
    EXPECT_EQ(slot, core.groups[0].get());
    EXPECT_EQ(core.PickFromGroup("IDLE", nullptr, nullptr), nullptr);
}

TEST(BlendModeFromName, NamesInAnyCase) {
    EXPECT_EQ(BlendModeFromName("SRC_ALPHA"), 5);
    EXPECT_EQ(BlendModeFromName("zero"), 1);
    EXPECT_EQ(BlendModeFromName("src_alpha_saturate"), 11);
    // An unknown name gives this large value, which cannot be confused with the small numbers of
    // the known modes.
    EXPECT_EQ(BlendModeFromName("half"), 0x7FFFFFFF);
}

}  // namespace
