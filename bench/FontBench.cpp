// Measuring a line of text, the GUI's most frequent font call: the 8-bit glyph table side by side with
// UTF-8 text mode, where every character is decoded and found by binary search among the font's glyphs.
// Both fonts have the same glyph widths, so both answers are the same.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "foundation/TextMode.h"
#include "graphics/Font.h"

namespace {

constexpr int kGlyphs = 224;  // every code from 32 to 255

void FillByteFont(Font* font) {
    for (int code = 32; code < 256; ++code) font->glyphs[code] = Glyph{0, 0, 0, static_cast<int16_t>(5 + code % 7)};
}

void FillUnicodeFont(Font* font) {
    for (int code = 32; code < 32 + kGlyphs; ++code)
        font->unicodeGlyphs.push_back(
            UnicodeGlyph{Glyph{0, 0, 0, static_cast<int16_t>(5 + code % 7)}, static_cast<uint16_t>(code)});
}

const std::string& Line() {
    static const std::string line =
        "The quick brown fox jumps over the lazy dog; 0123456789 times, and then some more words follow.";
    return line;
}

void BM_TextWidthBytes(benchmark::State& state) {
    utf8TextMode = 0;
    Font font;
    FillByteFont(&font);
    for (auto _ : state) benchmark::DoNotOptimize(font.TextWidth(1, "%s", Line().c_str()));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Line().size()));
}
BENCHMARK(BM_TextWidthBytes);

void BM_TextWidthUtf8(benchmark::State& state) {
    utf8TextMode = 1;
    Font font;
    FillUnicodeFont(&font);
    for (auto _ : state) benchmark::DoNotOptimize(font.TextWidth(1, "%s", Line().c_str()));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Line().size()));
    utf8TextMode = 0;
}
BENCHMARK(BM_TextWidthUtf8);

}  // namespace
