// A GUI description file over arbitrary bytes, loaded from memory into a window of a class the input's size
// chooses (a plain window, a row dialog on the frame window, a text view) with every key of the kinds built
// and every window keyword, resized to three screen sizes, then run through frames of synthetic mouse and
// key input, shown and hidden, moved, copied and drawn. Then the same file made a window through the GUI
// manager, beside a docked one, for frames in which every script handler (the names the seeds use) calls GUI
// script functions the input picks while the manager dispatches: create, show, hide, modal, GUIClear,
// another file, HideAll. Items the places' "item" key makes are picked up, dragged and dropped by the same
// input. A key without its value (or a missing file) is the engine exception; anything else (a crash, a hang,
// a sanitizer report, a leak) is a fault.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "actors/ActorsHooks.h"
#include "bindings/GameBindings.h"
#include "foundation/Exception.h"
#include "foundation/Keyboard.h"
#include "foundation/Mouse.h"
#include "foundation/Parcon.h"
#include "graphics/Font.h"
#include "gui/GuiManager.h"
#include "gui/GuiSizeable.h"
#include "gui/GuiWindow.h"
#include "gui_game/GuiGameKinds.h"
#include "gui_game/ItemPlaces.h"
#include "gui_kit/GuiInputFrame.h"
#include "gui_kit/GuiObject.h"
#include "items/Items.h"
#include "lua4/Lua4.h"
#include "script/ScriptHooks.h"
#include "script/ScriptHost.h"
#include "support/ScratchDirectory.h"
#include "support/SyntheticInput.h"

namespace {

struct Step {
    int x, y;
    SDL_Scancode key;
    bool left, right;
};

// Presses, drags and releases over a spread of points, with short-cut keys struck on the way.
constexpr Step kSteps[] = {
    {5, 5, SDL_SCANCODE_F1, true, false},          {5, 5, SDL_SCANCODE_UNKNOWN, false, false},
    {300, 200, SDL_SCANCODE_A, false, true},       {310, 210, SDL_SCANCODE_UNKNOWN, true, true},
    {900, 700, SDL_SCANCODE_RETURN, false, false}, {0, 0, SDL_SCANCODE_ESCAPE, true, false},
    {1500, 1100, SDL_SCANCODE_1, false, false},    {512, 384, SDL_SCANCODE_F2, false, true},
};

// What a handler does: one GUI script call, picked by the next byte of the input.
const char* const kActions[] = {
    "GUIClear()",
    "GUIVisible('fuzz', 0)",
    "GUIVisible('fuzz', 1, 1)",
    "GUIVisible(AddGUI('data\\\\gui\\\\extra.gui'), 1, 1)",
    "GUIVisible('dock', 1)",
    "FuzzHideAll()",
    "GUIChangeVisible('extra')",
    "AddGUI('data\\\\gui\\\\fuzz.gui')",
    "GUISetActMemo('fuzz', 'memo') GUIActMemoSetText('a|b', nil, 1)",
    "GUISetObjText('fuzz', 'e', 'text')",
    "SetGUIImage('data\\\\gui\\\\pic', 'STRETCH_WIDTH')",
    "GUIVisible('extra', 0)",
    "",
};
const uint8_t* plan = nullptr;
size_t planSize = 0, planAt = 0;
int depth = 0;

int FuzzAct(lua4::State* state) {
    if (planSize == 0 || depth >= 4) return 0;
    const uint8_t pick = plan[planAt++ % planSize];
    ++depth;
    lua4::DoString(state, kActions[pick % std::size(kActions)]);
    --depth;
    return 0;
}

int FuzzHideAll(lua4::State*) {
    gui.HideAll();
    return 0;
}

// Each step's input fed to the keyboard and the mouse, then the frame.
template <class Frame>
void Steps(Frame frame) {
    bool left = false, right = false;
    for (const Step& s : kSteps) {
        synthetic::Feed(synthetic::Motion(s.x, s.y));
        if (s.left != left) synthetic::Feed(synthetic::Button(s.left, SDL_BUTTON_LEFT, s.x, s.y));
        if (s.right != right) synthetic::Feed(synthetic::Button(s.right, SDL_BUTTON_RIGHT, s.x, s.y));
        left = s.left;
        right = s.right;
        if (s.key != SDL_SCANCODE_UNKNOWN) synthetic::Press(s.key);
        mouse.Update();
        keyboard.Update();
        frame(s);
    }
}

void Frames(GuiWindow& window) {
    Steps([&window](const Step& s) {
        gui.InjectMouseEdges(static_cast<uint32_t>(s.x) & 15);
        window.Update(GuiInputFrame::Devices(), true, true);
        window.Render();
    });
}

// Frames of the manager, the same steps of input.
void ManagerFrames() {
    Steps([](const Step&) {
        gui.Update(GuiInputFrame::Devices());
        gui.Render();
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Font emptyFont;  // text is measured with a font that has no glyphs
    cFont = &emptyFont;
    static const bool ready = [] {
        MakeFuzzGameFolder({"data/gui", "data/items"});
        // The items a place's "item" key names: pictures of one cell and of two, put into places and dragged.
        ScratchDirectory::Write("data/items/fuzz.item", "(itemType BATTERY) (guiObject (name fi) (size 16 16))");
        ScratchDirectory::Write("data/items/wide.item", "(itemType WEAPON) (guiObject (name wi) (size 40 16))");
        RegisterItemClasses();
        RegisterGuiGameKinds();
        guiViewHooks.newItemPicture = NewItemPicture;
        ScratchDirectory::Write("data/gui/extra.gui",
                                "(name extra) (screenSize 1024 768) (size 300 300)"
                                " (field BUTTON (name b) (size 300 300) (onClick Ok)"
                                " (onChangeOver Over)) (onChangeVis OnMenu)");
        ScratchDirectory::Write("data/gui/dock.gui",
                                "(name dock) (screenSize 1024 768) (size 1024 60) (margin B 60)"
                                " (onChangeVis OnMenu) (field BUTTON (size 1024 60) (onDown D))");
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        RegisterScriptFunctions();
        lua4::Register(luaState, "FuzzAct", FuzzAct);
        lua4::Register(luaState, "FuzzHideAll", FuzzHideAll);
        for (const char* handler : {"Over", "D", "U", "Ok", "RC", "RD", "RU", "K", "OnMenu", "act"})
            lua4::DoString(luaState, (std::string("function ") + handler + "() FuzzAct() end").c_str());
        gui.Init();
        return true;
    }();
    (void)ready;
    const std::map<std::string, std::string> files{
        {"data\\gui\\fuzz.gui", std::string(reinterpret_cast<const char*>(data), size)}};
    std::unique_ptr<GuiWindow> window;
    if (size % 3 == 1)
        window = std::make_unique<GuiRowDialog>();
    else if (size % 3 == 2)
        window = std::make_unique<GuiTextView>();
    else
        window = std::make_unique<GuiWindow>();
    try {
        Parcon parcon(MemoryFileOpener(&files));
        parcon.Parse("data\\gui\\fuzz.gui", true);
        window->Load(ParconCursor(parcon.root));
    } catch (const Exception&) {
        return 0;
    }
    static constexpr int kSizes[][2] = {{640, 480}, {1024, 768}, {1600, 1200}};
    for (const auto& screen : kSizes) {
        window->Resize(screen[0], screen[1], true);
        window->SetShown(true, true);
        Frames(*window);
        window->SetShown(false, true);
    }
    window->SetModal(true);
    window->SetShown(true, true);
    Frames(*window);
    window->MoveTo(10, 20);
    std::vector<GuiObject*> objects = window->Objects();
    for (GuiObject* object : objects) {
        std::unique_ptr<GuiObject> copy(object->Clone());
        copy->MoveTo(3, 4);
        object->MoveTo(7, 8);
        (void)window->FindObject(object->Name(), object->Kinds());
    }
    std::unique_ptr<GuiWindow> clone(window->Clone());
    clone->Resize(800, 600, true);
    window.reset();
    clone.reset();

    // Through the manager, with handlers that change the windows while it dispatches.
    ScratchDirectory::Write("data/gui/fuzz.gui",
                            std::string(reinterpret_cast<const char*>(data), size) + "\n(name fuzz)");
    plan = data;
    planSize = size;
    planAt = size / 2;
    try {
        static const char* const kClasses[] = {nullptr, "GuiSizeable", "GuiTextView"};
        gui.CreateWindow("data\\gui\\fuzz.gui", kClasses[size % 3], false);
        gui.CreateWindow("data\\gui\\dock.gui", nullptr, false);
        gui.ShowWindowByName("fuzz", true);
        gui.ShowWindowByName("dock", true);
        ManagerFrames();
        gui.HideAll();
        ManagerFrames();
    } catch (const Exception&) {}
    gui.Clear();
    plan = nullptr;
    planSize = 0;
    gui.InjectMouseEdges(0);
    mouse.Reset();
    keyboard.Reset();
    return 0;
}
