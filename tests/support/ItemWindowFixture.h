#pragma once
// Item windows of a real hero through the GUI manager, on the real device: items loaded from files the
// test writes (each picture a 16 x 16 square of its colour on the 64 x 64 design screen), windows loaded
// from GUI text, pictures dragged and dropped with synthetic mouse clicks.

#include <memory>
#include <string>

#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "actors/ActorsHooks.h"
#include "foundation/FrameClock.h"
#include "gui_game/ItemContainerWindow.h"
#include "gui_game/ItemPlaces.h"
#include "items/Items.h"
#include "support/GuiFixture.h"
#include "support/PanelHooks.h"
#include "support/ScratchDirectory.h"
#include "support/SyntheticEvents.h"

class ItemWindowTest : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        testsupport::FillPanelHooks();
    }
    void TearDown() override {
        gui.Clear();
        guiViewHooks = GuiViewHooks();
        guiPanelHooks = GuiPanelHooks();
        GuiManagerTest::TearDown();
    }

    // A picture list of a 16 x 16 square of the colour ("red", "green", "blue", "white").
    static std::string PictureList(const std::string& name, const char* colour) {
        return "(guiObject (name " + name +
               ") (pos 0 200) (size 16 16) (img (name fill) (size 16 16) (pos 0 200) (alpha 255) (def (fileName "
               "data\\gui\\" +
               colour + ") (screenSize 64 64))))";
    }
    // An item of the definition file's keys with a picture of the colour, of the class its file's extension
    // names ("sword.weapon", "coat.armour", "kit.item"); the test owns it until an actor takes it.
    static ItemView* NewItem(const std::string& file, const std::string& keys, const char* colour = "red") {
        const std::string name = file.substr(0, file.find('.'));
        ScratchDirectory::Write("data/items/" + file, keys + "\n" + PictureList(name, colour) + "\n");
        return LoadItemFile(("data\\items\\" + file).c_str());
    }
    static GuiDynamic* PictureOf(const ItemView* item) {
        return item ? dynamic_cast<GuiDynamic*>(item->Picture()) : nullptr;
    }

    // The window of the GUI text (a 64 x 64 design screen) with the owner set first, registered and shown.
    template <typename Window>
    std::unique_ptr<Window> MakeWindow(const std::string& body, Actor* owner, const char* name = "inv") {
        ScratchDirectory::Write(std::string("data/gui/") + name + ".gui",
                                std::string("(name ") + name + ") (screenSize 64 64) (size 64 64) " + body);
        auto made = std::make_unique<Window>();
        made->SetOwner(owner);
        made->LoadFile((std::string("data\\gui\\") + name + ".gui").c_str());
        gui.RegisterWindow(made.get(), false);
        made->Resize(kSize, kSize, true);
        return made;
    }
    static GuiPlace* PlaceOf(const GuiWindow& window, const char* name) {
        return dynamic_cast<GuiPlace*>(window.FindObject(name, kGuiKindPlace));
    }

    // A click at (x, y): the mouse moves there, the button goes down in one frame and up in the next.
    void Click(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        Step({synthetic::Motion(x, y)});
        Step({synthetic::Button(true, button, x, y)});
        Step({synthetic::Button(false, button, x, y)});
    }
    // The picture under (x0, y0) picked up and dropped at (x1, y1).
    void Drag(int x0, int y0, int x1, int y1) {
        Click(x0, y0);
        Click(x1, y1);
    }
    void Step(std::initializer_list<SDL_Event> events) {
        ++frameClock.frameCount;
        ManagerFrame(events);
    }
};
