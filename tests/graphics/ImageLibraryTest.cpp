#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/ImageLibrary.h"
#include "graphics/TextureCache.h"
#include "graphics/TextureSet.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

using namespace fixtures;

namespace {

int RefCount(const char* name) {
    for (int i = 0; i < textureCache.entries.count; ++i) {
        auto* e = static_cast<TextureEntry*>(textureCache.entries[i]);
        if (std::string(e->name) == name) return e->refCount;
    }
    return 0;  // not cached
}

std::string TgaOfWidth(int width) {
    Tga tga;
    tga.width = static_cast<int16_t>(width);
    tga.pixels = std::string(3 * width, 'x');
    return tga.Build();
}

class ImageLibraryTest : public ::testing::Test {
protected:
    void TearDown() override {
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
    ScratchDirectory::Write("faces/sub.dir/x.tga", TgaOfWidth(1));
    library.Add("faces\\*.*");
    ASSERT_EQ(library.images.count, 2) << "folders are not pictures";
    auto* first = static_cast<NamedImage*>(library.images[0]);
    auto* second = static_cast<NamedImage*>(library.images[1]);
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
    library.Free();
    EXPECT_EQ(library.images.count, 0);
}

TEST(TextureSet, ParsesListsInOrderAndSharesItself) {
    auto* set = new TextureSet;
    set->Parse("a,b;c");
    ASSERT_EQ(set->Count(), 3);
    const char* want[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(static_cast<TextureEntry*>(set->textures[i])->name, want[i]);

    set->Parse("a,,b;");
    EXPECT_EQ(set->Count(), 2);
    EXPECT_EQ(RefCount("a"), 1) << "the earlier textures were given back first";
    EXPECT_EQ(RefCount("c"), 0);

    set->Parse(",;;,");
    EXPECT_EQ(set->Count(), 0);
    set->Parse(std::string(300, 'x').c_str());
    ASSERT_EQ(set->Count(), 1);
    EXPECT_EQ(std::string(static_cast<TextureEntry*>(set->textures[0])->name).size(), 259u);

    EXPECT_EQ(set->AddRef(), 2);
    EXPECT_EQ(set->Release(), 1);
    EXPECT_EQ(textureCache.entries.count, 1);
    EXPECT_EQ(set->Release(), 0);
    EXPECT_EQ(textureCache.entries.count, 0) << "the last release destroys the set and its references";
}

}  // namespace
