// Switch and sound buttons: a switch showing a window and following it, cursor-mode switches ended by their
// panel's hide and kept in step with the current mode, the looks of a push button, a sound button that
// plays and stops its speech (the mixed output read back), and a state word without a picture.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui_kit/GuiButtonEx.h"
#include "item_types/ItemTypes.h"
#include "support/GuiFixture.h"
#include "support/SoundManagerSetup.h"

namespace {

using synthetic::Button;
using synthetic::Motion;

class GuiButtonExTest : public GuiManagerTest {
protected:
    // The four looks (and more names), each a picture of the button's size, hidden until chosen.
    static std::string Looks(std::initializer_list<const char*> names, int y = 10) {
        std::string text;
        for (const char* name : names)
            text += std::string("(img (name ") + name + ") (size 10 10) (pos 0 " + std::to_string(y) +
                    ") (def (fileName data\\gui\\white) (screenSize 64 64)))";
        return text;
    }
    static std::string Button(const char* kind, const char* name, const std::string& keys, int x = 0) {
        return std::string("(field ") + kind + " (name " + name + ") (pos " + std::to_string(x) + " 10) (size 10 10) " +
               keys + Looks({"on", "off", "on_over", "off_over", "on_over_play", "off_over_play"}) + ")";
    }
    // The one picture shown, or "" when none or several are.
    static std::string Shown(const GuiObject& object) {
        std::string shown;
        int count = 0;
        for (size_t i = 0; i < object.Images().Count(); ++i)
            if (object.Images().At(i)->alpha == 255) shown = object.Images().At(i)->name, ++count;
        return count == 1 ? shown : "";
    }
    GuiButtonEx* Find(GuiWindow* window, const char* name) {
        return dynamic_cast<GuiButtonEx*>(window->FindObject(name, kGuiKindButtonEx));
    }
    // A press and a release at (x, y), then the mouse taken to (x2, y2).
    void Click(int x, int y) {
        ManagerFrame({Motion(x, y), synthetic::Button(true, SDL_BUTTON_LEFT, x, y)});
        ManagerFrame({synthetic::Button(false, SDL_BUTTON_LEFT, x, y)});
    }
};

TEST_F(GuiButtonExTest, ASwitchShowsItsWindowAndFollowsItWhenSomethingElseClosesIt) {
    GuiWindow* hud = AddWindow("hud", "(size 64 64)" + Button("BUTTON_EX", "inv", "(switch 1) (controlGUI Inventory)"));
    GuiWindow* inventory = AddWindow("inventory", "(size 20 20) (screenPos 40 40)");
    gui.ShowWindow(hud, true);
    GuiButtonEx* inv = Find(hud, "inv");
    ASSERT_NE(inv, nullptr);
    ManagerFrame({Motion(5, 5), synthetic::Button(true, SDL_BUTTON_LEFT, 5, 5)});
    EXPECT_TRUE(inventory->IsVisible()) << "the switch toggles on the press";
    EXPECT_TRUE(inv->on);
    EXPECT_EQ(Shown(*inv), "on_over");
    ManagerFrame({synthetic::Button(false, SDL_BUTTON_LEFT, 5, 5)});
    ManagerFrame({Motion(30, 5)});
    EXPECT_EQ(Shown(*inv), "on");
    // The inventory's own close: the switch hears of the hide and turns off.
    gui.ShowWindow(inventory, false);
    EXPECT_FALSE(inv->on);
    EXPECT_EQ(Shown(*inv), "off");
    gui.ShowWindowByName("INVENTORY", true);
    EXPECT_TRUE(inv->on) << "shown by a script: the switch follows, the name compared without case";
}

TEST_F(GuiButtonExTest, CursorModeSwitchesEndTheirModeWithTheirPanelAndFollowTheCurrentMode) {
    GuiWindow* panel = AddWindow("panel", "(size 64 64)" + Button("BUTTON_EX", "r", "(switch 1) (cursorMode Repair)") +
                                              Button("BUTTON_EX", "i", "(switch 1) (cursorMode identify)", 20));
    gui.ShowWindow(panel, true);
    GuiButtonEx* repair = Find(panel, "r");
    GuiButtonEx* identify = Find(panel, "i");
    ASSERT_TRUE(repair && identify);
    EXPECT_EQ(repair->cursorMode, 1u);
    EXPECT_EQ(identify->cursorMode, 4u);
    Click(5, 5);
    EXPECT_EQ(gui.CursorMode(), 1u);
    EXPECT_TRUE(repair->on);
    Click(25, 5);
    EXPECT_EQ(gui.CursorMode(), 4u) << "identify started";
    EXPECT_FALSE(repair->on) << "the repair switch turned off quietly";
    EXPECT_TRUE(identify->on);
    ManagerFrame({Motion(40, 40)});
    EXPECT_EQ(Shown(*repair), "off");
    gui.ShowWindow(panel, false);
    EXPECT_EQ(gui.CursorMode(), 0u) << "hiding the panel ends its mode";
    EXPECT_FALSE(identify->on);
    EXPECT_EQ(Shown(*identify), "off");
}

TEST_F(GuiButtonExTest, ItemClassWordsAddToAndTakeFromTheCursorMode) {
    // The item classes' names come from the game's registration (RegisterGuiGameKinds, as at start-up).
    const uint32_t weapon = ItemTypeFromName("WEAPON", true);
    const uint32_t armour = ItemTypeFromName("ARMOUR", true);
    ASSERT_NE(weapon, 0u);
    ASSERT_NE(armour, 0u);
    struct Case {
        const char* keys;
        uint32_t mode;
    } const cases[] = {
        {"(cursorMode identify) (cursorModeItem+ WEAPON ARMOUR)", 4u | weapon | armour},
        {"(cursorMode repair) (cursorModeItem+ WEAPON ARMOUR) (cursorModeItem- ARMOUR)", 1u | weapon},
        {"(cursorMode charge) (cursorModeItem+ NOSUCHCLASS)", 2u},
    };
    for (const Case& c : cases) {
        GuiWindow* w = AddWindow("w", "(size 64 64)" + Button("BUTTON_EX", "b", std::string("(switch 1) ") + c.keys));
        GuiButtonEx* b = Find(w, "b");
        ASSERT_NE(b, nullptr) << c.keys;
        EXPECT_EQ(b->cursorMode, c.mode) << c.keys;
    }
}

TEST_F(GuiButtonExTest, APushButtonLightsOnlyWhileHeldUnderTheMouseAndAnUnknownStateKeepsThePicture) {
    GuiWindow* w = AddWindow("w", "(size 64 64)" + Button("BUTTON_EX", "b", ""));
    gui.ShowWindow(w, true);
    GuiButtonEx* b = Find(w, "b");
    ASSERT_NE(b, nullptr);
    struct Step {
        std::initializer_list<SDL_Event> events;
        const char* shown;
    } steps[] = {
        {{Motion(5, 5), synthetic::Button(true, SDL_BUTTON_LEFT, 5, 5)}, "on_over"},
        {{Motion(40, 40, SDL_BUTTON_LMASK)}, "off_over"},
        {{synthetic::Button(false, SDL_BUTTON_LEFT, 40, 40)}, "off"},
    };
    for (const Step& step : steps) {
        ManagerFrame(step.events);
        EXPECT_EQ(Shown(*b), step.shown);
    }
    b->SetState("blinking", true);
    EXPECT_EQ(b->PictureName(), "off_blinking");
    EXPECT_EQ(Shown(*b), "off") << "no picture of that name: the last one stays";
    // A state word of any length makes a picture name (no fixed buffer).
    const std::string longWord(300, 'w');
    b->SetState(longWord.c_str(), true);
    EXPECT_EQ(b->PictureName(), "off_" + longWord);
    b->SetStateIfChanged(nullptr, true);
    EXPECT_EQ(b->State(), nullptr);
}

class GuiButtonSoundTest : public GuiButtonExTest {
protected:
    void SetUp() override {
        GuiButtonExTest::SetUp();
        ASSERT_TRUE(soundfix::StartTestSoundManager());
    }
    void TearDown() override {
        soundfix::StopTestSoundManager();
        GuiButtonExTest::TearDown();
    }
    // The energy of the mixed output over the seconds (the sound's events served as the worker would).
    static double Energy(double seconds) {
        const size_t frames = static_cast<size_t>(seconds * 22050);
        std::vector<int16_t> out(2 * frames);
        for (size_t at = 0; at < frames; at += 256) {
            const uint32_t n = static_cast<uint32_t>(std::min<size_t>(256, frames - at));
            directSound->Mix(out.data() + 2 * at, n);
            soundfix::ServeSoundEvents();
        }
        double sum = 0;
        for (int16_t s : out) sum += std::fabs(static_cast<double>(s));
        return sum / static_cast<double>(out.size());
    }
};

TEST_F(GuiButtonSoundTest, EachPressPlaysOrStopsTheSpeechAndAFailedStartHoldsNoChannel) {
    GuiWindow* w = AddWindow("w", "(size 64 64)" + Button("BUTTON_SOUND", "bSound", ""));
    gui.ShowWindow(w, true);
    auto* sound = dynamic_cast<GuiButtonSound*>(w->FindObject("bSound", kGuiKindButtonSound));
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->SetSoundFileChecked("data/sounds/missing.wav"));
    EXPECT_TRUE(sound->SoundFile().empty());
    ASSERT_TRUE(sound->SetSoundFileChecked("data/sounds/beep.wav"));
    EXPECT_LT(Energy(0.05), 1.0) << "silence before the press";

    ManagerFrame({Motion(5, 5), synthetic::Button(true, SDL_BUTTON_LEFT, 5, 5)});
    EXPECT_NE(sound->channel, 0);
    EXPECT_STREQ(sound->State(), "play");
    EXPECT_EQ(Shown(*sound), "on_over_play");
    EXPECT_GT(Energy(0.05), 500.0) << "the speech is in the output";
    ManagerFrame({synthetic::Button(false, SDL_BUTTON_LEFT, 5, 5)});
    ManagerFrame({synthetic::Button(true, SDL_BUTTON_LEFT, 5, 5)});
    EXPECT_EQ(sound->channel, 0) << "the second press stops it";
    EXPECT_EQ(sound->State(), nullptr);
    EXPECT_EQ(Shown(*sound), "on_over");
    EXPECT_LT(Energy(0.05), 1.0);
    ManagerFrame({synthetic::Button(false, SDL_BUTTON_LEFT, 5, 5)});

    // A sound the manager cannot start: the update finds nothing playing and drops the "play" look, and no
    // press stops another sound.
    const int other = soundManager->PlaySample("data/sounds/loop.wav", true, 10, 0);
    ASSERT_GT(other, 0);
    sound->SetSoundFile("data/sounds/none.wav");
    for (int i = 0; i < 2; ++i) {
        ManagerFrame({synthetic::Button(true, SDL_BUTTON_LEFT, 5, 5)});
        ManagerFrame();
        EXPECT_EQ(sound->channel, 0);
        EXPECT_EQ(sound->State(), nullptr) << "the failed start's play look cleared";
        EXPECT_EQ(Shown(*sound), "on_over");
        ManagerFrame({synthetic::Button(false, SDL_BUTTON_LEFT, 5, 5)});
    }
    EXPECT_TRUE(soundManager->IsChannelPlaying(other));

    // Hiding the window stops the speech.
    sound->SetSoundFile("data/sounds/beep.wav");
    sound->Play();
    ASSERT_NE(sound->channel, 0);
    gui.ShowWindow(w, false);
    EXPECT_EQ(sound->channel, 0);
}

}  // namespace
