// The pixel converter over a 1024 x 768 picture (a screenshot, a background), beside a loop written for
// that one pair of formats alone: the general converter should come close to the dedicated code.

#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "graphics/BitmapOps.h"
#include "graphics/PixelFormat.h"

namespace {

// Three conversions are timed, each once through MakePixelConverter and once through a
// hand-written loop over the same generated pixels. Buffers and converter are built before the
// timed loop, so an iteration holds the conversion alone. Rows are packed without padding, which
// lets the converter runs step row by row while the dedicated loops walk the picture as one flat
// array.
constexpr uint32_t kWidth = 1024, kHeight = 768;

// The multiplier is odd, so the low 32 bits of the product differ for each index, and both runs of
// a pair get the same picture.
std::vector<uint32_t> SourcePixels() {
    std::vector<uint32_t> pixels(kWidth * kHeight);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u);
    return pixels;
}

void ConverterArgb32ToArgb1555(benchmark::State& state) {
    std::vector<uint32_t> src = SourcePixels();
    std::vector<uint16_t> dst(src.size());
    auto converter = MakePixelConverter(kPixelFormatArgb1555, kPixelFormatArgb32, nullptr);
    for (auto _ : state) {
        // One call per row, 768 in an iteration, so the cost of the calls counts towards the
        // converter's time.
        for (uint32_t y = 0; y < kHeight; ++y) converter->ConvertRow(&dst[y * kWidth], &src[y * kWidth], kWidth);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void DedicatedArgb32ToArgb1555(benchmark::State& state) {
    std::vector<uint32_t> src = SourcePixels();
    std::vector<uint16_t> dst(src.size());
    for (auto _ : state) {
        for (size_t i = 0; i < src.size(); ++i) {
            uint32_t v = src[i];
            // Each channel keeps its top bits, shifted straight into place: 0xFF804020 gives
            // 0x8000 for alpha, 0x4000 for red, 0x0100 for green and 0x0004 for blue, together
            // 0xC104.
            dst[i] =
                static_cast<uint16_t>((v >> 16 & 0x8000) | (v >> 9 & 0x7C00) | (v >> 6 & 0x03E0) | (v >> 3 & 0x1F));
        }
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void ConverterArgb32ToRgb24(benchmark::State& state) {
    std::vector<uint32_t> src = SourcePixels();
    std::vector<uint8_t> dst(src.size() * 3);
    auto converter = MakePixelConverter(kPixelFormatRgb24, kPixelFormatArgb32, nullptr);
    for (auto _ : state) {
        for (uint32_t y = 0; y < kHeight; ++y) converter->ConvertRow(&dst[y * kWidth * 3], &src[y * kWidth], kWidth);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void DedicatedArgb32ToRgb24(benchmark::State& state) {
    std::vector<uint32_t> src = SourcePixels();
    std::vector<uint8_t> dst(src.size() * 3);
    for (auto _ : state) {
        uint8_t* d = dst.data();
        // On a little-endian machine the low three bytes of a pixel come first in memory, blue,
        // green, red, so copying three bytes drops the alpha.
        for (size_t i = 0; i < src.size(); ++i, d += 3) std::memcpy(d, &src[i], 3);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// An 8-bit picture with a grey palette.
struct PalettePicture {
    std::vector<uint8_t> indices = std::vector<uint8_t>(kWidth * kHeight);
    std::vector<uint32_t> palette = std::vector<uint32_t>(256);
    PalettePicture() {
        // The index wraps at 256 (pixel 37 gets 259 - 256 = 3); as 7 is odd, any 256 pixels in a
        // row use each palette entry once.
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i * 7);
        // The product repeats i in the three colour bytes: 0x80 becomes 0xFF808080.
        for (uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000u | i * 0x010101u;
    }
};

void ConverterPaletteToArgb32(benchmark::State& state) {
    PalettePicture picture;
    const std::vector<uint8_t>& src = picture.indices;
    const std::vector<uint32_t>& palette = picture.palette;
    std::vector<uint32_t> dst(src.size());
    // The palette belongs to picture, which is declared earlier and so outlives the converter.
    auto converter = MakePixelConverter(kPixelFormatArgb32, kPixelFormatPalette8, palette.data());
    for (auto _ : state) {
        for (uint32_t y = 0; y < kHeight; ++y) converter->ConvertRow(&dst[y * kWidth], &src[y * kWidth], kWidth);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void DedicatedPaletteToArgb32(benchmark::State& state) {
    PalettePicture picture;
    const std::vector<uint8_t>& src = picture.indices;
    const std::vector<uint32_t>& palette = picture.palette;
    std::vector<uint32_t> dst(src.size());
    for (auto _ : state) {
        for (size_t i = 0; i < src.size(); ++i) dst[i] = palette[src[i]];
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

}  // namespace

BENCHMARK(ConverterArgb32ToArgb1555);
BENCHMARK(DedicatedArgb32ToArgb1555);
BENCHMARK(ConverterArgb32ToRgb24);
BENCHMARK(DedicatedArgb32ToRgb24);
BENCHMARK(ConverterPaletteToArgb32);
BENCHMARK(DedicatedPaletteToArgb32);
