#pragma once
// The one way the engine writes files of its own (the script error log, saved bitmaps and screenshots,
// built tile data, saved collision objects, camera paths, groups and objects): at a game path in the game
// folder, or at the same path under the data home where the game folder cannot take the file. Nothing is
// written anywhere else, whatever the path or the folders hold: a path that is absolute or climbs out
// through "..", a folder link that leads out of the folder, and a symbolic link in the file's own place
// are refused, and the refusal is logged naming the path. Folders are walked and the file opened without
// following links, so nothing can be swapped in between the check and the write. A file is replaced by
// writing it aside and renaming it over the old one, so a failed write leaves the old file whole.

#include <functional>
#include <string>

class DataStream;

enum class GameWrite {
    kWritten,
    kRefused,  // the path leads out of the game folder and the data home (logged)
    kFailed,   // no place could take the file
};

struct GameWriteOptions {
    // Missing folders of the path are made in the game folder too (always in the data home).
    bool makeGameFolders = true;
};

// Writes the file whole through write, which reports a failure by returning false or leaving the stream
// in error. writtenPath (when given) receives the real path written.
GameWrite ReplaceGameFile(const char* gamePath, const std::function<bool(DataStream*)>& write,
                          std::string* writtenPath = nullptr, GameWriteOptions options = {});

// Opens the game path for appending, making it when missing; the descriptor (close it), or -1 when
// refused or no place takes it. openedPath (when given) receives the real path opened.
int AppendGameFile(const char* gamePath, std::string* openedPath = nullptr, GameWriteOptions options = {});
