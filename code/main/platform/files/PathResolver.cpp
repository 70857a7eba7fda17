/*
 * Maps game paths, with backslashes and any letter case, to the names really on disk, and opens,
 * removes and renames files through that mapping. Resolve walks a path folder by folder and looks
 * each name up in cached listings, guarded by the resolver's lock. A cached hit is not checked
 * against the disk, so the helpers that create, remove or rename entries must drop the listings
 * they affect. The later functions settle where files may be written: under the working directory
 * or the user's data home.
 */
#include "platform/files/PathResolver.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "base/CaseFold.h"

// The helpers below share this one cache, so a listing dropped by one of them is dropped for all.
PathResolver pathResolver;

namespace {

// Listings are kept by absolute folder, so a change of the working directory cannot serve the names of
// another folder.
std::string WorkingDirectory() {
    char buffer[4096];
    // On failure the base is empty and AbsoluteDirectory leaves relative folders as they are.
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// Builds the cache key: "/game" and "data/models" give "/game/data/models", and "." gives the base
// itself.
std::string AbsoluteDirectory(const std::string& base, const std::string& dir) {
    if (base.empty() || dir.empty() || dir[0] == '/') return dir;
    if (dir == ".") return base;
    return base == "/" ? "/" + dir : base + "/" + dir;
}

}  // namespace

// Answers -1 for a missing path or one that is not a folder, which ReadListing takes as failure.
int64_t PathResolver::ModifiedTime(const std::string& realDir) {
    struct stat info;
    if (::stat(realDir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

bool PathResolver::ReadListing(const std::string& realDir, Listing* listing) {
    listing->byFoldedName.clear();
    // Read before the entries, so a name added during the listing leaves a newer time on disk and
    // a later miss reads the folder again.
    listing->modifiedNs = ModifiedTime(realDir);
    if (listing->modifiedNs < 0) return false;
    DIR* dir = ::opendir(realDir.c_str());
    if (!dir) return false;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // The key is folded before name is moved from: C++17 evaluates the object of a call before
        // its arguments.
        listing->byFoldedName[FoldCase(name)].push_back(std::move(name));
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes the fallback to the first name the same on every
    // run.
    for (auto& [folded, names] : listing->byFoldedName) std::sort(names.begin(), names.end());
    return true;
}

// Finds the real spelling of one name in a folder, or an empty string. The caller holds the lock,
// since the cache may be changed here.
std::string PathResolver::MatchEntry(const std::string& realDir, const std::string& name) {
    auto pick = [&](const Listing& listing) -> std::string {
        auto found = listing.byFoldedName.find(FoldCase(name));
        if (found == listing.byFoldedName.end()) return {};
        const std::vector<std::string>& names = found->second;
        // The exact spelling wins when several entries differ only in case.
        if (std::find(names.begin(), names.end(), name) != names.end()) return name;
        return names.front();
    };

    auto cached = listings.find(realDir);
    if (cached != listings.end()) {
        std::string match = pick(cached->second);
        if (!match.empty()) return match;
        // A miss is only trusted while the directory is unchanged since it was listed.
        if (ModifiedTime(realDir) == cached->second.modifiedNs) return {};
    }
    Listing fresh;
    if (!ReadListing(realDir, &fresh)) {
        // The folder can no longer be read, so its old listing must not answer later lookups.
        if (cached != listings.end()) listings.erase(cached);
        return {};
    }
    std::string match = pick(fresh);
    // Stored even without a match, so repeated misses cost one time check while the folder stays
    // unchanged.
    listings[realDir] = std::move(fresh);
    return match;
}

// With data/models/crate.mdl on disk, "Data\Models\CRATE.MDL" becomes "data/models/crate.mdl".
// Parts that do not exist keep the caller's spelling, so the result can also name a file to be
// created.
std::string PathResolver::Resolve(std::string_view gamePath) {
    std::string path(gamePath);
    std::replace(path.begin(), path.end(), '\\', '/');

    std::string real;
    std::string dir;  // real directory the next component is looked up in
    size_t pos = 0;
    // Single characters are pushed, not assigned: GCC 12 at -O3 reports a false overlap (-Wrestrict) in
    // the standard library's replace path that assigning a short literal takes.
    if (!path.empty() && path[0] == '/') {
        real.push_back('/');
        dir.push_back('/');
        pos = 1;
    } else {
        // Lookups start in ".", but real stays empty, so a relative result gets no "./" in front.
        dir.push_back('.');
    }

    std::string base = path.empty() || path[0] != '/' ? WorkingDirectory() : std::string();
    std::lock_guard<std::mutex> guard(lock);
    // Turns false at the first name not found; nothing below a missing folder can match, so the
    // rest is copied without lookups.
    bool matching = true;
    // Equality is allowed so that a path ending in a slash gives one last empty component, which
    // keeps that slash. Empty components elsewhere are skipped, so doubled slashes collapse.
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(pos, end - pos);
        bool last = end == path.size();
        if (!component.empty()) {
            std::string name = component;
            if (matching && component != "." && component != "..") {
                std::string match = MatchEntry(AbsoluteDirectory(base, dir), component);
                if (match.empty())
                    matching = false;
                else
                    name = match;
            }
            if (!real.empty() && real.back() != '/') real += '/';
            real += name;
            dir = real;
        }
        if (last) {
            // Keep a trailing separator the caller gave ("data\" names the folder).
            if (component.empty() && !real.empty() && real.back() != '/') real += '/';
            break;
        }
        pos = end + 1;
    }
    return real.empty() && !path.empty() ? path : real;
}

// Drops the listing of the folder holding realPath. Trailing slashes go first, so "data/new/"
// forgets "data" and not "data/new".
void PathResolver::ForgetParent(std::string_view realPath) {
    std::string path(realPath);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    size_t slash = path.rfind('/');
    std::string parent;
    if (slash == std::string::npos)
        parent = ".";
    else if (slash == 0)
        parent = "/";
    else
        parent = path.substr(0, slash);
    std::string base = parent[0] != '/' ? WorkingDirectory() : std::string();
    std::lock_guard<std::mutex> guard(lock);
    // The key has to be built as in Resolve, or the stale listing would stay. Both callers of
    // AbsoluteDirectory read the working directory before taking the lock.
    listings.erase(AbsoluteDirectory(base, parent));
}

void PathResolver::ForgetAll() {
    std::lock_guard<std::mutex> guard(lock);
    listings.clear();
}

int OpenRegularFile(const char* realPath, int flags, unsigned newFileMode) {
    // O_NONBLOCK keeps the open from hanging on a pipe with no other end; it is cleared again once
    // the handle proves to be a regular file. The test is made on the open handle, so it concerns
    // the very file that is returned.
    int handle = ::open(realPath, flags | O_NONBLOCK | O_CLOEXEC, newFileMode);
    if (handle < 0) return -1;
    struct stat info;
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        int error = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
        ::close(handle);
        // Set after the close, which may change errno itself.
        errno = error;
        return -1;
    }
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    return handle;
}

// Translates an fopen mode into open flags, so streams get the same regular-file check: "r+" reads
// and writes without creating, "w" creates and empties, "a" creates and appends.
std::FILE* OpenRegularStream(const char* realPath, const char* mode) {
    if (!mode || mode[0] == '\0' || !std::strchr("rwa", mode[0])) {
        errno = EINVAL;
        return nullptr;
    }
    bool update = std::strchr(mode, '+') != nullptr;
    int flags = update ? O_RDWR : O_RDONLY;
    if (mode[0] == 'w') flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    if (mode[0] == 'a') flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    int handle = OpenRegularFile(realPath, flags);
    if (handle < 0) return nullptr;
    // From here a successful stream owns the handle; on failure it is closed below, with the error
    // of fdopen kept.
    std::FILE* file = ::fdopen(handle, mode);
    if (!file) {
        int error = errno;
        ::close(handle);
        errno = error;
    }
    return file;
}

std::FILE* OpenGameFile(std::string_view gamePath, const char* mode) {
    if (!mode || !*mode) return nullptr;
    std::string real = pathResolver.Resolve(gamePath);
    std::FILE* file = OpenRegularStream(real.c_str(), mode);
    // Only "w" and "a" can have created a name; "r+" cannot, so it leaves the cache alone.
    if (file && (std::strchr(mode, 'w') || std::strchr(mode, 'a'))) pathResolver.ForgetParent(real);
    return file;
}

bool RemoveGameFile(std::string_view gamePath) {
    std::string real = pathResolver.Resolve(gamePath);
    if (std::remove(real.c_str()) != 0) return false;
    // Without this the cached listing would go on matching the removed name.
    pathResolver.ForgetParent(real);
    return true;
}

bool RenameGameFile(std::string_view from, std::string_view to) {
    std::string realFrom = pathResolver.Resolve(from);
    std::string realTo = pathResolver.Resolve(to);
    if (std::rename(realFrom.c_str(), realTo.c_str()) != 0) return false;
    // The old name leaves one folder and the new one enters another, so both listings are out of
    // date.
    pathResolver.ForgetParent(realFrom);
    pathResolver.ForgetParent(realTo);
    return true;
}

// An empty variable counts as unset. With neither set the result is empty, and the callers here
// skip that root.
std::string DataHomeFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/veltrane";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/veltrane";
    return {};
}

namespace {

// The folders files may be written in, absolute with every link followed: the game folder (the working
// directory), then the data home when one is set.
std::vector<std::filesystem::path> WritableRoots() {
    namespace fs = std::filesystem;
    std::vector<fs::path> roots;
    for (const std::string& root : {std::string("."), DataHomeFolder()}) {
        if (root.empty()) continue;
        std::error_code error;
        // The weak form accepts missing parts at the end, so a data home not yet created still
        // counts as a root.
        fs::path real = fs::weakly_canonical(fs::absolute(root, error), error);
        if (!error) roots.push_back(std::move(real));
    }
    return roots;
}

}  // namespace

// Compares spelling by whole components, so links must be followed beforehand. For "/game",
// "/game/save/a.txt" gives "save/a.txt", "/gamedata/x" gives nothing, and the folder itself gives
// ".".
std::filesystem::path PathWithin(const std::filesystem::path& folder, const std::filesystem::path& path) {
    std::filesystem::path relative = path.lexically_relative(folder);
    if (relative.empty() || *relative.begin() == "..") return {};
    return relative;
}

bool IsScriptWritablePath(std::string_view path) {
    namespace fs = std::filesystem;
    std::error_code error;
    // System calls stop at a zero byte, so the path tested here would differ from the one opened.
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    fs::path given(path);
    fs::path absolute = given.is_absolute() ? given : fs::current_path(error) / given;
    if (error) return false;
    // A link whose target is missing would be created wherever it points.
    if (fs::is_symlink(fs::symlink_status(absolute, error)) && !fs::exists(absolute, error)) return false;
    // Links and ".." are resolved before the comparison, because a path spelled inside a root may
    // lead out of it. A file that does not exist yet is still accepted.
    fs::path resolved = fs::weakly_canonical(absolute, error);
    if (error) return false;
    // Strictly inside: the root itself is no file to change.
    for (const fs::path& root : WritableRoots()) {
        fs::path inside = PathWithin(root, resolved);
        if (!inside.empty() && inside != ".") return true;
    }
    return false;
}

// Lists the real paths where a relative game path may be written, the game folder first and then
// the data home. Empty and absolute paths give an empty list, as does any ".." component; a name
// such as "a..b" is allowed.
std::vector<std::string> WritableGamePaths(std::string_view gamePath) {
    std::string relative(gamePath);
    for (char& c : relative)
        if (c == '\\') c = '/';
    if (relative.empty() || relative.front() == '/') return {};
    for (const auto& part : std::filesystem::path(relative))
        if (part == "..") return {};

    std::vector<std::string> paths;
    for (const std::string& root : {std::string("."), DataHomeFolder()}) {
        if (root.empty()) continue;
        paths.push_back(pathResolver.Resolve(root == "." ? relative : root + "/" + relative));
    }
    return paths;
}

void MakeParentFolders(std::string_view realPath) {
    std::error_code error;
    std::filesystem::path parent = std::filesystem::path(realPath).parent_path();
    if (parent.empty() || std::filesystem::exists(parent, error)) return;
    std::filesystem::create_directories(parent, error);
    // Several levels may have been created at once, so dropping one parent's listing would not be
    // enough.
    pathResolver.ForgetAll();
}
