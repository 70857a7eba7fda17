// The game manager's saved games: the save written as one set of files (the ".sav" installed last), and the
// load that rebuilds the game from a world state read whole.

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

namespace {

namespace fs = std::filesystem;

constexpr int kThumbnailSize = 256;

// The name after the last separator.
std::string LastComponent(const std::string& path) {
    const size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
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
    frameClock.SetTimeScale(1.0);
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
    const std::string dir = folders.GetSaveDir(true);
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
