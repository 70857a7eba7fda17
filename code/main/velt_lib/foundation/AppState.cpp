/*
 * Defines the storage for the state that the whole program reads, with its values before start-up
 * code runs, and the functions through which other parts change it. Readers use the variables
 * directly; the setters are plain stores without locking or range checks. Quit and screenshot
 * requests are flags raised here and answered later by whoever polls them. The video settings
 * functions stand apart: they move values between the registry and their arguments and leave the
 * globals alone.
 */
#include "foundation/AppState.h"

#include <cstdio>

#include "platform/registry/Registry.h"
#include "platform/window/Window.h"

int videoWidth = 1024;
int videoHeight = 768;
uint8_t videoBitDepth = 32;
bool videoFsaa = false;

int desktopWidth = 0;
int desktopHeight = 0;
uint8_t desktopBitDepth = 0;
const bool desktopFsaa = false;

void* mainWindow = nullptr;
bool cursorShown = true;
int quitState = 0;
bool appInactive = false;

FrameClock frameClock;
bool displayModeChanged = false;

char screenshotName[256] = "scr";
bool screenshotRequested = false;
char appModeName[32] = "normal";
int autosaveSetting = -1;
bool cutsceneMode = false;
bool choiceMode = false;
int rewindCutsceneKey = 128;  // "enter"

uint8_t cheatMode = 0;
uint8_t cheatSuperItems = 0;
uint8_t cheatImmortal = 0;
uint8_t cheatSuperDamage = 0;
unsigned char framePresentedParity = 0;
uint8_t showBounds = 0;
uint8_t devMode = 0;
uint8_t devUnlimitedRun = 0;
uint8_t cheatAiOff = 0;

void SetVideoSize(int width, int height) {
    videoWidth = width;
    videoHeight = height;
}

void SetVideoBitDepth(uint8_t bits) { videoBitDepth = bits; }

void SetVideoFsaa(bool fsaa) { videoFsaa = fsaa; }

void ShowCursor(bool show) {
    platform::ShowSystemCursor(show);
    cursorShown = show;
}

void RequestQuit() {
    if (quitState == 0) quitState = 1;
}

void QuitTaken() { quitState = 2; }

void RequestScreenshot(const char* name) {
    // ScreenshotTaken clears only the flag, so the name outlives the shot and a later request
    // without a name uses it again.
    if (name && *name) std::snprintf(screenshotName, sizeof screenshotName, "%s", name);
    screenshotRequested = true;
}

void ScreenshotTaken() { screenshotRequested = false; }

void SetAppModeName(const char* name) { std::snprintf(appModeName, sizeof appModeName, "%s", name ? name : ""); }

void ResetScreenshotName() { std::snprintf(screenshotName, sizeof screenshotName, "%s", "scr"); }

namespace {

const char kVideoKey[] = "Software\\Corvane\\Veltrane";

}  // namespace

bool ReadVideoSettings(int* width, int* height, int* bitDepth, int* fsaa) {
    auto key = RegistryKey::Open(kVideoKey, true);
    if (!key) return false;
    uint32_t w = 0, h = 0, bits = 0, aa = 0;
    // The outputs are written only after all three reads succeed, so a false answer leaves the
    // caller's defaults untouched.
    if (!key->ReadDword("ScrWidth", &w) || !key->ReadDword("ScrHeight", &h) || !key->ReadDword("ScrBitDepth", &bits))
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    *bitDepth = static_cast<int>(bits);
    // This value is optional: when it is missing, *fsaa keeps what the caller put there and the
    // answer is still true.
    if (key->ReadDword("fsaa", &aa)) *fsaa = static_cast<int>(aa);
    return true;
}

bool WriteVideoSettings(int width, int height, int bitDepth, int fsaa) {
    auto key = RegistryKey::Open(kVideoKey, true);
    if (!key) return false;
    // Writing stops at the first failure, and values already written stay in the registry.
    if (!key->WriteDword("ScrWidth", static_cast<uint32_t>(width)) ||
        !key->WriteDword("ScrHeight", static_cast<uint32_t>(height)) ||
        !key->WriteDword("ScrBitDepth", static_cast<uint32_t>(bitDepth)))
        return false;
    key->WriteDword("fsaa", static_cast<uint32_t>(fsaa));
    return true;
}
