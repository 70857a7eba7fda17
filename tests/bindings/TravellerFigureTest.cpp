// Cal3D figures on a journey between generated locations, with the teleport handlers in Lua 4.0 calling the
// game's own functions: the departure handler fades the traveller out, drawn on the real device and read
// back, and the arrival shows it again; an actor sent to a teleport walks there and makes the journey.

#include <gtest/gtest.h>

#include <cstdlib>

#include "../models/ModelFixtures.h"
#include "actors/Actor.h"
#include "bindings/GameBindings.h"
#include "foundation/FrameClock.h"
#include "foundation/InputFrame.h"
#include "script/ScriptHooks.h"
#include "support/FigureDrawFixture.h"
#include "support/TravelFixture.h"
#include "support/WalkGrid.h"

namespace {

using namespace travel;

// As the game's teleport scripts stage a departure: the traveller fades out over 0.4 seconds.
constexpr const char* kHandlers =
    "function In(m, a) go(a, 'changeAlpha', 0, 0.4) end\n"
    "function Out(m, a) end\n";

class TravellerFigureTest : public devtest::FigureDrawingTest, protected TravelWorld {
protected:
    void SetUp() override {
        FigureDrawingTest::SetUp();
        savedFrameTime = frameClock.actFrameTime;
        frameClock.actFrameTime = 0.05;
        // The two-sided white quad figure as a plain 3D object, and a walking figure for an actor.
        modeltest::WriteQuadObject();
        modeltest::WriteChainModel("(animation move.raw.anm idle)\n(animation move.raw.anm walk)\n");
        ScratchDirectory::Write("data/walker.actor", "(model \"m\\\\chain.mdl\")\n");
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        SetUpWorld(kHandlers);
        // The method tables "go" looks in, as the game registers them.
        RegisterScriptClasses();
    }
    void TearDown() override {
        TearDownWorld();
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
        frameClock.actFrameTime = savedFrameTime;
        FigureDrawingTest::TearDown();
    }

    // Both passes of the object drawn from 7 units in front of it (the figure fills the middle of the
    // picture); the grey level at the middle: 255 fully opaque, 0 gone.
    int DrawnLevel(Object3D* object) {
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        PerspectiveCamera();
        Vector3 eye = object->GetPosition() + Vector3{0, 0, 7}, direction{0, 0, 1}, up{0, 1, 0};
        pDevice->SetView(&eye, &direction, &up);
        object->Render(0, 0);
        object->Render(1, 0);
        EXPECT_EQ(Pixel(5, 5), 0u) << "only the figure is drawn";
        const uint32_t middle = Pixel(32, 32);
        EXPECT_TRUE(devtest::SameRgb(middle, (middle & 0xFF) * 0x010101, 2)) << std::hex << middle;
        return static_cast<int>(middle & 0xFF);
    }
    template <class T>
    T* Figure(const char* file) {
        auto* figure = new T;
        figure->location = game.Current();
        EXPECT_TRUE(figure->Load(file, false));
        EXPECT_NE(figure->Model(), nullptr);
        return figure;
    }

    ScratchDirectory scratch;
    walkgrid::SharedBuffers buffers;
    double savedFrameTime = 0;
};

TEST_F(TravellerFigureTest, TheTravellerFadesOutOnLeavingAndIsWholeAgainOnArrival) {
    Location* a = game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    ASSERT_NE(a, nullptr);
    Object3D* hero = Hero({15, 0, 0}, Figure<Object3D>("data\\q.object3d"));
    EXPECT_EQ(DrawnLevel(hero), 255);

    DevTeleport* out = TeleportNamed(a, "to_b");
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(out->Start(hero));
    // Frames of 0.05 seconds into the 0.4 second fade.
    struct Step {
        int frames;
        int level;
    };
    int played = 0;
    for (const Step& step : {Step{0, 255}, Step{2, 191}, Step{4, 128}, Step{8, 0}}) {
        for (; played < step.frames; ++played) hero->Update();
        EXPECT_NEAR(DrawnLevel(hero), step.level, 4) << step.frames << " frames";
    }

    out->Do();
    game.Update(InputFrame::Devices());
    Location* b = game.Current();
    ASSERT_NE(b, a);
    ASSERT_EQ(b->Objects()->Get(hero->id), hero);
    EXPECT_EQ(hero->location, b);
    EXPECT_FLOAT_EQ(hero->GetPosition().x, -20);
    EXPECT_FLOAT_EQ(hero->GetPosition().z, 10);
    ASSERT_NE(hero->Model(), nullptr) << "the figure travels with its model";
    EXPECT_EQ(DrawnLevel(hero), 255);
    // The finished fade does not take it away again.
    hero->Update();
    EXPECT_EQ(DrawnLevel(hero), 255);
}

// The journey's traveller is the hero: the actor the location's camera traces.
TEST_F(TravellerFigureTest, TheHeroSentToATeleportWalksThereAndArrivesInTheOtherLocation) {
    Location* a = game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->WalkArea().linked) << "the walk area came with the location's files";
    auto* actor = Figure<Actor>("data\\walker.actor");
    actor->Footing().SetWalkerRadius(2);
    a->Objects()->Add(actor, -1);
    a->Camera().tracedId = actor->id.Value();
    actor->PlaceOnArea({-20, 0, 0}, false);
    walkgrid::File(*a, actor);
    DevTeleport* out = TeleportNamed(a, "to_b");
    ASSERT_NE(out, nullptr);
    // As the shell fills it: a traveller setting off walks onto the teleport.
    travelHooks.walkTo = [](GameObject* traveller, const Vector3& point) {
        if (auto* walker = dynamic_cast<Actor*>(traveller)) walker->Motion().WalkTo(point, 0.2f, false);
    };

    actor->Errand().GoToTeleport(out);
    ASSERT_TRUE(actor->state & Actor::kStateGoing) << "40 units away: walked to first";
    EXPECT_NE(out->TravellerId(), actor->id);
    int frames = 0;
    for (; frames < 400 && out->TravellerId() != actor->id; ++frames) {
        actor->Update();
        actor->AdvanceAnimation();
    }
    ASSERT_EQ(out->TravellerId(), actor->id) << "never reached the teleport";
    EXPECT_GT(frames, 1);
    EXPECT_LT(std::abs(actor->GetPosition().x - 20), 16) << "used from within reach";
    EXPECT_LT(actor->Visibility().Alpha(), 1) << "the departure handler started the fade";

    out->Do();
    game.Update(InputFrame::Devices());
    Location* b = game.Current();
    ASSERT_NE(b, a);
    EXPECT_EQ(b->Objects()->Get(actor->id), actor);
    EXPECT_EQ(a->Objects()->Get(actor->id), nullptr);
    DevTeleport* back = TeleportNamed(b, "back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Traveller(), actor);
    EXPECT_FLOAT_EQ(actor->GetPosition().x, -20);
    EXPECT_FLOAT_EQ(actor->GetPosition().z, 10);
    EXPECT_FLOAT_EQ(actor->Visibility().Alpha(), 1) << "made whole on arrival";
}

}  // namespace
