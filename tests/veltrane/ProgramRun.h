#pragma once
// Runs build/bin/veltrane headless as a child process, collecting its standard error (the log goes
// there), and stops it with a signal once the caller's condition holds, unless it has ended by itself.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

struct ProgramRun {
    int exitStatus = -1;
    std::string output;
};

// program: the path of the program. signalWhen sees the output so far and the time since start; the
// run is killed after timeout in any case.
inline ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                             const std::vector<std::pair<std::string, std::string>>& environment, int signal,
                             const std::function<bool(const std::string&, std::chrono::duration<double>)>& signalWhen,
                             std::chrono::seconds timeout = std::chrono::seconds(30)) {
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
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
    // The GL driver is unloaded before the leak check runs, so what it keeps for the process's lifetime
    // shows up as leaks of an unknown module; the engine's own memory is checked by the other tests.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
#endif
    pid_t pid = 0;
    ProgramRun run;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return run;
    }

    bool signalled = false;
    auto start = std::chrono::steady_clock::now();
    char buffer[4096];
    for (;;) {
        pollfd p = {pipeFds[0], POLLIN, 0};
        int ready = poll(&p, 1, 50);
        if (ready > 0) {
            ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            run.output.append(buffer, static_cast<size_t>(n));
        }
        auto elapsed = std::chrono::steady_clock::now() - start;
        if (!signalled && signalWhen(run.output, elapsed)) {
            kill(pid, signal);
            signalled = true;
        }
        if (elapsed > timeout) {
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
