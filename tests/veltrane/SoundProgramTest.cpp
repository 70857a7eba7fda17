#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ProgramRun.h"
#include "support/GameTexts.h"
#include "support/ScratchDirectory.h"
#include "support/SoundFixtures.h"

namespace {

using namespace soundfix;

// The game's script: music for a second and a half, then a looped sample of another rate and channel
// count for as long, then Exit: the program ends by itself.
void WriteSoundGame() {
    WriteGameTexts();
    ScratchDirectory::Write("data/music/theme.ogg", OggBytes(1, 22050, Tone(440, 22050, 4.0)));
    WavSpec sample;
    sample.channels = 2;
    sample.rate = 11025;
    ScratchDirectory::Write("data/sounds/hum.wav", WavBytes(sample, Tone(660, 11025, 0.25, 2)));
    ScratchDirectory::Write("data/lua_scripts/_main.lua", R"(
function Sequence()
    PlayMusic("data\\music\\theme.ogg")
    local start = currentTime
    while currentTime - start < 1.5 do NextTask() end
    StopMusic()
    hum = PlaySoundLooped("hum.wav")
    start = currentTime
    while currentTime - start < 1.5 do NextTask() end
    Exit()
    finished = 1
    EndTask()
end
CreateTask("Sequence")
function Update() end
function Render() end
)");
}

// Runs the program in the working directory, with these environment variables, until it ends by itself
// (it is killed if it has not after the time-out).
ProgramRun RunSoundGame(const std::filesystem::path& program,
                        const std::vector<std::pair<std::string, std::string>>& environment) {
    return RunProgram(
        program, {"-window", "-size", "320", "240"}, environment, SIGTERM,
        [](const std::string&, std::chrono::duration<double>) { return false; }, std::chrono::seconds(20));
}

// SDL's "disk" audio driver records what the program played.
TEST(SoundProgramTest, AScriptPlaysMusicThenALoopedSampleThatTheOutputRecords) {
    const std::filesystem::path program = VeltraneProgram();
    ScratchDirectory game;
    WriteSoundGame();
    const std::string recording = (game.Path() / "recording.raw").string();
    ProgramRun run = RunSoundGame(program, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", recording}});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_FALSE(std::filesystem::exists("script_error.log"));

    std::string bytes = ScratchDirectory::Read(recording);
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    const size_t window = 4410;  // a tenth of a second
    const size_t windows = out.size() / 2 / window;
    ASSERT_GT(windows, 20u) << run.output;

    // Each window heard: its pitch; the music comes first, then the sample, each long and loud.
    int musicWindows = 0, sampleWindows = 0;
    size_t firstSample = windows, lastMusic = 0;
    for (size_t w = 0; w < windows; ++w) {
        if (Rms(out, 0, w * window, window) < 1500 || Rms(out, 1, w * window, window) < 1500) continue;
        double pitch = ToneFrequency(out, 0, w * window, window, 44100);
        if (std::abs(pitch - 440) < 15) {
            ++musicWindows;
            lastMusic = w;
        } else if (std::abs(pitch - 660) < 15) {
            ++sampleWindows;
            if (firstSample == windows) firstSample = w;
        }
    }
    EXPECT_GE(musicWindows, 10);
    EXPECT_GE(sampleWindows, 10);
    EXPECT_LT(lastMusic, firstSample);
}

TEST(SoundProgramTest, WithoutAnAudioDeviceTheGameRunsOnSilently) {
    const std::filesystem::path program = VeltraneProgram();
    ScratchDirectory game;
    WriteSoundGame();
    ProgramRun run =
        RunSoundGame(program, {{"SDL_AUDIODRIVER", "no-such-driver"}, {"ALSOFT_DRIVERS", "no-such-driver"}});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.output.find("Message:"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists("script_error.log"));  // every sound function answered
}

}  // namespace
