#include "gameflow/FullscreenVideo.h"

#include <chrono>
#include <thread>

#include "audio/AviPlayer.h"
#include "audio/SoundManager.h"
#include "foundation/AppState.h"
#include "foundation/Clock.h"
#include "foundation/FoundationHooks.h"
#include "foundation/InputFrame.h"
#include "gameflow/GameFrame.h"
#include "gameflow/GameflowHooks.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"

namespace {

// Draws and presents frames until the video ends, a key or the left button is struck or the program
// quits; input is sampled on the steps of the main loop's step timer.
void RunVideoLoop(AviPlayer& player, const InputFrame& input) {
    for (;;) {
        const int32_t shown = player.currentFrame;
        if (!player.DrawFrame()) return;
        if (player.currentFrame != shown)
            PresentFrame(true);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // nothing due: no need to spin
        if (videoLoopHooks.endFrameCheck && !videoLoopHooks.endFrameCheck()) return;
        if (stepTimer.NextStep()) {
            input.Sample();
            if (input.KeyStruck(kKeyAny) || input.MouseStruck(kMouseLeft)) return;
        }
    }
}

}  // namespace

void PlayAviFullscreen(const InputFrame& input, const char* path, platform::dsound::SoundDevice* sound, int x, int y,
                       int width, int height) {
    // An exception out of the loop (a fatal error) stops and closes the player on its way out.
    AviPlayer player;
    input.SpendKeys();
    input.SpendMouse();
    if (renderDevice) Begin2D(0, 0);
    if (player.Open(path)) {
        // The video starts on the same page every time.
        if (framePresentedParity) PresentFrame(true);
        if (renderDevice && player.Start(renderDevice, sound, x, y, width, height, sampleVolume)) {
            RunVideoLoop(player, input);
            if (activeAviPlayer) player.Stop();
            // The player leaves blending off and culling as the engine has it by default.
            SetRenderStateWord(renderStateWord & ~(kStateBlend | kStateTwoSided));
        }
    }
    input.SpendKeys();
    input.SpendMouse();
    if (foundationHooks.resetFrameTimer) foundationHooks.resetFrameTimer();
    if (renderDevice) End2D();
    player.Close();
}
