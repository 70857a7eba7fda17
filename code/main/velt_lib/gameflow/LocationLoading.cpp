// The game manager's locations, and the load screen shown while one loads.

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "base/CaseFold.h"
#include "device_api/RenderDevice.h"
#include "device_api/Vertex.h"
#include "foundation/FoundationHooks.h"
#include "foundation/InputFrame.h"
#include "gameflow/GameFrame.h"
#include "gameflow/GameManager.h"
#include "gameflow/WorldState.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "graphics/TextureCache.h"
#include "gui/GuiSizeable.h"
#include "location/CurrentLocation.h"
#include "location/Location.h"
#include "platform/window/Window.h"
#include "script/ScriptHost.h"

namespace {

// The picture window over the whole screen: the screen's width, the picture's proportions kept, centred.
std::unique_ptr<GuiTextPicture> MakeLoadPicture(const char* picture) {
    auto window = std::make_unique<GuiTextPicture>();
    const float w = static_cast<float>(renderDevice->width), h = static_cast<float>(renderDevice->height);
    window->Set(nullptr, 0, 0, w, h, picture, 0, GuiTextPicture::kStretchWidth | GuiTextPicture::kConstProportion);
    return window;
}

// The load screen's picture window of the load running, made once and kept until the load ends: its picture
// is read and uploaded once a load, not once for every frame of the load screen and its progress bar. Held by
// a plain pointer so that a program ended during a load leaves it alone rather than freeing its texture
// after the cache that owns it.
struct HeldLoadPicture {
    GuiTextPicture* window = nullptr;
    std::string path;
    int width = 0, height = 0;
} held;

GuiTextPicture* HeldWindowFor(const char* picture) {
    if (!held.window || !renderDevice || !picture || held.path != picture) return nullptr;
    if (held.width != renderDevice->width || held.height != renderDevice->height) return nullptr;
    return held.window;
}

void DrawLoadPictureWindow(GuiTextPicture& window) {
    Begin2D(0, 0);
    ResetGuiTextureFilter();
    window.Render();
    End2D();
}

}  // namespace

void HoldLoadPicture(const char* picture) {
    ReleaseLoadPicture();
    if (!renderDevice || !picture || !*picture) return;
    held.window = MakeLoadPicture(picture).release();
    held.path = picture;
    held.width = renderDevice->width;
    held.height = renderDevice->height;
}

void ReleaseLoadPicture() {
    delete held.window;
    held = HeldLoadPicture();
}

void DrawLoadPicture(const char* picture) {
    if (!renderDevice || !picture || !*picture) return;
    if (GuiTextPicture* window = HeldWindowFor(picture)) {
        DrawLoadPictureWindow(*window);
        return;
    }
    DrawLoadPictureWindow(*MakeLoadPicture(picture));
}

void ShowLoadScreen(const char* picture, int frames, const char* hookName) {
    if (!renderDevice) return;
    // One window for every frame (the held one when it shows this picture).
    std::unique_ptr<GuiTextPicture> own;
    GuiTextPicture* window = HeldWindowFor(picture);
    if (!window && picture && *picture && frames > 0) window = (own = MakeLoadPicture(picture)).get();
    // A script may ask for any number of frames: a quit signal ends them, so the program can close.
    for (int i = 0; i < frames && !platform::QuitSignalReceived(); ++i) {
        if (renderDevice->BeginScene()) {
            renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000u, 1.0f, 0);
            if (window) DrawLoadPictureWindow(*window);
            // The hook draws over the picture (a loading text); a failing one does not stop the load.
            if (hookName && *hookName && ScriptFunctionExists(hookName)) CallScriptFunction(hookName);
            renderDevice->EndScene();
        }
        PresentFrame(true);
    }
}

bool LoadProgressPacer::Due(int percent, double nowSeconds) const {
    if (percent <= 0 || percent >= 100 || !shownAny) return true;
    return nowSeconds - lastShown >= kFrameSeconds;
}

void LoadProgressPacer::Shown(double nowSeconds) {
    lastShown = nowSeconds;
    shownAny = true;
}

void DrawLoadProgress(int percent, int centreX, int centreY, int width, int height, const char* background) {
    static LoadProgressPacer pacer;
    const auto seconds = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    if (!pacer.Due(percent, seconds())) return;
    DrawProgressBar(static_cast<float>(percent), centreX, centreY, width, height, background);
    pacer.Shown(seconds());
}

// At once, not at the game manager's next update: a request made after that update in a frame (the location's
// update, the scripts' Render) would be served only after the next frame had measured its time and taken a fixed
// step for every 50 ms of the operation.
void RequestTimerReset() {
    if (foundationHooks.resetFrameTimer) foundationHooks.resetFrameTimer();
}

GameManager::GameManager() : worldState(std::make_unique<WorldState>()) {}
GameManager::~GameManager() = default;

int GameManager::IndexOf(const char* path) const {
    if (!path) return -1;
    auto at = std::lower_bound(
        locations.begin(), locations.end(), path,
        [](const LoadedLocation& entry, const char* key) { return CompareNoCase(entry.path, key) < 0; });
    if (at == locations.end() || !EqualNoCase(at->path, path)) return -1;
    return static_cast<int>(at - locations.begin());
}

int GameManager::IndexOfLocation(const Location* location) const {
    for (size_t i = 0; i < locations.size(); ++i)
        if (location && locations[i].location.get() == location) return static_cast<int>(i);
    return -1;
}

const char* GameManager::LoadedPath(const Location* location) const {
    const int index = IndexOfLocation(location);
    return index < 0 ? nullptr : locations[static_cast<size_t>(index)].path.c_str();
}

Location* GameManager::FindLoaded(const char* path) const {
    const int index = IndexOf(path);
    return index < 0 ? nullptr : Loaded(index);
}

Location* GameManager::LoadLocation(const char* path, int width, int height, const LocationState* state,
                                    bool storePrevious) {
    InputFrame::Pass().SpendAll();
    auto location = std::make_unique<Location>();
    {
        // The location is current while it loads: what its entries create registers with it.
        CurrentWhileLoading loadingHere(location.get());
        loadingLocation = location.get();
        loadingPath = path ? path : "";
        location->Files().Load(path, width, height, state);
    }
    // Keyed by the path it was asked for, so that a request for the same path finds it again.
    const std::string key = path ? path : "";
    if (location->Files().available) AddAvailableFrom(location.get());
    loadingLocation = nullptr;
    // A second instance of a path (ReloadLocation) sits beside the first until that is dropped.
    auto at = std::upper_bound(
        locations.begin(), locations.end(), key,
        [](const std::string& text, const LoadedLocation& entry) { return CompareNoCase(text, entry.path) < 0; });
    Location* loaded = location.get();
    at = locations.insert(at, LoadedLocation{std::move(location), key, 2, false});
    currentIndex = IndexOfLocation(Current());
    EnterLoaded(static_cast<int>(at - locations.begin()), state, storePrevious);
    return loaded;
}

Location* GameManager::LoadPendingLocation() {
    if (session.StartLocation().empty()) return nullptr;
    // Forgotten first: the load may run scripts that ask again.
    const std::string path = session.TakeStartLocation();
    return LoadLocation(path.c_str(), 0, 0, nullptr, false);
}

Location* GameManager::ReloadLocation(const char* path, int width, int height) {
    Location* old = Current();
    if (!old) return LoadLocation(path, width, height, nullptr, false);
    old->Files().persistent = true;
    Location* fresh = LoadLocation(path, width, height, nullptr, false);
    DropLocation(old);
    return fresh;
}
