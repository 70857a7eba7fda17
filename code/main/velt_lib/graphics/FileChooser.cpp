/*
 * Builds a sorted list of game paths and runs a modal loop in which the user picks one. Pick fills
 * the list, sizes its rows to the screen, then repeats a frame: pump the window, let the list take
 * the input, draw the result. Selection and scroll position live in the list; keyboard moves go
 * through Select, which keeps the selected row in view, while the wheel moves only the view.
 */
#include "graphics/FileChooser.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "device_api/RenderDevice.h"
#include "foundation/FileSystem.h"
#include "foundation/Keyboard.h"
#include "foundation/PakArchive.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "graphics/Projection.h"
#include "platform/files/PathResolver.h"

namespace {

constexpr uint32_t kBackColour = 0xFF202830;
constexpr uint32_t kTextColour = 0xFFE0E0E0;
constexpr uint32_t kSelectedBar = 0xFF3060A0;

// An empty end matches every text. The size test comes first because it keeps the pointer inside
// the text.
bool EndsWithNoCase(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && strcasecmp(text.c_str() + text.size() - end.size(), end.c_str()) == 0;
}

bool LessNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

// The folder an archive stands for: its game path without the extension ("data\models.pak" holds
// "data\models").
std::string ArchiveFolderOf(const std::string& archivePath) {
    // A dot before the last slash belongs to a folder name, so "data\v1.2\models" comes back
    // unchanged.
    const size_t dot = archivePath.find_last_of('.');
    const size_t slash = archivePath.find_last_of("\\/");
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? archivePath.substr(0, dot)
                                                                                   : archivePath;
}

}  // namespace

void FileChooserList::Fill(const char* pattern) {
    entries.clear();
    selected = top = 0;
    // "*.mdl" → ".mdl"; anything else lists every file.
    std::string extension = pattern && pattern[0] == '*' ? pattern + 1 : "";
    auto take = [&](std::string path) {
        // The limit counts paths before repeats are removed, so the final list can be shorter than
        // the limit even when it was reached.
        if (entries.size() < kMaxEntries && EndsWithNoCase(path, extension)) entries.push_back(std::move(path));
    };
    auto takeEntries = [&](const PakArchive& archive) {
        const std::string folder = ArchiveFolderOf(archive.GetPath());
        for (const auto& entry : archive.GetEntries()) take(folder + "\\" + entry->name);
    };
    // Loose files: links are not followed, so a link loop cannot hold the chooser. An archive the game has not
    // opened yet (it opens them when a file of theirs is first asked for) is read for its entries alone.
    std::error_code error;
    // The error_code forms report a failure instead of throwing: with no data folder the loop is
    // not entered, and the entries of the open archives are still listed.
    const std::filesystem::path root = pathResolver.Resolve("data");
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        std::string relative = it->path().lexically_relative(root).string();
        std::replace(relative.begin(), relative.end(), '/', '\\');
        const std::string path = "data\\" + relative;
        take(path);
        // Archives already open are left to the loop below, which would otherwise add their
        // entries a second time.
        if (EndsWithNoCase(path, ".pak") && !fileSystem.FindArchive(path)) {
            PakArchive unopened;
            if (unopened.Open(path.c_str())) takeEntries(unopened);
        }
    }
    for (const auto& archive : fileSystem.GetArchives()) takeEntries(*archive);
    // Sorting has to come first, as unique removes only neighbours. Both compare without case, so
    // a file that is both loose and in an archive appears once.
    std::sort(entries.begin(), entries.end(), LessNoCase);
    entries.erase(
        std::unique(entries.begin(), entries.end(),
                    [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }),
        entries.end());
}

void FileChooserList::Select(int index) {
    if (entries.empty()) return;
    selected = std::clamp(index, 0, static_cast<int>(entries.size()) - 1);
    if (selected < top) top = selected;
    // Scrolls just far enough to make the selection the last visible row: with 20 rows, selecting
    // 25 gives top 6, showing 6 to 25.
    if (selected >= top + rowsShown) top = selected - rowsShown + 1;
}

int FileChooserList::RowAt(int y) const {
    // Tested apart because integer division rounds toward zero: y 30 with listTop 40 would
    // otherwise give offset 0 and hit the first row.
    if (y < listTop) return -1;
    const int row = top + (y - listTop) / rowHeight;
    return row < top + rowsShown && row < static_cast<int>(entries.size()) ? row : -1;
}

FileChooserList::Step FileChooserList::Update(const InputFrame& input) {
    if (input.KeyStruck(kKeyEsc) || input.MouseStruck(kMouseRight)) return Step::kCancelled;
    // With nothing to choose, Enter cancels. Returning here also keeps Selected from indexing an
    // empty list and the letter search from a modulo by 0.
    if (entries.empty()) return input.KeyStruck(kKeyEnter) ? Step::kCancelled : Step::kOpen;
    static const int up = Keyboard::KeyCode("up"), down = Keyboard::KeyCode("down");
    static const int pageUp = Keyboard::KeyCode("pageup"), pageDown = Keyboard::KeyCode("pagedn");
    static const int home = Keyboard::KeyCode("home"), end = Keyboard::KeyCode("end");
    if (input.KeyStruck(up)) Select(selected - 1);
    if (input.KeyStruck(down)) Select(selected + 1);
    if (input.KeyStruck(pageUp)) Select(selected - rowsShown);
    if (input.KeyStruck(pageDown)) Select(selected + rowsShown);
    if (input.KeyStruck(home)) Select(0);
    if (input.KeyStruck(end)) Select(static_cast<int>(entries.size()) - 1);
    for (int i = 0, c; (c = input.Typed(i)) >= 0; ++i) {
        // isalnum is defined only for unsigned char values and EOF, so larger codes are dropped
        // before it is called.
        if (c > 255 || !std::isalnum(c)) continue;
        // The next entry after the selected one whose file name starts with the letter, round the list.
        const int n = static_cast<int>(entries.size());
        // The last step, k = n, comes back to the selected entry itself, so a sole match stays
        // selected.
        for (int k = 1; k <= n; ++k) {
            const std::string& path = entries[static_cast<size_t>((selected + k) % n)];
            const size_t slash = path.find_last_of('\\');
            const char first = path[slash == std::string::npos ? 0 : slash + 1];
            if (std::tolower(static_cast<unsigned char>(first)) == std::tolower(c)) {
                Select((selected + k) % n);
                break;
            }
        }
    }
    if (input.MouseStruck(kMouseWheelUp)) top = std::max(0, top - 3);
    // The view stops with the last entry on the bottom row: 50 entries and 20 rows give a top of
    // at most 30. A list shorter than the view stays at 0.
    if (input.MouseStruck(kMouseWheelDown))
        top = std::max(0, std::min(top + 3, static_cast<int>(entries.size()) - rowsShown));
    // Found after the wheel has moved top, so a click in the same frame counts against the
    // scrolled rows.
    const int row = RowAt(input.Y());
    if (row >= 0 && input.DoubleClicked(kMouseLeft)) {
        // Selects first, because the caller reads the chosen path through Selected.
        Select(row);
        return Step::kChosen;
    }
    if (row >= 0 && input.MouseStruck(kMouseLeft)) Select(row);
    return input.KeyStruck(kKeyEnter) ? Step::kChosen : Step::kOpen;
}

void FileChooserList::Draw(Font* font, const char* title) const {
    const float height = static_cast<float>(GetScreenHeight());
    const ScreenRect all{0, 0, static_cast<int32_t>(GetScreenWidth()), static_cast<int32_t>(height) + 1};
    FillRectQuad(&all, kBackColour, nullptr, 0);
    // Begin2D's y runs up: a row's text stands on its bottom line.
    auto baseline = [&](int screenTop) { return height - static_cast<float>(screenTop + rowHeight - 3); };
    if (font) DrawTextf(font, {8, baseline(8), 0}, 1, 1, 0, kTextColour, "%s", title);
    for (int i = 0; i < rowsShown && top + i < static_cast<int>(entries.size()); ++i) {
        const int rowTop = listTop + i * rowHeight;
        if (top + i == selected) {
            // The bar's edges are turned over in the same way, and it is filled before the text so
            // that the text lies on top.
            const ScreenRect bar{0, static_cast<int32_t>(height) - rowTop - rowHeight,
                                 static_cast<int32_t>(GetScreenWidth()), static_cast<int32_t>(height) - rowTop + 1};
            FillRectQuad(&bar, kSelectedBar, nullptr, 0);
        }
        if (font)
            DrawTextf(font, {8, baseline(rowTop), 0}, 1, 1, 0, kTextColour, "%s",
                      entries[static_cast<size_t>(top + i)].c_str());
    }
}

// Writes path only on a choice; a cancel or the program's end leaves it untouched. The pattern
// must not be null here, though Fill accepts that, because it is joined to the title.
bool EngineFilePicker::Pick(const platform::FilePickRequest& request, std::string* path) {
    FileChooserList list;
    list.Fill(request.pattern);
    const std::string title = std::string(request.title) + " - " + request.filterName + " (" + request.pattern + ")";
    if (renderDevice) {
        // A 1080 pixel screen gives rows of 27 pixels and (1080 - 40) / 27 - 1 = 37 of them. The
        // lower limits keep the row height, a divisor in RowAt, above 0.
        list.rowHeight = std::max(12, static_cast<int>(GetScreenHeight()) / 40);
        list.rowsShown = std::max(1, (static_cast<int>(GetScreenHeight()) - list.listTop) / list.rowHeight - 1);
    }
    // The key that opened the chooser is not read again as its first frame's input.
    input.SpendKeys();
    input.SpendMouse();
    for (;;) {
        if (!nextFrame || !nextFrame()) return false;
        switch (list.Update(input)) {
        case FileChooserList::Step::kChosen: *path = list.Selected(); return true;
        case FileChooserList::Step::kCancelled: return false;
        case FileChooserList::Step::kOpen: break;
        }
        // When no scene can begin, the loop still goes on to pump the window and hear input, so
        // the chooser can be closed.
        if (!renderDevice || !renderDevice->BeginScene()) continue;
        renderDevice->Clear(kClearTarget | kClearZBuffer, kBackColour, 1.0f, 0);
        Begin2D(0, 0);
        list.Draw(cFontSmall ? cFontSmall : cFont, title.c_str());
        End2D();
        renderDevice->EndScene();
        renderDevice->Present(false);
    }
}
