// The game's windows through the manager: a quest text in the message window with its memo, caption
// picture and speech, closed by its own button with its callback run once; the speaker list windows'
// captions.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/ImageLibrary.h"
#include "graphics/TextureCache.h"
#include "gui_kit/GuiButtonEx.h"
#include "gui_kit/GuiImage.h"
#include "gui_kit/GuiMemo.h"
#include "support/GuiFixture.h"
#include "support/SoundManagerSetup.h"

namespace {

using synthetic::Button;
using synthetic::Motion;

// Takes a message window through its whole life: the fixture builds it from text, the manager
// fills its named parts, synthetic mouse frames close it, and the checks read back lines,
// pictures, sound channel and drawn pixels. The first test shows the same window twice, so the
// second showing also proves that nothing of the first is left. The closing callback reports
// through a file-wide counter, which SetUp puts back to zero. The remaining tests check pictures
// made from the face library and the caption of a speaker's list window.
int closings = 0;
void CountClosing(void*) { ++closings; }

class GuiMessageWindowTest : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        UseTestFont();
        // A fatal failure here leaves SetUp before view is set. Googletest then skips the test
        // body but still runs TearDown.
        ASSERT_TRUE(soundfix::StartTestSoundManager());
        // One solid colour, whose low 24 bits are counted after drawing; it differs from the white
        // counted for the texts.
        WriteTexture("data/faces/smith.tga", 4, 4, [](int, int) { return 0xFF0000FF; });
        faceImages.AddImage("data\\faces\\smith");
        window = nullptr;
        // A position is the lower left corner with y growing downward, and the size reaches up
        // from it. The caption ends at y 12, where the memo begins (50 - 38), and the close button
        // spans about y 54 to 64, so a click at (5, 60) hits it.
        view = AddWindow("text_view",
                         "(size 64 64)"
                         "(field MEMO (name caption) (pos 0 12) (size 64 12))"
                         "(field MEMO (name memo) (pos 0 50) (size 64 38))"
                         "(field BUTTON_SOUND (name bSound) (pos 54 64) (size 10 10))"
                         "(field BUTTON (name close) (pos 0 64) (size 10 10) (kindModal ok))");
        closings = 0;
    }
    void TearDown() override {
        // Undone in the reverse of SetUp's order, so that the base fixture, set up first, goes
        // last.
        faceImages.Free();
        soundfix::StopTestSoundManager();
        GuiManagerTest::TearDown();
    }
    // Null when the name is missing or the object is of another class, so check the result before
    // following it.
    GuiMemo* Memo(const char* name) { return dynamic_cast<GuiMemo*>(view->FindObject(name, kGuiKindMemo)); }
    GuiButtonSound* Sound() { return dynamic_cast<GuiButtonSound*>(view->FindObject("bSound", kGuiKindButtonSound)); }

    GuiWindow* view = nullptr;
    GuiWindow* window = nullptr;
};

TEST_F(GuiMessageWindowTest, AQuestTextShowsItsMemoCaptionFaceAndSpeechAndClosesOnce) {
    ScratchDirectory::Write("data/texts/task.txt", "%|d d\n");
    // Only the text's path is passed when the window is shown, so the speech has to be found
    // beside it under the same base name.
    ScratchDirectory::Write("data/texts/task.wav", ScratchDirectory::Read("data/sounds/beep.wav"));
    const std::unique_ptr<GuiImage> face = MakeFacePicture("SMITH");
    ASSERT_NE(face, nullptr) << "found without regard to case";
    EXPECT_EQ(MakeFacePicture("nobody"), nullptr);
    GuiWindow* shown = gui.ShowMessageWindow("text_view", "data\\texts\\task.txt", "%d", face.get(), true);
    ASSERT_EQ(shown, view);
    EXPECT_TRUE(view->IsModal());
    // Had this call gone through, its null texts would have emptied the memo that the checks below
    // read. An unknown window name gives the same null, so a caller cannot tell the two refusals
    // apart.
    EXPECT_EQ(gui.ShowMessageWindow("text_view", nullptr, nullptr, nullptr, false), nullptr) << "already visible";
    EXPECT_EQ(gui.ShowMessageWindow("no_view", nullptr, nullptr, nullptr, false), nullptr);
    ASSERT_TRUE(Memo("memo") && Memo("caption"));
    ASSERT_EQ(Memo("memo")->Lines().size(), 2u);
    EXPECT_EQ(GuiMemo::LineText(Memo("memo")->Lines()[1]), "d d");
    ASSERT_EQ(Memo("caption")->Lines().size(), 1u);
    EXPECT_EQ(GuiMemo::LineText(Memo("caption")->Lines()[0]), "%d") << "the caption as it stands";
    ASSERT_NE(Memo("caption")->InnerImage(), nullptr);
    EXPECT_FLOAT_EQ(Memo("caption")->InnerImage()->margin, 10.0f);
    EXPECT_TRUE(Sound()->IsVisible());
    EXPECT_NE(Sound()->channel, 0) << "the speech plays";
    DrawManager();
    EXPECT_GT(CountPixels(0x0000FF), 0) << "the face";
    EXPECT_GT(CountPixels(0xFFFFFF), 32) << "the texts";

    // The conversation's own close in place of the memo's clearing, called once.
    view->ReplaceCloseCallback(CountClosing, nullptr, nullptr);
    // Press and release go in separate frames, as a real click would; the window is expected
    // closed after the release.
    ManagerFrame({Motion(5, 60), Button(true, SDL_BUTTON_LEFT, 5, 60)});
    ManagerFrame({Button(false, SDL_BUTTON_LEFT, 5, 60)});
    EXPECT_FALSE(view->IsVisible()) << "closed by its own button";
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(Sound()->channel, 0) << "the speech stops with the window";
    // A further frame, in which a callback still attached could run again.
    ManagerFrame();
    EXPECT_EQ(closings, 1);

    // Without speech the button hides; without a text file the memo is empty; the caption follows.
    ASSERT_NE(gui.ShowMessageWindow("text_view", nullptr, "d", nullptr, true), nullptr);
    EXPECT_EQ(closings, 1) << "the old callback went with the last hide";
    EXPECT_FALSE(Sound()->IsVisible());
    EXPECT_TRUE(Memo("memo")->Lines().empty());
    EXPECT_EQ(Memo("caption")->InnerImage(), nullptr);
    EXPECT_EQ(GuiMemo::LineText(Memo("caption")->Lines()[0]), "d") << "no stale caption";
    gui.ShowWindow(view, false);
    EXPECT_TRUE(Memo("memo")->Lines().empty());
}

// The face library's GUI pictures: opaque at once, defined for the reference screen and scaled to the real one,
// of the size asked; plain or kept against an edge; none (and nothing made) for a name the library lacks.
TEST_F(GuiMessageWindowTest, TheFaceLibraryMakesGuiPicturesOfItsImages) {
    struct Case {
        const char* name;
        bool aligned;
        bool made;
    };
    // Both makers meet a known and an unknown name, and the capitals show that the lookup ignores
    // case.
    const Case cases[] = {
        {"smith", false, true}, {"SMITH", true, true}, {"nobody", false, false}, {"nobody", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (c.aligned ? ", aligned" : ", plain"));
        // Taken anew in each pass, because the pictures made in earlier passes may have changed
        // the count.
        const int cached = textureCache.entries.count;
        std::unique_ptr<GuiImage> picture;
        if (c.aligned)
            picture = faceImages.CreateAlignedGuiImage(c.name, 32, 24, 1024, 768);
        else
            picture = faceImages.CreateGuiImage(c.name, 32, 24, 1024, 768);
        if (!c.made) {
            EXPECT_EQ(picture, nullptr);
            EXPECT_EQ(textureCache.entries.count, cached) << "nothing made";
            continue;
        }
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(dynamic_cast<GuiAlignedImage*>(picture.get()) != nullptr, c.aligned);
        EXPECT_EQ(picture->alpha, 255);
        ASSERT_EQ(picture->Defs().size(), 1u);
        EXPECT_EQ(picture->Defs()[0]->fileName, "data\\faces\\smith");
        EXPECT_EQ(picture->Defs()[0]->screenWidth, 1024);
        EXPECT_EQ(picture->Defs()[0]->screenHeight, 768);
        // Compared by address: the current definition is an entry of the picture's own list, not a
        // copy.
        EXPECT_EQ(picture->CurrentDef(), picture->Defs()[0].get()) << "chosen for the device's screen";
        EXPECT_EQ(picture->Texture(), faceImages.Find("smith")) << "the library's texture, shared";
        // With kSize at 64 the scale is 64 / 1024 = 0.0625 across and 64 / 768 = 0.0833 down, so a
        // 32 x 24 picture comes out 2 x 2 pixels.
        EXPECT_FLOAT_EQ(picture->scale.x, kSize / 1024.0f);
        EXPECT_FLOAT_EQ(picture->scale.y, kSize / 768.0f);
        EXPECT_FLOAT_EQ(picture->screenSize.x, 32 * kSize / 1024.0f);
        EXPECT_FLOAT_EQ(picture->screenSize.y, 24 * kSize / 768.0f);
    }
}

TEST_F(GuiMessageWindowTest, ASpeakersListWindowIsCaptionedAndAWindowWithoutAListFillsNothing) {
    // The expected caption can only come from this entry, so it is added before the window is
    // shown.
    localTable.Add("c.quests", "Quests");
    AddWindow("quests_list", "(size 64 64) (field MEMO (name caption) (pos 0 12) (size 64 12))");
    GuiWindow* list = gui.ShowQuestList("quests_list", "nobody", nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    auto* caption = dynamic_cast<GuiMemo*>(list->FindObject("caption", kGuiKindMemo));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(GuiMemo::LineText(caption->Lines()[0]), "Quests") << "a speaker without a display name";
    EXPECT_EQ(gui.ShowQuestList("quests_list", "nobody", nullptr, nullptr), nullptr) << "already visible";
    EXPECT_EQ(gui.ShowDialogList("dialogs_list", "nobody", nullptr, nullptr), nullptr) << "no such window";
}

}  // namespace
