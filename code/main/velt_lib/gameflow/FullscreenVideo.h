#pragma once
// Videos shown over the whole game: the loop that plays one until it ends or the player strikes a key or
// the left mouse button, with the window's messages served in between.

#include <cstdint>

class InputFrame;

namespace platform::dsound {
class SoundDevice;
}

// Plays the AVI file at path (a game path) into the rectangle (x, y, width, height) of the screen, a
// negative width or height being the video's own, with its sound on sound (null: silent) at the sample
// volume. Returns at once when the file cannot be played. The player's input is the frame's devices, sampled
// by the loop itself. Afterwards keyboard, mouse and the frame timer start afresh, so neither a key struck to
// skip nor the time spent counts in the game.
void PlayAviFullscreen(const InputFrame& input, const char* path, platform::dsound::SoundDevice* sound, int x, int y,
                       int width, int height);
