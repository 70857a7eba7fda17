// A whole location through the game's own save and load, each in a fresh program (whole_location_run, the
// engine started as the game starts it): the sample game's smith; its hero with the items it took up into its
// panels' places, a running hologram gadget and its hologram; its hound holding a hammer to drop, hurt over
// time; a chest; a hammer lying about; a 3D object with a flip-book effect held over it; a missile of the hero's
// aimed at the hound with the chest in its hit list. The loading program finds every record as the saving one
// wrote it (ids apart, handed out afresh), the links mapped to the new objects, the camera tracing the hero, and
// the same picture from the same camera, the flip-book's frames begun again.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"
#include "veltrane/ProgramRun.h"
#include "veltrane/TitlePicture.h"

namespace {

namespace fs = std::filesystem;

// The location: 16 x 16 squares of 40 around the origin, of the sample game's grass; and the classes the
// sample game has none of, shown by its item models.
void WriteGameFiles() {
    fs::create_directory_symlink(fs::path(std::getenv("VELT_SOURCE_DIR")) / "data", "data");
    std::string trn = "(size 16 16 40 0.5)\n(name \"camp\")\n(txr \"data\\bitmap\\forge_yard\\grass\" 1 1 1 1)\n";
    for (int i = 0; i < 17 * 17; ++i) trn += "(vert " + std::to_string(i) + " 1 0 0 0 0)\n";
    trn += "(computeNormals)\n";
    for (int i = 0; i < 16 * 16; ++i) trn += "(rect " + std::to_string(i) + " 0 0 -1 0 -1 0 -1 0 -1 0 0 0 0 0)\n";
    ScratchDirectory::Write("gen/camp.trn", trn);
    ScratchDirectory::Write("gen/box.chest", "(model \"data\\\\models\\\\items\\\\medkit.mdl\") (hp 20)\n");
    ScratchDirectory::Write("gen/post.object3d", "(model \"data\\\\models\\\\items\\\\apron.mdl\")\n");
    ScratchDirectory::Write("gen/bolt.missile", "(model \"data\\\\models\\\\items\\\\battery.mdl\")\n");
    // A flip-book of four colours, a frame each 0.34 s: the save comes a second into its run, on its third frame.
    const uint32_t colours[] = {0xFFFF2020, 0xFF2020FF, 0xFFFFFF20, 0xFFFFFFFF};
    for (int i = 0; i < 4; ++i)
        ScratchDirectory::Write("gen/fx/glow" + std::to_string(i) + ".tga", fixtures::PlainTga(colours[i]));
    ScratchDirectory::Write("gen/glow.fxanim",
                            "(fileNameMask \"gen\\\\fx\\\\glow%d\" 4)\n"
                            "(frameTime 0 0.34) (frameTime 1 0.34) (frameTime 2 0.34) (frameTime 3 0.34)\n"
                            "(lifeTime 30) (width 60) (height 60) (billboard 1) (transparent 0)\n");
    ScratchDirectory::Write("gen/decoy.hiTech",
                            "(model \"data\\\\models\\\\items\\\\charm.mdl\")\n(itemType HITECH)\n"
                            "(guiObject (name charm) (dClass HITECH))\n"
                            "(hiTechObject HOLOGRAM (lifeTime 6 6))\n");
}

ProgramRun RunStep(const char* step) {
    const char* build = std::getenv("VELT_BUILD_DIR");
    return RunProgramIn(
        fs::path(build ? build : ".") / "bin" / "whole_location_run", {}, {step, "save\\whole.sav"},
        {{"ALSOFT_DRIVERS", "null"}}, {SIGKILL},
        [](const std::string&, std::chrono::duration<double> time) { return time > std::chrono::seconds(100); },
        std::chrono::seconds(110));
}

TEST(WholeLocationSaveTest, EveryObjectComesBackInAFreshProgramAsItWasSavedAndLooksTheSame) {
    ScratchDirectory game;
    WriteGameFiles();
    const ProgramRun saved = RunStep("save");
    ASSERT_EQ(saved.exitStatus, 0) << saved.output;
    EXPECT_TRUE(fs::exists("save/whole.sav"));
    const ProgramRun loaded = RunStep("load");
    ASSERT_EQ(loaded.exitStatus, 0) << loaded.output;
    EXPECT_EQ(FaultLines(saved.output + loaded.output), std::vector<std::string>{}) << saved.output << loaded.output;

    const std::string before = ScratchDirectory::Read("save.txt");
    const std::string after = ScratchDirectory::Read("load.txt");
    // Each kind of record is there (the hologram in its hero's, the drop items in their holders', the carried
    // items in their panel places), and the saving program's links held.
    for (const char* part : {"(placeName pHiTech)", "(placeName pWeapon)", "(placeName pMain)", "(obj D_HER",
                             "(obj D_ACT", "(obj D_TO_D", "(obj D_IT", "(obj D_OB3D", "(obj D_MIS", "(holograms",
                             "(onDieItem", "(delayDamage", "(hiTechRun 1)", "(fxAtDyn", "links: \ntraced: hero\n"})
        EXPECT_NE(before.find(part), std::string::npos) << part << "\n" << before;
    EXPECT_EQ(after, before);

    // The same picture: every pixel within a few steps of its first self, and the objects in sight (the pixels
    // neither the ground's green nor the empty black around it). The restored flip-book alone starts its frames
    // over: where the saving program showed its third frame (yellow), the loading one shows its first (red).
    const title::BitmapPtr first = title::LoadRgb("save.tga");
    const title::BitmapPtr second = title::LoadRgb("load.tga");
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->sx, second->sx);
    ASSERT_EQ(first->sy, second->sy);
    // The flip-book's pixels as the scene's light shades them: red and blue kept, the green of yellow gone.
    const auto restartedAt = [](uint32_t then, uint32_t now) {
        const int r = int(then >> 16 & 0xFF), g = int(then >> 8 & 0xFF), b = int(then & 0xFF);
        const int r2 = int(now >> 16 & 0xFF), g2 = int(now >> 8 & 0xFF), b2 = int(now & 0xFF);
        return r > 60 && std::abs(r - r2) <= 8 && std::abs(b - b2) <= 8 && 2 * b < r && 4 * g >= 3 * r && 2 * g2 <= r2;
    };
    size_t differing = 0, objects = 0, restarted = 0;
    const size_t all = size_t{first->sx} * first->sy;
    for (uint32_t y = 0; y < first->sy; ++y)
        for (uint32_t x = 0; x < first->sx; ++x) {
            const uint32_t a = fixtures::PixelAt(*first, x, y), b = fixtures::PixelAt(*second, x, y);
            const int r = int(a >> 16 & 0xFF), g = int(a >> 8 & 0xFF), bl = int(a & 0xFF);
            for (int shift : {0, 8, 16})
                if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 8) {
                    if (restartedAt(a, b))
                        ++restarted;
                    else
                        ++differing;
                    break;
                }
            if (r + g + bl > 60 && !(g > r + 20 && g > bl + 20)) ++objects;
        }
    EXPECT_GT(restarted, all / 1000);
    EXPECT_GT(objects, all / 50);
    EXPECT_LE(differing, all / 1000);
}

}  // namespace
