// An item dropped into the world: thrown in a short spinning jump onto a free square, or, with a "drop"
// animation in its model, placed there to play it; leaving its owner; the throw and landing sounds on
// the real sound system (OpenAL's "wave" back end); and when its name label is wanted.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../models/ModelFixtures.h"
#include "actors/Actor.h"
#include "audio/SoundSystem.h"
#include "foundation/AppState.h"
#include "foundation/FrameClock.h"
#include "graphics/Font.h"
#include "items/Item.h"
#include "items/Items.h"
#include "location/Location.h"
#include "support/FontFixtures.h"
#include "support/SoundFixtures.h"
#include "support/WalkGrid.h"

namespace {

// Drops, throws and places items on a 6 by 6 walk grid and checks the state that the updates leave
// behind. A test builds an item from definition text, drops it or starts a throw, then steps it
// frame by frame, with falling going back to 0 as the sign that a drop has ended. Drop is not
// passed a location and uses the current one, so the fixture makes its own location current first.
// The location, the frame time and the editor switch are globals, set before each test and set
// again after it. The sound fixture further down wraps the same steps in a running sound system.
class ItemFallTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        RegisterItemClasses();
        walkgrid::Make(location, 6, 6);
        location.WalkArea().Build(true);
        previousLocation = CurrentLocation();
        SetCurrentLocation(&location);
        savedFrameTime = frameClock.actFrameTime;
        // At 0.01 seconds a frame, a hundred updates make one second; the frame limits in the
        // tests count on this.
        frameClock.actFrameTime = 0.01;
        // The label test expects no label while this is 1, so the tests start with the editor off.
        locationEditorEnabled = 0;
    }
    void TearDown() override {
        // The objects go while the fixture's location is still the current one, and the base
        // fixture is torn down last, in reverse of SetUp.
        location.Objects()->Clear();
        SetCurrentLocation(previousLocation);
        locationEditorEnabled = 1;
        frameClock.actFrameTime = savedFrameTime;
        ModelTest::TearDown();
    }
    // A loose item of the definition, owned by nobody and in no location.
    Item* NewItem(const std::string& text) {
        // Each call overwrites the same file, which is read at once, so a test can make several
        // items with different definitions one after another.
        Write("data/items/thing.item", text);
        auto* item = new Item();
        item->Load("data\\items\\thing.item", false);
        return item;
    }
    // Updates until the item lands (at most 10 seconds); the highest point it reached.
    float FallUntilLanded(Item* item) {
        // The height before the first update counts too, so an item that only sinks gives its
        // starting height.
        float highest = item->GetPosition().y;
        // The limit keeps an item that never lands from hanging the test. Running out of frames is
        // not reported here, so a caller that needs the landing checks falling itself.
        for (int frame = 0; frame < 1000 && item->falling; ++frame) {
            item->Update();
            highest = std::max(highest, item->GetPosition().y);
        }
        return highest;
    }

    Location location;
    Location* previousLocation = nullptr;
    double savedFrameTime = 0;
};

}  // namespace

TEST_F(ItemFallTest, AThrownItemArcsSpinningOntoTheFreeSquareAndLeavesItsOwner) {
    Item* item = NewItem("(value 5)\n");
    // The owner is a local that is gone before TearDown clears the location, so the item has to
    // have left it by the end of the test.
    Actor owner;
    owner.Equipment().AddItem(item);
    ASSERT_EQ(item->Owner(), &owner);
    // The wanted square is taken: the item goes to the first free one toward +z.
    auto* blocker = new Object3D();
    location.Objects()->Add(blocker, -1);
    const Vector3 asked = walkgrid::Centre(location, 2, 2);
    // Being in the object list is not enough to take a square: the blocker is also filed in the
    // grid, with a box reaching 1 to each side of the centre, which leaves the neighbouring
    // squares free.
    location.Filing().AddGameObjectToRects(blocker, asked.x - 1, asked.z - 1, asked.x + 1, asked.z + 1);
    const Vector3 spot = walkgrid::Centre(location, 2, 3);

    ASSERT_TRUE(item->Drop(asked, 50, 1, nullptr));
    EXPECT_EQ(item->Owner(), nullptr);
    EXPECT_TRUE(owner.Equipment().Backpack().empty());
    EXPECT_GT(item->id.Value(), 0) << "it joins the current location's objects";
    EXPECT_EQ(item->location, &location);
    EXPECT_EQ(item->falling, 1);
    EXPECT_TRUE(item->UpdatesWhenHidden()) << "a falling item goes on while out of sight";
    // With a height of 50 the start is 0.8 * 50 = 40 above the spot. A further rise of 0.3 * 40 =
    // 12 gives the top of 52 checked below, with a tolerance of 0.5 because the height is only
    // sampled once a frame.
    EXPECT_NEAR(item->GetPosition().y, spot.y + 40, 0.01f) << "0.8 h above the spot";
    EXPECT_GE(item->spinSpeed, 400);
    EXPECT_LE(item->spinSpeed, 600);

    const float startAngle = item->Pose().Angle();
    item->Update();
    EXPECT_NE(item->Pose().Angle(), startAngle) << "it spins while it flies";
    const float highest = FallUntilLanded(item);
    EXPECT_NEAR(highest, spot.y + 52, 0.5f) << "0.3 of 40 higher before it falls";
    EXPECT_EQ(item->falling, 0);
    // One more update runs after the landing, so the position checks below also show that a
    // resting item is not moved on.
    item->Update();
    EXPECT_FALSE(item->UpdatesWhenHidden()) << "landed, it rests while out of sight";
    // The tolerance is ten times the 0.001 offset, so an item exactly on spot.x passes as well.
    EXPECT_NEAR(item->GetPosition().x, spot.x + 0.001f, 0.01f);
    EXPECT_NEAR(item->GetPosition().z, spot.z, 0.01f);
    // A frame's step rarely ends exactly at ground height, so this near-exact match needs the
    // landing to set the height.
    EXPECT_FLOAT_EQ(item->GetPosition().y, spot.y) << "on the ground, not below it";
}

// A throw a script starts on an item that is not falling flies on, without the landing sound.
TEST_F(ItemFallTest, AScriptThrowOfALyingItemFliesOn) {
    Item* item = NewItem("(dropGroundSnd \"data\\\\sounds\\\\thud.wav\")\n");
    location.Objects()->Add(item, -1);
    item->Place(0, 0, 0);
    // Only the throw is started here, not a drop: falling stays 0 while Throw() is in flight, so
    // Update has to advance a throw without looking at falling.
    ASSERT_TRUE(item->ThrowUp(10, 300, 0));
    for (int i = 0; i < 5; ++i) item->Update();
    EXPECT_TRUE(item->Throw().InFlight()) << "still rising after five frames";
    EXPECT_GT(item->GetPosition().y, 0);
    EXPECT_EQ(item->falling, 0);
    EXPECT_TRUE(item->Attached().Sounds().empty());
}

// Each update takes the hit cylinder from the item's bounds again, so one set by hand lasts a frame.
TEST_F(ItemFallTest, TheUpdateTakesTheHitCylinderFromTheBoundsAgain) {
    WriteChainModel("(animation move.raw.anm ground)\n");
    Item* item = NewItem("(model \"m\\\\chain.mdl\")\n");
    ASSERT_NE(item->Model(), nullptr);
    location.Objects()->Add(item, -1);
    const Vector3 spot = walkgrid::Centre(location, 3, 3);
    item->Place(spot.x, spot.y, spot.z);
    item->Box().SetFromBounds(spot + Vector3{-4, 0, -4}, spot + Vector3{4, 6, 4}, nullptr);  // a box 8 wide
    item->Update();
    // The radius is read after an update, not straight after the box was set, so that both values
    // compared come from the same calculation.
    const float radius = item->Box().CylinderRadius();
    ASSERT_GT(radius, 0);
    // The height is kept and the radius set to 0, a value the next update must replace.
    item->Box().SetCylinders(item->Box().Height(), 0, 0);
    ASSERT_EQ(item->Box().CylinderRadius(), 0);
    item->Update();
    EXPECT_FLOAT_EQ(item->Box().CylinderRadius(), radius);
}

TEST_F(ItemFallTest, WithADropAnimationItIsPlacedAndLandsWhenTheAnimationEnds) {
    // "drop" is the chain's one-second move.
    WriteChainModel("(animation move.raw.anm drop)\n(animation move.raw.anm ground)\n");
    Item* item = NewItem("(model \"m\\\\chain.mdl\")\n");
    ASSERT_NE(item->Model(), nullptr);
    ASSERT_EQ(item->hasDropAnim, 1);
    const Vector3 spot = walkgrid::Centre(location, 4, 4);

    ASSERT_TRUE(item->Drop(spot, 50, 2, nullptr));
    // The same height of 50 that lifts a thrown item by 40 has no effect here.
    EXPECT_FLOAT_EQ(item->GetPosition().y, spot.y) << "no jump: placed on the spot";
    EXPECT_FALSE(item->Throw().InFlight());
    EXPECT_STREQ(item->Animation().Name(), "drop");
    int frames = 0;
    while (item->falling && frames < 1000) {
        item->Update();
        ++frames;
    }
    EXPECT_EQ(item->falling, 0);
    // One second at 0.01 a frame is 100 updates. The window of 90 to 110 leaves ten frames either
    // way for the start and for noticing the end.
    EXPECT_GE(frames, 90) << "it lies down only once the second of \"drop\" has played";
    EXPECT_LE(frames, 110);
    EXPECT_STREQ(item->Animation().Name(), "ground");
    // The flag tells what the model has, not what the item is doing, so it outlasts the landing
    // and a later drop can play the animation again.
    EXPECT_EQ(item->hasDropAnim, 1);

    // A model without "drop" is thrown instead.
    Write("m/plain.mdl", "(skeleton chain.raw.skl)\n(mesh quad.raw.msh)\n(animation move.raw.anm move)\n");
    Item* plain = NewItem("(model \"m\\\\plain.mdl\")\n");
    ASSERT_EQ(plain->hasDropAnim, 0);
    plain->Drop(spot, 50, 2, nullptr);
    EXPECT_TRUE(plain->Throw().InFlight());
}

TEST_F(ItemFallTest, LabelOnlyForANamedItemLyingInTheWorldWhenAskedAndNotInTheEditor) {
    Item* item = NewItem("(value 5)\n");
    item->SetDisplayName("abba");
    item->Drop(walkgrid::Centre(location, 1, 1), 0, 1, nullptr);
    Item* nameless = NewItem("(value 5)\n");
    nameless->Drop(walkgrid::Centre(location, 3, 1), 0, 1, nullptr);
    Actor owner;
    Item* carried = NewItem("(value 5)\n");
    carried->SetDisplayName("ab");
    owner.Equipment().AddItem(carried);
    // The location is set by hand so that being carried, not lacking a location, is what denies
    // this item its label.
    carried->location = &location;

    fontfix::TwoCells().Write("two.tga");
    Font font;
    // The font holds only the letters a and b, which is why the display names are made of these
    // two.
    font.Load("two.tga", "ab");
    ASSERT_GT(font.TextWidth(0, "ab"), 0);
    Font* previousFont = cFont;
    // The global points at a local font from here on and must be put back before the test returns.
    cFont = &font;
    struct Case {
        const char* what;
        Item* item;
        bool wanted;
        bool editor;
        bool shown;
    };
    const Case cases[] = {
        {"asked for", item, true, false, true},     {"not asked for", item, false, false, false},
        {"in the editor", item, true, true, false}, {"no display name", nameless, true, false, false},
        {"carried", carried, true, false, false},
    };
    for (const Case& c : cases) {
        locationEditorEnabled = c.editor ? 1 : 0;
        c.item->OnScreen().SetPoint({200, 100, 0});
        // A leftover value that is not 0: UpdateLabel has to write 0 itself to hide the label,
        // since a call that did nothing would count as shown.
        c.item->labelRect.right = 99;
        c.item->UpdateLabel(c.wanted);
        EXPECT_EQ(c.item->labelRect.right != 0, c.shown) << c.what;
    }
    // Half the name's width plus 7 wide, half the line height plus 3 high, over the projected point.
    locationEditorEnabled = 0;
    item->UpdateLabel(true);
    // For a name 40 wide and a line height of 16, w is 27 and g is 11. Left is 183.5 cut to 183,
    // right 183 + 27 = 210, bottom 114 and top 103. Right and top are worked out from the already
    // cut left and bottom, so the order of rounding matters.
    const float w = font.TextWidth(0, "abba") * 0.5f + 7, g = static_cast<float>(font.lineHeight) * 0.5f + 3;
    EXPECT_EQ(item->labelRect.left, static_cast<int>(200 - 3 - w / 2));
    EXPECT_EQ(item->labelRect.bottom, static_cast<int>(100 + 3 + g));
    EXPECT_EQ(item->labelRect.right, static_cast<int>(static_cast<float>(item->labelRect.left) + w));
    EXPECT_EQ(item->labelRect.top, static_cast<int>(static_cast<float>(item->labelRect.bottom) - g));
    cFont = previousFont;
    // The item is taken from its owner before it is deleted, so the owner's destructor finds no
    // dangling pointer.
    owner.Equipment().RemoveItem(carried);
    delete carried;
}

// ---- sounds ----

namespace {

class ItemFallSoundTest : public ItemFallTest {
protected:
    static void SetUpTestSuite() {
        const std::filesystem::path folder = std::filesystem::temp_directory_path();
        // The process id keeps test processes running side by side from writing to the same files.
        // TearDownTestSuite builds the same name again to find them.
        const std::string stem = "item-fall-output-" + std::to_string(getpid());
        const std::filesystem::path config = folder / (stem + ".conf");
        std::ofstream(config) << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\n"
                              << "[wave]\nfile=" << (folder / (stem + ".wav")).string() << "\n";
        // The variables are set once for the suite, before the first SetUp opens the sound system,
        // so that OpenAL finds them when it starts.
        setenv("ALSOFT_CONF", config.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    static void TearDownTestSuite() {
        const std::filesystem::path folder = std::filesystem::temp_directory_path();
        const std::string stem = "item-fall-output-" + std::to_string(getpid());
        std::filesystem::remove(folder / (stem + ".conf"));
        std::filesystem::remove(folder / (stem + ".wav"));
    }
    void SetUp() override {
        ItemFallTest::SetUp();
        using namespace soundfix;
        Write("data/sounds/whoosh.wav", WavBytes(WavSpec{}, Tone(440, 22050, 2.0)));
        Write("data/sounds/thud.wav", WavBytes(WavSpec{}, Tone(220, 22050, 0.5)));
        ASSERT_TRUE(soundSystem.Init());
        soundSystem.AttachSoundSet(&set, Vector3{0, 0, 0}, Vector3{0, 0, -1});
    }
    void TearDown() override {
        location.Objects()->Clear();
        soundSystem.DetachSoundSet(nullptr);
        // Sources go before buffers, because OpenAL refuses to delete a buffer that is still
        // attached to a source.
        set.FreeSources();
        set.FreeBuffers();
        // The set is a member and dies with the fixture, while the sound system lives on, so no
        // pointer to it may stay behind.
        soundSystem.loadingSet = nullptr;
        soundSystem.Shutdown();
        ItemFallTest::TearDown();
    }
    SoundSet set;
};

}  // namespace

TEST_F(ItemFallSoundTest, TheThrowSoundFliesWithTheItemAndStopsForTheLandingSound) {
    Item* item =
        NewItem("(dropThrowSnd \"data\\\\sounds\\\\whoosh.wav\")\n(dropGroundSnd \"data\\\\sounds\\\\thud.wav\")\n");
    const Vector3 spot = walkgrid::Centre(location, 2, 2);
    item->Drop(spot, 50, 1, nullptr);
    // The number is kept in a local because the item resets its own to 0 on landing, and the old
    // source still has to be looked up afterwards.
    const int flying = item->throwSound;
    ASSERT_NE(flying, 0);
    ASSERT_TRUE(soundSystem.HasSource(flying));
    for (int i = 0; i < 10; ++i) item->Update();
    EXPECT_NEAR(soundSystem.FindSource(flying)->Position().y, item->GetPosition().y, 0.01f) << "it follows";

    FallUntilLanded(item);
    EXPECT_EQ(item->throwSound, 0);
    EXPECT_FALSE(soundSystem.HasSource(flying)) << "stopped on landing";
    // The landing sound is kept in the attached list and the throw sound in throwSound, so exactly
    // one entry is expected.
    ASSERT_EQ(item->Attached().Sounds().size(), 1u) << "the landing sound";
    SoundSource* thud = soundSystem.FindSource(item->Attached().Sounds()[0]);
    ASSERT_NE(thud, nullptr);
    EXPECT_NEAR(thud->Position().x, item->GetPosition().x, 0.01f);
    EXPECT_NEAR(thud->Position().y, spot.y, 0.01f);

    // Dropped again while its throw sound plays, the old one is stopped first; removed, it goes quiet.
    item->Drop(spot, 50, 1, nullptr);
    const int first = item->throwSound;
    item->Drop(spot, 50, 1, nullptr);
    EXPECT_FALSE(soundSystem.HasSource(first));
    const int second = item->throwSound;
    // Called directly, with the item still in the air and in the location, so the silence comes
    // from this call and not from a landing.
    item->OnRemoved();
    EXPECT_FALSE(soundSystem.HasSource(second));
    EXPECT_EQ(item->throwSound, 0);
}
