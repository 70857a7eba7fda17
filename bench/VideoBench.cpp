// The two costs of a video frame, side by side. Decoding: uncompressed and motion-JPEG pictures of 640 x
// 480 read in order and made into 32-bit pixels. Handing the pixels to the device: through a locked
// texture against a texture made afresh each frame (what the player does).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "device_api/RenderDevice.h"
#include "platform/video/VideoFile.h"
#include "platform/window/Window.h"
#include "support/AviFixtures.h"

namespace {

// Measures decoding and texture upload apart from each other. The decoding half makes a short AVI,
// opens it from memory and reads its frames round and round into one pixel buffer, with no device
// involved. The upload half opens a device once and hands it a constant picture of the same size,
// so no decoding enters its time.
constexpr int kWidth = 640, kHeight = 480;

// The file exists only while the fixture makes its bytes; it is removed before any timing, so the
// reads that are timed do not touch it.
std::string VideoBytes(AVCodecID codec) {
    avifix::AviSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.frames = 25;
    spec.videoCodec = codec;
    const std::string path = (std::filesystem::temp_directory_path() / "veltrane-video-bench.avi").string();
    std::string bytes = avifix::AviBytes(path, spec);
    std::filesystem::remove(path);
    return bytes;
}

void ReadFrames(benchmark::State& state, AVCodecID codec) {
    // Declared before file and so destroyed after it: the bytes stay valid for as long as the
    // reader may use them.
    const std::string bytes = VideoBytes(codec);
    platform::video::VideoFile file;
    if (!file.OpenImage(bytes.data(), bytes.size())) {
        state.SkipWithError("no video");
        return;
    }
    std::vector<uint8_t> pixels(kWidth * kHeight * 4);
    int32_t frame = 0;
    for (auto _ : state) {
        if (!file.ReadFrame(frame, pixels.data(), kWidth * 4)) state.SkipWithError("read failed");
        // Wraps to the start after the last picture: with 25 frames, 24 is followed by 0.
        frame = (frame + 1) % file.Video().length;
        benchmark::DoNotOptimize(pixels.data());
    }
}

void BM_ReadFrameRaw(benchmark::State& state) { ReadFrames(state, AV_CODEC_ID_RAWVIDEO); }
void BM_ReadFrameMjpeg(benchmark::State& state) { ReadFrames(state, AV_CODEC_ID_MJPEG); }
BENCHMARK(BM_ReadFrameRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadFrameMjpeg)->Unit(benchmark::kMicrosecond);

// Opened on the first call and kept for both upload benchmarks. A failure gives null, which is
// kept as well, so callers must check for it.
RenderDevice* Device() {
    static RenderDevice* device = [] {
        // The last argument of 0 leaves a driver already set in the environment in place.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        RenderDevice* d = nullptr;
        if (!platform::InitVideo(&error)) return d;
        PrepareDeviceWindow();
        void* window = platform::CreateNativeWindow("bench", false, 0, 0, 256, 256);
        if (!window) return d;
        CreateRenderDevice(&d);
        // The order of the tests matters: pAdapterList is read only once Init has succeeded.
        // SetDisplayMode reports success as 0.
        if (d && (!d->Init() || d->SetDisplayMode(window, d->pAdapterList, -1, 0) != 0)) d = nullptr;
        return d;
    }();
    return device;
}

// The bitmap only points at the pixels, so the vector must outlive it and must not be resized
// meanwhile.
Bitmap FrameBitmap(std::vector<uint8_t>& pixels) {
    Bitmap b;
    b.format = kPixelFormatRgb32;
    b.sx = kWidth;
    b.sy = kHeight;
    b.numLevels = 1;
    b.level[0].pPixels = pixels.data();
    b.level[0].pitch = kWidth * 4;
    return b;
}

// The frame's pixels onto the device: written into a locked texture, or as a texture made afresh.
void FrameToTexture(benchmark::State& state, bool lock) {
    RenderDevice* d = Device();
    if (!d) return state.SkipWithError("no device");
    std::vector<uint8_t> pixels(kWidth * kHeight * 4, 0x40);
    Bitmap frame = FrameBitmap(pixels);
    // Locked mode rewrites this one texture throughout; the other mode releases it in its first
    // pass and makes a new one every time.
    uint32_t texture = d->CreateTexture(0, &frame, 1, 0);
    for (auto _ : state) {
        if (!lock) {
            d->ReleaseTexture(texture);
            texture = d->CreateTexture(0, &frame, 1, 0);
            continue;
        }
        Bitmap b;
        if (!d->LockTexture(texture, &b, true)) return state.SkipWithError("lock failed");
        // Copied row by row because the locked texture's pitch may be wider than the 2560 bytes of
        // a picture row.
        for (int r = 0; r < kHeight; ++r)
            std::memcpy(b.level[0].pPixels + r * b.level[0].pitch, pixels.data() + r * kWidth * 4, kWidth * 4);
        d->UnlockTexture(texture);
    }
    d->ReleaseTexture(texture);
}

BENCHMARK_CAPTURE(FrameToTexture, LockedTexture, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FrameToTexture, NewTexture, false)->Unit(benchmark::kMicrosecond);

}  // namespace
