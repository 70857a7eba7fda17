#include "foundation/GameFileWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "base/CaseFold.h"
#include "foundation/FileStream.h"
#include "foundation/Log.h"
#include "platform/files/PathResolver.h"

void (*gameWriteProbe)(const char* step) = nullptr;

namespace {

namespace fs = std::filesystem;

void Probe(const char* step) {
    if (gameWriteProbe) gameWriteProbe(step);
}

// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int handle = -1) : fd(handle) {}
    Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd, other.fd);
        return *this;
    }
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    int Get() const { return fd; }
    int Release() { return std::exchange(fd, -1); }

private:
    int fd;
};

enum class Opened { kOpened, kRefused, kFailed };

// One place a game path may be written: its folder opened below a root, and the file's name there.
struct Place {
    Descriptor folder;
    std::string name;
    std::string realPath;  // for the log and the resolver's listings
};

void LogRefusal(const std::string& path, const char* why) {
    appLog->Printf("Not writing \"%s\": %s; the engine writes only in the game folder and the data home\n",
                   path.c_str(), why);
}

bool IsLinkAt(int folder, const char* name) {
    struct stat info;
    return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// Opens the folder of the real path below root, one folder at a time and never through a link, making
// the missing ones when asked. Folder links are followed only to find where the path really leads: that
// must be inside root, and the folders walked are the ones found.
Opened OpenPlace(const fs::path& root, const fs::path& inRoot, bool makeFolders, Place* place) {
    std::error_code error;
    fs::path real = fs::weakly_canonical(root / inRoot.parent_path(), error);
    if (error) return Opened::kFailed;
    fs::path walk = PathWithin(root, real);
    if (walk.empty()) {
        LogRefusal(place->realPath, "a folder link leads out of its folder");
        return Opened::kRefused;
    }
    Descriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) return Opened::kFailed;
    for (const fs::path& part : walk) {
        if (part == "." || part.empty()) continue;
        const char* name = part.c_str();
        int next = ::openat(folder.Get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && makeFolders) {
            if (::mkdirat(folder.Get(), name, 0755) == 0) pathResolver.ForgetAll();
            next = ::openat(folder.Get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            if (!IsLinkAt(folder.Get(), name)) return Opened::kFailed;
            LogRefusal(place->realPath, "a folder of the path is a symbolic link that leads nowhere or was just made");
            return Opened::kRefused;
        }
        folder = Descriptor(next);
    }
    place->name = inRoot.filename().string();
    if (place->name.empty() || place->name == "." || place->name == "..") return Opened::kFailed;
    if (IsLinkAt(folder.Get(), place->name.c_str())) {
        LogRefusal(place->realPath, "it is a symbolic link");
        return Opened::kRefused;
    }
    place->folder = std::move(folder);
    return Opened::kOpened;
}

// Tries the places of a game path in order (the game folder, then the data home) until use accepts one.
// A refusal ends the search: the file is not put elsewhere.
GameWrite ForEachPlace(const char* gamePath, const GameWriteOptions& options, const std::function<bool(Place&)>& use) {
    std::string relative = gamePath ? gamePath : "";
    for (char& c : relative)
        if (c == '\\') c = '/';
    if (relative.empty()) return GameWrite::kFailed;
    std::vector<std::string> realPaths = WritableGamePaths(relative);
    if (realPaths.empty()) {
        LogRefusal(relative, "the path leads out of the game folder");
        return GameWrite::kRefused;
    }
    const std::string dataHome = DataHomeFolder();
    if (!options.dataHome) realPaths.resize(1);
    for (size_t i = 0; i < realPaths.size(); ++i) {
        const bool gameFolder = i == 0;
        if (gameFolder && !options.gameFolder) continue;
        std::error_code error;
        if (!gameFolder) fs::create_directories(dataHome, error);
        fs::path root = fs::canonical(gameFolder ? fs::current_path(error) : fs::path(dataHome), error);
        if (error) continue;
        fs::path inRoot = gameFolder ? fs::path(realPaths[i]) : fs::path(realPaths[i]).lexically_relative(dataHome);
        Place place;
        place.realPath = realPaths[i];
        Opened opened = OpenPlace(root, inRoot, !gameFolder || options.makeGameFolders, &place);
        if (opened == Opened::kRefused) return GameWrite::kRefused;
        if (opened == Opened::kOpened && use(place)) {
            pathResolver.ForgetParent(place.realPath);
            return GameWrite::kWritten;
        }
    }
    return GameWrite::kFailed;
}

// The file only when it is a plain file: a FIFO or device in its place would block or never end.
int OpenPlainAt(int folder, const char* name, int flags) {
    Descriptor file(::openat(folder, name, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    struct stat info;
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    ::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
    return file.Release();
}

// A name of one component that stands for a file of its own in the folder.
bool IsFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Writes the file whole under a temporary name of its own beside name and syncs it to the disk: the
// temporary's name, or empty (nothing left behind) when it cannot be made or written.
std::string WriteTemporary(int folder, const std::string& name, const std::function<bool(DataStream*)>& write) {
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int handle = -1;
    for (int attempt = 0; attempt < 64 && handle < 0; ++attempt) {
        temporary = name + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
        handle = OpenPlainAt(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL);
        if (handle < 0 && errno != EEXIST) return {};
    }
    if (handle < 0) return {};
    Descriptor sync(::dup(handle));
    FileStream file;
    file.OpenForWriting(handle);
    Probe("write");
    bool written = file.GetError() == kStreamOk && write(&file);
    file.Flush();
    Probe("sync");
    written = written && file.GetError() == kStreamOk && sync.Get() >= 0 && ::fsync(sync.Get()) == 0;
    file.Close();
    if (written) return temporary;
    ::unlinkat(folder, temporary.c_str(), 0);
    return {};
}

// Writes name aside in the folder, after making sure that nothing but a plain file stands in its place.
bool StageIn(int folder, const std::string& name, const std::string& realPath,
             const std::function<bool(DataStream*)>& write, std::string* temporary) {
    if (!IsFileName(name)) return false;
    struct stat info;
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode)) {
        if (S_ISLNK(info.st_mode)) LogRefusal(realPath, "it is a symbolic link");
        return false;
    }
    *temporary = WriteTemporary(folder, name, write);
    return !temporary->empty();
}

// Renames each temporary over its name in order, then syncs the folder. Where one fails, those renamed before
// it are put back: a file that stood there is exchanged back into place (renames exchange the two), a new
// one removed. Every temporary is gone afterwards (after the exchanges they hold the replaced files).
template <class Entry>
bool InstallStaged(int folder, const std::vector<Entry>& entries) {
    enum Done { kExchanged, kCreated, kReplaced };
    std::vector<Done> done;
    bool installed = true;
    for (const Entry& entry : entries) {
        const char* from = entry.temporary.c_str();
        const char* to = entry.name.c_str();
        Probe("rename");
        if (::renameat2(folder, from, folder, to, RENAME_EXCHANGE) == 0) {
            done.push_back(kExchanged);
        } else if (errno == ENOENT && ::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) {
            done.push_back(kCreated);
        } else if (errno == EINVAL && ::renameat(folder, from, folder, to) == 0) {
            done.push_back(kReplaced);  // a file system without exchanges: this one cannot be put back
        } else {
            installed = false;
            break;
        }
    }
    if (!installed) {
        for (size_t i = done.size(); i-- > 0;) {
            const char* from = entries[i].temporary.c_str();
            const char* to = entries[i].name.c_str();
            if (done[i] == kExchanged)
                ::renameat2(folder, from, folder, to, RENAME_EXCHANGE);
            else if (done[i] == kCreated)
                ::unlinkat(folder, to, 0);
            else
                appLog->Printf("\"%s\" was replaced and cannot be put back\n", to);
        }
    }
    for (const Entry& entry : entries) ::unlinkat(folder, entry.temporary.c_str(), 0);
    Probe("sync folder");
    ::fsync(folder);
    return installed;
}

}  // namespace

GameWrite ReplaceGameFile(const char* gamePath, const std::function<bool(DataStream*)>& write, std::string* writtenPath,
                          GameWriteOptions options) {
    return ForEachPlace(gamePath, options, [&](Place& place) {
        struct Entry {
            std::string name, temporary;
        };
        std::vector<Entry> entries(1);
        entries[0].name = place.name;
        if (!StageIn(place.folder.Get(), place.name, place.realPath, write, &entries[0].temporary)) return false;
        if (!InstallStaged(place.folder.Get(), entries)) return false;
        if (writtenPath) *writtenPath = place.realPath;
        return true;
    });
}

int AppendGameFile(const char* gamePath, std::string* openedPath, GameWriteOptions options) {
    int handle = -1;
    ForEachPlace(gamePath, options, [&](Place& place) {
        handle = OpenPlainAt(place.folder.Get(), place.name.c_str(), O_WRONLY | O_APPEND | O_CREAT);
        if (handle >= 0 && openedPath) *openedPath = place.realPath;
        return handle >= 0;
    });
    return handle;
}

GameWrite MakeGameFolder(const char* gameFolder, GameWriteOptions options) {
    std::string path = gameFolder ? gameFolder : "";
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return ForEachPlace(path.c_str(), options, [](Place& place) {
        const int folder = place.folder.Get();
        const char* name = place.name.c_str();
        if (::mkdirat(folder, name, 0755) != 0 && errno != EEXIST) return false;
        struct stat info;
        return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
    });
}

GameFileSet::GameFileSet(const char* gamePathInFolder, GameWriteOptions options) {
    folderState = ForEachPlace(gamePathInFolder, options, [&](Place& place) {
        // The whole set goes where the folder takes files: a folder that may not be written is passed over now,
        // not found out file by file.
        if (::faccessat(place.folder.Get(), ".", W_OK | X_OK, AT_EACCESS) != 0) return false;
        folder = place.folder.Release();
        realFolder = fs::path(place.realPath).parent_path().string();
        return true;
    });
}

GameFileSet::~GameFileSet() {
    Discard();
    if (folder >= 0) ::close(folder);
}

void GameFileSet::Discard() {
    for (const Staged& file : staged) ::unlinkat(folder, file.temporary.c_str(), 0);
    staged.clear();
}

std::string GameFileSet::NameOnDisk(const char* name) const {
    std::string wanted = name ? name : "";
    if (folder < 0 || !IsFileName(wanted)) return {};
    // Game paths name files in any letter case: the file that stands there is the one replaced (the first in
    // sorted order when several match, as the reader finds it).
    std::string found;
    const int listing = ::dup(folder);
    if (DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr) {
        ::rewinddir(dir);
        while (const dirent* entry = ::readdir(dir)) {
            const std::string entryName = entry->d_name;
            if (EqualNoCase(entryName, wanted) && (found.empty() || entryName < found)) found = entryName;
        }
        ::closedir(dir);
    } else if (listing >= 0) {
        ::close(listing);
    }
    return found.empty() ? wanted : found;
}

GameFileSet::Existing GameFileSet::ReadExisting(const char* name, std::string* bytes, size_t maxBytes) const {
    const std::string onDisk = NameOnDisk(name);
    if (onDisk.empty()) return Existing::kUnreadable;
    struct stat info;
    if (::fstatat(folder, onDisk.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Existing::kNone : Existing::kUnreadable;
    if (!S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > maxBytes) return Existing::kUnreadable;
    Descriptor file(OpenPlainAt(folder, onDisk.c_str(), O_RDONLY));
    if (file.Get() < 0) return Existing::kUnreadable;
    bytes->assign(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < bytes->size()) {
        const ssize_t got = ::read(file.Get(), bytes->data() + done, bytes->size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return Existing::kUnreadable;
        done += static_cast<size_t>(got);
    }
    return Existing::kRead;
}

bool GameFileSet::Stage(const char* name, const std::function<bool(DataStream*)>& write) {
    const std::string onDisk = NameOnDisk(name);
    if (onDisk.empty()) return false;
    Staged file;
    file.name = onDisk;
    if (!StageIn(folder, onDisk, realFolder + "/" + onDisk, write, &file.temporary)) return false;
    staged.push_back(std::move(file));
    return true;
}

void GameFileSet::RemoveLeftovers(const char* name) {
    const std::string wanted = name ? name : "";
    if (folder < 0 || !IsFileName(wanted)) return;
    // A temporary is "<name>.<process>-<count>.tmp" (WriteTemporary).
    auto isLeftover = [&](const std::string& entry) {
        if (entry.size() <= wanted.size() + 5 || !EqualNoCase(std::string_view(entry).substr(0, wanted.size()), wanted))
            return false;
        std::string_view rest = std::string_view(entry).substr(wanted.size());
        if (rest.front() != '.' || !rest.ends_with(".tmp")) return false;
        rest = rest.substr(1, rest.size() - 5);
        const size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return false;
        return std::all_of(rest.begin(), rest.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
    };
    std::vector<std::string> found;
    const int listing = ::dup(folder);
    if (DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr) {
        ::rewinddir(dir);
        while (const dirent* entry = ::readdir(dir))
            if (isLeftover(entry->d_name)) found.emplace_back(entry->d_name);
        ::closedir(dir);
    } else if (listing >= 0) {
        ::close(listing);
    }
    for (const std::string& entry : found) ::unlinkat(folder, entry.c_str(), 0);
}

bool GameFileSet::Commit() {
    if (folder < 0) return false;
    const bool installed = InstallStaged(folder, staged);
    if (!staged.empty()) pathResolver.ForgetParent(realFolder + "/" + staged.front().name);
    staged.clear();
    return installed;
}
