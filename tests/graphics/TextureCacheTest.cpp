/*
 * Exercises a texture cache without a render device, where an entry gains only a size, and with
 * one, where it also gains a device texture. Get hands out a counted entry and queues it, a load
 * reads the queued files through a stream, and Release drops a reference and may remove the entry.
 * The picture files are written with telling widths or colours, so a size or a texel shows which
 * file was read. A plain flag stands for running script tasks; the cache reads it through a hook,
 * and while it is set no entry is removed.
 */
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/FileStream.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/TextureCache.h"
#include "support/CapturedLog.h"
#include "support/DeviceFixture.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

using namespace fixtures;

namespace {

// A picture file of the given kind whose width tells which file was read.
std::string ImageFile(const std::string& extension, int width) {
    // A pixel takes 3 bytes, so width 4 gives 12 bytes of data, and the size passed in braces is
    // that same number.
    if (extension == ".vqm")
        return VqmFile(kPixelFormatRgb24, width, 1, {uint32_t(3 * width)}, std::string(3 * width, 'v'));
    // Every byte is 0x42, so any pixel reads as 0x424242 whatever the order of its colour
    // channels.
    if (extension == ".bmp") return BmpFile(24, width, 1, 0, {}, {std::vector<uint8_t>(3 * width, 0x42)});
    // Eight rows high, unlike the other kinds, which is why the extension test expects height 8
    // for width 3.
    if (extension == ".jpg") return JpegFile(width, 8, 3, std::vector<uint8_t>(width * 8 * 3, 0x80));
    Tga tga;
    tga.width = static_cast<int16_t>(width);
    tga.pixels = std::string(3 * width, 't');
    return tga.Build();
}

std::vector<std::string> Names(const TextureCache& cache) {
    std::vector<std::string> names;
    // Keeps the list's own order, so a comparison with the result checks the sorting as well as
    // the contents.
    for (int i = 0; i < cache.entries.count; ++i) names.push_back(static_cast<TextureEntry*>(cache.entries[i])->name);
    return names;
}

// Script tasks, as the script host would report them.
bool taskRunning = false;

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The flag outlives each test, so it is reset here in case the last one left it set.
        taskRunning = false;
        textureCacheHooks.isScriptTaskRunning = [] { return taskRunning; };
    }
    // The hook is global: left in place, it would go on answering for tests outside this fixture.
    void TearDown() override { textureCacheHooks.isScriptTaskRunning = nullptr; }

    void Load(const char* directory = "") {
        FileStream stream;
        cache.LoadPending(&stream, directory);
    }

    // Declared before the cache, so it is constructed first and destroyed after it.
    ScratchDirectory scratch;
    TextureCache cache;
};

// An entry's key is its kind together with its lower-cased name, so two spellings share one entry
// while the same name under another kind gets its own.
TEST_F(TextureCacheTest, SharesEntriesByKindAndNameInAnyCase) {
    TextureEntry* a = cache.Get(0, "Data\\Bitmap\\Stone");
    TextureEntry* b = cache.Get(0, "data\\BITMAP\\stone");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refCount, 2);
    EXPECT_STREQ(a->name, "data\\bitmap\\stone");
    TextureEntry* other = cache.Get(1, "data\\bitmap\\stone");
    TextureEntry* earlier = cache.Get(1, "data\\bitmap\\brick");
    EXPECT_NE(other, a);
    // The entries are sorted by kind, then name: brick was asked for last, yet it lands at index
    // 1, before the stone of kind 1.
    ASSERT_EQ(cache.entries.count, 3);
    EXPECT_EQ(cache.entries[0], a) << "kind 0 before kind 1";
    EXPECT_EQ(cache.entries[1], earlier);
    EXPECT_EQ(cache.entries[2], other);
    EXPECT_EQ(cache.pending.count, 3) << "new entries wait for the next batch";
    EXPECT_EQ(a->texture, 0u);
    // Only A to Z are folded: the bytes of a UTF-8 letter stay as they are, so the file is still found.
    TextureEntry* accented = cache.Get(0, "data\\\xC3\x84PFEL");
    EXPECT_STREQ(accented->name, "data\\\xC3\x84pfel");
}

TEST_F(TextureCacheTest, ReleaseRemovesTheLastReferenceUnlessAScriptTaskRuns) {
    TextureEntry* e = cache.Get(0, "tex");
    cache.Get(0, "tex");
    // Release returns the count that remains: two Gets made 2, so the calls give 1 and then 0, and
    // the second removes the entry.
    EXPECT_EQ(cache.Release(e), 1);
    EXPECT_EQ(cache.Release(e), 0);
    EXPECT_EQ(cache.entries.count, 0);
    EXPECT_EQ(cache.pending.count, 0) << "a removed entry leaves the pending list too";
    EXPECT_EQ(cache.Release(nullptr), 0);

    // Inside a task the entry stays, even below zero, and comes back with one reference.
    TextureEntry* held = cache.Get(0, "held");
    taskRunning = true;
    EXPECT_EQ(cache.Release(held), 0);
    EXPECT_EQ(cache.Release(held), -1);
    EXPECT_EQ(cache.entries.count, 1);
    cache.Purge();  // a task still runs: nothing may go, and the walk must end
    EXPECT_EQ(cache.entries.count, 1);
    // Asking again restarts the count at 1 instead of adding to -1, which would give 0 and leave a
    // used entry open to the next Purge.
    EXPECT_EQ(cache.Get(0, "HELD"), held);
    EXPECT_EQ(held->refCount, 1);

    TextureEntry* kept = cache.Get(0, "kept");
    // gone1 and gone2 are neighbours in the sorted list, so a Purge that steps on after a removal
    // without allowing for the shift would miss the second.
    TextureEntry* gone1 = cache.Get(0, "gone1");
    TextureEntry* gone2 = cache.Get(0, "gone2");
    EXPECT_EQ(cache.Release(gone1), 0);
    EXPECT_EQ(cache.Release(gone2), 0);
    EXPECT_EQ(cache.entries.count, 4);
    // Clearing the flag tells the cache nothing; the entries released during the task go only when
    // Purge walks the list.
    taskRunning = false;
    cache.Purge();
    EXPECT_EQ(Names(cache), (std::vector<std::string>{"held", "kept"}));
    EXPECT_EQ(kept->refCount, 1);
}

TEST_F(TextureCacheTest, TriesTheExtensionsInOrderAndKeepsTheFirstImageFound) {
    struct Case {
        std::set<std::string> files;
        int width;  // 0: none found
    };
    // The first four rows each drop the leading extension, so the expected width climbs from 1 to
    // 4 and fixes the order .vqm, .bmp, .jpg, .tga.
    const Case cases[] = {
        {{".vqm", ".bmp", ".jpg", ".tga"}, 1},
        {{".bmp", ".jpg", ".tga"}, 2},
        {{".jpg", ".tga"}, 3},
        {{".tga"}, 4},
        {{".tga", ".bmp"}, 2},
        {{}, 0},
    };
    const std::pair<std::string, int> widths[] = {{".vqm", 1}, {".bmp", 2}, {".jpg", 3}, {".tga", 4}};
    int n = 0;
    for (const Case& c : cases) {
        // Each case needs a fresh name, because the entries and files of the earlier ones are
        // still there.
        std::string name = "pic" + std::to_string(n++);
        for (const auto& [extension, width] : widths) {
            if (c.files.count(extension))
                ScratchDirectory::Write("textures/" + name + extension, ImageFile(extension, width));
        }
        TextureEntry* e = cache.Get(0, ("Textures\\" + name).c_str());
        Load();
        EXPECT_EQ(e->width, c.width) << name;
        EXPECT_EQ(e->height, c.width == 3 ? 8 : c.width ? 1 : 0) << name;
        // Holds for the last case too: an entry leaves the queue even when no file was found for
        // it.
        EXPECT_EQ(cache.pending.count, 0);
    }

    // A file its reader refuses gives way to the next extension.
    ScratchDirectory::Write("broken.vqm", VqmFile(PixelFormat{24, 9}, 5, 1, {15}, std::string(15, 'x')));
    ScratchDirectory::Write("broken.tga", ImageFile(".tga", 6));
    TextureEntry* broken = cache.Get(0, "broken");
    Load();
    EXPECT_EQ(broken->width, 6);
}

TEST_F(TextureCacheTest, LooksInTheDirectoryAndOnlyOncePerRequest) {
    ScratchDirectory::Write("dir/a.tga", ImageFile(".tga", 2));
    ScratchDirectory::Write("dir/b.tga", ImageFile(".tga", 3));
    TextureEntry* a = cache.Get(0, "a");
    Load("dir");
    TextureEntry* b = cache.Get(0, "b");
    // The directory may be given with or without its closing backslash; both forms find their
    // file.
    Load("dir\\");
    EXPECT_EQ(a->width, 2);
    EXPECT_EQ(b->width, 3);

    TextureEntry* late = cache.Get(0, "late");
    Load();
    EXPECT_EQ(late->width, 0);
    ScratchDirectory::Write("late.bmp", ImageFile(".bmp", 5));
    Load();
    EXPECT_EQ(late->width, 0) << "a missing texture is not looked for again";
    // Puts back loaded and missing entries alike, here a, b and late, which gives a missing file
    // its second chance.
    cache.RequeueAll();
    EXPECT_EQ(cache.pending.count, cache.entries.count);
    Load();
    EXPECT_EQ(late->width, 5);
}

// A picture asked for again and again (a load screen's, once per step of its bar) and missing each time is
// logged once, naming it.
TEST_F(TextureCacheTest, AMissingTextureIsLoggedOnceHoweverOftenItIsAskedFor) {
    CapturedLog log;
    // No task runs, so each Release removes the entry and the next Get makes a new one. The memory
    // of what was logged must therefore outlive the entry.
    for (int i = 0; i < 100; ++i) {
        TextureEntry* picture = cache.Get(0, "data\\locations\\nowhere\\nowhere");
        Load();
        cache.Release(picture);
    }
    const std::string line = "Texture \"data\\locations\\nowhere\\nowhere\" not loaded";
    const size_t first = log.written.find(line);
    EXPECT_NE(first, std::string::npos) << log.written;
    // If the line was never found, first + 1 wraps round to 0 and this check passes, so only the
    // one above fails.
    EXPECT_EQ(log.written.find(line, first + 1), std::string::npos) << log.written;
}

// ---- With the render device ----

class TextureCacheDeviceTest : public devtest::DeviceTest {
protected:
    void SetUp() override {
        // The base fixture goes first, since the cache takes over its pDevice on the next line.
        DeviceTest::SetUp();
        cache.pDevice = pDevice;
    }
    // Empties the cache while the base fixture, which holds pDevice, still exists.
    void TearDown() override { cache.Clear(); }

    void Load() {
        FileStream stream;
        cache.LoadPending(&stream, "");
    }

    ScratchDirectory scratch;
    TextureCache cache;
};

TEST_F(TextureCacheDeviceTest, MakesDeviceTexturesAndGivesThemBack) {
    ScratchDirectory::Write("tex.bmp", ImageFile(".bmp", 4));
    TextureEntry* e = cache.Get(0, "tex");
    cache.Get(0, "tex");
    Load();
    ASSERT_NE(e->texture, 0u);
    // Copied out because the entry is gone after the last Release, while the handle is still
    // needed to ask the device about the texture.
    uint32_t handle = e->texture;
    Bitmap lent;
    ASSERT_TRUE(pDevice->LockTexture(handle, &lent, false));
    EXPECT_EQ(lent.sx, 4u);
    EXPECT_EQ(PixelAt(lent, 3, 0) & 0xFFFFFF, 0x424242u);
    pDevice->UnlockTexture(handle);

    cache.Release(e);
    EXPECT_TRUE(pDevice->LockTexture(handle, &lent, false)) << "one reference is left";
    pDevice->UnlockTexture(handle);
    cache.Release(e);
    EXPECT_FALSE(pDevice->LockTexture(handle, &lent, false)) << "the last release frees the device texture";

    TextureEntry* again = cache.Get(0, "tex");
    EXPECT_EQ(again->texture, 0u);
    Load();
    EXPECT_NE(again->texture, 0u);
    // Gives back the device textures but keeps the entries, so pointers to them stay valid.
    cache.ReleaseAllTextures();
    EXPECT_EQ(again->texture, 0u);
    EXPECT_EQ(cache.entries.count, 1);
}

TEST_F(TextureCacheDeviceTest, ThirtyTwoBitTgaPicturesAlwaysHaveAlpha) {
    Tga tga;  // descriptor 0x20: no alpha bits declared
    tga.depth = 32;
    tga.width = 2;
    // Two red pixels with alpha 0x00 and 0x80. Both must come through unchanged: the zero is not
    // to be turned into opaque.
    tga.pixels = Bytes().U32(0x00FF0000).U32(0x80FF0000).s;
    ScratchDirectory::Write("glass.tga", tga.Build());
    TextureEntry* e = cache.Get(0, "glass");
    Load();
    ASSERT_NE(e->texture, 0u);
    Bitmap lent;
    ASSERT_TRUE(pDevice->LockTexture(e->texture, &lent, false));
    EXPECT_EQ(lent.format.alphaMask, 0xFF000000u);
    EXPECT_EQ(PixelAt(lent, 0, 0), 0x00FF0000u);
    EXPECT_EQ(PixelAt(lent, 1, 0), 0x80FF0000u);
    pDevice->UnlockTexture(e->texture);
}

// One entry read now, alone: a waiting one is read and leaves the queue, a loaded one whose file was written
// over is read again; what else waits keeps waiting.
TEST_F(TextureCacheDeviceTest, OneEntryIsReadNowAloneAndAgainFromItsNewFile) {
    ScratchDirectory::Write("thumb.tga", PlainTga(0xFF00FF00));
    ScratchDirectory::Write("other.tga", PlainTga(0xFF0000FF));
    TextureEntry* thumb = cache.Get(0, "Thumb");
    TextureEntry* other = cache.Get(0, "other");
    EXPECT_EQ(cache.Find(0, "THUMB"), thumb);
    // A failed Find adds nothing: the pending count of 1 further down leaves room for the other
    // entry alone.
    EXPECT_EQ(cache.Find(0, "none"), nullptr);
    EXPECT_EQ(cache.Find(1, "thumb"), nullptr);

    auto texel = [this](const TextureEntry* e) {
        Bitmap lent;
        // 0xDEAD means no texture or no lock; it differs from every colour the test expects, so a
        // failure cannot pass for a match.
        if (!e->texture || !pDevice->LockTexture(e->texture, &lent, false)) return 0xDEADu;
        const uint32_t colour = PixelAt(lent, 1, 1) & 0xFFFFFF;
        pDevice->UnlockTexture(e->texture);
        return colour;
    };
    FileStream stream;
    ASSERT_TRUE(cache.LoadEntry(thumb, &stream, ""));
    EXPECT_EQ(texel(thumb), 0x00FF00u);
    EXPECT_EQ(other->texture, 0u) << "the other entry is not read";
    ASSERT_EQ(cache.pending.count, 1);
    EXPECT_EQ(cache.pending[0], other);

    ScratchDirectory::Write("thumb.tga", PlainTga(0xFFFF0000));
    ASSERT_TRUE(cache.LoadEntry(thumb, &stream, ""));
    EXPECT_EQ(texel(thumb), 0xFF0000u) << "read again from the file written over";
    EXPECT_EQ(other->texture, 0u);

    // A file gone leaves the entry blank, its old texture given back.
    std::filesystem::remove("thumb.tga");
    EXPECT_FALSE(cache.LoadEntry(thumb, &stream, ""));
    EXPECT_EQ(thumb->texture, 0u);
    // The single reads left the other entry queued, so an ordinary batch still picks it up.
    Load();
    EXPECT_EQ(texel(other), 0x0000FFu);
}

TEST_F(TextureCacheDeviceTest, WithoutADeviceOnlyTheSizeIsKept) {
    // Undoes what SetUp assigned; the file is still read for its width, but no texture is made.
    cache.pDevice = nullptr;
    ScratchDirectory::Write("tex.tga", ImageFile(".tga", 7));
    TextureEntry* e = cache.Get(0, "tex");
    Load();
    EXPECT_EQ(e->texture, 0u);
    EXPECT_EQ(e->width, 7);
}

}  // namespace
