// Model layers: the layer file's keys and defaults, the library's lists and lookups, the fade an object
// draws a layer with, and a layer drawn over a skeletal model on the real device.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../models/ModelFixtures.h"
#include "effects/ModelLayer.h"
#include "foundation/Exception.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawGlobals.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "objects/Object3D.h"
#include "objects/Object3DTestUtil.h"
#include "objects/ObjectsHooks.h"
#include "support/CapturedLog.h"
#include "support/DeviceFixture.h"
#include "support/FuzzSeeds.h"
#include "support/ImageFixtures.h"

namespace {

// These tests write small layer and list files to disk, load them, and check the parsed fields,
// the shared library's lookups, an object's fade and finally pixels read back from the device.
// Control runs from a list through modelLayers to an object, which asks for a layer by name
// through objectEffectHooks.findModelLayer and then ages and draws it. The library, the hooks and
// the frame clock are globals, so each test that changes them has to put them back. This guard
// empties the library when its scope ends, even when a failed ASSERT leaves the test early.
struct ClearedLayers {
    ~ClearedLayers() { modelLayers.Clear(); }
};

}  // namespace

// An empty file loads successfully and shows every default; the second file then overrides them,
// mixed with input the parser has to ignore.
TEST(ModelLayerFile, KeysDefaultsAndFlags) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("data/layers/plain.layer", "");
    ScratchDirectory::Write("data/layers/glow.layer",
                            "(dist 2.5)\n(color 1 0 0 0.5)\n(addU 0.1)\n(addV -0.3)\n(modelAlpha 0.4)\n(level 3)\n"
                            "(timeStart 1)\n(timeStop 2)\n(onAttached 256)\n(state REMOVE_ON_DIE (FORCE_ALPHA) "
                            "force_alpha bogus)\n(unknown 1)\n");
    ModelLayer plain;
    EXPECT_TRUE(plain.Load("data\\layers\\plain.layer"));
    EXPECT_EQ(plain.layerName, "plain");
    EXPECT_STREQ(plain.name, "plain");
    EXPECT_FLOAT_EQ(plain.dist, 1.0f);
    EXPECT_EQ(plain.colour, 0x33ffffffu);
    EXPECT_FLOAT_EQ(plain.addU, 0.2f);
    EXPECT_FLOAT_EQ(plain.addV, 0.2f);
    EXPECT_FLOAT_EQ(plain.modelAlpha, 1.0f);
    EXPECT_EQ(plain.level, 0);
    EXPECT_FLOAT_EQ(plain.timeStart + plain.timeStop, 0.0f);
    EXPECT_EQ(plain.onAttached, 1);
    EXPECT_EQ(plain.stateFlags, 0u);
    EXPECT_EQ(plain.texture, nullptr);

    ModelLayer glow;
    EXPECT_TRUE(glow.Load("data\\layers\\glow.layer"));
    EXPECT_FLOAT_EQ(glow.dist, 2.5f);
    // The file gives red, green, blue, alpha, but the word holds alpha on top. Alpha 0.5 * 255 =
    // 127.5 is cut to 0x7F and red 1 becomes 0xFF, so the upper half reads 0x7FFF.
    EXPECT_EQ(glow.colour >> 16, 0x7FFFu);
    EXPECT_FLOAT_EQ(glow.addV, -0.3f);
    EXPECT_EQ(glow.level, 3);
    // 256 is 0x100, whose low byte is zero, so the value ends up as 0 and not as "on".
    EXPECT_EQ(glow.onAttached, 0) << "the low byte";
    EXPECT_EQ(glow.stateFlags, 3u) << "a flag inside a sub-list adds nothing; names in any case";

    // A failed load still takes the layer's name from the path and leaves the defaults in place,
    // so the object stays usable. The library relies on this for listed files that can't be read.
    ModelLayer missing;
    EXPECT_FALSE(missing.Load("data\\layers\\none.layer"));
    EXPECT_EQ(missing.layerName, "none");
    EXPECT_EQ(missing.colour, 0x33ffffffu);
    EXPECT_FALSE(missing.Load(nullptr));

    ScratchDirectory::Write("data/layers/dying.layer", "(state remove_on_die)\n");
    ModelLayer dying;
    dying.Load("data\\layers\\dying.layer");
    // This flag alone gives 1, so the 3 read above is this bit plus 2 for force_alpha, and the
    // unknown name added nothing.
    EXPECT_EQ(dying.stateFlags, 1u);
    EXPECT_EQ(LayerFlagFromName(nullptr), 0u);
}

TEST(ModelLayerFile, FadeScalesTheColoursAlpha) {
    ModelLayer layer;
    // The default alpha 0x33 is 51; half of it is 25.5, cut to 25, which is 0x19. The colour bits
    // below the alpha stay as they were.
    EXPECT_EQ(layer.FadedColour(0.5f), 0x19ffffffu);
    EXPECT_EQ(layer.FadedColour(0), 0x00ffffffu);
    EXPECT_EQ(layer.FadedColour(-1), 0x33ffffffu) << "a negative fade leaves the alpha";
    EXPECT_EQ(layer.FadedColour(1), 0x33ffffffu);
}

// Lists add to what is already loaded, so the second list here meets the names of the first.
TEST(ModelLayerLibrary, ListsAddEachFileOnceAndFindByNameInAnyCase) {
    ScratchDirectory scratch;
    ClearedLayers cleared;
    ScratchDirectory::Write("data/layers/shield.layer", "(level 2)\n");
    ScratchDirectory::Write("data/layers/freeze.layer", "");
    // The first word of each group is only a key and can be anything; the words after it are file
    // names. A name inside a nested group is skipped, which the failed lookup of "nested" below
    // confirms.
    ScratchDirectory::Write("data/layers/a.lst", "(layers shield.layer freeze.layer (nested.layer))\n");
    ScratchDirectory::Write("data/layers/b.lst", "(more SHIELD.layer)\n(again ghost.layer)\n");
    modelLayers.LoadList("data\\layers\\", "a.lst");
    modelLayers.LoadList("data\\layers\\", "b.lst");
    EXPECT_EQ(modelLayers.Count(), 3u) << "shield once, freeze, and the unreadable ghost with defaults";
    for (const char* name : {"shield", "SHIELD", "Shield"}) {
        ModelLayer* layer = modelLayers.Find(name);
        ASSERT_NE(layer, nullptr) << name;
        // The level comes from the file, so this shows that each spelling reaches the loaded entry
        // and not a fresh one with level 0.
        EXPECT_EQ(layer->level, 2);
    }
    ASSERT_NE(modelLayers.Find("ghost"), nullptr);
    EXPECT_EQ(modelLayers.Find("nested"), nullptr);
    EXPECT_EQ(modelLayers.Find(nullptr), nullptr);
    // A list that can't be opened throws, unlike a listed layer file that can't be read, which is
    // added with its defaults.
    EXPECT_THROW(modelLayers.LoadList("data\\layers\\", "missing.lst"), Exception);

    // Joined paths longer than any the game uses are refused and logged, never cut to another file.
    CapturedLog log;
    // The list's own name is too long here, so the call logs and returns without the exception
    // that a missing list raises.
    const std::string longName(600, 'x');
    modelLayers.LoadList("data\\layers\\", longName.c_str());
    // This time the list's path is short and the entry is too long: the 12 characters of the
    // folder and the 505 of the name join to 517.
    ScratchDirectory::Write("data/layers/c.lst", "(long " + std::string(505, 'y') + ")\n");
    modelLayers.LoadList("data\\layers\\", "c.lst");
    // Neither refused path added an entry, and the earlier three are still there.
    EXPECT_EQ(modelLayers.Count(), 3u);
    EXPECT_NE(log.written.find("list path too long"), std::string::npos);
    EXPECT_NE(log.written.find("layer path too long"), std::string::npos);
    modelLayers.Clear();
    EXPECT_EQ(modelLayers.Find("shield"), nullptr);
}

TEST(ModelLayerOnObject, FadeInOverTimeStart) {
    ScratchDirectory scratch;
    ClearedLayers cleared;
    ScratchDirectory::Write("data/layers/poss.layer", "(timeStart 2)\n(timeStop 1)\n");
    ScratchDirectory::Write("data/layers/l.lst", "(l poss.layer)\n");
    modelLayers.LoadList("data\\layers\\", "l.lst");
    // Objects look layers up only through this hook, so the test points it at the shared library
    // before the first AddLayer.
    objectEffectHooks.findModelLayer = [](const char* name) -> ObjectModelLayer* { return modelLayers.Find(name); };
    Object3D object;
    object.OnScreen().SetShown(true);
    // The lookup ignores case here too, while a name the library lacks gives null and attaches
    // nothing.
    ASSERT_NE(object.Attachments().AddLayer("POSS", 0), nullptr);
    EXPECT_EQ(object.Attachments().AddLayer("missing", 0), nullptr);
    const double savedFrame = frameClock.actFrameTime;
    frameClock.actFrameTime = 0.5;
    object.UpdateModelLayers();
    // One update of 0.5 seconds against a timeStart of 2 gives 0.5 / 2 = 0.25.
    EXPECT_FLOAT_EQ(object.Attached().LayerFade(), 0.25f);
    frameClock.actFrameTime = savedFrame;
    objectEffectHooks = ObjectEffectHooks();
}

namespace {

using modeltest::QuadInfluences;
using modeltest::QuadSubmesh;
using modeltest::RawBoneText;
using modeltest::SkeletonList;

// A quad model five units before the camera, drawn white, and a layer over it.
class ModelLayerDrawTest : public devtest::DeviceTest {
protected:
    // The base class sets up the device first, because the globals below are copied from its
    // members. The object is loaded last, once the files, the model cache and the device it
    // depends on are in place.
    void SetUp() override {
        DeviceTest::SetUp();
        renderDevice = pDevice;
        vertexBuffer3D = buffer3D;
        textureCache.pDevice = pDevice;
        pDevice->SetRenderState(kRsAlphaBlendEnable, 0);
        pDevice->SetRenderState(kRsCullMode, kCullNone);
        renderStateWord = kDefaultRenderStateWord;
        vertexColor = 0xFFFFFFFF;
        cache.Init();
        coreModelCache = &cache;
        PerspectiveCamera();
        ScratchDirectory::Write("m/q.raw.skl", SkeletonList("B", {RawBoneText{}}, QuadInfluences(0)));
        ScratchDirectory::Write("m/q.raw.msh", "SubMeshCount 1\n" + QuadSubmesh(0, 0, "plain.tga [twosided]"));
        // The files form a chain: the object file names this model file, which names the skeleton
        // and the mesh. All of them must be written before the object is loaded.
        ScratchDirectory::Write("m/q.mdl", "(skeleton q.raw.skl)\n(mesh q.raw.msh)\n");
        ScratchDirectory::Write("data/q.object3d", "(model \"m\\\\q.mdl\")");
        // Two texels: red on the left half of the skin, green on the right.
        ScratchDirectory::Write("data/fx/stripe.bmp", fixtures::BmpFile(24, 2, 1, 0, {}, {{0, 0, 255, 0, 255, 0}}));
        objectEffectHooks.findModelLayer = [](const char* name) -> ObjectModelLayer* { return modelLayers.Find(name); };
        object = new Object3D();
        object->location = &location;
        object->Load("data\\q.object3d", false);
        // From here the location's list owns the object, so the test must not delete it itself.
        location.objects.Add(object);
        object->Place(0, 0, -5);
        object->OnScreen().SetShown(true);
    }
    // The object goes first, since it refers to layers in the library and to a model from the
    // cache. Textures are dropped while the texture cache still has its device.
    void TearDown() override {
        location.objects.Clear();
        modelLayers.Clear();
        objectEffectHooks = ObjectEffectHooks();
        textureCache.Clear();
        textureCache.pDevice = nullptr;
        cache.Shutdown();
        coreModelCache = nullptr;
        renderDevice = nullptr;
        vertexBuffer3D = 0;
    }
    // Gives the object exactly one layer built from the given keys, then ages it by one update of
    // the given length. The library has to be cleared first: a name it already holds is not added
    // again, so the new text of skin.layer would go unread.
    void UseLayer(const std::string& keys, float seconds) {
        ScratchDirectory::Write("data/layers/skin.layer", keys);
        ScratchDirectory::Write("data/layers/l.lst", "(l skin.layer)\n");
        modelLayers.Clear();
        modelLayers.LoadList("data\\layers\\", "l.lst");
        object->Attachments().ClearLayers();
        ASSERT_NE(object->Attachments().AddLayer("skin", 0), nullptr);
        const double savedFrame = frameClock.actFrameTime;
        // The update takes its time step from the global clock, so the wanted step is put there
        // for this one call. Zero seconds leaves the texture unscrolled.
        frameClock.actFrameTime = seconds;
        object->UpdateModelLayers();
        frameClock.actFrameTime = savedFrame;
    }
    // The model in its pass, then the layer in the next.
    void DrawBoth() {
        // The target is cleared to black, which LitSpan depends on to tell drawn columns from
        // empty ones.
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        object->Render(0, 0);
        object->Render(1, 0);
    }
    // The alpha byte is masked off, so results compare directly with RGB values and black is
    // exactly 0.
    uint32_t Pixel(int x, int y) { return devtest::ReadSurfaceValue(pDevice, false, x, y) & 0xFFFFFF; }
    // The first and last lit columns of the middle row.
    std::pair<int, int> LitSpan() {
        // Both ends stay -1 when nothing on the row is lit.
        int first = -1, last = -1;
        for (int x = 0; x < devtest::kWindowSize; ++x)
            if (Pixel(x, 32) != 0) {
                if (first < 0) first = x;
                last = x;
            }
        return {first, last};
    }

    // Being declared first among these members, the directory exists before SetUp writes into it
    // and is destroyed after the cache and the location.
    ScratchDirectory scratch;
    CoreModelCache cache;
    TestLocation location;
    Object3D* object = nullptr;  // owned by the location's objects
};

}  // namespace

TEST_F(ModelLayerDrawTest, LayerStandsOutTintedOverTheModel) {
    ASSERT_NE(object->Model(), nullptr);
    pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    object->Render(0, 0);
    // The bare model's span is the reference for the wider one that the layer must show.
    const auto [modelLeft, modelRight] = LitSpan();
    ASSERT_GT(modelRight, modelLeft);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0xFFFFFF, 3));

    UseLayer("(dist 1.5)\n(color 0 0 1 1)\n", 0);
    DrawBoth();
    const auto [layerLeft, layerRight] = LitSpan();
    EXPECT_LT(layerLeft, modelLeft) << "pushed toward the camera, the skin stands out";
    EXPECT_GT(layerRight, modelRight);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x0000FF, 3)) << std::hex << Pixel(32, 32);
    EXPECT_TRUE(devtest::SameRgb(Pixel(layerLeft, 32), 0x0000FF, 3)) << "beyond the model's edge";

    // With the smaller distance, the layer must still cover the model's centre in its own colour.
    UseLayer("(dist 0.5)\n(color 1 1 0 1)\n", 0);
    DrawBoth();
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0xFFFF00, 3)) << std::hex << Pixel(32, 32);
}

TEST_F(ModelLayerDrawTest, TextureScrollsWithTime) {
    UseLayer("(dist 0.5)\n(color 1 1 1 1)\n(texture data\\fx\\stripe)\n(addU 0.5)\n(addV 0)\n", 0);
    DrawBoth();
    const auto [left, right] = LitSpan();
    // The sample points sit in the middle of each half, clear of the edge between the colours. A
    // span of 20 to 44 gives columns 26 and 38.
    const int quarter = left + (right - left) / 4, threeQuarters = left + 3 * (right - left) / 4;
    const uint32_t before[2] = {Pixel(quarter, 32), Pixel(threeQuarters, 32)};
    EXPECT_NE(before[0], before[1]);
    EXPECT_GT(before[0] & 0xFF0000, before[0] & 0xFF00) << std::hex << before[0] << " red on the left";
    // Red is shifted down eight bits to stand where green does, so the two channels compare at the
    // same scale.
    EXPECT_GT(before[1] & 0xFF00, (before[1] >> 8) & 0xFF00) << std::hex << before[1] << " green on the right";

    // One second at 0.5 per second moves the skin by half: the halves change places.
    UseLayer("(dist 0.5)\n(color 1 1 1 1)\n(texture data\\fx\\stripe)\n(addU 0.5)\n(addV 0)\n", 1.0f);
    DrawBoth();
    // The sample columns from the first drawing still fit, because the distance is unchanged and
    // only the texture has moved.
    EXPECT_TRUE(devtest::SameRgb(Pixel(quarter, 32), before[1], 24)) << std::hex << Pixel(quarter, 32);
    EXPECT_TRUE(devtest::SameRgb(Pixel(threeQuarters, 32), before[0], 24)) << std::hex << Pixel(threeQuarters, 32);
}

TEST(ModelLayerFuzzSeeds, ListAndLayerRead) {
    // The list, a zero byte, then the layer file every name of the list reads.
    const std::string list = "(layers a.layer b.layer)\n(more c.layer)\n";
    const std::string layer =
        "(dist 2)\n(color 1 0 0 0.5)\n(addU 0.1)\n(addV 0.3)\n(modelAlpha 0.5)\n(level 2)\n(timeStart 1)\n"
        "(timeStop 2)\n(onAttached 0)\n(state REMOVE_ON_DIE force_alpha)\n";
    ClearedLayers cleared;
    // The keys must match the folder joined to the listed name, so they carry the "d\" prefix
    // passed to LoadList.
    std::map<std::string, std::string> files{
        {"d\\list", list}, {"d\\a.layer", layer}, {"d\\b.layer", layer}, {"d\\c.layer", layer}};
    modelLayers.fileOpener = MemoryFileOpener(&files);
    modelLayers.LoadList("d\\", "list");
    // The opener holds a pointer to the local map, so it is taken out of the global library before
    // the map goes out of scope.
    modelLayers.fileOpener = nullptr;
    ASSERT_NE(modelLayers.Find("c"), nullptr);
    EXPECT_EQ(modelLayers.Find("c")->stateFlags, 3u);
    // The zero byte is built with a count, since a "\0" literal would append as an empty string.
    // The three seeds are a full pair, a list with no separator, and the sample game's own files.
    WriteFuzzSeeds("ModelLayerFuzz",
                   {list + std::string(1, '\0') + layer, "(x y)",
                    GameFileSeed("layers/layers.txt") + std::string(1, '\0') + GameFileSeed("layers/shield.layer")});
}
