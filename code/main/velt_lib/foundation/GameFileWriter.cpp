#include "foundation/GameFileWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "foundation/FileStream.h"
#include "foundation/Log.h"
#include "platform/files/PathResolver.h"

namespace {

namespace fs = std::filesystem;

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
    for (size_t i = 0; i < realPaths.size(); ++i) {
        const bool gameFolder = i == 0;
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

}  // namespace

GameWrite ReplaceGameFile(const char* gamePath, const std::function<bool(DataStream*)>& write, std::string* writtenPath,
                          GameWriteOptions options) {
    return ForEachPlace(gamePath, options, [&](Place& place) {
        const std::string temporary = place.name + ".tmp";
        const int folder = place.folder.Get();
        // A stale temporary file (or a link in its place) goes first; unlinking never touches a link's target.
        ::unlinkat(folder, temporary.c_str(), 0);
        FileStream file;
        file.OpenForWriting(OpenPlainAt(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL));
        if (file.GetError() != kStreamOk) return false;
        bool written = write(&file);
        file.Flush();
        written = written && file.GetError() == kStreamOk;
        file.Close();
        if (written && ::renameat(folder, temporary.c_str(), folder, place.name.c_str()) == 0) {
            if (writtenPath) *writtenPath = place.realPath;
            return true;
        }
        ::unlinkat(folder, temporary.c_str(), 0);
        return false;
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
