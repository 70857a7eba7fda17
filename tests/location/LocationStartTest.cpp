// A location's start and stop, names, music, ground-type names and footsteps, on the real sound system
// (OpenAL rendering into a file) and the sound manager mixed by the test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/SoundManager.h"
#include "audio/SoundSystem.h"
#include "audio/StepSounds.h"
#include "foundation/Local.h"
#include "graphics/Background.h"
#include "graphics/Lights.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "support/ScratchDirectory.h"
#include "support/SoundFixtures.h"
#include "support/SoundManagerSetup.h"

namespace {

// Drives Location objects and reads the effect back from process-wide state: the sound system, the
// lights manager, the table of localised texts, the footstep table and a record of the last HUD
// call. The fixture writes the audio configuration once for the suite. Before each test it points
// the location's hooks at the recorder and the test lights and refills the tables, and afterwards
// it puts the globals back. Sound needs an explicit start in the tests that play something, while
// the others only look at which sound set is attached.
struct HudCall {
    bool called = false;
    std::string text;
    bool hasText = false;
    float time = 0;
    uint32_t colour = 0;
};
HudCall hud;
// Outlives every location in these tests and is not emptied by the fixture, so the light counts
// below hold only if each earlier location took its own lights out.
LightManager testLights;

class LocationStartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes running side by side off each other's files.
        // TearDownTestSuite builds the same stem again to find them.
        const std::string stem = "location-start-" + std::to_string(getpid());
        const std::filesystem::path config = std::filesystem::temp_directory_path() / (stem + ".conf");
        // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
        // closed before its path goes into the environment.
        std::ofstream(config) << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\n"
                              << "[wave]\nfile=" << (std::filesystem::temp_directory_path() / (stem + ".wav")).string()
                              << "\n";
        // OpenAL Soft reads these variables when it initialises, so they are set before any test
        // opens the sound system. The 1 replaces a value already present in the environment.
        setenv("ALSOFT_CONF", config.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    static void TearDownTestSuite() {
        const std::string stem = "location-start-" + std::to_string(getpid());
        std::filesystem::remove(std::filesystem::temp_directory_path() / (stem + ".conf"));
        std::filesystem::remove(std::filesystem::temp_directory_path() / (stem + ".wav"));
    }
    void SetUp() override {
        hud = HudCall{};
        locationHooks.hudText = [](const char* text, float time, uint32_t colour, bool, const char*) {
            hud.called = true;
            // A null text is recorded apart from an empty one, because std::string cannot be built
            // from null.
            hud.hasText = text != nullptr;
            hud.text = text ? text : "";
            hud.time = time;
            hud.colour = colour;
        };
        locationHooks.lightManager = [] { return &testLights; };
        localTable.Clear();
        localTable.Add("trnName.forge", "The Quiet Forge");
        localTable.Add("bioName.north", "The North");
        localTable.Add(("trnName." + std::string(200, 'x')).c_str(), "A long road");
        for (StepSound& entry : stepSounds) entry = StepSound{};
    }
    // gtest calls this even when an ASSERT ended the test body early, so a failed test does not
    // pass its sound set, hooks or table entries on to the next.
    void TearDown() override {
        soundSystem.DetachSoundSet(nullptr);
        soundSystem.Shutdown();
        locationHooks = LocationHooks{};
        localTable.Clear();
        for (StepSound& entry : stepSounds) entry = StepSound{};
        locationUpdateEnabled = locationRenderEnabled = locationEditorEnabled = 1;
    }
    ScratchDirectory scratch;
};

}  // namespace

TEST_F(LocationStartTest, NamesTakeTheirLocalisedTexts) {
    Location location;
    static_cast<LocationFileSite&>(location).SetShortName("f01");
    EXPECT_STREQ(location.GetName(), "f01") << "the file's short name without a name";
    struct Case {
        const char* name;
        const char* local;
    };
    // Case keeps bare pointers, so this string has to live as long as the table that uses its
    // c_str().
    const std::string longName(200, 'x');
    const Case cases[] = {
        {"forge", "The Quiet Forge"},
        {"cellar", nullptr},                // no text: no display name, never the not-found text
        {longName.c_str(), "A long road"},  // looked up whole, however long
    };
    for (const Case& c : cases) {
        // One location goes through all the cases, so the null expected for "cellar" also shows
        // that the text found for "forge" was not kept.
        location.SetLocalName(c.name);
        EXPECT_STREQ(location.GetName(), c.name);
        EXPECT_STREQ(location.LocalName(), c.local) << c.name;
    }
    location.SetLocalName(nullptr);
    EXPECT_STREQ(location.GetName(), "f01");
    EXPECT_EQ(location.LocalName(), nullptr);

    location.SetBioName("north");
    EXPECT_STREQ(location.BioName(), "north");
    EXPECT_STREQ(location.LocalBioName(), "The North");
    location.SetBioName("south");
    EXPECT_EQ(location.LocalBioName(), nullptr);
}

TEST_F(LocationStartTest, GroundTypeNamesMatchInAnyCase) {
    struct Case {
        const char* name;
        int type;
    };
    // An unknown name gives -1 and not 0, since 0 is itself a valid type, "ground".
    for (const Case& c : {Case{"grass", 3}, Case{"Grass", 3}, Case{"GRASS", 3}, Case{"ground", 0}, Case{"tech", 10},
                          Case{"MUD", -1}, Case{"", -1}, Case{nullptr, -1}})
        EXPECT_EQ(GroundTypeFromName(c.name), c.type) << (c.name ? c.name : "(null)");
    EXPECT_STREQ(GroundTypeName(3), "GRASS");
    EXPECT_STREQ(GroundTypeName(10), "TECH");
    // Type 10 still has a name and 11 has none, so both sides of the table's upper end are
    // checked.
    EXPECT_EQ(GroundTypeName(11), nullptr);
    EXPECT_EQ(GroundTypeName(-1), nullptr);
}

TEST_F(LocationStartTest, StartHearsTheLocationAndShowsItsTitleStopLetsGo) {
    Location location;
    location.SetLocalName("forge");
    location.Look().SetFog(300, 1500);
    // The scene's camera is still the last view's; the location's own looks down at (0, 0, -100).
    background.cs.pos = {500, 20, 500};
    background.cs.dir = {1, 0, 0};
    // The direction falls as fast as it runs toward negative z, so from height 100 it meets the
    // ground 100 units along: (0, 0, -100).
    location.Camera().SetPositionDirection({0, 100, 0}, {0, -0.70710678f, -0.70710678f});
    location.Start();
    EXPECT_EQ(soundSystem.currentSet, &location.Sounds());
    EXPECT_NEAR(soundSystem.listenerPosition.x, 0.0f, 1e-2f) << "heard from where the location's camera looks";
    EXPECT_NEAR(soundSystem.listenerPosition.y, 0.0f, 1e-2f);
    EXPECT_NEAR(soundSystem.listenerPosition.z, -100.0f, 1e-2f);
    // The far plane takes the fog's end, the 1500 passed to SetFog above.
    EXPECT_FLOAT_EQ(background.cs.zFar, 1500);
    EXPECT_EQ(location.ObjectLighting().Manager(), &testLights);
    EXPECT_NE(testLights.Find(&location.Look().sunLight), nullptr);
    ASSERT_TRUE(hud.called);
    EXPECT_TRUE(hud.hasText);
    EXPECT_EQ(hud.text, "The Quiet Forge");
    EXPECT_FLOAT_EQ(hud.time, -1.0f);
    EXPECT_EQ(hud.colour, 0xFFFFBB55u);

    location.Stop();
    EXPECT_EQ(soundSystem.currentSet, nullptr);
    EXPECT_FLOAT_EQ(background.cs.zFar, static_cast<float>(fogMax));
    EXPECT_EQ(location.ObjectLighting().Manager(), nullptr);
    EXPECT_EQ(testLights.NumLights(), 0);

    // Another location's set is left alone by this one's stop.
    Location other;
    other.SetLocalName("cellar");
    other.Start();
    EXPECT_TRUE(hud.called);
    // The first Start left this true, so false shows that the hook ran again, this time with a
    // null text.
    EXPECT_FALSE(hud.hasText) << "no title: the HUD text is removed";
    location.Stop();
    EXPECT_EQ(soundSystem.currentSet, &other.Sounds());
    other.Stop();
}

// Stop is not called here: the end of the scope alone must take out the light and the sound set,
// or the two globals would keep pointers into a destroyed location.
TEST_F(LocationStartTest, AStartedLocationFreedLeavesNoLightOrSoundSetBehind) {
    {
        Location location;
        location.CreateGrid(4, 4, 10, 10, 1);
        location.Start();
        ASSERT_EQ(testLights.NumLights(), 1);
        ASSERT_EQ(soundSystem.currentSet, &location.Sounds());
    }
    EXPECT_EQ(testLights.NumLights(), 0);
    EXPECT_EQ(soundSystem.currentSet, nullptr);
}

TEST_F(LocationStartTest, MusicPlaysStopsAndFadesWithTheLocation) {
    ASSERT_TRUE(soundfix::StartTestSoundManager());
    ScratchDirectory::Write("data/music/forge.ogg", soundfix::OggBytes(1, 22050, soundfix::Tone(440, 22050, 0.5)));
    Location location;
    // SetMusic starts the stream at once, without Start. The file was written with forward slashes
    // and is found by its backslash name.
    location.SetMusic("data\\music\\forge.ogg");
    EXPECT_TRUE(IsMusicStreamPlaying());
    EXPECT_STREQ(location.Music(), "data\\music\\forge.ogg");
    location.Stop();
    EXPECT_TRUE(musicStream->fading) << "stop fades the music out";

    location.SetMusic("");
    EXPECT_FALSE(IsMusicStreamPlaying());
    EXPECT_EQ(location.Music(), nullptr);
    location.Start();
    EXPECT_FALSE(IsMusicStreamPlaying()) << "nothing to play";
    location.Stop();

    // SetMusicName only stores the name, and the stream begins with the next Start.
    static_cast<LocationFileSite&>(location).SetMusicName("data\\music\\forge.ogg");
    EXPECT_FALSE(IsMusicStreamPlaying()) << "the name alone plays nothing";
    location.Start();
    EXPECT_TRUE(IsMusicStreamPlaying());
    EXPECT_STREQ(musicStream->currentName, "data\\music\\forge.ogg");
    location.Stop();
    soundfix::StopTestSoundManager();
}

TEST_F(LocationStartTest, FootstepsFallBackOnTheOtherGaitThenOnGround) {
    using namespace soundfix;
    for (const char* name : {"data/sounds/grass_1.wav", "data/sounds/grass_2.wav", "data/sounds/ground_1.wav"})
        ScratchDirectory::Write(name, WavBytes(WavSpec{}, Tone(440, 22050, 0.1)));
    ASSERT_TRUE(soundSystem.Init());
    Location location;
    // Attached by hand because this test never calls Start.
    soundSystem.AttachSoundSet(&location.Sounds(), Vector3{}, Vector3{0, 0, -1});
    const int grass = 3;
    // A type's walking sounds are at twice its number: entry 6 for grass, entry 0 for ground. The
    // %d is filled with the file's number, here 1 or 2.
    stepSounds[2 * grass].Set("data\\sounds\\grass_%d.wav", 1, 2);  // walking only
    stepSounds[0].Set("data\\sounds\\ground_%d.wav", 1, 1);

    // Plays one step and returns the name of the file chosen, or an empty string if the returned
    // id has no source.
    auto played = [&](int groundType, bool running) -> std::string {
        const int id = location.PlayStepSound(Vector3{1, 0, 2}, groundType, running);
        SoundSource* source = soundSystem.FindSource(id);
        if (!source) return "";
        soundSystem.Update();  // voices are given once per frame
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_FLOAT_EQ(source->range, 500.0f);
        return source->name.get();
    };
    // A running step on grass takes the next walking file, the cycle moving on.
    EXPECT_EQ(played(grass, true), "data\\sounds\\grass_1.wav");
    // Both gaits draw on the same walking entry and so share its cycle: running took file 1,
    // walking takes 2, and the next running step wraps round to 1.
    EXPECT_EQ(played(grass, false), "data\\sounds\\grass_2.wav");
    EXPECT_EQ(played(grass, true), "data\\sounds\\grass_1.wav");
    // Sand has neither: GROUND walking.
    EXPECT_EQ(played(1, true), "data\\sounds\\ground_1.wav");
    // Outside the table nothing plays.
    EXPECT_EQ(location.PlayStepSound(Vector3{}, 11, false), 0);
    EXPECT_EQ(location.PlayStepSound(Vector3{}, -1, false), 0);
    // With the ground entry emptied as well, type 1 has nothing left to fall back on, and the
    // result is 0, as for a type outside the table.
    stepSounds[0] = StepSound{};
    EXPECT_EQ(location.PlayStepSound(Vector3{}, 1, false), 0);
    soundSystem.DetachSoundSet(nullptr);
    // Sources go before buffers, since OpenAL refuses to delete a buffer that is still attached to
    // a source.
    location.Sounds().FreeSources();
    location.Sounds().FreeBuffers();
}
