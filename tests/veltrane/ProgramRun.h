#pragma once
// Runs build/bin/veltrane headless as a child process, collecting its standard error (the log goes
// there), and stops it with a signal once the caller's condition holds, unless it has ended by itself.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

struct ProgramRun {
    int exitStatus = -1;  // 128 + the signal when a signal ended it
    std::string output;   // standard error: the log goes there
    bool signalled = false;
    long peakResidentKb = 0;  // the most memory it held resident at once
};

// The program built beside the tests ($VELT_BUILD_DIR/bin/veltrane, set by the tests' main), whatever
// folder the test runs in.
inline std::filesystem::path VeltraneProgram() {
    const char* build = std::getenv("VELT_BUILD_DIR");
    return std::filesystem::path(build && *build ? build : ".") / "bin" / "veltrane";
}

using SignalCondition = std::function<bool(const std::string&, std::chrono::duration<double>)>;

// program: the path of the program, run in folder (empty: this process's folder) with the variables of
// environment added to this process's own and to the headless video driver (which they may replace).
// signalWhen sees the output so far and the time since start; once it holds, the signals go in order.
// The run is killed after timeout in any case.
inline ProgramRun RunProgramIn(const std::filesystem::path& program, const std::filesystem::path& folder,
                               const std::vector<std::string>& args,
                               const std::vector<std::pair<std::string, std::string>>& environment,
                               const std::vector<int>& signals, const SignalCondition& signalWhen,
                               std::chrono::seconds timeout = std::chrono::seconds(30)) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    // The caller's variables win over these defaults.
    std::vector<std::pair<std::string, std::string>> added = environment;
    auto addDefault = [&](const char* name, const char* value) {
        for (const auto& entry : environment)
            if (entry.first == name) return;
        added.push_back({name, value});
    };
    addDefault("SDL_VIDEODRIVER", "offscreen");
#if defined(__SANITIZE_ADDRESS__)
    // The GL driver is unloaded before the leak check runs, so what it keeps for the process's lifetime
    // shows up as leaks of an unknown module; the engine's own memory is checked by the other tests.
    addDefault("ASAN_OPTIONS", "detect_leaks=0");
#endif
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const auto& [name, value] : added) replaced |= entry.rfind(name + "=", 0) == 0;
        if (!replaced) variables.push_back(entry);
    }
    for (const auto& [name, value] : added) variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : variables) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    ProgramRun run;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return run;
    }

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
        if (!run.signalled && signalWhen(run.output, elapsed)) {
            for (int signal : signals) kill(pid, signal);
            run.signalled = true;
        }
        if (elapsed > timeout) {
            kill(pid, SIGKILL);
            break;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage = {};
    wait4(pid, &status, 0, &usage);
    run.peakResidentKb = usage.ru_maxrss;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// The same in this process's folder with one signal.
inline ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                             const std::vector<std::pair<std::string, std::string>>& environment, int signal,
                             const SignalCondition& signalWhen,
                             std::chrono::seconds timeout = std::chrono::seconds(30)) {
    return RunProgramIn(program, {}, args, environment, {signal}, signalWhen, timeout);
}

// The environment of a game run whose sound SDL's "disk" driver records into the file samples (OpenAL plays to
// no device), with its configuration and data homes in the game's folder.
inline std::vector<std::pair<std::string, std::string>> RecordedGameEnvironment(const std::filesystem::path& game,
                                                                                const std::string& samples) {
    return {{"SDL_AUDIODRIVER", "disk"},
            {"SDL_DISKAUDIOFILE", samples},
            {"ALSOFT_DRIVERS", "null"},
            {"XDG_CONFIG_HOME", (game / "config").string()},
            {"XDG_DATA_HOME", (game / "home").string()}};
}

// The log's lines that show a fault of the data or the scripts: a file that could not be opened, a fatal
// error (the exit message), a replayed line that was no event, a script error.
inline std::vector<std::string> FaultLines(const std::string& output) {
    std::vector<std::string> faults;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const char* mark : {"could not open", "fatal", "message:", "input replay:", "script error", "error:"})
            if (lower.find(mark) != std::string::npos) {
                faults.push_back(line);
                break;
            }
    }
    return faults;
}
