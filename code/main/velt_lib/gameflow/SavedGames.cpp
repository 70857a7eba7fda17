// Saved games and users: the save written as one set of files (the ".sav" installed last), the load that
// rebuilds the game from a world state read whole, the numbered save slots, the user folders and the header.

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
constexpr int kThumbnailSize = 256;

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

// The name after the last separator.
std::string LastComponent(const std::string& path) {
    const size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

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

// Whether the game's data (a loose file or an archive's entry) has a file of that path to read.
bool DataFileOpens(const std::string& path) {
    DataFile file;
    file.Open(path.c_str(), 'r');
    return file.GetError() == 0;
}

// Whether the restore makes an actor of the record: an actor's record whose class file names an actor class.
bool MakesActor(const StateRecord& record) {
    if (!(record.typeFlags & kRecordActor) || !record.classFile) return false;
    const size_t dot = record.classFile->rfind('.');
    const ObjectConstructor construct =
        dot == std::string::npos ? nullptr : FindObjectClass(record.classFile->c_str() + dot + 1);
    if (!construct) return false;
    const std::unique_ptr<GameObject> probe(construct());
    return (probe->kind & kKindActor) != 0;
}

// A save's stamp: never 0 (a save without one), and another for each save of a run and, most likely, of
// any other run.
int32_t NewSaveStamp() {
    static std::mt19937 random(std::random_device{}() ^ static_cast<uint32_t>(std::time(nullptr)));
    uint32_t stamp = 0;
    while (stamp == 0) stamp = static_cast<uint32_t>(random());
    return static_cast<int32_t>(stamp);
}

bool StageBytes(GameFileSet& files, const std::string& name, const std::string& bytes) {
    return files.Stage(name.c_str(), [&bytes](DataStream* stream) {
        stream->Write(bytes.data(), static_cast<int>(bytes.size()));
        return true;
    });
}

}  // namespace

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

bool GameManager::PortalsToSave() const {
    if (!travel.BothPortalsOpen()) return false;
    const int index = IndexOf(travel.Portal(0)->trn->c_str());
    if (index < 0 || locations[static_cast<size_t>(index)].needsRestore) return true;
    const DevTeleport* teleport = LocationPortalTeleport(*locations[static_cast<size_t>(index)].location);
    // Until the return trip into this location has begun (its portal then carries the call that closes both).
    return teleport && !teleport->HasFinishCallback();
}

bool GameManager::SaveGame(const char* file, const char* title, bool titleIsKey) {
    if (!file || !*file) return false;
    Location* current = Current();
    if (current) {
        const GameObject* hero = GetHero();
        if (hero && hero->IsDead()) {
            appLog->Printf("Not saving \"%s\": the hero is dead\n", file);
            return false;
        }
        const char* path = LoadedPath(current);
        worldState->StoreLocation(*current, path ? path : current->Path());
    }
    WorldState& world = *worldState;
    world.ClearLoaded();
    for (const LoadedLocation& entry : locations) world.AddLoaded(entry.path.c_str(), entry.location.get() == current);
    // The locations' states, then every owner's section from the running game.
    int topLists = 0;
    SaveSections written;
    const std::string sav = world.WriteText(&topLists, &written);

    std::string tga;
    const bool pictured = RenderScreenImage(kThumbnailSize, kThumbnailSize, true, &tga);
    GameInfo info;
    info.time = static_cast<uint32_t>(std::time(nullptr));
    info.stamp = NewSaveStamp();
    info.SetTitle(title, titleIsKey);
    const std::string savText = SaveInfoLine(info, topLists) + sav;

    // The three files are written aside in the save's folder and installed together: the header, the picture,
    // the ".sav" last, so that a save cut off at any moment leaves the slot's previous save loadable, whole;
    // a header and picture installed before the cut are known by the stamp the ".sav" does not carry. The
    // folder is where the save folder was settled, and nowhere else.
    GameWriteOptions options;
    const std::string place = WritePlaceOf(file, &options);
    GameFileSet files(place.c_str(), options);
    const std::string savName = LastComponent(place);
    const std::string imageName = LastComponent(SaveImagePath(place));
    const std::string infName = LastComponent(ChangeExtension(place, "inf"));
    bool saved = files.Folder() == GameWrite::kWritten;
    if (saved) {
        for (const std::string& name : {imageName, infName, savName}) files.RemoveLeftovers(name.c_str());
        // Without a picture of its own the slot shows none rather than another save's.
        if (!pictured) RemoveGameFile(Slashed(files.RealFolder() + "/" + imageName));
        saved = StageBytes(files, infName, info.Bytes()) && (!pictured || StageBytes(files, imageName, tga)) &&
                StageBytes(files, savName, savText) && files.Commit();
    }
    RequestTimerReset();
    if (!saved) {
        appLog->Printf("The game could not be saved to \"%s\"; the slot keeps what it held\n", file);
        return false;
    }
    // A menu that shows the slot's picture may hold it already: it is read again, and nothing else is.
    ReloadCachedTexture(StripExtension(SaveImagePath(file)).c_str());
    world.KeepSections(std::move(written));
    world.SetLastFile(file, savText);
    return true;
}

bool GameManager::IsPlayable(const WorldState& world, std::string* why) const {
    // The game goes on in the location the save was made in (the first loaded one of a save naming none).
    if (world.Loaded().empty()) {
        *why = "it names no loaded location";
        return false;
    }
    // A file that is not there would end the program halfway through the load: the location entered (unless
    // it is loaded already) and every file the saved objects are made from must be there first. A file of no
    // object class makes nothing; the restore leaves that object out.
    const std::string target = world.CurrentLoaded() ? world.CurrentLoaded() : world.Loaded().front();
    if (!FindLoaded(target.c_str()) && !DataFileOpens(target)) {
        *why = "its location \"" + target + "\" is not there";
        return false;
    }
    // Any other file read as a location would make one without a terrain to stand on.
    if (!FindLoaded(target.c_str()) && !ReadsAsLocation(target.c_str())) {
        *why = "its location \"" + target + "\" is not a location";
        return false;
    }
    // A game is played by its hero: the camera of the location entered traces an actor the save keeps.
    const LocationState* entered = world.FindLocation(target.c_str());
    const StateRecord* traced =
        entered && entered->tracedSavedId != 0 ? entered->FindDynamic(entered->tracedSavedId) : nullptr;
    if (!traced || !MakesActor(*traced)) {
        *why = "the location \"" + target + "\" keeps no hero";
        return false;
    }
    // No game is saved while its hero is dead: a hero without life, or with no room for any, is a damaged save.
    const auto* heroLife = dynamic_cast<const ToDestroyRecord*>(traced);
    if (heroLife && heroLife->hpRead && (!(heroLife->maxHp > 0) || !(heroLife->hp > 0))) {
        *why = "its hero's life is no usable number";
        return false;
    }
    std::vector<std::string> files;
    std::set<std::string> found;
    for (int i = 0; i < world.LocationCount(); ++i) {
        const LocationState& state = world.LocationAt(i);
        for (const auto& record : state.dynamicRecords) {
            files.clear();
            record->CollectFiles(files);
            for (const std::string& name : files) {
                const size_t dot = name.rfind('.');
                if (dot == std::string::npos || !FindObjectClass(name.c_str() + dot + 1) || found.count(name)) continue;
                if (DataFileOpens(name)) {
                    found.insert(name);
                } else {
                    *why = "an object of \"" + state.name + "\" needs \"" + name + "\", which is not there";
                    return false;
                }
            }
        }
    }
    return true;
}

bool GameManager::LoadGame(const char* file) {
    if (!file || !*file) return false;
    // The save is read and checked whole before anything of the running game changes: a save that cannot
    // be played leaves the game going as it was.
    if (!worldState->Read(file, [this](const WorldState& read, std::string* why) { return IsPlayable(read, why); }))
        return false;
    frameClock.timeScale = 1.0;
    const WorldState& world = *worldState;

    // No sound set is heard until the location entered below brings its own.
    soundSystem.DetachSoundSet(nullptr);
    RestoreSections(world.Sections());

    // The loaded locations the save lists, with a state, stay (to be restored when entered); the others go.
    const char* savedCurrent = world.CurrentLoaded();
    Location* restoreNow = nullptr;
    const LocationState* restoreState = nullptr;
    for (size_t i = locations.size(); i-- > 0;) {
        LoadedLocation& entry = locations[i];
        const LocationState* state =
            world.LoadedIndex(entry.path.c_str()) ? world.FindLocation(entry.path.c_str()) : nullptr;
        if (!state) {
            DropLoaded(static_cast<int>(i));
            continue;
        }
        if (savedCurrent && EqualNoCase(entry.path, savedCurrent)) {
            restoreNow = entry.location.get();
            restoreState = state;
        } else {
            entry.needsRestore = true;
            entry.location->Files().pendingRestore = 1;
        }
    }
    if (restoreNow) RestoreLocationState(restoreNow, restoreState);

    const std::string target = savedCurrent ? savedCurrent : world.Loaded().empty() ? "" : world.Loaded().front();
    if (!target.empty()) {
        if (FindLoaded(target.c_str()))
            SwitchTo(target.c_str(), nullptr, false);
        else
            SwitchTo(target.c_str(), world.FindLocation(target.c_str()), false);
    }
    RequestTimerReset();
    return true;
}

void GameManager::RestoreSections(const SaveSections& sections) {
    // The visited locations' restore resets every quest and dialog before they take their saved states back.
    RestoreSaveSections(sections);
}

bool GameManager::LoadNewestGame(std::string* loaded) {
    const std::string dir = GetSaveDir(true);
    if (dir.empty()) return false;
    std::error_code error;
    std::vector<std::pair<std::string, fs::file_time_type>> saves;
    for (const fs::directory_entry& entry : fs::directory_iterator(pathResolver.Resolve(dir), error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 4 || !EqualNoCase(std::string_view(name).substr(name.size() - 4), ".sav")) continue;
        std::error_code entryError;
        if (!entry.is_regular_file(entryError)) continue;
        saves.emplace_back(name, entry.last_write_time(entryError));
    }
    // Newest first (of equal times the first by name); a save that does not load gives way to the one before.
    std::sort(saves.begin(), saves.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    for (const auto& save : saves) {
        const std::string file = dir + save.first;
        if (!LoadGame(file.c_str())) continue;
        if (loaded) *loaded = file;
        return true;
    }
    return false;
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
