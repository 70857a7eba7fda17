// The seed inputs of the effect fuzz targets, each checked to read as meant before it is written out
// (fuzz/<target>.seed.sh runs these).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/FxAnim.h"
#include "effects/FxLight.h"
#include "effects/FxList.h"
#include "effects/FxMpModel.h"
#include "effects/Particle.h"
#include "effects/PointTrail.h"
#include "foundation/Parcon.h"
#include "objects/ObjectEffects.h"
#include "support/FuzzSeeds.h"
#include "support/ScratchDirectory.h"

namespace {

// The selector byte is added as std::string(1, '\0') because a literal that starts with a zero
// would convert to an empty string. Kinds repeat modulo 4, so the seed starting with 4 is an
// animation like those starting with 0.
TEST(EffectFileFuzzSeeds, EachSeedMakesTheKindItsFirstByteNames) {
    // The target's kinds by the first byte: anim, light, ribbon, model.
    const std::vector<std::string> seeds{
        std::string(1, '\0') + GameFileSeed("fx_class/hound/hit_flash.fxanim"),
        std::string(1, '\1') + GameFileSeed("fx_class/forge/embers.fxlight"),
        std::string(1, '\0') +
            "(lifeTime 1)(width 8)(height 8)(billboard 1)(fileNameMask \"f%d\" 3 5)(frameTime 1 0.1)"
            "(alphaBlendable 1)(sourceSize 1)(destSize 9)(sound s.wav 2 0.5)\n",
        std::string(1, '\4') + "(lifeTime 2)(flat 1)(twosided 1)(globalLifeTime 3)(color 1 0 0 1)(blink 20)\n",
        std::string(1, '\1') + "(color 1 0.5 0.5)(range 230)(attenuation1 2)(blink 1)\n",
        std::string(1, '\2') + "(colorLeft 1 0 0 1)(colorRight 0 0 1 1)(lifeTime 0.5)(width 2)\n",
        std::string(1, '\3') + "(lifeTime 2)(texture t)(goDown 1)(alphaBlendable 1)\n",
    };
    const char* const names[] = {"e.fxanim", "e.fxlight", "e.fxwshaftEx", "e.fxmpmodel"};
    ScratchDirectory scratch;
    FxList maker;
    for (const std::string& seed : seeds) {
        // The cast keeps the index from going negative for bytes above 127 where char is signed.
        const char* name = names[static_cast<uint8_t>(seed[0]) % 4];
        ScratchDirectory::Write(name, seed.substr(1));
        std::unique_ptr<Fx> made(maker.CreateFx(name, false));
        // A seed that makes no effect ends the test here, before the seeds are written out.
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(made->Name(), name);
    }
    WriteFuzzSeeds("EffectFileFuzz", seeds);
}

// The first byte: odd, a generator file; even, a particle effect file. The game's sparks and smoke throw
// particles that fall or rise and fade.
TEST(ParticleGeneratorFuzzSeeds, TheGamesGeneratorsEmit) {
    const std::vector<std::string> seeds{std::string(1, '\1') + GameFileSeed("particles/sparks.txt"),
                                         std::string(1, '\1') + GameFileSeed("particles/chimney_smoke.txt"),
                                         std::string(1, '\0') + GameFileSeed("fx_class/fight/sparks.fxparticle")};
    ScratchDirectory scratch;
    // Covers the two generator seeds; the third has an even first byte, is a particle effect file
    // and is written out without being loaded here.
    for (size_t i = 0; i < 2; ++i) {
        ScratchDirectory::Write("g.txt", seeds[i].substr(1));
        ParticleGenerator chain;
        chain.Load("g.txt", false);
        chain.ResetAll(1);
        // The peak is kept, not the last count, since particles may die during the run. Ten frames
        // of 0.05 s give about 3 smoke particles and 60 sparks, so 2 leaves the smoke a margin of
        // one.
        int most = 0;
        for (int frame = 0; frame < 10; ++frame) {
            chain.Update({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 0.05f);
            most = std::max(most, chain.liveCount);
        }
        EXPECT_GE(most, 2) << i;  // half a second of the smoke's six a second, of the sparks' 120
    }
    WriteFuzzSeeds("ParticleGeneratorFuzz", seeds);
}

// The path is built with its length of 33 because it starts with a zero and holds more of them;
// without the length it would be empty. Its first byte also serves as the zero that ends the text.
TEST(TrailEffectFuzzSeeds, EachSeedMakesTheKindItsFirstByteNamesAndWalksAPath) {
    // The kinds by the first byte: cross, ribbon, shaft, beam, tube, group, orbit; after the text's zero, a
    // path of placings, moves and frames.
    const std::string path("\0\0\12\0\0\3\0\0\0\0\40\0\0\1\3\3\3\2\0\1\0\0\0\200\0\3\0\0\0\7\0\0\0", 33);
    const std::vector<std::string> texts{
        "(distance 1)(lifeTime 0.2)(size 1)(color 1 0 0 1)(sequencedAnim 1)(sound s.wav)\n",
        "(lifeTime 0.2)(flyDeviation 1)(bunch 0)(sourceColorOutside 1 0 0 1)\n",
        "(distance 2)(lifeTime 0.3)(sourceSize 1)(destSize 3)(rotate 1)(blink 1)(globalLifeTime 1)\n",
        "(lifeTime 1)(width 5)(size 1)(randomRange 2)(changeTime 0.05)(blink 30)(sequenced 1)\n",
        "(ringPoints 7)(lifeTime 0.1)(size 2)(sourceColor 1 1 1 1)\n",
        "(lifeTime 0.5)(Fx \"e.fxcross\")(Fx \"e.fxgroup\")(distance 1)(lifeTime 0.3)\n",
        "(lifeTime 0.5)(quantity 3)(startRadius 1)(endRadius 4)(radiusSpeed 9)(Fx \"e.fxstech\")\n",
    };
    // In the same order as the texts: the index is the kind, and it becomes the first byte of the
    // seed.
    const char* const names[] = {"e.fxcross", "e.fxcrossEx", "e.fxwshaft", "e.fxwelder",
                                 "e.fxtube",  "e.fxgroup",   "e.fxstech"};
    ScratchDirectory scratch;
    FxList maker;
    std::vector<std::string> seeds;
    for (size_t kind = 0; kind < texts.size(); ++kind) {
        // The text goes under all seven names, so the effects that the group and orbit texts refer
        // to exist as files. Both texts also name their own file, so CreateFx has to return from
        // an effect that contains itself.
        for (const char* name : names) ScratchDirectory::Write(name, texts[kind]);
        std::unique_ptr<Fx> made(maker.CreateFx(names[kind], false));
        ASSERT_NE(made, nullptr) << names[kind];
        EXPECT_EQ(made->Name(), names[kind]);
        seeds.push_back(std::string(1, static_cast<char>(kind)) + texts[kind] + path);
    }
    WriteFuzzSeeds("TrailEffectFuzz", seeds);
}

TEST(LightListFuzzSeeds, EachListGivesItsLights) {
    const std::vector<std::string> seeds{
        "(light (color ff102030) (range 150))\n(light (color 1 0.5 0.5) (attenuation2 2))\n",
        "(light (attenuation0 0.5) (attenuation1 3) (other 1) word)\n",
    };
    // One entry per seed, not per light: read[1] is the first light of the second seed.
    std::vector<PointLightSettings> read;
    for (const std::string& seed : seeds) {
        // Declared before the parser, so the map its opener points to outlives it.
        std::map<std::string, std::string> files{{"def.txt", seed}};
        Parcon parcon(MemoryFileOpener(&files));
        ASSERT_TRUE(parcon.Parse("def.txt", true));
        AttachedLight light;
        // Element 1 of the root is the first light list. The second light of the first seed is not
        // checked here, and in the second seed the unknown entry and the bare word must not
        // disturb the values around them.
        light.Load((*parcon.root)[1].list);
        read.push_back(light.settings);
    }
    EXPECT_EQ(read[0].color, 0xFF102030u);
    EXPECT_FLOAT_EQ(read[0].range, 150);
    EXPECT_FLOAT_EQ(read[1].attenuation0, 0.5f);
    EXPECT_FLOAT_EQ(read[1].attenuation1, 3);
    WriteFuzzSeeds("LightListFuzz", seeds);
}

TEST(SavedEffectFuzzSeeds, EachRecordNamesAnEffectOfTheTarget) {
    SavedEffectRecord anim;
    anim.serial = 71;
    anim.fileName = "s.fxanim";
    anim.position = {1, 2, 3};
    anim.time = 1.5f;
    anim.height = 2;
    // Copies the animation's record, so serial, position, time and height are shared and the
    // checks in the loop below hold for all three.
    SavedEffectRecord ribbon = anim;
    ribbon.fileName = "s.fxwshaftEx";
    ribbon.direction = {1, 0, 0};
    ribbon.boneName = "Body_1";
    SavedEffectRecord light = anim;
    light.fileName = "s.fxlight";
    const std::vector<std::string> seeds{SavedEffectText(anim), SavedEffectText(ribbon), SavedEffectText(light)};
    // The serial is written in base 36: 71 = 1 * 36 + 35, which is 1z. The direction was never
    // set, so its default of 0 0 1 appears, and the empty bone name is left out.
    EXPECT_EQ(seeds[0],
              "(adr 1z)(fileName \"s.fxanim\")(pos 1.000 2.000 3.000)(dir 0.000 0.000 1.000)(time 1.5000)"
              "(height 2.000)");
    for (const std::string& seed : seeds) {
        std::map<std::string, std::string> files{{"rec", seed}};
        Parcon parcon(MemoryFileOpener(&files));
        ASSERT_TRUE(parcon.Parse("rec", true));
        SavedEffectRecord read;
        ASSERT_TRUE(ReadSavedEffect(parcon.root, &read));
        EXPECT_EQ(read.serial, 71u);
        EXPECT_FLOAT_EQ(read.time, 1.5f);
        // Comparing the text again covers the fields not checked one by one, such as the bone
        // name. The numbers were chosen to survive rounding to three or four decimals.
        EXPECT_EQ(SavedEffectText(read), seed);
    }
    WriteFuzzSeeds("SavedEffectFuzz", seeds);
}

}  // namespace
