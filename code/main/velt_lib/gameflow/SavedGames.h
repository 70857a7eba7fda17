#pragma once
// The files of a saved game beside its ".sav": the header ".inf" (the time saved and the title the load menu
// shows) and the thumbnail "_image.tga"; the "name" file of a user folder; the save-file helpers the scripts'
// functions share.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The header of a saved game, little-endian: int32 time (seconds since 1970, the low 32 bits), int32 flags
// (bit 0: the title is a localisation key), int32 stamp, then the title and its zero byte (none without a
// title). The stamp (0 in older saves) is the save's own number, which its ".sav" carries too.
struct GameInfo {
    static constexpr uint32_t kTitleIsKey = 0x1;
    static constexpr size_t kMaxTitle = 255;

    uint32_t time = 0;
    int32_t flags = 0;
    int32_t stamp = 0;
    std::optional<std::string> title;

    void SetTitle(const char* text, bool isKey);
    std::string Bytes() const;
    // False when the bytes are fewer than 12; the title is what follows up to its first zero, at most 255 bytes.
    bool Parse(const std::string& bytes);
    // The header file at the game path; false when it is missing, cannot be read or is shorter than 12 bytes.
    bool Read(const char* path);
};

// A ".sav" begins with a copy of its header, "(saveInfo stamp time flags title (lists N))", which the save's
// reader passes over but for N, the number of top-level lists that follow it (so that a save cut off between
// two of them is known); topLists below 0 writes no count. The header and the picture are installed before the
// ".sav": a save cut off between them leaves a header that is not its ".sav"'s, and the copy tells.
std::string SaveInfoLine(const GameInfo& info, int topLists = -1);
// The copy at the start of a ".sav"'s text; none for a save without one (an older save) or a broken line.
std::optional<GameInfo> ParseSaveInfo(const std::string& savText);

// What describes the save at that game path: its header when its ".sav" carries no copy (an older save) or a
// copy of the same stamp; the ".sav"'s copy when the header is missing or another save's (the picture beside
// it is then another save's too). found: false when there is neither.
struct SaveHeader {
    GameInfo info;
    bool found = false;
    bool pictureIsItsOwn = false;
};
SaveHeader ReadSaveHeader(const std::string& savPath);

// A user's name from the bytes of a user folder's "name" file: its first line (a carriage return before the
// line feed dropped), of at most the first 255 bytes; none for an empty file.
std::optional<std::string> ParseUserName(const std::string& bytes);

// The thumbnail's path for a save: the save's path without its extension, then "_image.tga".
std::string SaveImagePath(const std::string& savePath);

// Renders one frame (thumbnail mode with pictureMode: no script render, no cursor, only the windows drawn on
// saving) and makes a TGA of it at width x height (0 keeps the screen's); false when nothing could be read.
bool RenderScreenImage(int width, int height, bool pictureMode, std::string* tga);
// RenderScreenImage written to the game path (an old file removed first); false when nothing was written.
bool SaveScreenImage(const char* file, int width, int height, bool pictureMode);
// The name kept in the first 32 bytes of a file: up to the first zero, at most 31 characters; empty for a
// file shorter than 32 bytes or none.
std::string ReadSaveName(const char* file);

struct GameWriteOptions;
// A game path with its backslashes turned to slashes.
std::string Slashed(std::string path);
// Where the writer puts a file of the save folder: a path in the data home is written there and nowhere
// else; any other path in the game folder and nowhere else. The game path the writer takes.
std::string WritePlaceOf(const std::string& path, GameWriteOptions* options);

// The save folder, settled once, and the users' folders inside it: the game manager's part that knows where
// saved games go.
class SaveFolders {
public:
    // The folder saved games go to: in the game folder when it can be made and written there, else at the
    // same path in the data home (logged; SaveDir is then that real folder). Saves go there or nowhere. A
    // folder that leads out of both (absolute, "..", a link) is refused with a log line and the folder set
    // before stays: false; so does one that can be made in neither. Null or empty forgets it.
    bool SetSaveDir(const char* dir);
    const std::string& SaveDir() const { return saveDir; }
    // The active user's folder (userFirst and a user active), else the save folder, with a trailing
    // backslash, made when missing; empty without a save folder.
    std::string GetSaveDir(bool userFirst);
    // The first free "save_NNNN.sav" of the save folder (the active user's first); none when all are taken.
    std::optional<std::string> NextSaveName();
    // A new numbered user folder "user_N" with its "name" file; its path, or none (a name that reads back
    // blank is refused).
    std::optional<std::string> CreateUser(const char* name, bool makeActive);
    // The name kept in the user folder (the first line of its "name" file, at most 255 bytes); none when the
    // folder or its file cannot be read.
    std::optional<std::string> UserByDir(const char* dir, bool makeActive);
    struct UserEntry {
        std::string name, dir;
    };
    std::vector<UserEntry> ListUsers(bool excludeActive);
    const std::string& UserName() const { return userName; }
    const std::string& UserDir() const { return userDir; }
    // No save folder and no user.
    void Clear();

private:
    std::string saveDir;
    std::string userName, userDir;
};

// True while a thumbnail is rendered: the game's frame leaves out the script "Render" and the cursor.
extern bool renderingThumbnail;
