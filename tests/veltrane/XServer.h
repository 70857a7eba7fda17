#pragma once
// An X server of the test's own (Xvfb) that the program runs on: its screen read back and a user's clicks.
// Include it last: Xlib's macros (None, True, Status, ...) would meet the engine's names.

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/ChildWait.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char** environ;

// An X server of the test's own on a free display, with one screen of the given size; stopped at the end.
class XServer {
public:
    XServer(int width, int height) {
        int fds[2];
        if (pipe(fds) != 0) {
            error = "no pipe";
            return;
        }
        // Xvfb picks a free display number and writes it to the pipe once it accepts connections.
        std::vector<std::string> words = {
            "Xvfb",      "-displayfd", std::to_string(fds[1]),
            "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
            "-nolisten", "tcp",        "-noreset"};
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            pid = 0;
            close(fds[0]);
            error = "Xvfb cannot be started (scripts/setup.sh installs it)";
            return;
        }
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p = {fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c[16];
            ssize_t n = read(fds[0], c, sizeof c);
            if (n <= 0) break;
            number.append(c, static_cast<size_t>(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            error = "Xvfb did not start";
            return;
        }
        name = ":" + number.substr(0, number.find('\n'));
        connection = XOpenDisplay(name.c_str());
        if (!connection) error = "no connection to Xvfb on " + name;
    }
    ~XServer() {
        if (connection) XCloseDisplay(connection);
        if (pid > 0) {
            kill(pid, SIGTERM);
            // Xvfb now and then sleeps through SIGTERM: given a few seconds, it is killed outright.
            WaitOrKill(pid, std::chrono::seconds(5));
        }
    }

    bool Started() const { return connection != nullptr; }
    const std::string& Error() const { return error; }
    const std::string& Name() const { return name; }

    // The whole screen, 0xRRGGBB per pixel, top row first.
    std::vector<uint32_t> Screen(int width, int height) {
        std::vector<uint32_t> pixels;
        XImage* image = XGetImage(connection, DefaultRootWindow(connection), 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image) return pixels;
        pixels.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
        XDestroyImage(image);
        return pixels;
    }

    // The pointer goes to the screen point and the left button goes down and up there, as a user's would.
    // A press held until Release: a program under load may sample the mouse less often than a click lasts.
    void Press(int x, int y) {
        XTestFakeMotionEvent(connection, 0, x, y, CurrentTime);
        XSync(connection, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XTestFakeButtonEvent(connection, 1, True, CurrentTime);
        XSync(connection, False);
    }
    // The pointer goes to the screen point, the buttons left as they are.
    void Move(int x, int y) {
        XTestFakeMotionEvent(connection, 0, x, y, CurrentTime);
        XSync(connection, False);
    }
    void Release() {
        XTestFakeButtonEvent(connection, 1, False, CurrentTime);
        XSync(connection, False);
    }
    void Click(int x, int y) {
        XTestFakeMotionEvent(connection, 0, x, y, CurrentTime);
        XSync(connection, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XTestFakeButtonEvent(connection, 1, True, CurrentTime);
        XSync(connection, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XTestFakeButtonEvent(connection, 1, False, CurrentTime);
        XSync(connection, False);
    }

    // Every top-level window is given the size, as a window manager that forces a size would; answers how
    // many there were.
    int ResizeTopWindows(int width, int height) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count)) return 0;
        for (unsigned i = 0; i < count; ++i)
            XResizeWindow(connection, children[i], static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (children) XFree(children);
        XSync(connection, False);
        return static_cast<int>(count);
    }

private:
    pid_t pid = 0;
    std::string name, error;
    ::Display* connection = nullptr;
};
