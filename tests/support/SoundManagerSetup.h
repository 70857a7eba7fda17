#pragma once
// A sound manager for tests: on a device without output and with its worker stopped, so that a test
// mixes (directSound->Mix) and serves the buffers' events itself, and every refill happens at a known
// point of the sound.

#include <mutex>
#include <span>

#include "audio/AudioHooks.h"
#include "audio/SoundManager.h"
#include "support/ScratchDirectory.h"
#include "support/SoundFixtures.h"

namespace soundfix {

// Resets the sound globals, writes data/sounds/beep.wav (0.1 s of 440 Hz) and data/sounds/loop.wav
// (0.05 s of 330 Hz), both 22050 Hz mono, and starts a manager with three channels.
inline bool StartTestSoundManager() {
    soundEnabled = 1;
    musicEnabled = 1;
    swapSoundChannels = 0;
    sampleVolume = 0;
    soundHooks = SoundHooks{};
    ScratchDirectory::Write("data/sounds/beep.wav", WavBytes(WavSpec{}, Tone(440, 22050, 0.1)));
    ScratchDirectory::Write("data/sounds/loop.wav", WavBytes(WavSpec{}, Tone(330, 22050, 0.05)));
    if (!SoundInit(nullptr, kNoOutputDevice, true, 3)) return false;
    StopSoundThread();
    return true;
}

inline void StopTestSoundManager() {
    SoundDone();
    soundHooks = SoundHooks{};
}

// What the worker does: serves every signalled event.
inline void ServeSoundEvents() {
    const int count = 2 * soundManager->channelCount + 4;
    for (;;) {
        int e = platform::WaitForAny(std::span<platform::Event* const>(soundEvents, count), 0);
        if (e < 0) return;
        std::lock_guard<std::recursive_mutex> guard(soundManager->lock);
        soundManager->ServeEvent(e);
    }
}

// The channel playing the sample with that id, or null.
inline WaveChannel* ChannelOfSample(int id) {
    for (int i = 0; i < soundManager->channelCount; ++i)
        if (waveChannels[i]->id == id) return waveChannels[i];
    return nullptr;
}

}  // namespace soundfix
