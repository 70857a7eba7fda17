#include "audio/AviPlayer.h"

#include <algorithm>
#include <cstring>

#include "device_api/Bitmap.h"
#include "device_api/RenderDevice.h"
#include "device_api/Vertex.h"

namespace dsound = platform::dsound;

AviPlayer* activeAviPlayer = nullptr;

namespace {
constexpr int kSoundWaitMs = 250;
}

AviPlayer::AviPlayer() { activeAviPlayer = this; }

AviPlayer::~AviPlayer() {
    Close();
    // A player that was never started must not stay registered once it is gone.
    if (activeAviPlayer == this) activeAviPlayer = nullptr;
}

bool AviPlayer::Open(const char* path) {
    Close();
    if (!path || !file.Open(path)) return false;
    videoInfo = file.Video();
    if (file.HasAudio()) audioInfo = file.Audio();
    x = y = 0;
    width = static_cast<int>(videoInfo.width);
    height = static_cast<int>(videoInfo.height);
    return true;
}

bool AviPlayer::Start(RenderDevice* device, dsound::SoundDevice* sound, int left, int top, int w, int h,
                      int32_t volume) {
    Stop();
    if (!file.IsOpen() || !device) return false;

    frameBuffer.assign(static_cast<size_t>(videoInfo.width) * videoInfo.height * 4, 0);
    pDevice = device;
    texture = MakeFrameTexture();
    vertexBuffer = texture ? device->CreateVertexBuffer(kFvfVertex2D, 4, sizeof(Vertex2D)) : 0;
    if (!vertexBuffer) {
        if (texture) device->ReleaseTexture(texture);
        texture = 0;
        frameBuffer.clear();
        pDevice = nullptr;
        return false;
    }
    currentFrame = videoInfo.start;

    if (file.HasAudio() && sound) StartSound(sound);

    x = left;
    y = top;
    width = w < 0 ? static_cast<int>(videoInfo.width) : w;
    height = h < 0 ? static_cast<int>(videoInfo.height) : h;

    if (soundBuffer) {
        FillAudio();
        soundBuffer->SetVolume(std::clamp(volume, dsound::kVolumeMin, dsound::kVolumeMax));
        soundBuffer->Play(dsound::kPlayLooping);
    }
    frameTicker.Start(static_cast<double>(videoInfo.rate) / videoInfo.scale);
    return true;
}

void AviPlayer::StartSound(dsound::SoundDevice* sound) {
    partSize = audioInfo.suggestedBufferSize;
    samplesPerPart = audioInfo.blockAlign ? partSize / audioInfo.blockAlign : 0;
    audioPosition = 0;
    if (samplesPerPart == 0) return;
    dsound::BufferDesc desc;
    desc.flags = dsound::kCtrlVolume | dsound::kCtrlPositionNotify | dsound::kGetCurrentPosition2;
    desc.bufferBytes = kNumParts * partSize;
    desc.format = dsound::PcmFormat(audioInfo.channels, audioInfo.samplesPerSec, audioInfo.bitsPerSample);
    if (sound->CreateSoundBuffer(desc, &soundBuffer) != dsound::kOk) {
        soundBuffer.reset();
        return;
    }
    notifyEvent = std::make_unique<platform::Event>();
    dsound::PositionNotify positions[kNumParts];
    for (int k = 0; k < kNumParts; ++k) positions[k] = {partSize * (k + 1) - 1, notifyEvent.get()};
    if (soundBuffer->SetNotificationPositions(kNumParts, positions) != dsound::kOk) {
        soundBuffer.reset();
        notifyEvent.reset();
        return;
    }
    soundBuffer->SetCurrentPosition(0);
    stopAudio = false;
    playedPart = 0;
    for (auto& filled : partFilled) filled = 0;
    audioThread = std::thread(&AviPlayer::AudioThread, this);
}

void AviPlayer::AudioThread() {
    while (!stopAudio) {
        if (!notifyEvent->Wait(kSoundWaitMs) || stopAudio) continue;
        // Every part the play cursor has left since the last wake is free again. One wake may stand for
        // several parts: the mixer can pass more than one part in a period, and the event keeps no count.
        uint32_t play = 0;
        if (soundBuffer->GetCurrentPosition(&play, nullptr) != dsound::kOk) continue;
        const int playing = static_cast<int>(play / partSize) % kNumParts;
        int part = playedPart;
        for (; part != playing; part = (part + 1) % kNumParts) partFilled[part] = 0;
        playedPart = part;
    }
}

void AviPlayer::FillAudio() {
    if (!soundBuffer) return;
    const uint8_t silence = audioInfo.bitsPerSample == 8 ? 0x80 : 0;
    for (int k = 0; k < kNumParts; ++k) {
        if (partFilled[k]) continue;
        void* part = nullptr;
        uint32_t bytes = 0;
        if (soundBuffer->Lock(partSize * k, partSize, &part, &bytes, nullptr, nullptr, 0) != dsound::kOk) continue;
        auto* out = static_cast<uint8_t*>(part);
        int32_t read = 0;
        if (file.ReadAudio(audioPosition, static_cast<int32_t>(samplesPerPart), out, &read))
            audioPosition += static_cast<int32_t>(samplesPerPart);
        // What the stream did not give (its end, or a failed read) is silence, never older sound.
        const size_t written = static_cast<size_t>(read) * audioInfo.blockAlign;
        std::memset(out + written, silence, bytes - written);
        partFilled[k] = 1;
        soundBuffer->Unlock(part, bytes, nullptr, 0);
    }
}

bool AviPlayer::DrawFrame() {
    const int64_t end = static_cast<int64_t>(videoInfo.start) + videoInfo.length;
    if (!pDevice || currentFrame >= end) return false;
    // The ticker owes at most one step per call and keeps count: a slow caller shows every frame, late.
    if (frameTicker.NextStep()) {
        if (!file.ReadFrame(currentFrame, frameBuffer.data(), videoInfo.width * 4)) {
            currentFrame = static_cast<int32_t>(end);
            return false;
        }
        Draw();
        ++currentFrame;
    }
    FillAudio();
    return true;
}

void AviPlayer::Draw() {
    RenderDevice* d = pDevice;
    // A texture made afresh from the frame costs half of what writing the frame into a locked one does
    // (bench/VideoBench.cpp): a lock reads the old pixels back first.
    if (texture) d->ReleaseTexture(texture);
    texture = MakeFrameTexture();
    if (!texture) return;
    // After a flip the back buffer holds an older page: the frame goes onto black.
    d->Clear(kClearTarget | kClearZBuffer, 0xFF000000u, 1.0f, 0);
    int32_t first = 0;
    auto* v = static_cast<Vertex2D*>(d->LockVertexBuffer(vertexBuffer, &first, 4));
    if (!v) return;
    const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
    const float x1 = x0 + static_cast<float>(width), y1 = y0 + static_cast<float>(height);
    v[0] = {x0, y0, 0, 1, 0, 0};
    v[1] = {x1, y0, 0, 1, 1, 0};
    v[2] = {x1, y1, 0, 1, 1, 1};
    v[3] = {x0, y1, 0, 1, 0, 1};
    d->UnlockVertexBuffer(vertexBuffer);
    // Opaque, both windings, no wrapping at the edges of a stretched picture; the engine's own blending,
    // culling and addressing afterwards.
    d->SetRenderState(kRsAlphaBlendEnable, 0);
    d->SetRenderState(kRsCullMode, kCullNone);
    d->SetTextureStageState(0, kTssAddress, kAddressClamp);
    d->SetTexture(0, texture);
    d->DrawPrimitive(kPrimTriangleFan, vertexBuffer, static_cast<uint32_t>(first), 4);
    d->SetTexture(0, 0);
    d->SetTextureStageState(0, kTssAddress, kAddressWrap);
    d->SetRenderState(kRsCullMode, kCullClockwise);
}

uint32_t AviPlayer::MakeFrameTexture() {
    Bitmap b;
    b.format = kPixelFormatRgb32;
    b.sx = videoInfo.width;
    b.sy = videoInfo.height;
    b.numLevels = 1;
    b.level[0].pPixels = frameBuffer.data();
    b.level[0].pitch = videoInfo.width * 4;
    return pDevice->CreateTexture(0, &b, 1, 0);
}

void AviPlayer::StopSound() {
    if (!soundBuffer) return;
    soundBuffer->Stop();
    stopAudio = true;
    notifyEvent->Set();  // no need to sit out the thread's time-out
    if (audioThread.joinable()) audioThread.join();
    soundBuffer.reset();
    notifyEvent.reset();
}

void AviPlayer::Stop() {
    if (!pDevice) return;
    activeAviPlayer = nullptr;
    StopSound();
    pDevice->ReleaseVertexBuffer(vertexBuffer);
    if (texture) pDevice->ReleaseTexture(texture);
    vertexBuffer = texture = 0;
    pDevice = nullptr;
    frameBuffer.clear();
    currentFrame = 0;
}

void AviPlayer::Close() {
    Stop();
    file.Close();
    videoInfo = {};
    audioInfo = {};
    x = y = width = height = 0;
}
