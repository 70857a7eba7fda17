// The files beside a saved game: the header, the thumbnail, the numbered save slots, the save folder and the
// user folders.

#include "gameflow/SavedGames.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <set>
#include <unistd.h>

#include "actors/ActorState.h"
#include "audio/SoundSystem.h"
#include "base/CaseFold.h"
#include "foundation/DataFile.h"
#include "foundation/DataStream.h"
#include "foundation/Exception.h"
#include "foundation/FileStream.h"
#include "foundation/FrameClock.h"
#include "foundation/GameFileWriter.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "foundation/Paths.h"
#include "gameflow/Dialogs.h"
#include "gameflow/EnemyScaling.h"
#include "gameflow/GameManager.h"
#include "gameflow/Quests.h"
#include "gameflow/Talk.h"
#include "gameflow/WorldState.h"
#include "graphics/TextureCache.h"
#include "gui/GuiManager.h"
#include "location/Location.h"
#include "location/LocationFiles.h"
#include "location_objects/DevTeleport.h"
#include "location_objects/Portal.h"
#include "objects/GameObject.h"
#include "objects/GoList.h"
#include "objects/LocationState.h"
#include "objects/Object3DState.h"
#include "platform/files/PathResolver.h"

bool renderingThumbnail = false;

namespace {

namespace fs = std::filesystem;

constexpr int kMaxSlots = 9999;  // numbers 0..9998

bool Exists(const std::string& gamePath) {
    std::error_code error;
    return fs::exists(pathResolver.Resolve(gamePath), error);
}

bool IsFolder(const std::string& gamePath) {
    std::error_code error;
    return fs::is_directory(pathResolver.Resolve(gamePath), error);
}

// At most maxBytes from the start of the plain file at the game path; false when it cannot be opened.
bool ReadFileHead(const std::string& gamePath, size_t maxBytes, std::string* bytes) {
    std::FILE* file = OpenRegularStream(pathResolver.Resolve(gamePath).c_str(), "rb");
    if (!file) return false;
    bytes->assign(maxBytes, '\0');
    const size_t got = std::fread(bytes->data(), 1, maxBytes, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    bytes->resize(got);
    return !failed;
}

void PutI32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t GetI32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return value;
}

}  // namespace

std::string Slashed(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Where the writer puts a file of the save folder: a path in the data home is written there and nowhere
// else; any other path in the game folder and nowhere else. The game path the writer takes.
std::string WritePlaceOf(const std::string& path, GameWriteOptions* options) {
    const std::string slashed = Slashed(path);
    const std::string home = DataHomeFolder();
    if (!home.empty() && slashed.size() > home.size() + 1 && slashed.compare(0, home.size(), home) == 0 &&
        slashed[home.size()] == '/') {
        options->gameFolder = false;
        options->dataHome = true;
        return slashed.substr(home.size() + 1);
    }
    options->dataHome = false;
    return path;
}

void GameInfo::SetTitle(const char* text, bool isKey) {
    if (text)
        title = text;
    else
        title.reset();
    flags = isKey ? (flags | static_cast<int32_t>(kTitleIsKey)) : (flags & ~static_cast<int32_t>(kTitleIsKey));
}

std::string GameInfo::Bytes() const {
    std::string out;
    PutI32(out, time);
    PutI32(out, static_cast<uint32_t>(flags));
    PutI32(out, static_cast<uint32_t>(stamp));
    if (title) {
        out += *title;
        out += '\0';
    }
    return out;
}

bool GameInfo::Parse(const std::string& bytes) {
    if (bytes.size() < 12) return false;
    time = GetI32(bytes, 0);
    flags = static_cast<int32_t>(GetI32(bytes, 4));
    stamp = static_cast<int32_t>(GetI32(bytes, 8));
    title.reset();
    if (bytes.size() > 12) {
        const std::string rest = bytes.substr(12, kMaxTitle);
        title = rest.substr(0, rest.find('\0'));
    }
    return true;
}

bool GameInfo::Read(const char* path) {
    std::string bytes;
    return path && ReadFileHead(path, 12 + kMaxTitle, &bytes) && Parse(bytes);
}

std::string SaveInfoLine(const GameInfo& info, int topLists) {
    std::string line = "(saveInfo ";
    line += std::to_string(static_cast<uint32_t>(info.stamp)) + ' ' + std::to_string(info.time) + ' ' +
            std::to_string(static_cast<uint32_t>(info.flags));
    if (info.title) {
        line += ' ';
        AppendParconText(line, info.title->c_str());
    }
    if (topLists >= 0) line += std::string(" (") + kSaveListsKey + ' ' + std::to_string(topLists) + ')';
    line += ")\n";
    return line;
}

std::optional<GameInfo> ParseSaveInfo(const std::string& savText) {
    static constexpr char kKey[] = "(saveInfo ";
    const size_t end = savText.find('\n');
    if (savText.compare(0, sizeof kKey - 1, kKey) != 0 || end == std::string::npos) return std::nullopt;
    const std::string line = savText.substr(0, end + 1);
    Parcon parcon([&line](const char* opened) -> std::unique_ptr<DataStream> {
        if (!opened || std::strcmp(opened, "saveInfo") != 0) return nullptr;
        auto stream = std::make_unique<FileStream>();
        stream->OpenMemory(line.data(), static_cast<int>(line.size()));
        return stream;
    });
    GameInfo info;
    try {
        if (!parcon.Parse("saveInfo", false) || !parcon.root || parcon.openAtEnd > 0) return std::nullopt;
        ParconCursor top(parcon.root);
        if (!top.Next() || !top.IsList()) return std::nullopt;
        ParconCursor list(top.GetList());
        uint32_t numbers[3];
        for (uint32_t& number : numbers) {
            const char* text = list.NextString(false, nullptr);
            char* after = nullptr;
            if (!text || !*text) return std::nullopt;
            const unsigned long long value = std::strtoull(text, &after, 10);
            if (*after || value > UINT32_MAX) return std::nullopt;
            number = static_cast<uint32_t>(value);
        }
        info.stamp = static_cast<int32_t>(numbers[0]);
        info.time = numbers[1];
        info.flags = static_cast<int32_t>(numbers[2]);
        if (const char* title = list.NextString(false, nullptr))
            info.title = std::string(title).substr(0, GameInfo::kMaxTitle);
    } catch (const Exception& failure) {
        if ((failure.code == kErrorPlain && !failure.message[0]) || failure.code == kErrorOutOfMemory) throw;
        return std::nullopt;
    }
    return info;
}

SaveHeader ReadSaveHeader(const std::string& savPath) {
    SaveHeader header;
    const bool hasHeader = header.info.Read(ChangeExtension(savPath, "inf").c_str());
    // The copy stands on the first line: the title's 255 letters, each at most doubled, and the numbers.
    std::string head;
    const std::optional<GameInfo> copy =
        ReadFileHead(savPath, 1024, &head) ? ParseSaveInfo(head) : std::optional<GameInfo>();
    if (copy && (!hasHeader || header.info.stamp != copy->stamp)) {
        header.info = *copy;
        header.found = true;
        header.pictureIsItsOwn = false;
        return header;
    }
    header.found = hasHeader;
    header.pictureIsItsOwn = hasHeader;
    return header;
}

std::optional<std::string> ParseUserName(const std::string& bytes) {
    if (bytes.empty()) return std::nullopt;
    std::string name = bytes.substr(0, 255);
    name = name.substr(0, name.find('\n'));
    if (!name.empty() && name.back() == '\r') name.pop_back();
    return name;
}

std::string SaveImagePath(const std::string& savePath) { return StripExtension(savePath) + "_image.tga"; }

bool RenderScreenImage(int width, int height, bool pictureMode, std::string* tga) {
    gui.BeginSavePicture(pictureMode);
    renderingThumbnail = pictureMode;
    // In picture mode the current location draws even while the scripts have its rendering switched off.
    Location* pictured = CurrentLocation();
    if (pictured) pictured->Placed().mapImageMode = pictureMode ? 1 : 0;
    const bool rendered = RenderFramePictureTga(width, height, tga);
    if (pictured) pictured->Placed().mapImageMode = 0;
    renderingThumbnail = false;
    gui.EndSavePicture();
    return rendered;
}

bool SaveScreenImage(const char* file, int width, int height, bool pictureMode) {
    std::string tga;
    if (!file || !*file || !RenderScreenImage(width, height, pictureMode, &tga)) return false;
    return ReplaceGameFile(file, [&tga](DataStream* stream) {
               stream->Write(tga.data(), static_cast<int>(tga.size()));
               return true;
           }) == GameWrite::kWritten;
}

std::string ReadSaveName(const char* file) {
    std::string bytes;
    if (!file || !ReadFileHead(file, 32, &bytes) || bytes.size() < 32) return {};
    return bytes.substr(0, std::min<size_t>(bytes.find('\0'), 31));
}

bool SaveFolders::SetSaveDir(const char* dir) {
    if (!dir || !*dir) {
        saveDir.clear();
        return true;
    }
    // The game folder when the folder can be made there and written; refusals are logged by the writer.
    GameWriteOptions inGameFolder;
    inGameFolder.dataHome = false;
    GameWrite made = MakeGameFolder(dir, inGameFolder);
    if (made == GameWrite::kRefused) return false;
    if (made == GameWrite::kWritten && ::access(pathResolver.Resolve(dir).c_str(), W_OK | X_OK) == 0) {
        saveDir = dir;
        return true;
    }
    GameWriteOptions inDataHome;
    inDataHome.gameFolder = false;
    made = MakeGameFolder(dir, inDataHome);
    const std::string home = DataHomeFolder();
    if (made != GameWrite::kWritten || home.empty()) {
        appLog->Printf("The save folder \"%s\" cannot be made; saved games stay in \"%s\"\n", dir, saveDir.c_str());
        return false;
    }
    saveDir = home + "/" + Slashed(dir);
    appLog->Printf("The game folder cannot take saved games: they go to \"%s\"\n", saveDir.c_str());
    return true;
}

std::optional<std::string> SaveFolders::NextSaveName() {
    const std::string dir = GetSaveDir(true);
    for (int number = 0; number < kMaxSlots; ++number) {
        std::string path = dir + "save_" + IntToPadded(number, 10, 4) + ".sav";
        if (!Exists(path)) return path;
    }
    return std::nullopt;
}

std::string SaveFolders::GetSaveDir(bool userFirst) {
    const std::string& dir = userFirst && !userDir.empty() ? userDir : saveDir;
    if (dir.empty()) return {};
    GameWriteOptions options;
    const std::string place = WritePlaceOf(dir, &options);
    MakeGameFolder(place.c_str(), options);
    return dir + "\\";
}

std::optional<std::string> SaveFolders::CreateUser(const char* name, bool makeActive) {
    if (saveDir.empty()) return std::nullopt;
    // A user is chosen by the name read back from the folder: a name that reads back as nothing (empty, blank,
    // or blank up to its first line end) could never be chosen or listed.
    const std::optional<std::string> readBack = ParseUserName(name ? name : "");
    if (!readBack || readBack->find_first_not_of(" \t") == std::string::npos) {
        appLog->Printf("No user is made for a blank name\n");
        return std::nullopt;
    }
    std::string dir;
    for (int number = 0; number < kMaxSlots && dir.empty(); ++number) {
        std::string candidate = saveDir + "\\user_" + std::to_string(number);
        if (!Exists(candidate)) dir = std::move(candidate);
    }
    if (dir.empty()) return std::nullopt;
    GameWriteOptions options;
    const std::string place = WritePlaceOf(dir, &options);
    if (MakeGameFolder(place.c_str(), options) != GameWrite::kWritten) return std::nullopt;
    const std::string text = name ? name : "";
    const GameWrite written = ReplaceGameFile((place + "\\name").c_str(),
                                              [&text](DataStream* stream) {
                                                  stream->Write(text.data(), static_cast<int>(text.size()));
                                                  return true;
                                              },
                                              nullptr, options);
    if (written != GameWrite::kWritten) {
        appLog->Printf("The user folder \"%s\" could not take its name file\n", dir.c_str());
        return std::nullopt;
    }
    if (makeActive) {
        userName = text;
        userDir = dir;
    }
    return dir;
}

std::optional<std::string> SaveFolders::UserByDir(const char* dir, bool makeActive) {
    if (!dir || !*dir || !IsFolder(dir)) return std::nullopt;
    std::string bytes;
    if (!ReadFileHead(std::string(dir) + "\\name", 255, &bytes)) return std::nullopt;
    std::optional<std::string> name = ParseUserName(bytes);
    if (name && makeActive) {
        userName = *name;
        userDir = dir;
    }
    return name;
}

std::vector<SaveFolders::UserEntry> SaveFolders::ListUsers(bool excludeActive) {
    std::vector<UserEntry> users;
    const std::string base = GetSaveDir(false);
    if (base.empty()) return users;
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(pathResolver.Resolve(base), error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string dir = base + name;
        std::optional<std::string> user = UserByDir(dir.c_str(), false);
        if (!user || (excludeActive && EqualNoCase(dir, userDir))) continue;
        users.push_back({std::move(*user), dir});
    }
    return users;
}

void SaveFolders::Clear() {
    saveDir.clear();
    userName.clear();
    userDir.clear();
}
