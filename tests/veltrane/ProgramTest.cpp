#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "ProgramRun.h"
#include "support/GameTexts.h"

namespace {

// Starts the program headless, waits until its log header is out (the engine is up) and it has run a
// few passes, then sends the signal and collects what it wrote until it ends.
ProgramRun RunUntilSignal(const std::filesystem::path& program, const std::vector<std::string>& args, int signal) {
    std::chrono::duration<double> upAt{-1};
    return RunProgram(program, args, {}, signal, [&](const std::string& output, std::chrono::duration<double> elapsed) {
        if (upAt.count() < 0 && output.find("OS Version:") != std::string::npos) upAt = elapsed;
        return upAt.count() >= 0 && elapsed - upAt > std::chrono::milliseconds(300);
    });
}

TEST(ProgramTest, RunsHeadlessUntilSignalledThenShutsDownCleanly) {
    const std::filesystem::path program = std::filesystem::current_path() / "bin" / "veltrane";
    ScratchDirectory game;
    WriteGameTexts();
    for (int signal : {SIGTERM, SIGINT}) {
        ProgramRun run = RunUntilSignal(program, {"-window", "-size", "320", "240"}, signal);
        EXPECT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_NE(run.output.find("----------------------------------------------------------------\nDate: "),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("BUILD_NUMBER        6\n"), std::string::npos);
        EXPECT_NE(run.output.find("BUILD_DATESTRING    May 29, 2003\n"), std::string::npos);
        // A close is no error: nothing is reported at the end.
        EXPECT_EQ(run.output.find("Message:"), std::string::npos) << run.output;
    }
}

}  // namespace
