// The engine's file chooser: the list of a generated data tree (loose files, extension without regard to
// case, sorted once each), its keys and mouse under synthetic SDL events, the modal loop's answers, and the
// list drawn on the real device with the selected row marked.

#include "graphics/FileChooser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/FileSystem.h"
#include "foundation/InputFrame.h"
#include "foundation/PakArchiveWriter.h"
#include "graphics/Projection.h"
#include "support/DrawFixture.h"
#include "support/ScratchDirectory.h"
#include "support/SyntheticInput.h"

namespace {

// Builds a small tree of data files for each test and checks the file chooser against it, first as
// a bare list and then through the picker's own loop. Input reaches the list in a fixed order:
// synthetic events are fed to the global keyboard and mouse, Next updates both, and only then are
// the devices read. The list tests call Update themselves, while the picker test hands that
// feeding to a callback run once a frame. Keyboard, mouse and fileSystem outlive a test, so what a
// test changes in them is put back.
class FileChooserTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // The names cover the filter's edges: an extension in capitals, another extension beside a
        // match, and a match outside data that must stay unlisted.
        for (const char* file : {"data/models/crate.mdl", "data/models/Barrel.MDL", "data/trees/oak.mdl",
                                 "data/trees/oak.tga", "data/readme.txt", "outside.mdl"})
            ScratchDirectory::Write(file, "x");
        keyboard.Reset();
        mouse.Reset();
    }
    void TearDown() override {
        keyboard.Reset();
        mouse.Reset();
        DrawTest::TearDown();
    }
    static void Next() {
        keyboard.Update();
        mouse.Update();
    }
    // As a member it is constructed before SetUp writes the files and destroyed after TearDown.
    ScratchDirectory scratch;
};

TEST_F(FileChooserTest, TheListHoldsTheDataTreesFilesOfThePatternSorted) {
    FileChooserList list;
    list.Fill("*.mdl");
    EXPECT_EQ(list.entries, (std::vector<std::string>{"data\\models\\Barrel.MDL", "data\\models\\crate.mdl",
                                                      "data\\trees\\oak.mdl"}));
    // A second Fill replaces the earlier entries: the three models are gone and one texture is
    // left.
    list.Fill("*.tga");
    EXPECT_EQ(list.entries, (std::vector<std::string>{"data\\trees\\oak.tga"}));
}

// An archive of the data tree lists its entries under the folder it stands for, whether the game has opened it
// yet or not; a file both loose and packed is listed once.
TEST_F(FileChooserTest, ArchivesListTheirEntriesOpenOrNot) {
    PakArchiveWriter pak;
    ASSERT_TRUE(pak.AddEntry("houses\\mill.mdl", "x"));
    ASSERT_TRUE(pak.AddEntry("crate.mdl", "x"));
    ASSERT_TRUE(pak.AddEntry("houses\\mill.tga", "x"));
    ScratchDirectory::Write("data/models.pak", pak.Build());
    // crate.mdl is both loose and packed yet appears once, and mill.tga fails the pattern.
    const std::vector<std::string> expected{"data\\models\\Barrel.MDL", "data\\models\\crate.mdl",
                                            "data\\models\\houses\\mill.mdl", "data\\trees\\oak.mdl"};
    for (bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "opened" : "not opened yet");
        if (opened) {
            ASSERT_TRUE(fileSystem.AddArchive("data\\models.pak"));
        }
        FileChooserList list;
        list.Fill("*.mdl");
        EXPECT_EQ(list.entries, expected);
        EXPECT_EQ(fileSystem.GetArchives().size(), opened ? 1u : 0u) << "listing opens no archive";
    }
    // Drops the archive opened in the second pass, so that later tests start with none.
    fileSystem.Free();
}

TEST_F(FileChooserTest, KeysAndTheMouseMoveChooseAndCancel) {
    FileChooserList list;
    list.Fill("*.mdl");
    // Two rows for three entries force scrolling: selecting entry 2 needs top = 1.
    list.rowsShown = 2;
    // The cases share one list and run in order, so each expected selection and top starts from
    // the case before. The click lands on the first visible row, which with top at 1 is entry 1.
    // Every path starts with "data", so the jump on "o" to oak.mdl goes by the file name.
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        int selected;
        int top;
        FileChooserList::Step step;
    } cases[] = {
        {"down", {synthetic::Key(true, SDL_SCANCODE_DOWN)}, 1, 0, FileChooserList::Step::kOpen},
        {"down scrolls", {synthetic::Key(true, SDL_SCANCODE_DOWN)}, 2, 1, FileChooserList::Step::kOpen},
        {"down at the end stays", {synthetic::Key(true, SDL_SCANCODE_DOWN)}, 2, 1, FileChooserList::Step::kOpen},
        {"home", {synthetic::Key(true, SDL_SCANCODE_HOME)}, 0, 0, FileChooserList::Step::kOpen},
        {"a typed letter jumps", {synthetic::Text("o")}, 2, 1, FileChooserList::Step::kOpen},
        {"the same letter again goes round", {synthetic::Text("o")}, 2, 1, FileChooserList::Step::kOpen},
        {"a click selects the row",
         {synthetic::Button(true, SDL_BUTTON_LEFT, 5, list.listTop + 1)},
         1,
         1,
         FileChooserList::Step::kOpen},
        {"enter chooses", {synthetic::Key(true, SDL_SCANCODE_RETURN)}, 1, 1, FileChooserList::Step::kChosen},
        {"esc cancels", {synthetic::Key(true, SDL_SCANCODE_ESCAPE)}, 1, 1, FileChooserList::Step::kCancelled},
        {"a right click cancels",
         {synthetic::Button(true, SDL_BUTTON_RIGHT, 5, 5)},
         1,
         1,
         FileChooserList::Step::kCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const SDL_Event& event : c.events) synthetic::Feed(event);
        Next();
        EXPECT_EQ(list.Update(InputFrame::Devices()), c.step);
        EXPECT_EQ(list.selected, c.selected);
        EXPECT_EQ(list.top, c.top);
        // Without the reset a key would still be down in the next case, and the second Down would
        // not be a fresh press.
        keyboard.Reset();
        mouse.Reset();
    }
    EXPECT_EQ(list.Selected(), "data\\models\\crate.mdl");
}

TEST_F(FileChooserTest, ThePickerAnswersTheChosenPathOrACancelAndStopsWhenTheProgramQuits) {
    std::vector<std::vector<SDL_Event>> frames;
    size_t frame = 0;
    bool quit = false;
    // The callback captures by reference, so a new script in frames with frame set back to 0
    // replays through the same picker. Once the script runs out, frames carry no events.
    EngineFilePicker picker(InputFrame::Devices(), [&] {
        if (quit) return false;
        if (frame < frames.size())
            for (const SDL_Event& event : frames[frame]) synthetic::Feed(event);
        ++frame;
        Next();
        return true;
    });
    platform::FilePickRequest request;
    request.pattern = "*.mdl";
    const std::filesystem::path folder = std::filesystem::current_path();

    // Down moves from Barrel.MDL to crate.mdl, and Return then chooses it.
    frames = {{},
              {synthetic::Key(true, SDL_SCANCODE_DOWN)},
              {synthetic::Key(false, SDL_SCANCODE_DOWN)},
              {synthetic::Key(true, SDL_SCANCODE_RETURN)}};
    std::string path;
    ASSERT_TRUE(picker.Pick(request, &path));
    EXPECT_EQ(path, "data\\models\\crate.mdl");
    EXPECT_EQ(std::filesystem::current_path(), folder);  // the working folder never changes

    frames = {{}, {synthetic::Key(true, SDL_SCANCODE_ESCAPE)}};
    frame = 0;
    path.clear();
    EXPECT_FALSE(picker.Pick(request, &path));
    EXPECT_TRUE(path.empty());

    // The callback now returns false before feeding anything, so Pick has to give up without an
    // answer.
    quit = true;
    EXPECT_FALSE(picker.Pick(request, &path));
}

TEST_F(FileChooserTest, TheSelectedRowIsDrawnMarked) {
    FileChooserList list;
    list.Fill("*.mdl");
    list.rowHeight = 8;
    list.listTop = 16;
    list.rowsShown = 5;
    list.selected = 1;
    renderDevice->BeginScene();
    Begin2D(0, 0);
    list.Draw(nullptr, "Open");
    End2D();
    renderDevice->EndScene();
    const uint32_t bar = 0x3060A0, back = 0x202830;
    // Row 1 covers y 24..31; rows 0 and 2 keep the background.
    EXPECT_EQ(Pixel(30, 27), bar);
    EXPECT_EQ(Pixel(30, 20), back);
    EXPECT_EQ(Pixel(30, 35), back);
    // (27 - 16) / 8 gives row 1, while y 10 lies above listTop and belongs to no row.
    EXPECT_EQ(list.RowAt(27), 1);
    EXPECT_EQ(list.RowAt(10), -1);
}

}  // namespace
