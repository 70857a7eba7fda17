#pragma once
// Folders that cannot take what is written into them, for tests of writers: a read-only view of a folder, a
// tiny file system that fills up. They are mounts in a mount namespace of the test's own thread, so nothing
// outside the test sees them, and they go when the guard does. Mounting needs the rights to (root); without
// them Mount answers false and the test uses what it can instead (and says so).

#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>

class TestMount {
public:
    enum Kind { kReadOnlyView, kSmallDisk };

    // A read-only view of the folder (which must exist), or an empty file system of about bytes in its place.
    bool Mount(const std::filesystem::path& folder, Kind kind, size_t bytes = 0) {
        if (!OwnNamespace()) return false;
        std::filesystem::create_directories(folder);
        const std::string where = std::filesystem::absolute(folder).string();
        if (kind == kSmallDisk) {
            const std::string options = "size=" + std::to_string(bytes);
            if (::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
        } else {
            if (::mount(where.c_str(), where.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
            if (::mount(nullptr, where.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
                ::umount2(where.c_str(), MNT_DETACH);
                return false;
            }
        }
        mounted = where;
        return true;
    }
    void Unmount() {
        if (!mounted.empty()) ::umount2(mounted.c_str(), MNT_DETACH);
        mounted.clear();
    }
    ~TestMount() { Unmount(); }

private:
    // The calling thread's own mount namespace, its mounts private: made once.
    static bool OwnNamespace() {
        static const bool own =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return own;
    }

    std::string mounted;
};
