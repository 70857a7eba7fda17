// Extended-model definitions read without a location: variants and their keys, the discard rules, the
// weighted windows, sub-mesh and morph lists, and the shared registry. Applying variants to location
// models is tested with the location objects.

#include <gtest/gtest.h>

#include "ParconText.h"
#include "models/ExtendedModel.h"
#include "models/ModelCache.h"
#include "support/FuzzSeeds.h"
#include "support/Mdl2Writer.h"
#include "support/ScratchDirectory.h"

using namespace mdl2test;

namespace {

// Parses definition text into ExtModelDef objects and checks the variants that come out, with null
// passed wherever a location could be given. SetUp writes the small models that the texts refer
// to, and most tests then go through Define, which keeps a single definition alive at a time. The
// registry test instead fetches shared definitions by file name, and TearDown frees those so that
// one test never sees another's.
class ExtModelDefTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScratchDirectory::Write("m/tree.mdl",
                                WriteMdl2({Rectangle("bark.tga", 0, 0, 1, 1), Rectangle("leaves.tga", 0, 0, 1, 2)}));
        ScratchDirectory::Write("m/sway0.mdl",
                                WriteMdl2({Rectangle("bark.tga", 0, 0, 1, 1), Rectangle("leaves.tga", 0, 0, 1, 2)}));
        // Has the same two meshes as sway0, with only the second rectangle sized differently, so
        // the two can serve as frames of one morph animation.
        ScratchDirectory::Write("m/sway1.mdl",
                                WriteMdl2({Rectangle("bark.tga", 0, 0, 1, 1), Rectangle("leaves.tga", 0, 0, 2, 2)}));
    }
    void TearDown() override { FreeExtModelDefs(); }

    // The reference is good only until the next call, which destroys the definition it replaces.
    // The parsed text is local and gone on return, so tests see just what LoadFrom kept.
    ExtModelDef& Define(const std::string& text) {
        def = std::make_unique<ExtModelDef>();
        ParconText parcon;
        parcon.Parse(text);
        def->LoadFrom(parcon.Root(), nullptr);
        return *def;
    }

    ScratchDirectory scratch;
    std::unique_ptr<ExtModelDef> def;
};

TEST_F(ExtModelDefTest, VariantsTakeTheirKeysAndDefaults) {
    ExtModelDef& d = Define(
        "(mdl (fileName m\\tree.mdl) (size 2) (sizePartition 80 120) (changeDir 1) (fillType circle 3.5)"
        "  (placeOnVertex main) (placeOnVertex edge) (acceptOnPath HERO npc) (exceptOnPath NPC) (exceptOnPath ENEMY)"
        "  (vMoveSpeed 2) (vMoveDist 1 3) (vMoveType down) (shadowTolerance 2) (shadowFromBox 1)"
        "  (mapColor 1 0 0 1) (mapTexture icons\\tree) (clearPath 0) (unknown 5) word)"
        "(other (fileName m\\tree.mdl))"
        "(mdl (fileName m\\tree.mdl) (fillType model 2) (fillType square 9) (placeOnVertex all) (_maxForceAlpha vhi)"
        "  (_maxForceAlpha other) (autoSize 1))");
    // Only mdl lists make variants: the "other" list is passed over, and so are the unknown key
    // and the bare word inside the first one.
    ASSERT_EQ(d.variants.size(), 2u);
    const ExtModelVariant& v = *d.variants[0];
    EXPECT_EQ(v.fileName, "m\\tree.mdl");
    EXPECT_FLOAT_EQ(v.size, 2);
    EXPECT_EQ(v.sizeMin, 80);
    EXPECT_EQ(v.sizeMax, 120);
    EXPECT_TRUE(v.changeDir);
    EXPECT_EQ(v.fillType, 1);
    EXPECT_FLOAT_EQ(v.fillValue, 3.5f);
    // Repeated keys add up instead of replacing each other: main and edge together give 5, while
    // "all" on the second variant gives 7.
    EXPECT_EQ(v.placeOnVertex, 5);
    // Two bits, 0x1000 and 0x400. The default 0x200, seen on the second variant, is not among them
    // once path keys are given.
    EXPECT_EQ(v.pathKinds, 0x1400);
    // A single number fills both ends of the range, so (vMoveSpeed 2) means 2 to 2, while
    // (vMoveDist 1 3) sets them apart.
    EXPECT_FLOAT_EQ(v.vMoveSpeedMin, 2);
    EXPECT_FLOAT_EQ(v.vMoveSpeedMax, 2);
    EXPECT_FLOAT_EQ(v.vMoveDistMin, 1);
    EXPECT_FLOAT_EQ(v.vMoveDistMax, 3);
    EXPECT_EQ(v.vMoveType, 1);
    EXPECT_FLOAT_EQ(v.shadowTolerance, 2);
    EXPECT_TRUE(v.shadowFromBox);
    EXPECT_TRUE(v.lightDir);
    // The components are given as red, green, blue, alpha from 0 to 1 and packed with alpha in the
    // top byte.
    EXPECT_EQ(v.mapColor, 0xFFFF0000u);
    EXPECT_EQ(v.mapTexture, "icons\\tree");
    EXPECT_FALSE(v.clearPath);
    EXPECT_TRUE(v.removeOutOfTrn);

    const ExtModelVariant& w = *d.variants[1];
    EXPECT_EQ(w.fillType, 2);
    // The value comes from (fillType model 2); the later (fillType square 9) does not replace it.
    EXPECT_FLOAT_EQ(w.fillValue, 2);
    EXPECT_EQ(w.placeOnVertex, 7);
    EXPECT_EQ(w.maxForceAlpha, 0xFF);  // "vhi" needs a location; the unknown word gives 0xFF
    EXPECT_TRUE(w.autoSize);
    EXPECT_FLOAT_EQ(w.size, 12);  // no location to size it from
    EXPECT_EQ(w.vMoveType, 0);
    EXPECT_FLOAT_EQ(w.shadowTolerance, 0.1f);
    EXPECT_EQ(w.pathKinds, 0x200);
    // Neither variant names a probability, so each counts with the default of 100.
    EXPECT_EQ(d.totalProbability, 200);
}

// The first four fall out in turn for a minimum size above the maximum, a probability of zero, a
// size of zero and a missing file name.
TEST_F(ExtModelDefTest, VariantsAreDiscardedWithoutAModelOrWithBadNumbers) {
    ExtModelDef& d = Define(
        "(mdl (fileName m\\tree.mdl) (sizePartition 120 80))"
        "(mdl (fileName m\\tree.mdl) (probability 0))"
        "(mdl (fileName m\\tree.mdl) (size 0))"
        "(mdl (size 3))"
        "(mdl (fileName m\\tree.mdl) (probability 2147483647))"
        "(mdl (fileName m\\tree.mdl) (probability 2147483647))");
    ASSERT_EQ(d.variants.size(), 1u);  // the second huge one would overflow the windows
    // The refused variant adds nothing, so the total stays at the largest 32-bit int.
    EXPECT_EQ(d.totalProbability, 2147483647);
}

// Windows start at 1 and include their upper end: 1 to 100, 101 to 150 and 151 to 200. The model
// files named here are never written, which shows that a variant needs a file name to be kept, not
// a readable model.
TEST_F(ExtModelDefTest, WindowsFollowTheProbabilities) {
    ExtModelDef& d = Define(
        "(mdl (fileName a.mdl) (probability 100)) (mdl (fileName b.mdl) (probability 50))"
        "(mdl (fileName c.mdl) (probability 50))");
    EXPECT_EQ(d.totalProbability, 200);
    struct Case {
        int r;
        int variant;
    } cases[] = {{1, 0}, {100, 0}, {101, 1}, {150, 1}, {151, 2}, {200, 2}};
    for (const Case& c : cases) EXPECT_EQ(d.VariantIndex(d.VariantAt(c.r)), c.variant) << c.r;
    // One past the total belongs to no window, and the null that results maps to index -1 below.
    EXPECT_EQ(d.VariantAt(201), nullptr);
    EXPECT_EQ(d.VariantIndex(nullptr), -1);
}

// Keys take effect in the order written. In the first variant subMesh comes before fileName, so
// there are no meshes yet to match it against and it is dropped.
TEST_F(ExtModelDefTest, SubMeshListsNeedTheModelFirst) {
    ExtModelDef& d = Define(
        "(mdl (subMesh 0 (color 1 0 0)) (fileName m\\tree.mdl))"
        "(mdl (fileName m\\tree.mdl) (subMesh nothing (color 1 0 0)) (subMesh 9 (color 1 0 0)))"
        "(mdl (fileName m\\tree.mdl) (subMesh LEAVES.tga (noShadow 1)) (subMesh 1 (color 0 0 1))"
        "  (txr winter (subMesh 0 (color 1 1 1))) (actTxr winter))");
    ASSERT_EQ(d.variants.size(), 3u);
    EXPECT_FALSE(d.variants[0]->hasSubmeshSettings);
    EXPECT_FALSE(d.variants[1]->hasSubmeshSettings);
    // The set is sized from the two meshes of the model even though neither entry matched: no mesh
    // is called "nothing", and index 9 is out of range.
    EXPECT_EQ(d.variants[1]->submeshSet.count, 2);
    const ExtModelVariant& v = *d.variants[2];
    ASSERT_TRUE(v.hasSubmeshSettings);
    // The chain runs leaves, bark: "LEAVES.tga" is mesh 0.
    EXPECT_EQ(v.submeshSet.noShadowFlags[0], 1);
    // Index 1 is bark. A colour of three components gets full alpha.
    EXPECT_EQ(v.submeshSet.entries[1]->color, 0xFF0000FFu);
    // Named sets are found in any letter case, whereas actTxr keeps its text as written.
    ASSERT_NE(v.namedSets.Find("WINTER"), nullptr);
    EXPECT_EQ(v.actTxr, "winter");
}

// Names are ordered without regard to case. Idle goes before sway, and the later idle, equal to
// Idle, goes in front of it. The animation called broken has a single frame and is left out, so
// three of the four remain.
TEST_F(ExtModelDefTest, MorphListsAreSortedByName) {
    ExtModelDef& d = Define(
        "(mdl (fileName m\\tree.mdl)"
        "  (anim (name sway) (frames m\\sway%d.mdl 2) (frameRate 5))"
        "  (anim (name Idle) (frame m\\sway0.mdl) (frame m\\sway1.mdl))"
        "  (anim (name broken) (frame m\\sway0.mdl))"
        "  (anim (name idle) (frame m\\sway1.mdl) (frame m\\sway0.mdl)))");
    const auto& anims = d.variants[0]->morphAnims;
    ASSERT_EQ(anims.size(), 3u);
    EXPECT_EQ(anims[0]->name, "idle");  // an equal name goes before the one there
    EXPECT_EQ(anims[1]->name, "Idle");
    EXPECT_EQ(anims[2]->name, "sway");
}

TEST_F(ExtModelDefTest, TheRegistrySharesDefinitionsWithoutCase) {
    ScratchDirectory::Write("defs/tree.txt", "(mdl (fileName m\\tree.mdl))");
    ExtModelDef* first = GetExtModelDef("defs\\tree.txt", nullptr);
    EXPECT_EQ(GetExtModelDef("DEFS\\Tree.TXT", nullptr), first);
    EXPECT_EQ(first->variants.size(), 1u);
    // A missing file still gives an empty definition, and it is registered like the other, hence
    // the count of 2 below.
    ExtModelDef* missing = GetExtModelDef("defs\\none.txt", nullptr);
    EXPECT_TRUE(missing->variants.empty());
    EXPECT_EQ(missing->NewModel(nullptr), nullptr);
    EXPECT_EQ(ExtModelDefCount(), 2);
    // Set by hand so that the two releases below can be followed: the first leaves one use and
    // keeps the definition, the second removes it, after which the pointer must not be used.
    first->useCount = 2;
    ReleaseExtModelDef(first);
    EXPECT_EQ(ExtModelDefCount(), 2);
    ReleaseExtModelDef(first);
    EXPECT_EQ(ExtModelDefCount(), 1);
    // Not in the registry, so releasing it must leave the count alone; it also lives on the stack
    // and may not be deleted.
    ExtModelDef stray;
    ReleaseExtModelDef(&stray);
    EXPECT_EQ(ExtModelDefCount(), 1);
}

using ExtModelDefFuzzSeeds = ExtModelDefTest;

TEST_F(ExtModelDefFuzzSeeds, DefinitionsTheReaderTakes) {
    std::vector<std::string> seeds = {
        "(mdl (fileName m\\tree.mdl) (probability 3) (sizePartition 50 150) (subMesh 0 (frame a.tga) (moveU 1))"
        " (txr snow (subMesh 1 (color 1 1 1))) (actTxr snow) (acceptOnPath HERO) (vMoveDist 1 2))",
        "(mdl (fileName m\\tree.mdl) (anim (name idle) (frames m\\sway%d.mdl 2) (frameRate 4)))",
    };
    // Checks that each seed really yields a variant before it is written out, so the fuzzer starts
    // from input that gets past the discard rules.
    for (const std::string& seed : seeds) EXPECT_EQ(Define(seed).variants.size(), 1u);
    WriteFuzzSeeds("ExtModelDefFuzz", seeds);
}

}  // namespace
