// The talk marker on the real device: an actor with a dialog or a quest for the hero draws the balloon picture
// of that name above it in the drawing passes after the first, standing upright on the top of its box and
// turned to the camera; one with nothing to say draws none.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/Actors.h"
#include "actors/ActorsHooks.h"
#include "graphics/ImageLibrary.h"
#include "graphics/TextureCache.h"
#include "objects/Object3DTestUtil.h"
#include "support/DrawFixture.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

namespace {

// A 2 x 2 picture of one colour (red, green, blue bytes).
std::string Picture(uint8_t r, uint8_t g, uint8_t b) {
    const std::vector<uint8_t> row{b, g, r, b, g, r};
    return fixtures::BmpFile(24, 2, 2, 0, {}, {row, row});
}

// What the game's quest and dialog lists hold for the speaker "smith": set by each case.
bool dialogWaits = false, questWaits = false;

class TalkMarkerDrawTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        LookDownZ();
        drawingHooks.gameCameraEye = [](Vector3* eye) {
            *eye = {0, 0, 0};
            return true;
        };
        ScratchDirectory::Write("data/balloons/dialog.bmp", Picture(0, 255, 0));
        ScratchDirectory::Write("data/balloons/quest.bmp", Picture(0, 0, 255));
        balloonImages.Add("data\\balloons\\dialog");
        balloonImages.Add("data\\balloons\\quest");
        actorGameHooks.collectDialogs = [](const char* speaker, const char*, std::vector<int32_t>* all,
                                           std::vector<int32_t>* now) {
            if (dialogWaits && std::string(speaker) == "smith") all->push_back(7), now->push_back(7);
        };
        actorGameHooks.collectQuests = [](const char* speaker, std::vector<int32_t>*, std::vector<int32_t>*,
                                          std::vector<int32_t>* now) {
            if (questWaits && std::string(speaker) == "smith") now->push_back(3);
        };
    }
    void TearDown() override {
        drawingHooks.gameCameraEye = nullptr;
        actorGameHooks.collectDialogs = nullptr;
        actorGameHooks.collectQuests = nullptr;
        balloonImages.Free();
        textureCache.Clear();
        location.objects.Clear();
        DrawTest::TearDown();
    }
    ScratchDirectory scratch;
    TestLocation location;
};

TEST_F(TalkMarkerDrawTest, AnActorWithSomethingToSayDrawsItsBalloonAboveIt) {
    auto* smith = new Npc();
    smith->location = &location;
    smith->SetName("smith");
    location.objects.Add(smith, -1);
    Vector3 boxMin, boxMax;
    smith->GetBounds(&boxMin, &boxMax);
    // Before the eye, the top of its box in the middle of the view: the marker's foot at pixel row 32, its
    // top (10 up, 10 away) at row 0.
    smith->Place(0, -(boxMax.y - boxMin.y), -10);
    struct Case {
        bool dialog, quest;
        int pass;
        uint32_t marker;  // the colour above the foot
    };
    const Case cases[] = {
        {false, false, 1, 0x000000},  // nothing to say
        {true, false, 1, 0x00FF00},   // the "dialog" balloon
        {true, false, 0, 0x000000},   // not in the first pass
        {true, true, 2, 0x0000FF},    // a quest goes first: "quest"
        {false, true, 1, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dialog " << c.dialog << ", quest " << c.quest << ", pass " << c.pass);
        dialogWaits = c.dialog;
        questWaits = c.quest;
        EXPECT_EQ(smith->RefreshTalkTopics(), c.dialog || c.quest);
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        smith->Render(c.pass, 0);
        for (const int row : {4, 16, 28})
            EXPECT_TRUE(devtest::SameRgb(Pixel(32, row), c.marker, 3)) << "row " << row << std::hex << Pixel(32, row);
        EXPECT_EQ(Pixel(32, 40), 0u) << "standing on its foot: nothing below it";
        EXPECT_EQ(Pixel(1, 16), 0u) << "the balloon is 10 across: it does not fill the view";
    }
}

}  // namespace
