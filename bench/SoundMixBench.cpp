// Mixing ten seconds of output from playing buffers, reported as the share of one core it takes
// ("core_percent": per cent of one core while it plays). Side by side: one channel against sixteen, buffers
// at the output's own rate against buffers that are resampled (mixed rates, 8 and 16 bits, mono and
// stereo, as samples, music and speech are), and silent channels, which only move their cursors.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dsound/DirectSound.h"

namespace {

using namespace platform::dsound;

constexpr uint32_t kSeconds = 10;
constexpr uint32_t kPeriod = 1024;

WaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) { return PcmFormat(channels, rate, bits); }

enum Mixture { kAtOutputRate, kMixedFormats, kSilent };

void MixChannels(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto mixture = static_cast<Mixture>(state.range(1));
    std::unique_ptr<SoundDevice> device;
    SoundDevice::Create(false, &device);
    std::vector<std::unique_ptr<SoundBuffer>> buffers;
    const WaveFormat mixed[] = {Pcm(1, 22050, 16), Pcm(2, 44100, 16), Pcm(1, 11025, 8), Pcm(2, 48000, 16)};
    for (int i = 0; i < count; ++i) {
        BufferDesc desc;
        desc.flags = kCtrlVolume | kCtrlPan | kCtrlFrequency | kCtrlPositionNotify;
        desc.format = mixture == kMixedFormats ? mixed[i % 4] : Pcm(2, kOutputRate, 16);
        desc.bufferBytes = desc.format.avgBytesPerSec;  // one second, as a sample channel's ring
        device->CreateSoundBuffer(desc, &buffers.emplace_back());
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        buffers.back()->Lock(0, 0, &p1, &n1, &p2, &n2, kLockEntireBuffer);
        for (uint32_t b = 0; b < n1; ++b) static_cast<uint8_t*>(p1)[b] = static_cast<uint8_t>(b * 7 + i);
        buffers.back()->Unlock(p1, n1, p2, n2);
        buffers.back()->SetVolume(mixture == kSilent ? kVolumeMin : -600);
        buffers.back()->SetPan((i % 5 - 2) * 1000);
        buffers.back()->Play(kPlayLooping);
    }
    std::vector<int16_t> out(2 * kPeriod);
    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (uint32_t frames = 0; frames < kSeconds * kOutputRate; frames += kPeriod) {
            device->Mix(out.data(), kPeriod);
            benchmark::DoNotOptimize(out.data());
        }
    }
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
    state.counters["core_percent"] =
        100.0 * spent.count() / (static_cast<double>(kSeconds) * static_cast<double>(state.iterations()));
    buffers.clear();
}

BENCHMARK(MixChannels)
    ->ArgNames({"channels", "mixture"})
    ->Args({1, kAtOutputRate})
    ->Args({16, kAtOutputRate})
    ->Args({16, kMixedFormats})
    ->Args({16, kSilent})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
