#pragma once
// The video player: an AVI file's pictures drawn at the video's own frame rate into a rectangle of the
// render device's back buffer, and its sound played through a sound buffer of 32 parts. A thread of the
// player's own frees each part once it has been played; the drawing loop refills the free parts, so it
// must call DrawFrame more often than the whole buffer takes to play. The full-screen video loop of the
// game flow is its only user; activeAviPlayer points at a player from its construction to its stop.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/Clock.h"
#include "platform/dsound/DirectSound.h"
#include "platform/sync/Event.h"
#include "platform/video/VideoFile.h"

class RenderDevice;

class AviPlayer {
public:
    static constexpr int kNumParts = 32;

    AviPlayer();
    ~AviPlayer();
    AviPlayer(const AviPlayer&) = delete;
    AviPlayer& operator=(const AviPlayer&) = delete;

    // A game path. False when the file has no video stream that can be read; a file without usable
    // sound plays silent.
    bool Open(const char* path);
    // Makes the texture the frames go through and, with a sound device and a sound stream, the sound
    // buffer and its thread. The rectangle is in back-buffer pixels; a negative width or height is the
    // video's own. Volume: hundredths of a decibel.
    bool Start(RenderDevice* device, platform::dsound::SoundDevice* sound, int x, int y, int width, int height,
               int32_t volume);
    // False when not started or after the last frame (or a frame that cannot be read); otherwise draws
    // the next frame when its time has come (at most one per call), refills the sound and answers true.
    // A frame drawn clears the back buffer around it; the caller presents.
    bool DrawFrame();
    void Stop();
    void Close();
    // Writes every free part of the sound buffer: the next samples of the sound, silence after its end.
    void FillAudio();

    bool IsStarted() const { return pDevice != nullptr; }

    platform::video::VideoFile file;
    platform::video::VideoStreamInfo videoInfo;
    platform::video::AudioStreamInfo audioInfo;  // all zero without sound
    std::vector<uint8_t> frameBuffer;            // the current frame, 32-bit pixels
    int32_t currentFrame = 0;                    // the next frame to draw
    StepTimer frameTicker;
    RenderDevice* pDevice = nullptr;  // while started
    uint32_t texture = 0;             // the frame on the device, made again for every frame
    uint32_t vertexBuffer = 0;

    std::unique_ptr<platform::dsound::SoundBuffer> soundBuffer;
    std::unique_ptr<platform::Event> notifyEvent;  // set at the end of every part
    uint32_t partSize = 0;                         // bytes
    uint32_t samplesPerPart = 0;
    int32_t audioPosition = 0;  // the next sample to read
    // 1 while a part holds sound not yet played: set by FillAudio, cleared by the sound thread.
    std::atomic<uint8_t> partFilled[kNumParts] = {};
    std::atomic<int> playedPart{0};  // the part being played, as the sound thread last saw it
    std::thread audioThread;
    std::atomic<bool> stopAudio{false};

    int x = 0, y = 0, width = 0, height = 0;

private:
    void StartSound(platform::dsound::SoundDevice* sound);
    void StopSound();
    void AudioThread();
    void Draw();
    uint32_t MakeFrameTexture();
};

extern AviPlayer* activeAviPlayer;
