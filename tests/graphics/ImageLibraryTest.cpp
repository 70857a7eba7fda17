/*
 * Tests named pictures from the files on disk to the pixels drawn, along with the texture lists
 * that share the same cache. The library and the sets hold references to entries of one global
 * texture cache, so the tests also look there to see whether textures were given back. Each test
 * must leave that cache empty for the next. The drawing tests also set a global camera hook, which
 * has to be removed afterwards.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/GraphicsHooks.h"
#include "graphics/ImageLibrary.h"
#include "graphics/TextureCache.h"
#include "graphics/TextureSet.h"
#include "support/DrawFixture.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

using namespace fixtures;

namespace {

// Names are compared with case. The result 0 stands for a texture that is not in the cache.
int RefCount(const char* name) {
    for (int i = 0; i < textureCache.entries.count; ++i) {
        auto* e = static_cast<TextureEntry*>(textureCache.entries[i]);
        if (std::string(e->name) == name) return e->refCount;
    }
    return 0;  // not cached
}

// One row of three-byte pixels. The width is what tells the loaded pictures apart in the tests.
std::string TgaOfWidth(int width) {
    Tga tga;
    tga.width = static_cast<int16_t>(width);
    tga.pixels = std::string(3 * width, 'x');
    return tga.Build();
}

class ImageLibraryTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The library must let go first, or its own references would fail the check. The cache is
        // then cleared in any case, so that a leak does not spread to the next test.
        library.Free();
        EXPECT_EQ(textureCache.entries.count, 0) << "every texture given back";
        textureCache.Clear();
    }

    ScratchDirectory scratch;
    ImageLibrary library;
};

TEST_F(ImageLibraryTest, AddsTheFilesAPatternMatchesByName) {
    ScratchDirectory::Write("faces/Zed.tga", TgaOfWidth(3));
    ScratchDirectory::Write("faces/anna.bmp", BmpFile(24, 5, 1, 0, {}, {std::vector<uint8_t>(15, 1)}));
    // The folder has a dot in its name so that it fits the pattern *.* and has to be left out for
    // being a folder.
    ScratchDirectory::Write("faces/sub.dir/x.tga", TgaOfWidth(1));
    library.Add("faces\\*.*");
    ASSERT_EQ(library.images.count, 2) << "folders are not pictures";
    auto* first = static_cast<NamedImage*>(library.images[0]);
    auto* second = static_cast<NamedImage*>(library.images[1]);
    // The list is sorted without regard to case: by plain character codes "Zed" would come before
    // "anna". Folder and extension are dropped from the name, while the texture keeps the folder.
    EXPECT_EQ(first->name, "anna");
    EXPECT_EQ(second->name, "Zed");
    EXPECT_STREQ(first->texture->name, "faces\\anna");
    EXPECT_EQ(first->texture->width, 5) << "loaded on return";
    EXPECT_EQ(second->texture->width, 3);
    EXPECT_EQ(library.Find("zed"), second->texture);
    EXPECT_EQ(library.Find("ANNA"), first->texture);
    EXPECT_EQ(library.Find("bob"), nullptr);
}

TEST_F(ImageLibraryTest, APathThatMatchesNothingIsAddedAsItIs) {
    library.Add("balloons\\quest");
    library.AddImage("other\\Quest");  // names may repeat
    library.AddImage("other\\dialog");
    ASSERT_EQ(library.images.count, 3);
    EXPECT_EQ(static_cast<NamedImage*>(library.images[0])->name, "dialog");
    EXPECT_NE(library.Find("quest"), nullptr);
    EXPECT_EQ(library.Find("quest")->width, 0) << "no file: the texture stays blank";
    // TearDown frees the library again, so Free has to work on an empty one too.
    library.Free();
    EXPECT_EQ(library.images.count, 0);
}

TEST(TextureSet, ParsesListsInOrderAndSharesItself) {
    auto* set = new TextureSet;
    set->Parse("a,b;c");
    ASSERT_EQ(set->Count(), 3);
    const char* want[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(static_cast<TextureEntry*>(set->textures[i])->name, want[i]);

    // Empty items between or after separators are skipped. "a" is in both lists, so a count of 2
    // would mean that the old reference was kept.
    set->Parse("a,,b;");
    EXPECT_EQ(set->Count(), 2);
    EXPECT_EQ(RefCount("a"), 1) << "the earlier textures were given back first";
    EXPECT_EQ(RefCount("c"), 0);

    set->Parse(",;;,");
    EXPECT_EQ(set->Count(), 0);
    // A name that is too long is cut to 259 characters, not refused.
    set->Parse(std::string(300, 'x').c_str());
    ASSERT_EQ(set->Count(), 1);
    EXPECT_EQ(std::string(static_cast<TextureEntry*>(set->textures[0])->name).size(), 259u);

    // The set starts with one reference, held by its creator. The second Release destroys it, so
    // there is no delete and the pointer must not be used afterwards.
    EXPECT_EQ(set->AddRef(), 2);
    EXPECT_EQ(set->Release(), 1);
    EXPECT_EQ(textureCache.entries.count, 1);
    EXPECT_EQ(set->Release(), 0);
    EXPECT_EQ(textureCache.entries.count, 0) << "the last release destroys the set and its references";
}

// Drawn in the world: the picture stands upright on the point, turned to the game camera; an unknown name draws
// nothing and answers false.
class ImageLibraryDrawTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        LookDownZ();
        // With the eye at the origin the picture faces straight down the view axis, so its edges
        // fall on the rows and columns worked out below.
        drawingHooks.gameCameraEye = [](Vector3* eye) {
            *eye = {0, 0, 0};
            return true;
        };
        const std::vector<uint8_t> row{0, 255, 0, 0, 255, 0};  // green, blue-green-red bytes
        ScratchDirectory::Write("balloons/dialog.bmp", BmpFile(24, 2, 2, 0, {}, {row, row}));
        library.Add("balloons\\dialog");
    }
    // Pictures and cached textures go before the base class takes down what SetUp built first.
    void TearDown() override {
        drawingHooks.gameCameraEye = nullptr;
        library.Free();
        textureCache.Clear();
        DrawTest::TearDown();
    }
    ScratchDirectory scratch;
    ImageLibrary library;
};

TEST_F(ImageLibraryDrawTest, APictureStandsUprightOnItsPoint) {
    // 10 away: a world unit is 3.2 pixels; the point (0, y, -10) lies on pixel row 32 - 3.2 y.
    struct Case {
        const char* name;
        float y;
        bool known;
        int greenRow, blackRow;
    };
    const Case cases[] = {
        {"dialog", 0, true, 16, 40},    // rows 0..32: above the point only
        {"DIALOG", -10, true, 48, 16},  // rows 32..64
        {"quest", 0, false, -1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.y);
        // Without a clear for each case, the first picture would still cover row 16, which the
        // later cases expect to be black.
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        EXPECT_EQ(library.Draw(c.name, Vector3{0, c.y, -10}, 10, 10), c.known);
        // A greenRow of -1 marks a case in which nothing may be drawn.
        if (c.greenRow >= 0) {
            EXPECT_TRUE(devtest::SameRgb(Pixel(32, c.greenRow), 0x00FF00, 3)) << std::hex << Pixel(32, c.greenRow);
            // The width of 10 is 32 pixels, columns 16 to 48 around the centre: column 20 lies
            // inside and column 8 outside.
            EXPECT_TRUE(devtest::SameRgb(Pixel(20, c.greenRow), 0x00FF00, 3)) << "10 across, centred";
            EXPECT_EQ(Pixel(8, c.greenRow), 0u) << "not wider than 10";
        }
        EXPECT_EQ(Pixel(32, c.blackRow), 0u);
    }
}

}  // namespace
