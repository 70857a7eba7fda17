#pragma once
// Game data is addressed as the Windows program did: "data\lua_scripts\_main.lua", in any letter case.
// The resolver turns such a path into a real path: backslashes become slashes, and each component is
// matched against the entries of its directory without regard to case. Directory listings are cached;
// a lookup that misses re-reads a listing whose directory changed, and the engine forgets a listing
// itself after it creates or removes something there.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class PathResolver {
public:
    // The real path for a game path. Components that exist are spelled as on disk; from the first one
    // that does not exist on, the rest is kept as given (so a file can be created under that name).
    std::string Resolve(std::string_view gamePath);

    // Drops the cached listing of the directory that holds realPath (call after creating, renaming or
    // deleting realPath).
    void ForgetParent(std::string_view realPath);
    void ForgetAll();

private:
    struct Listing {
        // Folded (lower-case ASCII) name -> the names on disk, sorted, so a clash resolves the same way
        // every run.
        std::unordered_map<std::string, std::vector<std::string>> byFoldedName;
        int64_t modifiedNs = 0;
    };

    // The directory entry of realDir matching name without regard to case, or empty when none.
    std::string MatchEntry(const std::string& realDir, const std::string& name);
    static bool ReadListing(const std::string& realDir, Listing* listing);
    static int64_t ModifiedTime(const std::string& realDir);

    std::mutex lock;
    std::unordered_map<std::string, Listing> listings;  // by absolute directory path
};

// The one resolver every file open of the engine goes through.
extern PathResolver pathResolver;

// For code that cannot use the engine's streams (libraries that take a FILE* or a path): the C runtime
// calls on game paths, which also keep the resolver's listings right after they change a folder.
std::FILE* OpenGameFile(std::string_view gamePath, const char* mode);
bool RemoveGameFile(std::string_view gamePath);
bool RenameGameFile(std::string_view from, std::string_view to);

// Where the engine may write a file it creates (screenshots, logs): first the game path inside the game
// folder (the working directory), then the same path under $XDG_DATA_HOME/veltrane/
// (~/.local/share/veltrane/) for when the game folder cannot take it; callers try them in order, making
// each one's folders (MakeParentFolders) only when they come to it. None when the path would leave those
// roots (an absolute path or a ".." component), whoever asked for it.
std::vector<std::string> WritableGamePaths(std::string_view gamePath);
void MakeParentFolders(std::string_view realPath);
// $XDG_DATA_HOME/veltrane (~/.local/share/veltrane); empty when neither variable is set.
std::string DataHomeFolder();

// Where path (absolute, links followed) lies below folder, as a relative path: "." for the folder itself,
// empty when it lies outside.
std::filesystem::path PathWithin(const std::filesystem::path& folder, const std::filesystem::path& path);

// True when a file path a script gives (relative to the game folder, or absolute) lies inside the game
// folder or the data home once "..", and every symbolic link of it, are followed: the only places
// scripts may create, change, rename or remove files. A link that leads nowhere is refused too.
bool IsScriptWritablePath(std::string_view path);

// open(2) of a real path that answers only for a regular file: a FIFO, a device or a folder is refused
// (errno EISDIR, ENXIO or the open's own) without waiting for a writer. Returns the descriptor or -1.
int OpenRegularFile(const char* realPath, int flags, unsigned newFileMode = 0644);
// The same as a stream, opened with an fopen mode ("r", "w", "a", each with "+" and "b"); errno EINVAL for
// any other mode.
std::FILE* OpenRegularStream(const char* realPath, const char* mode);
