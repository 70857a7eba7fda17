// Font images under arbitrary bytes: the image readers in the font's order, the ruler and separator scan
// with its painting and the glyphs it assigns, then measuring and laying out text with them (no device, so
// nothing reaches a texture). The first byte chooses the text mode; a file no reader takes is the engine
// exception.

#include <climits>
#include <cstddef>
#include <cstdint>

#include "foundation/Exception.h"
#include "foundation/FileStream.h"
#include "foundation/TextMode.h"
#include "graphics/BitmapFile.h"
#include "graphics/Font.h"

namespace {

// Headers may ask for images of up to 2 GB; they are valid but only slow the runs down.
bool SmallEnough(const uint8_t* data, size_t size) {
    for (BitmapReader reader : {ReadVqm, ReadBmp, ReadJpeg, ReadTga}) {
        FileStream probe;
        probe.OpenMemory(data, static_cast<int>(size));
        Bitmap bitmap;
        if (reader(&probe, &bitmap, nullptr) > (1u << 20)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > INT_MAX) return 0;
    if (!SmallEnough(data + 1, size - 1)) return 0;
    utf8TextMode = data[0] & 1;
    FileStream stream;
    stream.OpenMemory(data + 1, static_cast<int>(size - 1));
    static const char kCharacters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,;:!?'\"()-+*/=%&#@ \xC3\xA9\xC3\xB6";
    Font font;
    try {
        font.LoadFrom(&stream, "fuzz.tga", kCharacters);
    } catch (const Exception&) {}
    Vector3 at{0, 0, 0};
    (void)font.TextWidth(1, "%s", "Hello, world \xC3\xA9");
    const uint16_t wide[] = {'A', 0xE9, 0x263A, 'z', 0};
    (void)font.TextWidthUnicode(0, wide);
    font.DrawText(&at, 1, 0xFFFFFFFF, "%s", "The quick brown fox");
    font.DrawTextUnicode(&at, 0, 0xFFFFFFFF, wide);
    utf8TextMode = 0;
    return 0;
}
