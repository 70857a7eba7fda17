// The session's own behaviour: the hero's death shown and the movies played.

#include "gameflow/GameSession.h"

#include <algorithm>
#include <cstdint>

#include "audio/SoundManager.h"
#include "audio/SoundSystem.h"
#include "foundation/AppState.h"
#include "foundation/Local.h"
#include "gameflow/FullscreenVideo.h"
#include "gameflow/GameManager.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "location/LocationHooks.h"
#include "script/ScriptCallOuts.h"

namespace {

constexpr uint32_t kDeathTint = 0x77773333;
constexpr uint32_t kDeathTextColour = 0xFFF5E0AA;
constexpr float kDeathTextSeconds = 50000.0f;

}  // namespace

std::string GameSession::TakeStartLocation() {
    std::string path = std::move(startLocation);
    startLocation.clear();
    return path;
}

void GameSession::SetHeroDead(bool dead, float fadeSeconds) {
    if (dead == heroDead) return;
    heroDead = dead;
    if (dead) {
        background.SetFade(kDeathTint, fadeSeconds);
        if (locationHooks.hudText)
            locationHooks.hudText(localTable.Get("msg.heroIsDead", false), kDeathTextSeconds, kDeathTextColour, false,
                                  nullptr);
        return;
    }
    background.SetFade(background.FadeColor() & 0x00FFFFFFu, fadeSeconds);
    if (locationHooks.hudText) locationHooks.hudText(nullptr, -1.0f, 0xFFFFFFFFu, false, nullptr);
}

void GameSession::PlayMovie(const InputFrame& input, const char* avi, const char* sound) {
    // Whatever sounds stops first: the positional sources, every sample channel, the music and the speech.
    soundSystem.Clear();
    StopSample(-1);
    StopMusicStream();
    StopSpeech();
    if (!avi || !*avi || ConfigNoAvi() || !renderDevice) return;
    ShowLoadScreen(nullptr, 2);
    if (sound && *sound) PlaySpeech(localTable.MakePath(sound).c_str(), 0);
    // Full screen, the movie plays in the smallest mode of at least 640 x 480 in the running colour depth,
    // the textures kept; the running mode comes back afterwards, textures, fonts and tiles reloaded. A window
    // keeps its size. The movie's mode is never written to the video settings: a game that ends during the
    // movie starts again in the player's mode.
    const int32_t previousMode = renderDevice ? renderDevice->mode : -1;
    bool modeChanged = false;
    if (previousMode >= 0) {
        uint32_t width = 640, height = 480;
        int32_t depth = videoBitDepth;
        const int32_t movieMode = FindBestDisplayMode(&width, &height, &depth);
        modeChanged = movieMode >= 0 && ChangeDisplayMode(movieMode, videoFsaa, false, false);
    }
    // A band of 640 x 320 in the middle of the screen (the whole screen when it is smaller).
    const int screenWidth = static_cast<int>(GetScreenWidth());
    const int screenHeight = static_cast<int>(GetScreenHeight());
    const int left = std::max(0, (screenWidth - 640) / 2);
    const int top = std::max(0, (screenHeight - 320) / 2);
    PlayAviFullscreen(input, avi, directSound, left, top, screenWidth - 2 * left, screenHeight - 2 * top);
    StopSpeech();
    if (modeChanged) ChangeDisplayMode(previousMode, videoFsaa, true, false);
}
