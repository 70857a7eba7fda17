/*
 * Feeds .mat texts to the material loader and checks what comes out: the state word of each
 * material, the sorted list, and the message of a fatal line. LoadText reads from memory and turns
 * the loader's exception into a string, while MaterialList releases what was loaded when a test
 * ends. The drawing test at the end takes the whole path on a real device: files on disk, LoadMat,
 * LoadPendingTextures, then Apply and TexturedRect, and finally pixels read back from the screen.
 * It needs textureCache.pDevice set first, which its SetUp does.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Exception.h"
#include "foundation/FileStream.h"
#include "graphics/Material.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "platform/window/Window.h"
#include "support/DeviceFixture.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

using namespace fixtures;

namespace {

// A material list that gives its textures back at the end of the test.
struct MaterialList {
    PtrArray list;
    ~MaterialList() { FreeMaterialList(&list); }
    const Material& operator[](int i) const { return *static_cast<const Material*>(list[i]); }
};

// Reads the text as the .mat file at path; answers the fatal message ("" when none).
std::string LoadText(MaterialList* materials, const std::string& text, const char* path = "models\\crate.mat") {
    // The default path matters to the expectations: texture names start with its folder, and fatal
    // messages quote it whole.
    FileStream stream;
    stream.OpenMemory(text.data(), static_cast<int>(text.size()));
    try {
        LoadMatFrom(&materials->list, &stream, path);
    } catch (const Exception& e) {
        return e.message;
    }
    return "";
}

TEST(LoadMat, OptionsBecomeTheMaterialsStateWord) {
    // Bit 31 marks blending, bits 20-23 hold the source factor and bits 16-19 the destination. So
    // src_alpha (5) with one_minus_src_alpha (6) gives 0x80560000, and the sort bit 0x40000000
    // turns a leading 8 into C. "one zero" asks for no blending and adds nothing, so after
    // "src_alpha one" the word stays 0x80520000.
    const std::pair<const char*, uint32_t> cases[] = {
        {"tex", 0},
        {"tex blendFunc one zero twosided", 0x00000002},
        {"tex blendFunc SRC_ALPHA One_Minus_Src_Alpha", 0x80560000},
        {"tex sort", 0x40000000},
        {"tex blendFunc src_alpha one blendFunc one zero", 0x80520000},
        {"tex blendFunc zero one blendFunc dst_color src_color sort", 0xC0930000},
        {"  tex   twosided  twosided // trailing words are a comment", 0x00000002},
    };
    for (auto [line, flags] : cases) {
        // A fresh list per case is needed: each line names the same texture, and in a shared list
        // only the first would count.
        MaterialList materials;
        ASSERT_EQ(LoadText(&materials, line), "") << line;
        ASSERT_EQ(materials.list.count, 1);
        EXPECT_EQ(materials[0].flags, flags) << line;
        EXPECT_STREQ(materials[0].texture->name, "models\\tex");
    }
}

TEST(LoadMat, FirstLineOfATextureWinsAndTheListStaysSorted) {
    MaterialList materials;
    // The blank line and the note are skipped. "ZETA" repeats a name already listed, so its
    // options are ignored, and "zeta bogus" is not even refused, though a new name with that
    // option would be fatal.
    ASSERT_EQ(LoadText(&materials, "Zeta sort\n\n// note\nalpha twosided\nZETA blendFunc one one\nzeta bogus\nMid\n"),
              "");
    ASSERT_EQ(materials.list.count, 3);
    EXPECT_STREQ(materials[0].texture->name, "models\\alpha");
    EXPECT_STREQ(materials[1].texture->name, "models\\mid");
    EXPECT_STREQ(materials[2].texture->name, "models\\zeta");
    EXPECT_EQ(materials[2].flags, kStateSort);
    EXPECT_EQ(FindMaterial(&materials.list, "MODELS\\Zeta"), &materials[2]);
    EXPECT_EQ(FindMaterial(&materials.list, "models\\none"), nullptr);
    PtrArray empty;
    EXPECT_EQ(FindMaterial(&empty, "models\\zeta"), nullptr);

    // A second file adds to the list; names already there keep their material.
    ASSERT_EQ(LoadText(&materials, "alpha sort\nbeta\n"), "");
    ASSERT_EQ(materials.list.count, 4);
    // alpha keeps only the two-sided bit from the first text; the "sort" of the second is dropped.
    EXPECT_EQ(materials[0].flags, kStateTwoSided);
}

TEST(LoadMat, BadOptionsAreFatalAndNameFileAndLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"ok\n// note\ntex BlendFunc one zero",
         "LoadMat() : unknown parameter \"BlendFunc\"\nfile \"models\\crate.mat\", line 3"},
        {"ok\ntex blendFunc one",
         "LoadMat() : missing parameter for \"blendFunc\" keyword\nfile \"models\\crate.mat\", line 2"},
        {"ok\ntex sort blendFunc",
         "LoadMat() : missing parameter for \"blendFunc\" keyword\nfile \"models\\crate.mat\", line 2"},
        {"ok\ntex blendFunc one bogus", "LoadMat() : unknown blend mode \"bogus\"\nfile \"models\\crate.mat\", line 2"},
        {"ok\ntex blendFunc sa one", "LoadMat() : unknown blend mode \"sa\"\nfile \"models\\crate.mat\", line 2"},
    };
    for (auto [text, message] : cases) {
        MaterialList materials;
        EXPECT_EQ(LoadText(&materials, text), message);
        ASSERT_EQ(materials.list.count, 1) << "earlier lines stay, the failing one is not added";
        EXPECT_STREQ(materials[0].texture->name, "models\\ok");
    }
    // The failing line took no texture reference with it.
    EXPECT_EQ(textureCache.entries.count, 0);
}

TEST(LoadMat, AMissingFileChangesNothing) {
    ScratchDirectory scratch;
    MaterialList materials;
    // A file that is not there is no error: nothing is thrown and the list stays empty.
    LoadMat(&materials.list, "models\\none.mat");
    EXPECT_EQ(materials.list.count, 0);
    // Written and loaded with different case and slashes, so the lookup must bridge both.
    ScratchDirectory::Write("Models/Crate.MAT", "wood sort\n");
    LoadMat(&materials.list, "models\\crate.mat");
    ASSERT_EQ(materials.list.count, 1);
    EXPECT_EQ(materials[0].flags, kStateSort);
}

// ---- A material's texture drawn with its blending ----

class MaterialDrawTest : public devtest::DeviceTest {
protected:
    // A window of its own: the display-mode tests in this program leave the shared one at a mode size.
    static void SetUpTestSuite() {
        DeviceTest::SetUpTestSuite();
        // The static local creates the window once, so a repeated run of the suite uses the same
        // one.
        static void* ownWindow =
            platform::CreateNativeWindow("material", false, 0, 0, devtest::kWindowSize, devtest::kWindowSize);
        ASSERT_NE(ownWindow, nullptr);
        window = ownWindow;
    }

    void SetUp() override {
        DeviceTest::SetUp();
        textureCache.pDevice = pDevice;
        quadBuffer = pDevice->CreateVertexBuffer(kFvfVertex2D, 64, sizeof(Vertex2D));
        ASSERT_NE(quadBuffer, 0u);
    }
    void TearDown() override {
        // The materials go first because they hold references to the cache's textures; the device
        // pointer is cleared only after the cache is emptied.
        FreeMaterialList(&materials);
        textureCache.Clear();
        textureCache.pDevice = nullptr;
    }

    // What the per-draw state switch does with a material's word.
    void Apply(const Material& m) {
        if (m.flags & kStateBlend) {
            // For 0x80560000 the shifts give 5 as source and 6 as destination.
            pDevice->SetRenderState(kRsSrcBlend, (m.flags >> 20) & 0xF);
            pDevice->SetRenderState(kRsDestBlend, (m.flags >> 16) & 0xF);
            pDevice->SetRenderState(kRsAlphaBlendEnable, 1);
        } else {
            // Device states last from draw to draw, so a material without blending must switch off
            // what the previous one switched on.
            pDevice->SetRenderState(kRsAlphaBlendEnable, 0);
        }
        pDevice->SetRenderState(kRsCullMode, m.flags & kStateTwoSided ? kCullNone : kCullClockwise);
        pDevice->SetTexture(0, m.texture->texture);
    }

    // Counter-clockwise on the screen, so that culling of one-sided materials keeps it.
    void TexturedRect(float x0, float y0, float x1, float y1) {
        // Receives the index of the locked vertices in the buffer; the draw must start there to
        // use the ones just written.
        int32_t first = 0;
        auto* v = static_cast<Vertex2D*>(pDevice->LockVertexBuffer(quadBuffer, &first, 4));
        ASSERT_NE(v, nullptr);
        // Top left, bottom left, bottom right, top right: the fan makes triangles 0-1-2 and 0-2-3.
        // The last two numbers are the texture coordinates.
        v[0] = {x0, y0, 0.5f, 1, 0, 0};
        v[1] = {x0, y1, 0.5f, 1, 0, 1};
        v[2] = {x1, y1, 0.5f, 1, 1, 1};
        v[3] = {x1, y0, 0.5f, 1, 1, 0};
        pDevice->UnlockVertexBuffer(quadBuffer);
        pDevice->DrawPrimitive(kPrimTriangleFan, quadBuffer, static_cast<uint32_t>(first), 4);
    }

    ScratchDirectory scratch;
    PtrArray materials;
    uint32_t quadBuffer = 0;
};

TEST_F(MaterialDrawTest, ALoadedTextureIsDrawnWithItsMaterialsBlending) {
    Tga glass;  // 32 bits with no alpha bits declared: the cache still reads the fourth byte as alpha
    glass.depth = 32;
    glass.width = glass.height = 2;
    glass.pixels = Bytes().U32(0x80FF0000).U32(0x80FF0000).U32(0x80FF0000).U32(0x80FF0000).s;
    ScratchDirectory::Write("models/glass.tga", glass.Build());
    ScratchDirectory::Write("models/solid.bmp", BmpFile(24, 1, 1, 0, {}, {{0x00, 0xFF, 0x00}}));
    ScratchDirectory::Write("models/pane.mat",
                            "glass blendFunc src_alpha one_minus_src_alpha\nsolid blendFunc one zero twosided\n");
    LoadMat(&materials, "models\\pane.mat");
    ASSERT_EQ(materials.count, 2);
    // Reading a .mat file does not need its images, so this step must come before the texture
    // handles are used.
    LoadPendingTextures();
    const Material& glassMaterial = *FindMaterial(&materials, "models\\glass");
    const Material& solidMaterial = *FindMaterial(&materials, "models\\solid");
    ASSERT_NE(glassMaterial.texture->texture, 0u);
    ASSERT_NE(solidMaterial.texture->texture, 0u);

    pDevice->Clear(kClearTarget, 0xFF0000FF, 1.0f, 0);
    Apply(glassMaterial);
    TexturedRect(0, 0, 32, 64);
    Apply(solidMaterial);
    TexturedRect(32, 0, 64, 64);
    // Alpha 0x80 is about 0.502, so red becomes 255 * 0.502 = 128 (0x80) and the blue behind keeps
    // 127 (0x7F). The tolerance allows for the device's rounding.
    EXPECT_TRUE(devtest::SameRgb(Pixel(16, 32), 0x80007F, 3)) << "half red over blue";
    EXPECT_TRUE(devtest::SameRgb(Pixel(48, 32), 0x00FF00, 2)) << "opaque green";
}

}  // namespace
