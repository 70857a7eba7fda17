#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitStatus = -1;
    std::string output;  // standard error: the log goes there
};

// Starts the program headless, waits until its log header is out (the engine is up), sends the signal
// and collects what it wrote until it ends.
ProgramRun RunUntilSignal(const std::vector<std::string>& args, int signal) {
    fs::path program = fs::current_path() / "bin" / "veltrane";
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);

    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    setenv("SDL_VIDEODRIVER", "offscreen", 1);
#if defined(__SANITIZE_ADDRESS__)
    // The GL driver is unloaded before the leak check runs, so what it keeps for the process's lifetime
    // shows up as leaks of an unknown module; the engine's own memory is checked by the other tests.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
#endif
    pid_t pid = 0;
    ProgramRun run;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) return run;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);

    bool signalled = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    char buffer[4096];
    for (;;) {
        pollfd p = {pipeFds[0], POLLIN, 0};
        int ready = poll(&p, 1, 100);
        if (ready > 0) {
            ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            run.output.append(buffer, static_cast<size_t>(n));
        }
        if (!signalled && run.output.find("OS Version:") != std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let it run a few passes
            kill(pid, signal);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            break;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

TEST(ProgramTest, RunsHeadlessUntilSignalledThenShutsDownCleanly) {
    for (int signal : {SIGTERM, SIGINT}) {
        ProgramRun run = RunUntilSignal({"-window", "-size", "320", "240"}, signal);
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
