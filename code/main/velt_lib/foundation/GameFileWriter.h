#pragma once
// The one way the engine writes files of its own (the script error log, saved bitmaps and screenshots,
// built tile data, saved collision objects, camera paths, groups and objects): at a game path in the game
// folder, or at the same path under the data home where the game folder cannot take the file. Nothing is
// written anywhere else, whatever the path or the folders hold: a path that is absolute or climbs out
// through "..", a folder link that leads out of the folder, and a symbolic link in the file's own place
// are refused, and the refusal is logged naming the path. Folders are walked and the file opened without
// following links, so nothing can be swapped in between the check and the write. A file is replaced by
// writing it aside under a temporary name of its own, syncing it to the disk and renaming it over the old
// one (the folder synced after), so a failed write, a full disk or a crash leaves the old file whole.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class DataStream;

enum class GameWrite {
    kWritten,
    kRefused,  // the path leads out of the game folder and the data home (logged)
    kFailed,   // no place could take the file
};

struct GameWriteOptions {
    // Missing folders of the path are made in the game folder too (always in the data home).
    bool makeGameFolders = true;
    // The data home takes the file where the game folder cannot. Off for a file that must be where the game
    // reads it (nothing reads it from the data home): it is written there or not at all.
    bool dataHome = true;
    // Off for a file that belongs in the data home (a folder settled there): the game folder is not tried.
    bool gameFolder = true;
};

// Writes the file whole through write, which reports a failure by returning false or leaving the stream
// in error. writtenPath (when given) receives the real path written.
GameWrite ReplaceGameFile(const char* gamePath, const std::function<bool(DataStream*)>& write,
                          std::string* writtenPath = nullptr, GameWriteOptions options = {});

// Opens the game path for appending, making it when missing; the descriptor (close it), or -1 when
// refused or no place takes it. openedPath (when given) receives the real path opened.
int AppendGameFile(const char* gamePath, std::string* openedPath = nullptr, GameWriteOptions options = {});

// Makes the folder at the game path with its missing parents (in the game folder, or in the data home as
// options allow), by the same rules: a path that leads out is refused and logged. kWritten when the folder is
// there, made now or before.
GameWrite MakeGameFolder(const char* gameFolder, GameWriteOptions options = {});

// Called before each step of a file's replacement that a crash could cut short: "write" (the temporary's
// bytes), "sync" (the temporary to the disk), "rename" (a file installed), "sync folder". The crash-safety
// tests end a writing process there; nothing else sets it.
extern void (*gameWriteProbe)(const char* step);

// Files written into one folder and installed together, all or none (a location's files with their backups,
// a saved game's). The folder is settled once, before anything is written: the folder of the game path given,
// in the game folder or (as options allow) in the data home, and it must be writable there. Each file is then
// staged: written whole and synced under a temporary name of its own. Commit renames them over their names in
// the order staged and syncs the folder once; where one cannot be installed, those already installed are put
// back as they were. Every temporary is removed whatever happens, also when the set goes without a Commit.
class GameFileSet {
public:
    explicit GameFileSet(const char* gamePathInFolder, GameWriteOptions options = {});
    ~GameFileSet();
    GameFileSet(const GameFileSet&) = delete;
    GameFileSet& operator=(const GameFileSet&) = delete;

    // kWritten when the folder is settled; kRefused (logged) or kFailed when it is not.
    GameWrite Folder() const { return folderState; }
    const std::string& RealFolder() const { return realFolder; }

    enum class Existing { kNone, kRead, kUnreadable };
    // The file of that name in the folder (found in any letter case), read whole when it is a plain file of at
    // most maxBytes; kUnreadable when something else stands there or it cannot be read.
    Existing ReadExisting(const char* name, std::string* bytes, size_t maxBytes) const;
    // Writes the file of that name (one component, found in any letter case) aside, whole and synced. False
    // when the folder is not settled, the name is refused (a link in its place, logged; a folder or device in
    // its place) or the write fails.
    bool Stage(const char* name, const std::function<bool(DataStream*)>& write);
    // Installs every staged file; false (nothing installed, the old files as they were) on a failure.
    bool Commit();
    // Removes what an interrupted write of that name (any case) left in the folder: its temporaries. Those of a
    // running write of this process are not there: every set removes its own.
    void RemoveLeftovers(const char* name);

private:
    struct Staged {
        std::string name, temporary;
    };
    std::string NameOnDisk(const char* name) const;
    void Discard();

    GameWrite folderState = GameWrite::kFailed;
    int folder = -1;
    std::string realFolder;
    std::vector<Staged> staged;
};
