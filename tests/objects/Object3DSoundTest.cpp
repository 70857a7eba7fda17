// The positional sounds of an Object3D on the real sound system, rendered by OpenAL into a file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/SoundSystem.h"
#include "objects/Object3D.h"
#include "support/ScratchDirectory.h"
#include "support/SoundFixtures.h"

namespace {

// Each test starts with hum.wav in a scratch directory and the set attached to a running sound
// system. A failed Init ends SetUp early, and gtest then skips the test body but still runs
// TearDown.
class Object3DSoundTest : public ::testing::Test {
protected:
    // OpenAL Soft reads these variables when it starts, so they must be set before the first Init.
    // The process id in both file names keeps test processes running side by side from writing
    // over each other's output.
    static void SetUpTestSuite() {
        const std::filesystem::path config =
            std::filesystem::current_path() / ("object-sound-output-" + std::to_string(getpid()) + ".conf");
        std::ofstream(config)
            << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\n"
            << "[wave]\nfile="
            << (std::filesystem::current_path() / ("object-sound-output-" + std::to_string(getpid()) + ".wav")).string()
            << "\n";
        setenv("ALSOFT_CONF", config.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    void SetUp() override {
        using namespace soundfix;
        ScratchDirectory::Write("data/sounds/hum.wav", WavBytes(WavSpec{}, Tone(440, 22050, 0.5)));
        ASSERT_TRUE(soundSystem.Init());
        soundSystem.AttachSoundSet(&set, Vector3{0, 0, 0}, Vector3{0, 0, -1});
    }
    void TearDown() override {
        // Sources go before buffers because OpenAL refuses to delete a buffer that a source still
        // uses. The set dies with the fixture, so the sound system must not keep a pointer to it.
        soundSystem.DetachSoundSet(nullptr);
        set.FreeSources();
        set.FreeBuffers();
        soundSystem.loadingSet = nullptr;
        soundSystem.Shutdown();
    }
    ScratchDirectory scratch;
    SoundSet set;
};

}  // namespace

TEST_F(Object3DSoundTest, SoundsFollowTheObjectUntilDropped) {
    Object3D object;
    object.Place(5, 0, 0);
    // The file was written with forward slashes, so the backslashes must be converted for it to be
    // found here.
    const int a = object.PlaySound("data\\sounds\\hum.wav", 0, 500, 1, 1, 0);
    const int b = object.PlaySound("data\\sounds\\hum.wav", 0, 500, 1, 1, 0);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_EQ(object.Attached().Sounds(), (std::vector<int>{std::min(a, b), std::max(a, b)}));
    EXPECT_EQ(object.PlaySound("data\\sounds\\none.wav", 0, 500, 1, 0, 0), 0) << "nothing kept for no sound";
    EXPECT_EQ(object.Attached().Sounds().size(), 2u);

    object.Place(7, 0, 0);
    object.UpdateSounds();
    SoundSource* source = soundSystem.FindSource(a);
    ASSERT_NE(source, nullptr);
    EXPECT_FLOAT_EQ(source->Position().x, 7) << "the sound follows the object";

    soundSystem.RemoveSource(b);  // the sound system drops it
    object.UpdateSounds();
    EXPECT_EQ(object.Attached().Sounds(), std::vector<int>{a}) << "a dropped sound leaves the list";
    // The update has already taken b off the list, so there is nothing to stop; stopping a clears
    // both source and list entry without another update.
    EXPECT_FALSE(object.Attachments().StopSound(b));
    EXPECT_TRUE(object.Attachments().StopSound(a));
    EXPECT_FALSE(soundSystem.HasSource(a));
    EXPECT_TRUE(object.Attached().Sounds().empty());
}
