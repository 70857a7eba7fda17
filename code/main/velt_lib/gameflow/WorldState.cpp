#include "gameflow/WorldState.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <utility>

#include "base/CaseFold.h"
#include "foundation/Exception.h"
#include "foundation/FileStream.h"
#include "foundation/GameFileWriter.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "foundation/WholeFile.h"
#include "gameflow/GameManager.h"
#include "graphics/StandardCamera.h"
#include "location/Location.h"
#include "location/TerrainRect.h"
#include "location_objects/LocationObject.h"
#include "objects/DelayedDamage.h"
#include "objects/GoList.h"

namespace {

// A save file larger than this is no save of ours (a world of hundreds of locations stays far below).
constexpr size_t kMaxSaveBytes = size_t{256} << 20;

const char kLoadScreen[] = "data\\bitmap\\load_screen";

// Hands each top list of the root to read by its key.
template <class ReadList>
void ForEachTopList(const ParconList* root, ReadList read) {
    ParconCursor top(root);
    while (top.Next()) {
        if (!top.IsList()) continue;
        ParconCursor list(top.GetList());
        const char* key = list.ListName();
        if (key) read(key, list);
    }
}

}  // namespace

void CaptureLocation(LocationState& state, Location& location, const char* path) {
    state.Clear();
    state.name = path ? path : "";
    GoList* objects = location.Objects();
    StandardCamera& camera = location.Camera();
    const GameObject* traced = objects && camera.tracedId > 0 ? objects->Get(GameObjectId(camera.tracedId)) : nullptr;
    state.tracedSavedId = traced ? traced->id.Value() : 0;
    state.cameraPosition = camera.Position();
    state.cameraDirection = camera.Direction();
    // The town portal is set down anew from the portal records, never restored with the location.
    const ObjectGroup* portal = location.Portal();
    for (auto* list : {&location.Placed().objects, &location.Placed().devModels}) {
        for (PlacedObject* object : *list) {
            const auto* member = dynamic_cast<const LocationObject*>(object);
            if (portal && member && member->group == portal) continue;
            std::unique_ptr<S_OBJ> record = object->NewStateRecord();
            if (!record) continue;
            object->SaveState(*record);
            state.AddRecord(std::move(record));
        }
    }
    // A game object's capture handle is its id: unique in the location, positive, and what the other records
    // of the capture use to name it.
    for (int i = 0; objects && i < objects->Count3D(); ++i) {
        GameObject* object = objects->Entry3D(i);
        if (!object) continue;
        std::unique_ptr<StateRecord> record(object->NewStateRecord());
        if (!record) continue;
        object->SaveState(*record);
        state.AddRecord(std::move(record));
    }
    const auto& rects = location.Grid().Rects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i] && rects[i]->RevealIcon().shown) state.rectsOnMapVis.push_back(static_cast<int32_t>(i));
    state.corpsesRemoved = false;
}

WorldState::WorldState() = default;
WorldState::~WorldState() = default;

void WorldState::Clear() {
    locations.clear();
    ClearLoaded();
    sections = SaveSections();
    SetLastFile(nullptr);
}

void WorldState::SetLastFile(const char* path, std::string_view madeFrom) {
    lastFile = path ? path : "";
    lastFileKnown = path && !madeFrom.empty();
    lastFileSize = madeFrom.size();
    lastFileHash = std::hash<std::string_view>{}(madeFrom);
}

void WorldState::Swap(WorldState& other) noexcept {
    locations.swap(other.locations);
    loaded.swap(other.loaded);
    std::swap(currentLoaded, other.currentLoaded);
    std::swap(sections, other.sections);
    lastFile.swap(other.lastFile);
    std::swap(lastFileSize, other.lastFileSize);
    std::swap(lastFileHash, other.lastFileHash);
    std::swap(lastFileKnown, other.lastFileKnown);
}

void WorldState::StoreLocation(Location& location, const char* path) {
    const char* name = path ? path : "";
    if (LocationState* state = FindLocation(name)) {
        CaptureLocation(*state, location, name);
    } else {
        auto made = std::make_unique<LocationState>();
        CaptureLocation(*made, location, name);
        AddLocation(std::move(made));
    }
    SetLastFile(nullptr);
}

LocationState* WorldState::FindLocation(const char* path) const {
    if (!path) return nullptr;
    auto at = std::lower_bound(locations.begin(), locations.end(), path,
                               [](const std::unique_ptr<LocationState>& state, const char* key) {
                                   return CompareNoCase(state->name, key) < 0;
                               });
    return at != locations.end() && EqualNoCase((*at)->name, path) ? at->get() : nullptr;
}

void WorldState::AddLocation(std::unique_ptr<LocationState> state) {
    if (!state) return;
    auto at = std::lower_bound(locations.begin(), locations.end(), state->name,
                               [](const std::unique_ptr<LocationState>& entry, const std::string& key) {
                                   return CompareNoCase(entry->name, key) < 0;
                               });
    if (at != locations.end() && EqualNoCase((*at)->name, state->name))
        *at = std::move(state);
    else
        locations.insert(at, std::move(state));
}

int WorldState::AddLoaded(const char* name, bool current) {
    const std::string key = name ? name : "";
    auto at = std::lower_bound(
        loaded.begin(), loaded.end(), key,
        [](const std::string& entry, const std::string& wanted) { return CompareNoCase(entry, wanted) < 0; });
    const int index = static_cast<int>(at - loaded.begin());
    if (at == loaded.end() || !EqualNoCase(*at, key)) {
        loaded.insert(at, key);
        if (currentLoaded >= index) ++currentLoaded;
    }
    if (current) currentLoaded = index;
    return index;
}

int WorldState::LoadedIndex(const char* name) const {
    for (size_t i = 0; name && i < loaded.size(); ++i)
        if (EqualNoCase(loaded[i], name)) return static_cast<int>(i) + 1;
    return 0;
}

void WorldState::ClearLoaded() {
    loaded.clear();
    currentLoaded = -1;
}

template <class ReadRoot>
bool WorldState::ParseText(const std::string& text, const std::string& fileName, std::string* error, ReadRoot read) {
    // The text is read where it stands; nothing else opens (an include in a save is no file of it).
    Parcon parcon([&text, &fileName](const char* opened) -> std::unique_ptr<DataStream> {
        if (!opened || fileName != opened || text.size() > static_cast<size_t>(INT_MAX)) return nullptr;
        auto stream = std::make_unique<FileStream>();
        stream->OpenMemory(text.data(), static_cast<int>(text.size()));
        return stream;
    });
    try {
        if (!parcon.Parse(fileName.c_str(), false) || !parcon.root) {
            if (error) *error = "the file cannot be parsed";
            return false;
        }
        // The writer closes every list it opens: one still open at the end is a file cut short, whatever
        // its lists that did close hold.
        if (parcon.openAtEnd > 0) {
            if (error) *error = "it ends inside a list: the file is cut short";
            return false;
        }
        read(parcon.root);
    } catch (const Exception& failure) {
        // The quit signal and exhausted memory end the program as anywhere else; a file cut short or
        // lacking a value only fails this load.
        if ((failure.code == kErrorPlain && !failure.message[0]) || failure.code == kErrorOutOfMemory) throw;
        if (error) *error = failure.message;
        return false;
    }
    return true;
}

std::string WorldState::WriteText(int* topLists, SaveSections* kept) {
    // Room for the whole text at once, so that it is not copied as it grows: a placed object's record takes a
    // line or two, a game object's a dozen lines of numbers or more.
    size_t room = 4096;
    for (const auto& state : locations) room += state->staticRecords.size() * 64 + state->dynamicRecords.size() * 384;
    std::string out;
    out.reserve(room);
    ParconWriter writer(out);
    for (const auto& state : locations) {
        if (!state->corpsesRemoved && LoadedIndex(state->name.c_str()) == 0) state->RemoveCorpses();
        writer.Begin("trn");
        writer.Text(state->name);
        writer.Nested([&state](std::string& text, int depth) { state->Write(text, depth); });
        writer.End();
    }
    if (!loaded.empty()) {
        writer.Begin("loaded", true);
        for (size_t i = 0; i < loaded.size(); ++i) {
            writer.Begin(static_cast<int>(i) == currentLoaded ? "+" : "-");
            writer.Text(loaded[i]);
            writer.End();
        }
        writer.End();
    }
    WriteSaveSections(writer, kept);
    if (topLists) *topLists = writer.TopLists();
    return out;
}

bool WorldState::Write(const char* path) {
    SaveSections kept;
    const std::string text = WriteText(nullptr, &kept);
    GameWriteOptions options;
    options.dataHome = false;
    const GameWrite written = ReplaceGameFile(
        path,
        [&](DataStream* stream) {
            stream->Write(text.data(), static_cast<int>(text.size()));
            return true;
        },
        nullptr, options);
    if (written != GameWrite::kWritten) return false;
    KeepSections(std::move(kept));
    SetLastFile(path, text);
    return true;
}

bool WorldState::Read(const char* path, const Check& check) {
    if (!path || !*path) return false;
    std::string text;
    if (!LoadTextFile(path, &text, kMaxSaveBytes)) {
        appLog->Printf("The saved game \"%s\" cannot be read\n", path);
        return false;
    }
    if (lastFileKnown && EqualNoCase(lastFile, path) && text.size() == lastFileSize &&
        std::hash<std::string_view>{}(text) == lastFileHash) {
        // The state in memory is made from the file as it stands; it still has to pass the check.
        std::string why;
        if (!check || check(*this, &why)) return true;
        appLog->Printf("The saved game \"%s\" is not loaded: %s\n", path, why.c_str());
        return false;
    }
    ShowLoadScreen(kLoadScreen, 2, "C_DrawPepareLoadingText");
    std::string error;
    if (!ReadText(text, path, &error, check)) {
        appLog->Printf("The saved game \"%s\" is not loaded: %s\n", path, error.c_str());
        return false;
    }
    return true;
}

bool WorldState::ReadText(const std::string& text, const char* name, std::string* error, const Check& check) {
    const std::string fileName = name ? name : "";
    WorldState fresh;
    int promised = -1, found = 0;
    if (!ParseText(text, fileName, error, [&](const ParconList* root) {
            promised = fresh.ReadTree(root);
            ParconCursor top(root);
            while (top.Next()) found += top.IsList() ? 1 : 0;
        }))
        return false;
    // A save ends after any of its lists as well as after the last: the count its first line gives tells.
    if (promised >= 0 && found - 1 < promised) {
        if (error) *error = "it lacks lists its first line counts: the file is cut short";
        return false;
    }
    std::string why;
    if (check && !check(fresh, &why)) {
        if (error) *error = why;
        return false;
    }
    fresh.SetLastFile(fileName.c_str(), text);
    Swap(fresh);
    return true;
}

int WorldState::ReadTree(const ParconList* root) {
    int promised = -1;
    ForEachTopList(root, [this, &promised](const char* key, ParconCursor& list) {
        if (std::strcmp(key, "saveInfo") == 0) {
            while (list.Next()) {
                if (!list.IsList()) continue;
                ParconCursor item(list.GetList());
                if (item.ListName() && std::strcmp(item.ListName(), kSaveListsKey) == 0)
                    promised = std::max(0, item.NextInt(true, 0));
            }
        } else if (std::strcmp(key, "trn") == 0) {
            auto state = std::make_unique<LocationState>();
            state->Read(list);
            AddLocation(std::move(state));
        } else if (std::strcmp(key, "loaded") == 0) {
            while (list.Next()) {
                if (!list.IsList()) continue;
                ParconCursor item(list.GetList());
                const char* sign = item.ListName();
                const bool current = sign && std::strcmp(sign, "+") == 0;
                AddLoaded(ParconTextAsReadBack(item.NextString(true, "")).c_str(), current);
            }
        } else {
            // A key no owner registered is left out.
            sections.Read(key, list);
        }
    });
    return promised;
}
