// Morph animations: loading (frame lists, masks, refused frame sets), timing, wrapping and ending, the
// endless-run rule, starting from another animation's pose and blending frames.

#include <gtest/gtest.h>

#include "ParconText.h"
#include "models/Mdl2.h"
#include "models/ModelCache.h"
#include "models/ModelsHooks.h"
#include "models/MorphAnim.h"
#include "support/CapturedLog.h"
#include "support/Mdl2Writer.h"
#include "support/ScratchDirectory.h"

using namespace mdl2test;

namespace {

// Checks morph animations by loading them from definition text, starting them, stepping their
// clock with Update and reading the pose fields they leave behind. The fixture writes small frame
// models whose right edge grows by 1 with the frame number, so an x coordinate tells which frames
// were blended and how far. Load parses a text and hands its first list to the animation; tests
// then call Start or StartFrom before Update. The hooks in staticModelHooks are shared by the
// whole program, so they are reset on both sides of a test.
class MorphAnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        staticModelHooks = StaticModelHooks{};
        // Frames f0..f7: one rectangle each, its right edge at x = 1 + frame.
        for (int i = 0; i < 8; ++i)
            ScratchDirectory::Write("a/f" + std::to_string(i) + ".mdl",
                                    WriteMdl2({Rectangle("t.tga", 0, 0, 1.0f + static_cast<float>(i), 1)}));
        // Two meshes where f0 to f7 have one, which gives the loader a frame that cannot be
        // blended with the others.
        ScratchDirectory::Write("a/two.mdl",
                                WriteMdl2({Rectangle("t.tga", 0, 0, 1, 1), Rectangle("u.tga", 0, 0, 1, 1)}));
    }
    void TearDown() override { staticModelHooks = StaticModelHooks{}; }

    bool Load(MorphAnim& anim, const std::string& text) {
        // The parsed lists belong to this local and go with it on return, so a loaded animation
        // must not depend on them afterwards.
        ParconText parcon;
        ParconCursor cursor(parcon.Parse(text));
        return anim.Load(cursor);
    }
    ScratchDirectory scratch;
};

TEST_F(MorphAnimTest, TimingFromTheFrameRate) {
    MorphAnim anim;
    ASSERT_TRUE(Load(anim, "(anim (name walk) (frames a\\f%d.mdl 5) (frameRate 10) (updateBox 0))"));
    EXPECT_EQ(anim.name, "walk");
    EXPECT_FLOAT_EQ(anim.frameTime, 0.1f);
    // Five frames have four gaps between them: 4 * 0.1 = 0.4. Two passes then run for 0.8.
    EXPECT_FLOAT_EQ(anim.duration, 0.4f);
    EXPECT_FALSE(anim.updateBox);
    EXPECT_EQ(anim.frameA, anim.frames[0]);
    EXPECT_EQ(anim.frameB, anim.frames[1]);
    anim.Start({}, 2, 1.0f);
    EXPECT_FLOAT_EQ(anim.runLength, 0.8f);
    EXPECT_TRUE(anim.playing);
}

TEST_F(MorphAnimTest, PoseBetweenFrames) {
    MorphAnim anim;
    ASSERT_TRUE(Load(anim, "(anim (frames a\\f%d.mdl 0 4) (frameTime 0.25))"));
    anim.Start({}, 1, 1.0f);
    // 0.625 / 0.25 = 2.5, so the pose lies halfway between frames 2 and 3.
    ASSERT_TRUE(anim.Update(0.625f));
    EXPECT_EQ(anim.frameA, anim.frames[2]);
    EXPECT_EQ(anim.frameB, anim.frames[3]);
    EXPECT_FLOAT_EQ(anim.blend, 0.5f);
    // The clock reaches 0.75, exactly frame 3. Both ends of the blend are then the same frame and
    // the blend is 0.
    ASSERT_TRUE(anim.Update(0.125f));
    EXPECT_EQ(anim.frameA, anim.frames[3]);
    EXPECT_EQ(anim.frameB, anim.frames[3]);
    EXPECT_FLOAT_EQ(anim.blend, 0);

    // No time, or no speed: no new pose.
    EXPECT_FALSE(anim.Update(0));
    EXPECT_FALSE(anim.poseChanged);
    anim.speed = 0;
    EXPECT_FALSE(anim.Update(0.1f));
    EXPECT_FALSE(anim.poseChanged);
}

TEST_F(MorphAnimTest, RunsWrapAndEnd) {
    MorphAnim anim;
    ASSERT_TRUE(Load(anim, "(anim (frames a\\f%d.mdl 5) (frameRate 10))"));
    anim.Start({}, 2, 1.0f);
    for (int k = 0; k < 4; ++k) anim.Update(0.11f);  // 0.44: into the second pass
    EXPECT_NEAR(anim.passTime, 0.04f, 1e-5);
    EXPECT_NEAR(anim.elapsed, 0.44f, 1e-5);
    // Four more steps would reach 0.88, past the run length of 0.8, so elapsed is held at 0.8. The
    // count of 10 keeps a run that fails to stop from hanging the test.
    for (int k = 0; k < 10 && anim.playing; ++k) anim.Update(0.11f);
    EXPECT_FALSE(anim.playing);
    EXPECT_NEAR(anim.elapsed, 0.8f, 1e-5);
    EXPECT_FALSE(anim.Update(0.1f));
}

TEST_F(MorphAnimTest, EndlessRunsFreezeOutsideTheEditorWithoutTheDetail) {
    MorphAnim anim;
    ASSERT_TRUE(Load(anim, "(anim (frames a\\f%d.mdl 3) (frameRate 10) (updateOutOfScreen 1))"));
    EXPECT_TRUE(anim.updateOutOfScreen);
    anim.Start({}, 20000, 1.0f);
    // Starting with so many passes makes the run endless and also clears the flag that the
    // definition had set.
    EXPECT_FALSE(anim.updateOutOfScreen);
    EXPECT_TRUE(anim.IsEndless());
    // 3 and the later 4 share no bit. With 3 the update is refused and elapsed stays at 0, until
    // the editor hook overrides that.
    staticModelHooks.fxDetailFlags = [] { return 3u; };
    EXPECT_FALSE(anim.Update(0.05f));
    EXPECT_FLOAT_EQ(anim.elapsed, 0);
    staticModelHooks.locationEditorEnabled = [] { return true; };
    EXPECT_TRUE(anim.Update(0.05f));
    staticModelHooks.locationEditorEnabled = nullptr;
    staticModelHooks.fxDetailFlags = [] { return 4u; };
    EXPECT_TRUE(anim.Update(0.05f));
}

TEST_F(MorphAnimTest, StartFromPicksUpAnotherAnimationsPose) {
    MorphAnim forward, backward, other;
    ASSERT_TRUE(Load(forward, "(anim (frames a\\f%d.mdl 7) (frameTime 0.5))"));  // P = f5, Q = f6
    ASSERT_TRUE(Load(backward, "(anim (frames a\\f%d.mdl 5) (frame a\\f6.mdl) (frame a\\f5.mdl) (frameTime 0.5))"));
    ASSERT_TRUE(Load(other, "(anim (frame a\\f5.mdl) (frame a\\f6.mdl) (frameTime 1))"));
    other.frameA = other.frames[0];
    other.frameB = other.frames[1];
    other.blend = 0.25f;

    forward.StartFrom(&other, {}, 1, 2.0f);
    // The other pose is a quarter of the way from f5 to f6. Here f5 has index 5, so the time is
    // 5.25 frames of 0.5 s.
    EXPECT_FLOAT_EQ(forward.passTime, 5.25f * 0.5f);
    EXPECT_FLOAT_EQ(forward.blend, 0.25f);
    EXPECT_EQ(forward.frameA, other.frameA);
    EXPECT_FLOAT_EQ(forward.speed, 2.0f);
    EXPECT_TRUE(forward.playing);

    backward.StartFrom(&other, {}, 1, 1.0f);
    // This list ends with f6 at index 5 and f5 at index 6. The same pose is therefore three
    // quarters of the way along: index 5.75, blend 1 - 0.25.
    EXPECT_FLOAT_EQ(backward.passTime, 5.75f * 0.5f);
    EXPECT_FLOAT_EQ(backward.blend, 0.75f);

    // A pose not on the frames starts from the beginning.
    MorphAnim short_;
    ASSERT_TRUE(Load(short_, "(anim (frames a\\f%d.mdl 2) (frameTime 0.5))"));
    short_.StartFrom(&other, {}, 1, 1.0f);
    EXPECT_FLOAT_EQ(short_.passTime, 0);
    EXPECT_TRUE(short_.playing);
}

TEST_F(MorphAnimTest, LoadRefusesFrameSetsThatCannotBlend) {
    CapturedLog log;
    struct Case {
        const char* text;
        bool loads;
    } cases[] = {
        {"(anim (frame a\\f0.mdl))", false},
        {"(anim (frame a\\f0.mdl) (frame a\\two.mdl))", false},  // unlike mesh counts
        {"(anim (frame a\\f0.mdl) (frame a\\missing.mdl))", false},
        {"(anim (frame a\\f0.mdl) (frame a\\f1.mdl) (other 1))", true},
    };
    int before = modelCache.Count();
    for (const Case& c : cases) {
        // Declared inside the loop so that the frames of a successful load are also given back
        // before the cache is counted again.
        MorphAnim anim;
        EXPECT_EQ(Load(anim, c.text), c.loads) << c.text;
    }
    EXPECT_EQ(modelCache.Count(), before);  // every frame given back
}

TEST_F(MorphAnimTest, CopiesShareFramesAndBlendIntoTheBuffer) {
    MorphAnim anim;
    ASSERT_TRUE(Load(anim, "(anim (name idle) (frames a\\f%d.mdl 1 2) (frameTime 1))"));  // right edges 2, 3
    MorphAnim copy;
    copy.CopyFrom(anim);
    EXPECT_EQ(copy.frames, anim.frames);
    // One reference for the original and one for the copy: the frames are shared, not loaded
    // twice.
    EXPECT_EQ(anim.frames[0]->refCount, 2);
    EXPECT_EQ(copy.name, "idle");
    copy.Start({}, 1, 1.0f);
    ASSERT_TRUE(copy.Update(0.5f));
    Mdl2FrameBuffer buffer;
    copy.LerpMesh(&buffer);
    // Halfway between the right edges 2 and 3; the box below is blended the same way.
    EXPECT_FLOAT_EQ(buffer.positions[1].x, 2.5f);
    Vector3 lo, hi;
    copy.LerpBox(&lo, &hi);
    EXPECT_FLOAT_EQ(hi.x, 2.5f);
}

}  // namespace
