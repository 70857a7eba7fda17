// Random sequences of keys, buttons, modifier toggles and terrain picks fed to the location editor's frame
// as SDL events, frame by frame, on a generated location holding models, dev models of several kinds, an
// area with its corners, a bridge, a camera model, a grouped pair and game objects; the model chooser
// answers from the input (a model, a cancel, paths outside the data tree). Each frame's picks come from the
// input too, so every tool runs without a view. Every run must end, and nothing may be written outside the
// temporary game folder (the run's working folder), which is removed when the run ends.
//
// Input: 5 bytes a frame — key, key action and modifiers, mouse action, pick, chooser answer or hold.

#include <sys/stat.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/AppState.h"
#include "foundation/Exception.h"
#include "foundation/FrameClock.h"
#include "foundation/InputFrame.h"
#include "location/Location.h"
#include "location/LocationLook.h"
#include "location_objects/Bridge.h"
#include "location_objects/CameraModel.h"
#include "location_objects/DevArea.h"
#include "location_objects/DevLightPoint.h"
#include "location_objects/DevModel.h"
#include "location_objects/DiscardHeld.h"
#include "location_objects/EditorInput.h"
#include "location_objects/ObjectGroup.h"
#include "objects/GoList.h"
#include "platform/files/FilePicker.h"
#include "support/Mdl2Writer.h"
#include "support/PlacedObjectHooks.h"
#include "support/PlacedObjectMakers.h"
#include "support/SyntheticInput.h"

namespace {

constexpr SDL_Scancode kKeys[] = {
    SDL_SCANCODE_A,         SDL_SCANCODE_B,      SDL_SCANCODE_D,         SDL_SCANCODE_E,   SDL_SCANCODE_F,
    SDL_SCANCODE_G,         SDL_SCANCODE_H,      SDL_SCANCODE_J,         SDL_SCANCODE_K,   SDL_SCANCODE_L,
    SDL_SCANCODE_N,         SDL_SCANCODE_P,      SDL_SCANCODE_Q,         SDL_SCANCODE_R,   SDL_SCANCODE_S,
    SDL_SCANCODE_T,         SDL_SCANCODE_U,      SDL_SCANCODE_W,         SDL_SCANCODE_X,   SDL_SCANCODE_Y,
    SDL_SCANCODE_0,         SDL_SCANCODE_1,      SDL_SCANCODE_3,         SDL_SCANCODE_9,   SDL_SCANCODE_LEFTBRACKET,
    SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_GRAVE,  SDL_SCANCODE_KP_5,      SDL_SCANCODE_UP,  SDL_SCANCODE_DOWN,
    SDL_SCANCODE_LEFT,      SDL_SCANCODE_RIGHT,  SDL_SCANCODE_HOME,      SDL_SCANCODE_END, SDL_SCANCODE_PAGEUP,
    SDL_SCANCODE_PAGEDOWN,  SDL_SCANCODE_RETURN, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_TAB, SDL_SCANCODE_F9,
};

class QueuedPicker : public platform::FilePicker {
public:
    bool Pick(const platform::FilePickRequest&, std::string* path) override {
        if (answers.empty()) return false;
        *path = answers.front();
        answers.pop_front();
        return !path->empty();
    }
    std::deque<std::string> answers;
};

void WriteFile(const char* name, const std::string& bytes) {
    FILE* file = std::fopen(name, "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
    std::fclose(file);
}

std::vector<GameObjectId> Populate(Location& location) {
    location.CreateGrid(8, 8, 10, 10, 0.5f);
    constexpr const char* kPost = "data\\m\\post.mdl";
    LocationModel* a = placed::AddModel(location, kPost, {-25, 0, -25});
    LocationModel* b = placed::AddModel(location, kPost, {-15, 0, -25});
    auto* group = new ObjectGroup;
    group->AddAll({a, b});
    placed::AddModel(location, kPost, {15, 0, 5});
    placed::AddModel<CameraModel>(location, kPost, {25, 0, 25});
    placed::AddDev(location, new DevObject, {0, 0, 0});
    placed::AddDev(location, new DevLightPoint, {5, 0, -5});
    placed::AddArea(location, {{-20, 0, 10}, {-10, 0, 10}, {-15, 0, 20}});
    placed::AddBridge(location, kPost, {20, 0, -20});
    std::vector<GameObjectId> ids;
    for (int i = 0; i < 2; ++i) {
        auto* object = new Object3D;
        object->location = &location;
        ids.push_back(location.Objects()->Add(object, -1));
        object->Place(-30.0f + 20.0f * static_cast<float>(i), 0, 30);
    }
    return ids;
}

void Frame(Location& location, const std::vector<GameObjectId>& gameObjects, const uint8_t* in, QueuedPicker& picker,
           Uint16& mod) {
    const SDL_Scancode key = kKeys[in[0] % std::size(kKeys)];
    // Modifier toggles: Shift, Ctrl, Alt held or let go; the lock bits as SDL reports them.
    const struct {
        SDL_Scancode scancode;
        Uint16 bit;
    } modifiers[] = {
        {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT}, {SDL_SCANCODE_LCTRL, KMOD_LCTRL}, {SDL_SCANCODE_LALT, KMOD_LALT}};
    for (int i = 0; i < 3; ++i) {
        if (!(in[1] & (4 << i))) continue;
        const bool down = !(mod & modifiers[i].bit);
        mod = static_cast<Uint16>(down ? mod | modifiers[i].bit : mod & ~modifiers[i].bit);
        synthetic::Feed(synthetic::Key(down, modifiers[i].scancode, mod));
    }
    mod = static_cast<Uint16>((mod & ~(KMOD_CAPS | KMOD_SCROLL)) | ((in[1] & 32) ? KMOD_CAPS : 0) |
                              ((in[1] & 64) ? KMOD_SCROLL : 0));
    switch (in[1] & 3) {
    case 0: synthetic::Feed(synthetic::Key(true, key, mod)); break;
    case 1: synthetic::Feed(synthetic::Key(false, key, mod)); break;
    case 2: synthetic::Press(key, keyboard, mod); break;
    default: break;
    }
    const Uint8 buttons[] = {0, SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    if (const Uint8 button = buttons[in[2] & 3]) {
        switch ((in[2] >> 2) & 3) {
        case 0: synthetic::Feed(synthetic::Button(true, button, 0, 0)); break;
        case 1: synthetic::Feed(synthetic::Button(false, button, 0, 0)); break;
        case 2:
            synthetic::Feed(synthetic::Button(true, button, 0, 0));
            synthetic::Feed(synthetic::Button(false, button, 0, 0));
            break;
        default: synthetic::Feed(synthetic::Button(true, button, 0, 0, 2)); break;
        }
    }
    if (in[4] & 0x80) {
        static const char* const answers[] = {"data\\m\\post.mdl",   "",           "data\\m\\none.mdl", "/etc/passwd",
                                              "data\\..\\..\\x.mdl", "m\\post.mdl"};
        picker.answers.push_back(answers[in[4] % std::size(answers)]);
    } else if (in[4] & 0x40) {
        // Hold one of the placed or game objects.
        const auto& placed = location.Placed().objects;
        const auto& dev = location.Placed().devModels;
        const size_t all = placed.size() + dev.size();
        const size_t which = in[4] & 0x3F;
        if (which < all)
            location.SetCurrentObject(which < placed.size() ? placed[which] : dev[which - placed.size()]);
        else if (which - all < gameObjects.size())
            if (GameObject* object = location.Objects()->Get(gameObjects[which - all]))
                location.SetCurrentObject(object);
    }
    keyboard.Update();
    mouse.Update();
    // The terrain under the mouse, as the frame's pick would find it (0xFF: none).
    EditorState& editor = location.Editor();
    const TerrainGrid& grid = location.Grid();
    if (in[3] == 0xFF) {
        editor.mouseVertex = editor.mouseCell = editor.mouseSquare = -1;
    } else {
        const int column = in[3] % 9, row = (in[3] / 9) % 9;
        editor.mouseVertex = row * (grid.NumRectsX() + 1) + column;
        editor.mouseSquare =
            std::min(row, grid.NumRectsZ() - 1) * grid.NumRectsX() + std::min(column, grid.NumRectsX() - 1);
        editor.mouseCell = (2 * row) * (2 * grid.NumRectsX() + 1) + 2 * column;
        location.Pick().planePoint = grid.Vertices()[static_cast<size_t>(editor.mouseVertex)]->position;
        location.Pick().groundPoint = location.Pick().planePoint;
    }
    EditorUpdate(location, InputFrame::Devices());
    location.Objects()->UpdateAll(false);
    location.Objects()->RebuildLists();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QueuedPicker picker;
    static bool ready = [] {
        InstallPlacedObjectHooks();
        static char folder[] = "/tmp/velt_editor_keys_XXXXXX";
        if (!mkdtemp(folder) || chdir(folder) != 0 || mkdir("data", 0700) != 0 || mkdir("data/m", 0700) != 0)
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        WriteFile("data/m/post.mdl", mdl2test::WriteMdl2({mdl2test::Rectangle("post.tga", -1, 0, 1, 20, -1),
                                                          mdl2test::Rectangle("post.tga", -1, 0, 1, 20, 1)}));
        SetEditorFilePicker(&picker);
        locationEditorEnabled = 1;
        return true;
    }();
    (void)ready;
    if (size > 5 * 200) return -1;  // long runs add nothing the frames before them do not
    keyboard.Reset();
    mouse.Reset();
    picker.answers.clear();
    frameClock.actFrameTime = 0.05;
    autosaveSetting = size & 1 ? 1 : -1;  // an autosave every 20 frames on odd sizes
    Uint16 mod = 0;
    Location location;
    SetCurrentLocation(&location);
    try {
        const std::vector<GameObjectId> gameObjects = Populate(location);
        for (size_t at = 0; at + 5 <= size; at += 5) Frame(location, gameObjects, data + at, picker, mod);
        DiscardHeldObject(location);
    } catch (const Exception&) {}
    location.Objects()->Clear();
    SetCurrentLocation(nullptr);
    return 0;
}
