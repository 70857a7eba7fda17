// Sound points played, stopped and faded from Lua 4.0 scripts by id, by name and as members of an editor group,
// through the real sound system (OpenAL Soft's wave back end).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/SoundSystem.h"
#include "bindings/GameBindings.h"
#include "location/Location.h"
#include "location_objects/DevModel.h"
#include "location_objects/DevSoundPoint.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationModel.h"
#include "location_objects/ObjectGroup.h"
#include "script/ScriptHooks.h"
#include "support/Mdl2Writer.h"
#include "support/PlacedObjectHooks.h"
#include "support/ScriptTestFixture.h"
#include "support/SoundFixtures.h"

namespace {

// The process id keeps test programs that run at the same time in one folder from writing over
// each other's files.
std::filesystem::path WavePath(const char* ext) {
    return std::filesystem::current_path() / ("openal-soundpoint-" + std::to_string(getpid()) + ext);
}

class SoundPointBindingsTest : public ScriptTest {
protected:
    // The configuration must be in place before the first Init opens a device, because OpenAL Soft
    // reads it once a process. That is why it is written for the whole suite and not for each
    // test.
    static void SetUpTestSuite() {
        std::ofstream(WavePath(".conf")) << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\n"
                                         << "frequency=44100\n[wave]\nfile=" << WavePath(".wav").string() << "\n";
        setenv("ALSOFT_CONF", WavePath(".conf").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    static void TearDownTestSuite() {
        std::filesystem::remove(WavePath(".conf"));
        std::filesystem::remove(WavePath(".wav"));
    }
    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        ScriptTest::SetUp();
        InstallPlacedObjectHooks();
        ScratchDirectory::Write("m/dev.mdl", mdl2test::WriteMdl2({mdl2test::Rectangle("dev.tga", -1, 0, 1, 1)}));
        // A real wave file, so that playing a point goes through loading and a true OpenAL source.
        ScratchDirectory::Write("s/water.wav",
                                soundfix::WavBytes(soundfix::WavSpec{}, soundfix::Tone(440, 22050, 0.5)));
        ASSERT_TRUE(soundSystem.Init());
        // The set is attached before the points are created and played, and it is this fixture
        // that frees its sources and buffers in TearDown.
        soundSystem.AttachSoundSet(&set, Vector3{0, 0, 0}, Vector3{0, 0, -1});
        location = std::make_unique<Location>();
        location->CreateGrid(8, 8, 10, 10, 0.5f);
        SetCurrentLocation(location.get());
        // Two sound points, "Bell" and "Gong", grouped after a plain model.
        ASSERT_EQ(Run("CreateDevObj('sound_point', 'm\\\\dev.mdl', 12, 's\\\\water.wav')\n"
                      "CreateDevObj('sound_point', 'm\\\\dev.mdl', 12, 's\\\\water.wav')\n"),
                  0)
            << ErrorLog();
        // The location is new, so the two objects just created have the editor ids 1 and 2. These
        // are not the location ids that the scripts use below.
        bell = Point(1);
        gong = Point(2);
        ASSERT_NE(bell, nullptr);
        ASSERT_NE(gong, nullptr);
        auto* plain = new LocationModel;
        plain->SetLocation(location.get());
        plainId = AddPlacedObject(location.get(), plain);
        // The names are given to the points' models, since the placed objects are what the scripts
        // find by id or name.
        location->Placed().Rename(bell->pModel, "Bell");
        location->Placed().Rename(gong->pModel, "Gong");
        auto* group = new ObjectGroup;  // owned by its members
        // The order counts: SoundPlay(nil, plain) has to pass over the plain model, and it then
        // takes Bell because Bell was added before Gong.
        group->Add(plain);
        group->Add(bell->pModel);
        group->Add(gong->pModel);
    }
    void TearDown() override {
        // The location goes first, while the sound system its points play through is still
        // running. The sources are freed before the buffers, as OpenAL does not delete a buffer
        // that a source still uses, and both before Shutdown. The loading set is cleared because
        // "set" ends with this fixture.
        SetCurrentLocation(nullptr);
        location.reset();
        soundSystem.DetachSoundSet(nullptr);
        set.FreeSources();
        set.FreeBuffers();
        soundSystem.loadingSet = nullptr;
        soundSystem.Shutdown();
        staticModelHooks = StaticModelHooks{};
        placedModelHooks = PlacedModelHooks{};
        bridgeHooks = BridgeHooks{};
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
        ScriptTest::TearDown();
    }
    // Null when there is no such object or it is not a sound point; SetUp checks both points, so
    // the tests use them without asking again.
    DevSoundPoint* Point(int devId) {
        return dynamic_cast<DevSoundPoint*>(location->DevObjects().Find(DevObjectId{devId}));
    }
    // Whether the point's source plays in a loop; -1 when it has none.
    static int Looping(const DevSoundPoint* point) {
        SoundSource* source = soundSystem.FindSource(point->sourceId);
        return source ? source->loop : -1;
    }
    // The script's names for the three objects' location ids.
    std::string Ids() const {
        // These are the ids of the points' models in the location. The line is put before each
        // script, and Lua 4.0 needs no more than a blank between the assignments.
        return "bell = " + std::to_string(bell->pModel->locationId.Value()) +
               " gong = " + std::to_string(gong->pModel->locationId.Value()) + " plain = " + std::to_string(plainId) +
               "\n";
    }

    SoundSet set;
    std::unique_ptr<Location> location;
    DevSoundPoint* bell = nullptr;
    DevSoundPoint* gong = nullptr;
    int plainId = 0;
};

TEST_F(SoundPointBindingsTest, PointsPlayInALoopOrOnceByIdNameOrGroup) {
    struct Case {
        const char* script;
        int bell, gong;  // looping 1, once 0, silent -1
    };
    // The arguments are the point by id or name, then any member of the group to search, then the
    // loop flag, where 0 plays once and leaving it out loops. With a member but no name the
    // group's first sound point is taken.
    const Case cases[] = {
        {"SoundPlay(bell)", 1, -1},                        // the loop by default
        {"SoundPlay(gong, nil, 0)", -1, 0},                // once
        {"SoundPlay('GONG', nil, 1)", -1, 1},              // by name, any case
        {"SoundPlay(nil, plain)", 1, -1},                  // the group's first sound point, whatever its name
        {"SoundPlay('gong', bell, 0)", -1, 0},             // a member by name
        {"SoundPlay(plain) SoundPlay('nobody')", -1, -1},  // a plain model, an unknown name: nothing
        {"SoundPlay(bell) SoundStop('bell')", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Both points are silenced first, so that a sound left from the case before cannot pass
        // for the result of this one.
        bell->Stop();
        gong->Stop();
        ASSERT_EQ(Run(Ids() + c.script), 0) << ErrorLog();
        EXPECT_EQ(Looping(bell), c.bell);
        EXPECT_EQ(Looping(gong), c.gong);
    }

    // The pause comes last and SoundIsPlaying still answers 1 for the bell, so a paused sound
    // counts as playing. "pack" counts the results: a silent point answers one nil, while a plain
    // model answers nothing at all, which gives n = 0.
    RunCases(Ids() +
             "SoundPlay(bell) SoundFade(bell, nil, -2) SoundPause(bell)\n"
             "run({{'playing', SoundIsPlaying(bell), 1}, {'silent', SoundIsPlaying(gong), nil},\n"
             "     {'no sound point', pack(SoundIsPlaying(plain)).n, 0},\n"
             "     {'group, no name', SoundIsPlaying(nil, plain), 1}})\n");
    // The speed given to SoundFade is kept by the point itself and outlasts the pause.
    EXPECT_FLOAT_EQ(bell->fadeSpeed, -2);
    // A table and a function are neither an id nor a name, so both are argument errors, unlike the
    // unknown name 'nobody' above, which is passed over silently.
    ExpectScriptError("SoundPlay({})", "bad argument #1 to \"SoundPlay\"");
    ExpectScriptError("SoundPause(SoundPause)", "bad argument #1 to \"SoundPause\"");
}

}  // namespace
