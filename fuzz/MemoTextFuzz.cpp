// A memo text file over arbitrary bytes (read as bytes and in the UTF-8 text mode), laid out in a memo of a
// width and height the input chooses, wrapped and unwrapped, scrolled by the wheel, the bar's fraction and
// lines, refreshed at another width and rendered (without a device the text drawing is left out; the layout,
// wrapping, decoding and measuring all run). Anything that crashes, hangs or trips a sanitizer is a fault; a
// memo's text has no errors to report.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzFolder.h"
#include "FuzzReader.h"
#include "foundation/TextMode.h"
#include "graphics/Font.h"
#include "gui/GuiWindow.h"
#include "gui_kit/GuiMemo.h"
#include "support/FontFixtures.h"
#include "support/ScratchDirectory.h"

namespace {

// A font with glyphs for the digits, letters and blanks, some wide and some narrow, loaded once per text mode.
Font* TestFont(bool utf8) {
    static std::unique_ptr<Font> fonts[2];
    std::unique_ptr<Font>& font = fonts[utf8 ? 1 : 0];
    if (!font) {
        fontfix::FontImage image(64, 16);
        image.Ruler(1, 12);
        for (int x = 3; x < 64; x += 3 + (x % 5)) image.Separator(x, 1);
        image.Ink(1, 2, 2, 9);
        image.Write(utf8 ? "memo-font-utf8.tga" : "memo-font.tga");
        font = std::make_unique<Font>();
        font->Load(utf8 ? "memo-font-utf8.tga" : "memo-font.tga", "abc d%\xC3\xA9\xE2\x82\xAC|0123");
    }
    return font.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        MakeFuzzGameFolder({});  // the run's files: the font and the text
        return true;
    }();
    (void)ready;
    FuzzReader in{data, size};
    const uint8_t flags = in.Byte();
    const bool utf8 = flags & 1, wrap = flags & 2;
    const uint32_t colour = (flags & 4) ? 0 : 0xFF00FF00;
    const int width = static_cast<int>(in.Byte()) * 8, height = static_cast<int>(in.Byte()) * 3;
    const std::string text(reinterpret_cast<const char*>(data) + in.at, size - in.at);

    utf8TextMode = utf8 ? 1 : 0;
    Font* font = TestFont(utf8);
    GuiWindow window;
    window.SetDesignScreen(1024, 768);
    window.SetDesignRect(window.DesignPos(), {1024, 768});
    window.Resize(1024, 768, false);
    GuiMemo memo;
    memo.SetOwnerWindow(&window);
    memo.font = font;
    memo.SetDesignSize({static_cast<float>(width), static_cast<float>(height)});
    memo.SetDesignPos({0, static_cast<float>(height)});
    memo.lineSpace = static_cast<float>(width % 7) - 2;
    memo.alignH = 1 << (width % 3);
    memo.alignV = (height % 4) * 8;
    memo.Resize(1024, 768, 1024, 768);

    // As a file's lines (each a text of paragraphs), then as one text given by a script.
    ScratchDirectory::Write("memo.txt", text);
    memo.LoadFile("memo.txt");
    memo.Layout();
    memo.AddText(text.c_str(), colour, wrap);
    memo.Render();
    memo.OnWheelDown();
    memo.SetScrollFraction(1.0f);
    memo.ScrollUp(height);
    memo.SetScrollFraction(static_cast<float>(width) / 700.0f - 1.0f);
    memo.Render();
    memo.SetDesignSize({static_cast<float>(height), memo.DesignSize().y});
    memo.Resize(800, 600, 1024, 768);
    memo.Refresh();
    memo.OnWheelUp();
    memo.Render();
    for (const GuiMemo::Line& line : memo.Lines()) (void)GuiMemo::LineText(line);
    memo.SetOwnerWindow(nullptr);
    utf8TextMode = 0;
    return 0;
}
