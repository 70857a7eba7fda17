// The terrain effects that carry a placed model: the animated model (its definition, scale steps, fade
// alpha, copies and baked light; with the extended models, the collide flag that lists it for missiles) and
// the torch (its flame's frames, size, colour, update gate and copies, and the flame drawn on the real
// device).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/FileStream.h"
#include "foundation/FrameClock.h"
#include "graphics/Projection.h"
#include "location_objects/ModelState.h"
#include "location_objects/PlacedObjectTest.h"
#include "location_objects/terrain_effects/TeMdlAnim.h"
#include "location_objects/terrain_effects/Torch.h"
#include "models/ExtendedModel.h"
#include "support/DrawFixture.h"
#include "support/ImageFixtures.h"
#include "support/VectorMatch.h"

namespace {

// Fixture for the tests that load a placed model from a definition. Each test writes its own
// definition through Loaded, and the square model written here stands beside the post wherever a
// second, different model is needed.
class ModelEffectsTest : public PlacedObjectTest {
protected:
    void SetUp() override {
        PlacedObjectTest::SetUp();
        // A square of one mesh: its baked light does not fit the post's two.
        ScratchDirectory::Write("m/sq.mdl", mdl2test::WriteMdl2({mdl2test::Rectangle("sq.tga", 0, 0, 4, 4)}));
    }
    // The frame clock and the extended model definitions are global, so a time set or a definition
    // loaded by one test would otherwise reach the next.
    void TearDown() override {
        frameClock = FrameClock{};
        PlacedObjectTest::TearDown();
        FreeExtModelDefs();
    }
    // Every call rewrites the same te/def.txt, so the text only has to last until Load returns.
    // The location is set before Load because a definition can take values from it, such as the
    // "lo" alpha. The caller owns the result.
    template <class T>
    std::unique_ptr<T> Loaded(const std::string& definition) {
        ScratchDirectory::Write("te/def.txt", definition);
        auto effect = std::make_unique<T>();
        effect->SetLocation(&location);
        effect->Load("te\\def.txt");
        return effect;
    }
};

TEST_F(ModelEffectsTest, AnimatedModelsReadTheirDefinition) {
    struct Case {
        const char* definition;
        Vector3 scale;
        bool collide, alwaysUpdate;
        int fadeAlpha;  // -1: the location's low level
    };
    // Order and case matter in a definition. In the second entry the scale comes before the model
    // and is lost, leaving 1, 1, 1. In the last, "LO" in capitals is not recognised and the alpha
    // stays at 255.
    const Case cases[] = {
        {"(model \"m\\post.mdl\") (scale 0.8 1 1) (collide 1) (alwaysUpdate 1) (_maxForceAlpha \"lo\")",
         {0.8f, 1, 1},
         true,
         true,
         -1},
        {"(scale 3 3 3) (model \"m\\post.mdl\") (_maxForceAlpha \"hi\")",
         {1, 1, 1},
         false,
         false,
         kDefaultForceAlphaHi},
        {"(model \"m\\post.mdl\") (_maxForceAlpha \"vhi\")", {1, 1, 1}, false, false, kDefaultForceAlphaVhi},
        {"(model \"m\\post.mdl\") (_maxForceAlpha \"LO\")", {1, 1, 1}, false, false, 255},
    };
    // Set before any definition is loaded, since the effect takes the low level from the location
    // during Load. The -1 entry then expects 77.
    static_cast<LocationFileSite&>(location).SetForceAlpha(0, 77);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        auto effect = Loaded<TeMdlAnim>(c.definition);
        ASSERT_NE(effect->part.model, nullptr);
        EXPECT_TRUE(NearVector(effect->GetScale(), c.scale));
        EXPECT_EQ(effect->collide, c.collide);
        EXPECT_EQ(effect->common.alwaysUpdate, c.alwaysUpdate);
        EXPECT_EQ(effect->fadeAlpha, c.fadeAlpha < 0 ? 77 : c.fadeAlpha);
        ASSERT_NE(effect->submeshSet, nullptr);
        EXPECT_EQ(effect->submeshSet->count, 2);
        EXPECT_EQ(effect->classFlags, 0x1000u) << "no MODEL to the scripts";
        EXPECT_EQ(effect->GetCreateArgs(), "\"te\\def.txt\"");
    }
}

TEST_F(ModelEffectsTest, ObjectsThatCollideAreListedForTheMissilesWhereTheyAreFiled) {
    // Each kind of model that reads a collide flag, once with it and once without.
    struct Case {
        bool extended;     // an extended model's variant, else an animated model's definition
        const char* what;  // the definition
        Vector3 at;
        bool collides;
    };
    const Case cases[] = {
        {false, "(model \"m\\post.mdl\") (collide 1)", {-45, 0, -45}, true},
        {false, "(model \"m\\post.mdl\") (collide 0)", {-15, 0, -45}, false},
        {true, "(mdl (fileName m\\post.mdl) (collide 1))", {15, 0, -45}, true},
        {true, "(mdl (fileName m\\post.mdl))", {45, 0, -45}, false},
    };
    // Filled in the order of the cases, so made[i] belongs to cases[i]. The pointers do not own:
    // the location does once an object is added.
    std::vector<LocationObject*> made;
    for (const Case& c : cases) {
        LocationObject* object = nullptr;
        if (c.extended) {
            // Definitions are kept by name: one file each.
            const std::string name = "ext" + std::to_string(made.size()) + ".txt";
            ScratchDirectory::Write("defs/" + name, std::string(c.what) + "\n");
            auto* model = new ExtendedModel;
            model->SetLocation(&location);
            EXPECT_TRUE(model->Create(("defs\\" + name).c_str(), 0)) << c.what;
            object = model;
        } else {
            // Ownership leaves the unique_ptr here, because the location will free the object;
            // keeping it in both places would free it twice.
            object = Loaded<TeMdlAnim>(c.what).release();
        }
        object->SetPosition(c.at);
        AddPlacedObject(&location, object);  // the location frees it
        object->Refresh(0);
        made.push_back(object);
    }
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // The missiles' query: the collision list of the buckets under a box around the object.
        const Vector3 at = cases[i].at;
        ObjectBucket *first = nullptr, *last = nullptr;
        // The box reaches 1 to each side of the object and may straddle a bucket border, so the
        // answer is a range given by its two corner buckets.
        location.Grid().GetObjectBucketRange(&first, &last, at.x - 1, at.z - 1, at.x + 1, at.z + 1);
        ASSERT_TRUE(first && last);
        std::vector<SceneObject*> listed;
        // Both ends of the range are inclusive. The buckets lie row by row in one array, so a
        // bucket's index is its row times the buckets in a row, plus its column.
        for (int r = first->row; r <= last->row; ++r)
            for (int col = first->column; col <= last->column; ++col)
                location.Grid()
                    .ObjectBuckets()[static_cast<size_t>(r * location.Grid().NumObjectBucketsX() + col)]
                    ->CollectLocationObjects(listed);
        EXPECT_TRUE(InBucket(made[i], first)) << "filed all the same";
        // The lists of all buckets in the range are joined, so a count of 1 also rules out an
        // object listed twice.
        EXPECT_EQ(std::count(listed.begin(), listed.end(), made[i]), cases[i].collides ? 1 : 0);
    }
    // Nowhere else either: only the colliding ones are in any bucket's list.
    std::vector<SceneObject*> everywhere;
    for (const auto& bucket : location.Grid().ObjectBuckets()) bucket->CollectLocationObjects(everywhere);
    // The comparison includes the order: the walk over the buckets has to meet the object at x -45
    // before the one at x 15.
    EXPECT_EQ(everywhere, (std::vector<SceneObject*>{made[0], made[2]}));
}

TEST_F(ModelEffectsTest, AnimatedModelScaleStepsStopAtHalf) {
    auto effect = Loaded<TeMdlAnim>("(model \"m\\post.mdl\") (scale 0.8 1 1)");
    struct Step {
        int flags;
        Vector3 scale;
    };
    // The flags combine a direction (1 up, 2 down) with axes (4 x, 8 y, 16 z), and one step is
    // 0.5. The steps build on each other: x goes from 0.8 to 0.5 instead of 0.3 and then stays, y
    // rises to 1.5, and the last step takes y back to 1 and z to 0.5.
    const Step steps[] = {
        {2 + 4, {0.5f, 1, 1}}, {2 + 4, {0.5f, 1, 1}}, {1 + 8, {0.5f, 1.5f, 1}}, {2 + 8 + 16, {0.5f, 1, 0.5f}}};
    for (const Step& s : steps) {
        effect->EditScale(s.flags);
        EXPECT_TRUE(NearVector(effect->GetScale(), s.scale)) << s.flags;
    }
}

TEST_F(ModelEffectsTest, TheSubMeshAnimationRunsOnceAFrameThroughTheGate) {
    // The texture offset moves with the frame's time, so a time above zero is needed to tell a
    // hook that ran from one that did not.
    frameClock.actFrameTime = 0.1;
    for (int always : {0, 1}) {
        SCOPED_TRACE(always);
        auto effect = Loaded<TeMdlAnim>("(model \"m\\post.mdl\") (subMesh 1 (moveU 1)) (alwaysUpdate " +
                                        std::to_string(always) + ")");
        effect->Tick();
        const float afterTick = effect->submeshSet->uvOffsets[1].u;
        effect->TickVisible();
        const float afterBoth = effect->submeshSet->uvOffsets[1].u;
        // With alwaysUpdate the animation runs in Tick and TickVisible leaves it alone; without it
        // Tick does nothing and TickVisible does the work.
        EXPECT_EQ(afterTick != 0, always == 1);
        EXPECT_NE(afterBoth, 0) << "one of the hooks runs it";
        EXPECT_EQ(effect->submeshSet->uvOffsets[0].u, 0) << "only the sub-mesh named moves";
        if (always) {
            EXPECT_EQ(afterBoth, afterTick) << "not twice in a drawn frame";
        }
    }
}

TEST_F(ModelEffectsTest, AnimatedModelCopiesShareTheModelNotTheSubMeshes) {
    auto effect = Loaded<TeMdlAnim>("(model \"m\\post.mdl\") (scale 2 2 2) (alwaysUpdate 1) (collide 1)");
    effect->SetPosition({5, 0, 5});
    // Both alphas are moved to values of their own, so a copy that took them over would differ
    // from the fresh object below.
    effect->alpha = 90;
    effect->fadeAlpha = 120;
    std::unique_ptr<TeMdlAnim> copy(effect->Duplicate());
    const TeMdlAnim fresh;
    EXPECT_EQ(copy->alpha, fresh.alpha) << "the alphas are the copy's own";
    EXPECT_EQ(copy->fadeAlpha, fresh.fadeAlpha);
    EXPECT_EQ(copy->part.model, effect->part.model);
    ASSERT_NE(copy->submeshSet, nullptr);
    EXPECT_NE(copy->submeshSet.get(), effect->submeshSet.get());
    EXPECT_TRUE(NearVector(copy->GetScale(), Vector3{2, 2, 2}));
    EXPECT_TRUE(NearVector(copy->GetPosition(), Vector3{5, 0, 5}));
    EXPECT_TRUE(copy->common.alwaysUpdate && copy->collide);
    EXPECT_EQ(copy->GetCreateArgs(), effect->GetCreateArgs());

    // From another class nothing is taken.
    auto torch = Loaded<Torch>("(model \"m\\sq.mdl\")");
    // The torch carries the square, so if anything were taken from it the model pointer would
    // change.
    copy->CopyFromSameClass(*torch);
    EXPECT_EQ(copy->part.model, effect->part.model);
}

TEST_F(ModelEffectsTest, AnAnimatedModelKeepsOnlyTheStateOfEveryPlacedObject) {
    // Its sub-mesh animation starts afresh: a saved game keeps of it what it keeps of any placed object.
    auto effect = Loaded<TeMdlAnim>("(model \"m\\post.mdl\") (alwaysUpdate 1)");
    LocationObject& object = *effect;
    // This flag decides whether there is a record at all: with it set NewStateRecord returns one,
    // and once it is cleared below the result is null.
    object.controlPath = true;
    std::unique_ptr<S_OBJ> record = effect->NewStateRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(dynamic_cast<S_MODEL*>(record.get()), nullptr) << "a model's record";
    effect->SaveState(*record);
    EXPECT_EQ(record->savedId, effect->locationId.Value());
    object.controlPath = false;
    EXPECT_EQ(effect->NewStateRecord(), nullptr);
}

TEST_F(ModelEffectsTest, ALightBlockOfAnotherModelIsRefusedAndLitAfresh) {
    auto square = Loaded<TeMdlAnim>("(model \"m\\sq.mdl\")");
    square->part.GetWorldMatrix();
    {
        // The inner block ends the writer's life before the same file is opened for reading.
        FileStream out;
        out.Open("light.bin", 'c');
        square->SaveLighting(&out);
    }
    auto post = Loaded<TeMdlAnim>("(model \"m\\post.mdl\")");
    FileStream in;
    in.Open("light.bin", 'r');
    // The file holds the light of a one-mesh model and the post has two meshes, so the block is
    // refused. The post must still end up lit, with one entry for each of its own meshes.
    EXPECT_FALSE(post->LoadLighting(&in));
    ASSERT_NE(post->BakedLight(), nullptr) << "lit by itself instead";
    EXPECT_EQ(post->BakedLight()->size(), 2u);
}

TEST_F(ModelEffectsTest, TorchesRunEightFramesFromARandomStart) {
    std::set<int> starts;
    // One load cannot show that the start is random. With eight frames, 40 loads that all land on
    // the same one are practically impossible, so more than one distinct start is expected.
    for (int i = 0; i < 40; ++i) {
        auto torch = Loaded<Torch>("(model \"m\\post.mdl\") (fileNameMask \"fl%02d.tga\" 8)");
        ASSERT_EQ(torch->flameFrames.Count(), 8);
        for (float t : torch->flameFrames.times) EXPECT_FLOAT_EQ(t, 0.05f);
        ASSERT_GE(torch->flameFrames.current, 0);
        ASSERT_LT(torch->flameFrames.current, 8);
        starts.insert(torch->flameFrames.current);
    }
    EXPECT_GT(starts.size(), 1u);

    auto torch = Loaded<Torch>("(model \"m\\post.mdl\") (fileNameMask \"fl%02d.tga\" 8)");
    EXPECT_TRUE(NearVector(torch->GetScale(), Vector3{12, 12, 12}));
    // The loaded flame is 4 by 8 although the scale is 12. Only SetScale derives the size from the
    // scale, and it would give 3 by 6 here; the offset of 8.4 is the same either way.
    EXPECT_FLOAT_EQ(torch->flameWidth, 4);
    EXPECT_FLOAT_EQ(torch->flameHeight, 8);
    EXPECT_FLOAT_EQ(torch->flameOffset, 8.4f);
    // The post is 2 x 2 across and 20 high: widened by 0.65 of its size on each side, 0.55 upward.
    EXPECT_TRUE(NearVector(torch->boxMin, Vector3{-2.3f, -2.3f, 0}));
    // Across, 1 + 0.65 * 2 = 2.3; upward, 20 + 0.55 * 20 = 31. The bottom stays at 0.
    EXPECT_TRUE(NearVector(torch->boxMax, Vector3{2.3f, 2.3f, 31}));
    EXPECT_EQ(torch->classFlags, 0x101u);
    EXPECT_FALSE(torch->castShadow);
    EXPECT_TRUE(torch->blended);
}

TEST_F(ModelEffectsTest, TheFlameFollowsTheScale) {
    auto torch = Loaded<Torch>("(model \"m\\post.mdl\") (frame \"fl.tga\")");
    struct Case {
        Vector3 scale;
        float width, height, offset;
    };
    // The width is a quarter of scale x, the height half of scale y and the offset 0.7 of scale y:
    // a scale of 10, 20, 10 gives 2.5, 10 and 14.
    const Case cases[] = {{{10, 20, 10}, 2.5f, 10, 14}, {{12, 12, 12}, 3, 6, 8.4f}};
    for (const Case& c : cases) {
        torch->SetScale(c.scale);
        EXPECT_FLOAT_EQ(torch->flameWidth, c.width);
        EXPECT_FLOAT_EQ(torch->flameHeight, c.height);
        EXPECT_FLOAT_EQ(torch->flameOffset, c.offset);
    }
    // Starts from the last case's 12 and raises y by 0.5. The flame has to follow an editor step
    // as it follows SetScale: 12.5 / 2 = 6.25.
    torch->EditScale(1 + 8);
    EXPECT_TRUE(NearVector(torch->GetScale(), Vector3{12, 12.5f, 12}));
    EXPECT_FLOAT_EQ(torch->flameHeight, 6.25f);
}

TEST_F(ModelEffectsTest, TheFlameColourComesFromTheTintTheLightOrWhite) {
    location.SetLightColor(0x80FFFFFFu);
    struct Case {
        const char* definition;
        uint8_t alpha;
        uint32_t tint, colour;
    };
    // A tint of 0 means none. In the first entry 128 * 200 / 255 is about 100, or 0x64. A tint
    // replaces the colour whole, so the torch's alpha of 200 does not touch it. Without telight
    // the flame is white with the torch's own alpha, 200 being 0xC8.
    const Case cases[] = {
        {"(telight 1)", 200, 0, 0x64FFFFFF},  // the light's half alpha, times 200/255
        {"(telight 1)", 200, 0xFF102030, 0xFF102030},
        {"(telight 0)", 200, 0, 0xC8FFFFFF},
        {"(telight 0)", 255, 0, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        auto torch = Loaded<Torch>(std::string("(model \"m\\post.mdl\") ") + c.definition);
        torch->alpha = c.alpha;
        EXPECT_EQ(torch->FlameColour(c.tint), c.colour) << c.definition << " alpha " << int(c.alpha);
    }
}

TEST_F(ModelEffectsTest, TheFlameAdvancesAtEachStepThroughTheGate) {
    for (int always : {0, 1}) {
        SCOPED_TRACE(always);
        auto torch = Loaded<Torch>("(model \"m\\post.mdl\") (fileNameMask \"fl%d.tga\" 3) (alwaysUpdate " +
                                   std::to_string(always) + ")");
        // The start is random, so the expected frames are counted from it and wrap at 3: from
        // frame 2 the next is 0.
        const int start = torch->flameFrames.current;
        torch->Step();
        EXPECT_EQ(torch->flameFrames.current, always ? (start + 1) % 3 : start);
        torch->StepVisible();
        EXPECT_EQ(torch->flameFrames.current, (start + 1) % 3) << "once a step, from one hook only";
    }
}

TEST_F(ModelEffectsTest, ATorchCopySharesTheFramesAndStartsOnItsOwnFrame) {
    auto torch = Loaded<Torch>("(model \"m\\post.mdl\") (fileNameMask \"fl%02d.tga\" 8) (telight 1)");
    // Gives a flame height of 10 instead of the loaded 8, so the copies show that they carry the
    // derived size and not the default.
    torch->SetScale({10, 20, 10});
    // Less than the 0.05 a frame lasts, and not zero, so a copy that restarted its clock would
    // show.
    torch->flameFrames.elapsed = 0.03f;
    std::set<int> starts;
    for (int i = 0; i < 40; ++i) {
        std::unique_ptr<Torch> copy(torch->Duplicate());
        EXPECT_FLOAT_EQ(copy->flameFrames.elapsed, 0.03f) << "the time on the frame goes with the copy";
        ASSERT_EQ(copy->flameFrames.Count(), 8);
        EXPECT_FLOAT_EQ(copy->flameHeight, 10);
        EXPECT_TRUE(copy->common.telight);
        EXPECT_EQ(copy->part.model, torch->part.model);
        starts.insert(copy->flameFrames.current);
    }
    EXPECT_GT(starts.size(), 1u);
    auto other = Loaded<TeMdlAnim>("(model \"m\\sq.mdl\")");
    // An object of another class is ignored, so the torch keeps its eight frames.
    torch->CopyFromSameClass(*other);
    EXPECT_EQ(torch->flameFrames.Count(), 8);
}

class TorchDraw : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // A 2 x 2 red picture.
        const std::vector<uint8_t> row{0, 0, 255, 0, 0, 255};
        // BMP pixels are stored blue first, so 0, 0, 255 is red. The definitions name the picture
        // without its extension.
        ScratchDirectory::Write("te/fl.bmp", fixtures::BmpFile(24, 2, 2, 0, {}, {row, row}));
    }
    // A torch without a model whose flame (4 by 8) is centred 30 in front of the eye.
    std::unique_ptr<Torch> FlameAhead(const char* definition) {
        ScratchDirectory::Write("te/torch.txt", definition);
        auto torch = std::make_unique<Torch>();
        torch->Load("te\\torch.txt");
        // The flame is drawn flameOffset above the position, so lowering the torch by that much
        // puts its middle at eye height. This has to follow Load, which may set the offset.
        torch->SetPosition({0, -torch->flameOffset, -30});
        return torch;
    }
    ScratchDirectory scratch;
};

TEST_F(TorchDraw, TheFlameIsDrawnCentredAboveThePositionInTheTransparentPasses) {
    LookDownZ();
    auto torch = FlameAhead("(frame \"te/fl\")");
    torch->Render(0, 0);
    EXPECT_EQ(Pixel(32, 32), 0u) << "not in the solid pass";
    torch->Render(1, 0);
    EXPECT_EQ(Pixel(32, 32), 0xFF0000u);
    // 2 across and 4 up at distance 30 land about 2.1 and 4.3 pixels from the middle.
    EXPECT_EQ(Pixel(32, 35), 0xFF0000u);
    // Row 35 above is 3 pixels from the middle, inside the half height of 4.3. Row 38 is 6 away
    // and outside it, and column 35 is 3 away, outside the half width of 2.1.
    EXPECT_EQ(Pixel(32, 38), 0u);
    EXPECT_EQ(Pixel(35, 32), 0u);
}

TEST_F(TorchDraw, ItsModelIsDrawnAsItIsNotSwayedLikeAPlacedModel) {
    // A square 20..40 across and up, facing the screen; the torch has no flame.
    ScratchDirectory::Write("m/sq.mdl", mdl2test::WriteMdl2({mdl2test::Rectangle("sq.tga", 20, 20, 40, 40, 0.5f)}));
    // Draws a new torch and returns, for each screen row, the first column that is not black, or
    // kSize for an empty row. Between calls only the sway rate differs, so any shift or slant of
    // the square would show as a different list.
    auto leftEdges = [](float swayRate) {
        Torch torch;
        torch.part.SetModelByName("m\\sq.mdl");
        torch.SetDirection({0, 0, 1});
        Begin2D(0, 0);
        torch.vMoveRate = swayRate;
        torch.vMoveDistance = 15;
        frameClock.gameTime = 1.5708;  // a quarter turn: the full distance
        torch.TickVisible();
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        torch.Render(0, 0);
        std::vector<int> edges;
        for (int y = 0; y < kSize; ++y) {
            int x = 0;
            while (x < kSize && Pixel(x, y) == 0) ++x;
            edges.push_back(x);
        }
        return edges;
    };
    const std::vector<int> still = leftEdges(0);
    // Without this check two empty pictures would compare equal and the test would pass with
    // nothing drawn.
    EXPECT_LT(*std::min_element(still.begin(), still.end()), kSize) << "the square is drawn";
    EXPECT_EQ(leftEdges(1), still);
    // This fixture has no TearDown of its own to reset the clock, so the changed game time is put
    // back here.
    frameClock = FrameClock{};
}

TEST_F(TorchDraw, ATorchWithoutFramesDrawsNoFlame) {
    LookDownZ();
    auto torch = FlameAhead("(telight 0)");
    torch->Render(1, 0);
    torch->Render(2, 0);
    // Stepping must also cope with an empty frame list, where there is no next frame to move to
    // and no count to wrap by.
    torch->Step();
    torch->StepVisible();
    EXPECT_EQ(CountPixels(0), kSize * kSize);
}

}  // namespace
