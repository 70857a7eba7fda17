// A GUI description file over arbitrary bytes, loaded from memory into a window with every key of the kinds
// "OBJECT", "LABEL" and "BUTTON" and every window keyword, resized to three screen sizes, then run through
// frames of synthetic mouse and key input, shown and hidden, moved, copied and drawn. A key without its
// value is the engine exception; anything else (a crash, a hang, a sanitizer report) is a fault.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/Keyboard.h"
#include "foundation/Mouse.h"
#include "foundation/Parcon.h"
#include "graphics/Font.h"
#include "gui/GuiManager.h"
#include "gui/GuiObject.h"
#include "gui/GuiWindow.h"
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

void Frames(GuiWindow& window) {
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
        gui.mouseEdges = static_cast<uint32_t>(s.x) & 15;
        window.Update(true, true);
        window.Render();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Font emptyFont;  // text is measured with a font that has no glyphs
    cFont = &emptyFont;
    const std::map<std::string, std::string> files{
        {"data\\gui\\fuzz.gui", std::string(reinterpret_cast<const char*>(data), size)}};
    auto window = std::make_unique<GuiWindow>();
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
    window->modal = true;
    window->SetShown(true, true);
    Frames(*window);
    window->MoveTo(10, 20);
    std::vector<GuiObject*> objects = window->Objects();
    for (GuiObject* object : objects) {
        std::unique_ptr<GuiObject> copy(object->Clone());
        copy->MoveTo(3, 4);
        object->MoveTo(7, 8);
        (void)window->FindObject(object->Name(), object->kindFlags);
    }
    std::unique_ptr<GuiWindow> clone(window->Clone());
    clone->Resize(800, 600, true);
    gui.mouseEdges = 0;
    mouse.Reset();
    keyboard.Reset();
    return 0;
}
