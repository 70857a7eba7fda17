// GUI controls. A memo laying out (word wrap, UTF-8 decoding, line placing) and drawing a text of 2,000
// lines, side by side with a plain greedy wrap over the same glyph advances whose visible lines are drawn
// as the same glyph quads: the ratio is what the memo's own work adds. And a list of 1,000 entries wheeled
// every frame, updated and drawn, reported alone. Each frame ends with glFinish.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EngineDevice.h"
#include "OverlayFrame.h"
#include "ScratchFolder.h"
#include "SideBySide.h"
#include "base/Utf8.h"
#include "foundation/Mouse.h"
#include "foundation/TextMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "gui/GuiManager.h"
#include "gui/GuiWindow.h"
#include "gui_kit/GuiInputFrame.h"
#include "gui_kit/GuiLabel.h"
#include "gui_kit/GuiList.h"
#include "gui_kit/GuiMemo.h"
#include "platform/files/PathResolver.h"
#include "support/FontFixtures.h"

namespace {

constexpr int kWidth = 800, kHeight = 600, kMemoWidth = 600, kMemoHeight = 560, kEntries = 1000;
// The font's characters: the letters, a blank and three characters of two and three UTF-8 bytes.
const char* const kCharacters = "abcdefghijklmnopqrstuvwxyz \xC3\xA9\xC3\xBC\xE2\x82\xAC";

struct Scene {
    bool ready = false;
    std::unique_ptr<bench::ScratchFolder> folder;
    std::unique_ptr<Font> font;
    GuiWindow window;
    std::unique_ptr<GuiMemo> memo;
    std::string text;
    std::vector<float> advances;  // by 16-bit character
    GuiWindow* listWindow = nullptr;
    GuiList* list = nullptr;
    int frame = 0;
};

// 1,000 paragraphs of words, each wrapping into two lines of the memo.
std::string MemoText() {
    static const char* const kWords[] = {"alpha",
                                         "b\xC3\xA9ta",
                                         "gamma",
                                         "\xE2\x82\xAC uro",
                                         "delta",
                                         "\xC3\xBC"
                                         "ber",
                                         "epsilon",
                                         "zeta",
                                         "eta",
                                         "theta",
                                         "iota",
                                         "kappa"};
    std::string text;
    for (int p = 0; p < 1000; ++p) {
        if (p) text += '|';
        for (int w = 0; w < 22; ++w) text += std::string(w ? " " : "") + kWords[(p * 7 + w * 5) % 12];
    }
    return text;
}

Scene& TheScene() {
    static Scene scene;
    static bool made = [] {
        scene.folder = std::make_unique<bench::ScratchFolder>("veltrane-guicontrolsbench");
        std::filesystem::current_path(scene.folder->path);
        pathResolver.ForgetAll();
        if (!bench::OpenEngineDevice(kWidth, kHeight)) return false;
        utf8TextMode = 1;
        // 30 glyphs of 7 pixels between separators, 12 rows high.
        fontfix::FontImage image(256, 16);
        image.Ruler(1, 12);
        for (int g = 1; g <= 30; ++g) image.Separator(g * 8 - 1, 1).Ink(g * 8 - 6, 3, g * 8 - 3, 10);
        image.Write("font.tga");
        scene.font = std::make_unique<Font>();
        scene.font->Load("font.tga", kCharacters);
        cFont = scene.font.get();
        scene.advances.assign(65536, 0);
        for (uint32_t c = 0; c < 65536; ++c) {
            const uint16_t one[2] = {static_cast<uint16_t>(c), 0};
            scene.advances[c] = scene.font->TextWidthUnicode(0, one);
        }
        scene.window.SetDesignScreen(kWidth, kHeight);
        scene.window.SetDesignRect(scene.window.DesignPos(), {kWidth, kHeight});
        scene.window.Resize(kWidth, kHeight, false);
        scene.memo = std::make_unique<GuiMemo>();
        scene.memo->SetOwnerWindow(&scene.window);
        scene.memo->font = scene.font.get();
        scene.memo->SetDesignSize({kMemoWidth, kMemoHeight});
        scene.memo->SetDesignPos({10, kMemoHeight + 10});
        scene.memo->Resize(kWidth, kHeight, kWidth, kHeight);
        scene.text = MemoText();

        // The list: 1,000 labels of 20 units in a window of the whole screen.
        std::string body =
            "(name lists) (screenSize 800 600) (size 800 600) (field LIST (name list) (pos 10 590)"
            " (size 300 580)";
        for (int i = 0; i < kEntries; ++i)
            body += "\n (field LABEL (name e" + std::to_string(i) + ") (size 300 20) (fontShadow 0))";
        body += ")";
        std::filesystem::create_directories("data/gui");
        std::ofstream("data/gui/lists.gui") << body;
        gui.Init();
        scene.listWindow = gui.CreateWindow("data\\gui\\lists.gui", nullptr, false);
        gui.ShowWindow(scene.listWindow, true);
        scene.list = dynamic_cast<GuiList*>(scene.listWindow->FindObject("list", kGuiKindList));
        if (!scene.list || scene.list->Count() != kEntries) {
            std::fprintf(stderr, "the list of %d entries was not made (%d)\n", kEntries,
                         scene.list ? scene.list->Count() : -1);
            return false;
        }
        for (int i = 0; i < kEntries; ++i)
            static_cast<GuiLabel*>(scene.list->Entry(i)->object)->SetText(("entry " + std::to_string(i)).c_str());
        scene.memo->SetText(scene.text.c_str(), 0, true);
        if (scene.memo->Lines().size() < 2000) {
            std::fprintf(stderr, "the memo wrapped into %zu lines\n", scene.memo->Lines().size());
            return false;
        }
        return true;
    }();
    scene.ready = made;
    return scene;
}

void MemoFrame(Scene& s) {
    bench::BeginOverlay();
    s.memo->SetText(s.text.c_str(), 0, true);
    s.memo->Render();
    bench::EndOverlay();
}

// The plain road: every paragraph decoded, broken at the last blank that keeps the line narrower than the
// memo by summing the glyph advances, the lines that fit the memo's height drawn as they are.
void GreedyFrame(Scene& s) {
    bench::BeginOverlay();
    std::vector<std::vector<uint16_t>> lines;
    std::vector<uint16_t> wide(s.text.size() + 1);
    const int count = Utf8ToUtf16(s.text.c_str(), wide.data(), static_cast<int>(s.text.size()));
    std::vector<uint16_t> line;
    float width = 0;
    size_t lastBlank = 0;
    for (int i = 0; i <= count; ++i) {
        const uint16_t c = i < count ? wide[static_cast<size_t>(i)] : '|';
        if (c == '|') {
            line.push_back(0);
            lines.push_back(line);
            line.clear();
            width = 0;
            continue;
        }
        if (c == ' ') lastBlank = line.size();
        line.push_back(c);
        width += s.advances[c];
        if (width >= kMemoWidth && lastBlank > 0) {
            std::vector<uint16_t> head(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(lastBlank));
            head.push_back(0);
            lines.push_back(std::move(head));
            line.erase(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(lastBlank) + 1);
            width = 0;
            for (uint16_t k : line) width += s.advances[k];
            lastBlank = 0;
        }
    }
    const float lineHeight = s.font->Height();
    float y = static_cast<float>(kHeight - 10) - lineHeight;
    for (const auto& l : lines) {
        if (y < static_cast<float>(kHeight - 10 - kMemoHeight)) break;
        DrawTextW(s.font.get(), {10, y, 0}, 1.0f, 1.0f, 0, 0xFFFFFFFF, l.data());
        y -= lineHeight;
    }
    bench::EndOverlay();
}

void BM_MemoVsGreedyWrap(benchmark::State& state) {
    bench::SideBySide<Scene, TheScene, MemoFrame, GreedyFrame>(state, "memoMs", "greedyMs");
}
BENCHMARK(BM_MemoVsGreedyWrap)->Unit(benchmark::kMillisecond);

// The list wheeled three entries a frame, down to its end and back, updated and drawn through the manager.
void ListFrame(Scene& s) {
    ++s.frame;
    const bool down = (s.frame / 300) % 2 == 0;
    s.list->ScrollView(down ? 3 : -3);
    mouse.x = 50;
    mouse.y = 300;
    gui.Update(GuiInputFrame::Devices());
    bench::BeginOverlay();
    gui.Render();
    bench::EndOverlay();
}

void BM_ListOfThousandWheeled(benchmark::State& state) { bench::Frames<Scene, TheScene, ListFrame>(state); }
BENCHMARK(BM_ListOfThousandWheeled)->Unit(benchmark::kMillisecond);

}  // namespace
