// Sub-mesh settings: frames and their times, masks, stepping, colours, copies, average colours and named
// sets.

#include <gtest/gtest.h>

#include <set>

#include "ParconText.h"
#include "foundation/FileStream.h"
#include "foundation/Random.h"
#include "graphics/TextureCache.h"
#include "models/SubMeshSettings.h"
#include "support/CapturedLog.h"
#include "support/Mdl2Writer.h"

namespace {

// Checks the settings of a single sub-mesh, then the set that holds one record per mesh, then the
// named sets applied over such a set. Definitions come from text: LoadParams parses one list and
// loads it into a record, while the set tests give cursors to LoadEntry or LoadSet. Time enters
// through Advance on a record or Update on a set, and Update also copies the current texture,
// offset and colour into the arrays for drawing. Textures are compared as entries of the shared
// texture cache, which counts references.
void LoadParams(SubmeshParams& params, const std::string& text) {
    ParconText parcon;
    ParconCursor cursor(parcon.Parse(text));
    params.Load(cursor);
}

bool HasTexture(const SubmeshParams& params, int frame, const char* name) {
    TextureEntry* entry = textureCache.Get(0, name);
    bool same = params.frames[frame] == entry;
    // Get took a reference for this check, so it is given back here; the record keeps its own.
    textureCache.Release(entry);
    return same;
}

}  // namespace

TEST(SubmeshParams, FrameTimesTakeTheRateWhereverItStands) {
    SubmeshParams params;
    LoadParams(params, "(s (frame a.tga) (frame b.tga 0.3) (frameRate 10))");
    ASSERT_EQ(params.frameTimes.size(), 2u);
    // Frame a has no time of its own and takes 1 / 10 from the rate, although the rate stands
    // after it. Frame b keeps its 0.3.
    EXPECT_FLOAT_EQ(params.frameTimes[0], 0.1f);
    EXPECT_FLOAT_EQ(params.frameTimes[1], 0.3f);
    EXPECT_TRUE(HasTexture(params, 1, "b.tga"));
    // Loading again replaces the earlier frames. Without a rate, frame a gets the default 0.05;
    // frame b's 0 is overridden by the entry for index 1, and index 7, beyond the frames, is
    // ignored.
    LoadParams(params, "(s (frame a.tga) (frame b.tga 0) (frameTime 1 0.2) (frameTime 7 1))");
    EXPECT_FLOAT_EQ(params.frameTimes[0], 0.05f);
    EXPECT_FLOAT_EQ(params.frameTimes[1], 0.2f);
}

TEST(SubmeshParams, MasksNameNumberedFrames) {
    // One number after the mask is a count from 0, two are the first and last frame inclusive, and
    // none gives frame 0 alone. A last frame below the first gives no frames.
    struct Case {
        const char* list;
        std::vector<const char*> names;
    } cases[] = {
        {"(s (fileNameMask w%02d 3))", {"w00", "w01", "w02"}},
        {"(s (fileNameMask w%02d 2 4))", {"w02", "w03", "w04"}},
        {"(s (fileNameMask w%02d))", {"w00"}},
        {"(s (fileNameMask w%s 2))", {"w%s", "w%s"}},  // not a number mask: the text as it stands
        {"(s (fileNameMask w%d 5 4))", {}},
    };
    CapturedLog log;
    for (const Case& c : cases) {
        SubmeshParams params;
        LoadParams(params, c.list);
        ASSERT_EQ(params.frames.size(), c.names.size()) << c.list;
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_TRUE(HasTexture(params, static_cast<int>(i), c.names[i])) << c.list;
    }
    SubmeshParams many;
    // The range asks for two billion frames; the loader has to stop at its limit.
    LoadParams(many, "(s (fileNameMask w%d 0 2000000000))");
    EXPECT_EQ(many.frames.size(), static_cast<size_t>(kMaxNumberedFrames));
}

TEST(SubmeshParams, AdvanceStepsThroughFramesAndScrolls) {
    SubmeshParams params;
    LoadParams(params, "(s (frame a) (frame b) (frame c) (frameRate 10) (moveU 2) (moveV -1))");
    // 0.25 s covers two frames of 0.1 and leaves 0.05 on the clock. The offsets move by speed
    // times time: 2 * 0.25 and -1 * 0.25.
    params.Advance(0.25f);
    EXPECT_EQ(params.frame, 2);
    EXPECT_NEAR(params.frameClock, 0.05f, 1e-5);
    EXPECT_FLOAT_EQ(params.offsetU, 0.5f);
    EXPECT_FLOAT_EQ(params.offsetV, -0.25f);
    EXPECT_TRUE(params.CurrentTexture() == params.frames[2]);
    // The clock goes from 0.05 to 0.15, which passes the last frame's 0.1 and wraps to frame 0.
    params.Advance(0.1f);
    EXPECT_EQ(params.frame, 0);

    // Times of 0 or less cannot stall the stepping, and a huge step ends.
    LoadParams(params, "(s (frame a -5) (frame b) (frameRate -2))");
    EXPECT_GE(params.frameTimes[0], kMinSubmeshFrameTime);
    EXPECT_GE(params.frameTimes[1], kMinSubmeshFrameTime);
    // Taking a small frame time from 1e30 leaves a float unchanged, so stepping by subtraction
    // alone would not finish.
    params.Advance(1e30f);
    EXPECT_LT(params.frame, 2);
}

TEST(SubmeshParams, ColoursAndSwitches) {
    SubmeshParams params;
    LoadParams(params, "(s (color 1 0 0) (noShadow 1) (noTLight 0) (averageColor 1) (waterColor 1))");
    // Three components leave alpha at full, FF.
    EXPECT_EQ(params.color, 0xFFFF0000u);
    EXPECT_TRUE(params.noShadow);
    EXPECT_FALSE(params.noTLight);
    EXPECT_TRUE(params.averageColor);
    LoadParams(params, "(s (color 0 0 1 0.5))");
    // Half alpha is 127.5 and is cut down to 7F. The reload also drops noShadow, which this text
    // does not name.
    EXPECT_EQ(params.color, 0x7F0000FFu);
    EXPECT_FALSE(params.noShadow);
    LoadParams(params, "(s (color 0 1 0 (x)))");
    // A list in the place of alpha counts as 0, unlike an absent alpha, which is full.
    EXPECT_EQ(params.color, 0x0000FF00u);
}

TEST(SubmeshParams, CopiesStartWhereTheRecordStandsUnlessRandom) {
    SubmeshParams params;
    LoadParams(params, "(s (frame a) (frame b) (frame c) (frame d) (frame e) (frame f) (frame g) (frame h))");
    params.frame = 3;
    params.frameClock = 0.02f;
    SubmeshParams copy;
    copy.CopyFrom(params);
    EXPECT_EQ(copy.frame, 3);
    EXPECT_FLOAT_EQ(copy.frameClock, 0.02f);
    EXPECT_EQ(copy.frames, params.frames);
    params.randomStart = true;
    // A fixed seed makes the sequence of random starts repeatable. Twenty copies over eight frames
    // must then show more than one start.
    SeedRand(7);
    std::set<int> starts;
    for (int k = 0; k < 20; ++k) {
        copy.CopyFrom(params);
        EXPECT_FLOAT_EQ(copy.frameClock, 0);
        starts.insert(copy.frame);
    }
    EXPECT_GT(starts.size(), 1u);
}

TEST(SubmeshSet, AverageColoursFlagsAndNames) {
    SubmeshSet set;
    set.Init(2);
    ParconText parcon;
    ParconCursor cursor(parcon.Parse("(s (averageColor 1) (noShadow 1))"));
    EXPECT_TRUE(set.LoadEntry(1, cursor));
    // Parsing again replaces the tree the first cursor stood in, so entry 1 has to be loaded
    // before this. Index 2 is outside a set of two and is refused.
    ParconCursor again(parcon.Parse("(s (noShadow 1))"));
    EXPECT_FALSE(set.LoadEntry(2, again));
    // The flag array is a copy of the entries' switches and stays stale until RefreshFlags runs.
    EXPECT_EQ(set.noShadowFlags[1], 0);
    set.RefreshFlags();
    EXPECT_EQ(set.noShadowFlags[1], 1);

    BakedColours colours{{0xFF000000, 0xFF0000FF}, {0xFF000000, 0xFF0000FF}};
    set.ApplyAverageColour(&colours, {8, 8});
    // Mesh 1 asks for averaging: blue 00 and FF give 255 / 2 = 127, or 7F, for both vertices. Mesh
    // 0 does not ask and keeps its colours.
    EXPECT_EQ(colours[1], (std::vector<uint32_t>{0xFF00007F, 0xFF00007F}));
    EXPECT_EQ(colours[0][1], 0xFF0000FFu);
    set.ApplyAverageColour(&colours, {8, 4000});  // a size beyond the colours stops at them

    set.entries[0]->name = "Glass.tga";
    EXPECT_EQ(set.FindByName("glass.TGA"), 0);
    EXPECT_EQ(set.FindByName(nullptr), -1);

    set.Update(0.1f, nullptr);
    SubmeshSet copy;
    copy.CopyFrom(set);
    EXPECT_EQ(copy.count, 2);
    EXPECT_EQ(copy.noShadowFlags[1], 1);
    EXPECT_TRUE(copy.entries[1]->averageColor);
}

TEST(SubmeshSet, UpdateFillsTheDrawingArrays) {
    SubmeshSet set;
    set.Init(1);
    ParconText parcon;
    ParconCursor cursor(parcon.Parse("(s (frame a) (frame b) (frameRate 10) (moveU 1) (color 0 1 0) (waterColor 1))"));
    set.LoadEntry(0, cursor);
    set.Update(0.15f, nullptr);
    EXPECT_EQ(set.textures[0], set.entries[0]->frames[1]);
    // 0.15 s moves u by 1 * 0.15 and passes one frame of 0.1, hence frame 1 above.
    EXPECT_FLOAT_EQ(set.uvOffsets[0].u, 0.15f);
    EXPECT_EQ(set.colours[0], 0xFF00FF00u);
    uint32_t water = 0xFF102030;
    // A step of 0 still refills the arrays. With a water colour passed in, an entry marked
    // waterColor takes it in place of its own.
    set.Update(0, &water);
    EXPECT_EQ(set.colours[0], water);
}

TEST(NamedSubmeshSets, ApplyOnlyTheListedMeshesAndKeepNamesUnique) {
    NamedSubmeshSetList list;
    ParconText parcon;
    auto load = [&](const char* text) {
        ParconCursor cursor(parcon.Parse(text));
        return list.LoadSet(cursor);
    };
    EXPECT_TRUE(load("(txr winter (subMesh 1 (color 1 1 1)) (other) (subMesh 0 (noTLight 1)))"));
    EXPECT_TRUE(load("(txr Autumn (subMesh 1 (color 1 0 0)))"));
    // Refused loads: a name that differs from a stored one in case alone, a set without
    // sub-meshes, and a list where the name should be.
    EXPECT_FALSE(load("(txr WINTER (subMesh 0 (color 1 0 0)))"));
    EXPECT_FALSE(load("(txr empty (color 1 0 0))"));
    EXPECT_FALSE(load("(txr (x) (subMesh 0))"));
    ASSERT_EQ(list.sets.size(), 2u);
    // Autumn was loaded second but stands first, so the index in the list is not the load order.
    EXPECT_EQ(list.sets[0]->name, "Autumn");

    std::unique_ptr<SubmeshSet> set;
    // An unknown name fails without creating a set; a known one creates it when the pointer is
    // null.
    EXPECT_FALSE(list.Apply(set, 2, "spring"));
    EXPECT_EQ(set, nullptr);
    ASSERT_TRUE(list.Apply(set, 2, "autumn"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->entries[1]->color, 0xFFFF0000u);
    set->entries[0]->color = 0xFF123456;
    ASSERT_TRUE(list.Apply(set, 2, "Winter"));
    EXPECT_EQ(set->entries[0]->color, 0u);  // mesh 0 is listed in winter: replaced
    EXPECT_EQ(set->noTLightFlags[0], 1);
    // The name is kept as the caller spelled it, not as the definition did.
    EXPECT_EQ(list.appliedName, "Winter");

    NamedSubmeshSetList copy;
    copy.CopyFrom(list);
    ASSERT_EQ(copy.sets.size(), 2u);
    std::unique_ptr<SubmeshSet> other;
    other = std::make_unique<SubmeshSet>();
    other->Init(2);
    other->entries[0]->color = 0xFF654321;
    copy.Apply(other, 2, "autumn");
    EXPECT_EQ(other->entries[0]->color, 0xFF654321u);  // not listed: kept
}

TEST(SubmeshSet, FillSubmeshNamesFollowsTheChain) {
    using namespace mdl2test;
    std::string bytes = WriteMdl2({Rectangle("first.tga", 0, 0, 1, 1), Rectangle("dir\\second.tga", 0, 0, 1, 1)});
    FileStream stream;
    stream.OpenMemory(bytes.data(), static_cast<int>(bytes.size()));
    Mdl2Model model;
    ASSERT_TRUE(model.Read(&stream));
    SubmeshSet set;
    EXPECT_EQ(model.FillSubmeshNames(&set), 2);
    // The chain starts with the mesh written last, so the names come in reverse order. The folder
    // is cut from the name.
    EXPECT_EQ(set.entries[0]->name, "second.tga");
    EXPECT_EQ(set.entries[1]->name, "first.tga");
}
