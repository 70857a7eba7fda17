#include "gameflow/WorldState.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "base/CaseFold.h"
#include "foundation/Exception.h"
#include "foundation/FileStream.h"
#include "foundation/GameFileWriter.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "foundation/WholeFile.h"
#include "gameflow/Dialogs.h"
#include "gameflow/Quests.h"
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

template <class Entry>
void InsertByName(std::vector<Entry>& list, Entry entry) {
    auto at = std::upper_bound(list.begin(), list.end(), entry,
                               [](const Entry& a, const Entry& b) { return CompareNoCase(a.name, b.name) < 0; });
    list.insert(at, std::move(entry));
}

template <class Entry>
const Entry* FindByName(const std::vector<Entry>& list, const std::string& name) {
    auto at = std::lower_bound(list.begin(), list.end(), name, [](const Entry& entry, const std::string& key) {
        return CompareNoCase(entry.name, key) < 0;
    });
    return at != list.end() && EqualNoCase(at->name, name) ? &*at : nullptr;
}

void AppendText(std::string& out, const std::string& text) { AppendParconText(out, text.c_str()); }

void AppendFlags(std::string& out, std::initializer_list<bool> flags) {
    for (bool flag : flags) out += flag ? " 1" : " 0";
}

void WritePortal(std::string& out, const char* key, const GameManager::PortalRecord& portal) {
    out += '(';
    out += key;
    out += '\n';
    const std::pair<const char*, const std::optional<std::string>*> texts[] = {
        {"trn", &portal.trn}, {"dest", &portal.dest}, {"posName", &portal.posName}};
    for (const auto& [name, value] : texts) {
        if (!*value) continue;
        out += " (";
        out += name;
        out += ' ';
        AppendText(out, **value);
        out += ")\n";
    }
    if (portal.pos) {
        out += " (pos";
        for (float value : {portal.pos->x, portal.pos->y, portal.pos->z}) {
            out += ' ';
            AppendParconFixed(out, value, 3);
        }
        out += ")\n";
    }
    out += ")\n";
}

void ReadPortal(ParconCursor& list, std::unique_ptr<GameManager::PortalRecord>& slot) {
    if (!slot) slot = std::make_unique<GameManager::PortalRecord>();
    GameManager::PortalRecord& portal = *slot;
    portal = GameManager::PortalRecord();
    while (list.Next()) {
        if (!list.IsList()) continue;
        ParconCursor item(list.GetList());
        const char* key = item.ListName();
        if (!key) continue;
        if (std::strcmp(key, "trn") == 0)
            portal.trn = item.NextString(true, "");
        else if (std::strcmp(key, "dest") == 0)
            portal.dest = item.NextString(true, "");
        else if (std::strcmp(key, "posName") == 0)
            portal.posName = item.NextString(true, "");
        else if (std::strcmp(key, "pos") == 0)
            portal.pos = ReadParconVector(item);
    }
}

// The keys of one "ep" list.
constexpr ParconKey<EnemyProps> kEnemyPropKeys[] = {
    {"file", [](EnemyProps& props, ParconCursor& item) { props.file = item.NextString(true, ""); }},
    {"once", [](EnemyProps& props, ParconCursor& item) { props.once = item.NextInt(true, 0) != 0; }},
    {"hp", [](EnemyProps& props, ParconCursor& item) { props.hp = item.NextFloat(true, 0); }},
    {"dam",
     [](EnemyProps& props, ParconCursor& item) {
         props.damMin = item.NextFloat(true, 0);
         props.damMax = item.NextFloat(true, 0);
     }},
    {"fight", [](EnemyProps& props, ParconCursor& item) { props.fight = item.NextFloat(true, 0); }},
    {"en",
     [](EnemyProps& props, ParconCursor& item) {
         const char* name = item.NextString(false, "");
         const bool known =
             std::strcmp(name, "en1") == 0 || std::strcmp(name, "en2") == 0 || std::strcmp(name, "en3") == 0;
         props.energy = known ? EnergyTypeFromName(name) : 0;
     }},
    {"enDamInc", [](EnemyProps& props, ParconCursor& item) { props.enDamInc = item.NextFloat(true, 1.0f); }},
};
static_assert(ParconKeysUnique(kEnemyPropKeys));

// One "ep" list into fresh props; false when it names no file (or an empty one).
bool ReadEnemyProps(ParconCursor& list, EnemyProps& props) {
    while (list.Next()) {
        if (!list.IsList()) continue;
        ParconCursor item(list.GetList());
        const char* key = item.ListName();
        if (key) ReadParconKey(kEnemyPropKeys, props, key, item);
    }
    return !props.file.empty();  // an empty name names no file
}

// Hands each list named entryKey among the values of list to read.
template <class Read>
void ReadEntries(ParconCursor& list, const char* entryKey, Read read) {
    while (list.Next()) {
        if (!list.IsList()) continue;
        ParconCursor item(list.GetList());
        const char* key = item.ListName();
        if (key && std::strcmp(key, entryKey) == 0) read(item);
    }
}

// A heading of named entries with their flags (a quest's five, a dialog's three), kept sorted by name.
template <size_t FlagCount, class Entry, class Make>
void ReadFlaggedEntries(ParconCursor& list, const char* entryKey, std::vector<Entry>& entries, Make make) {
    entries.clear();
    ReadEntries(list, entryKey, [&](ParconCursor& item) {
        std::string entryName = ParconTextAsReadBack(item.NextString(true, ""));
        bool flags[FlagCount] = {};
        for (bool& flag : flags) flag = item.NextInt(true, 0) != 0;
        InsertByName(entries, make(std::move(entryName), flags));
    });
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
    const auto& rects = location.Grid().rects;
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i] && rects[i]->revealIcon.shown) state.rectsOnMapVis.push_back(static_cast<int32_t>(i));
    state.corpsesRemoved = false;
}

WorldState::WorldState() = default;
WorldState::~WorldState() = default;

void WorldState::Clear() {
    locations.clear();
    ClearLoaded();
    available.clear();
    visited.clear();
    enemyProps.clear();
    quests.clear();
    dialogs.clear();
    portals[0].reset();
    portals[1].reset();
    lastFile.clear();
}

void WorldState::Swap(WorldState& other) noexcept {
    locations.swap(other.locations);
    loaded.swap(other.loaded);
    std::swap(currentLoaded, other.currentLoaded);
    available.swap(other.available);
    visited.swap(other.visited);
    enemyProps.swap(other.enemyProps);
    quests.swap(other.quests);
    dialogs.swap(other.dialogs);
    portals[0].swap(other.portals[0]);
    portals[1].swap(other.portals[1]);
    lastFile.swap(other.lastFile);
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
    lastFile.clear();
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

void WorldState::CopyEnemyPropsFrom(const std::vector<std::shared_ptr<EnemyProps>>& kept) {
    enemyProps.clear();
    for (const auto& props : kept)
        if (props) enemyProps.push_back(*props);
}

void WorldState::CopyEnemyPropsTo(EnemyScaling& scaling) const {
    std::vector<std::shared_ptr<EnemyProps>> kept;
    for (const EnemyProps& props : enemyProps) {
        auto at = std::lower_bound(kept.begin(), kept.end(), props.file,
                                   [](const std::shared_ptr<EnemyProps>& entry, const std::string& key) {
                                       return CompareNoCase(entry->file, key) < 0;
                                   });
        if (at != kept.end() && EqualNoCase((*at)->file, props.file)) continue;
        kept.insert(at, std::make_shared<EnemyProps>(props));
    }
    scaling.SetKept(std::move(kept));
}

void WorldState::CollectQuestStates(const QuestList& list) {
    quests.clear();
    for (int i = 0; i < list.Count(); ++i) {
        const Quest* quest = list.At(i);
        if (!quest || quest->name.empty()) continue;
        InsertByName(
            quests, QuestState{quest->name, quest->active, quest->taken, quest->complete, quest->failed, quest->glory});
    }
}

void WorldState::CollectDialogStates(const DialogList& list) {
    dialogs.clear();
    for (int i = 0; i < list.Count(); ++i) {
        const Dialog* dialog = list.At(i);
        if (!dialog || dialog->name.empty()) continue;
        InsertByName(dialogs, DialogState{dialog->name, dialog->deactivated, dialog->active, dialog->read});
    }
}

void WorldState::ApplyQuestStates(QuestList& list) const {
    for (int i = 0; i < list.Count(); ++i) {
        Quest* quest = list.At(i);
        const QuestState* state = quest ? FindByName(quests, quest->name) : nullptr;
        if (!state) continue;
        quest->active = state->active;
        quest->failed = state->failed;
        quest->glory = state->glory;
        // The tasks' own marks are not saved: a quest in glory has done every task, or the next item the hero
        // takes would weigh its tasks undone and put it out of glory while he still carries what it asks for.
        for (QuestTask& task : quest->tasks) task.done = state->glory;
        quest->SetTaken(state->taken, false);
        quest->SetComplete(state->complete, false);
    }
}

void WorldState::ApplyDialogStates(DialogList& list) const {
    for (int i = 0; i < list.Count(); ++i) {
        Dialog* dialog = list.At(i);
        const DialogState* state = dialog ? FindByName(dialogs, dialog->name) : nullptr;
        if (!state) continue;
        dialog->deactivated = state->deactivated;
        dialog->active = state->active;
        dialog->SetRead(state->read);
    }
}

void WorldState::SetPortal(int which, const GameManager::PortalRecord* record) {
    if (which < 0 || which > 1) return;
    portals[which] = record ? std::make_unique<GameManager::PortalRecord>(*record) : nullptr;
}

std::string WorldState::WriteText() {
    // Room for the whole text at once, so that it is not copied as it grows: a placed object's record takes a
    // line or two, a game object's a dozen lines of numbers or more.
    size_t room = 4096;
    for (const auto& state : locations) room += state->staticRecords.size() * 64 + state->dynamicRecords.size() * 384;
    std::string out;
    out.reserve(room);
    for (const auto& state : locations) {
        if (!state->corpsesRemoved && LoadedIndex(state->name.c_str()) == 0) state->RemoveCorpses();
        out += "(trn ";
        AppendText(out, state->name);
        out += '\n';
        state->Write(out, 1);
        out += ")\n";
    }
    if (!loaded.empty()) {
        out += "(loaded\n";
        for (size_t i = 0; i < loaded.size(); ++i) {
            out += static_cast<int>(i) == currentLoaded ? " (+ " : " (- ";
            AppendText(out, loaded[i]);
            out += ")\n";
        }
        out += ")\n";
    }
    if (!available.empty()) {
        out += "(trnsAv\n";
        for (const auto& entry : available) {
            out += " (av ";
            AppendText(out, entry.file);
            out += ' ';
            AppendText(out, entry.name);
            out += ' ';
            AppendText(out, entry.bio);
            out += ")\n";
        }
        out += ")\n";
    }
    if (!visited.empty()) {
        out += "(trnsVis\n";
        for (const auto& entry : visited) {
            out += " (vis ";
            AppendText(out, entry.file);
            out += ' ';
            AppendText(out, entry.name);
            out += ' ';
            AppendParconInt(out, entry.value);
            out += ")\n";
        }
        out += ")\n";
    }
    if (!enemyProps.empty()) {
        out += "(enemyProp\n";
        for (const EnemyProps& props : enemyProps) {
            out += " (ep\n";
            if (!props.file.empty()) {
                out += "  (file ";
                AppendText(out, props.file);
                out += ")\n";
            }
            out += props.once ? "  (once 1)\n" : "  (once 0)\n";
            out += "  (hp ";
            AppendParconFixed(out, props.hp, 1);
            out += ")\n  (dam ";
            AppendParconFixed(out, props.damMin, 1);
            out += ' ';
            AppendParconFixed(out, props.damMax, 1);
            out += ")\n  (fight ";
            AppendParconFixed(out, props.fight, 0);
            out += ")\n";
            const char* energy = EnergyNameOfTag(props.energy);
            if (energy && *energy) {
                out += "  (en ";
                out += energy;
                out += ")\n";
            }
            out += "  (enDamInc ";
            AppendParconFixed(out, props.enDamInc, 2);
            out += ")\n )\n";
        }
        out += ")\n";
    }
    if (!quests.empty()) {
        out += "(quests\n";
        for (const QuestState& state : quests) {
            out += " (q ";
            AppendText(out, state.name);
            AppendFlags(out, {state.active, state.taken, state.complete, state.failed, state.glory});
            out += ")\n";
        }
        out += ")\n";
    }
    if (!dialogs.empty()) {
        out += "(dialogs\n";
        for (const DialogState& state : dialogs) {
            out += " (d ";
            AppendText(out, state.name);
            AppendFlags(out, {state.deactivated, state.active, state.read});
            out += ")\n";
        }
        out += ")\n";
    }
    if (portals[0]) WritePortal(out, "portal0", *portals[0]);
    if (portals[1]) WritePortal(out, "portal1", *portals[1]);
    return out;
}

bool WorldState::Write(const char* path) {
    const std::string text = WriteText();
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
    lastFile = path;
    return true;
}

bool WorldState::Read(const char* path, const Check& check) {
    if (!path || !*path) return false;
    if (!lastFile.empty() && EqualNoCase(lastFile, path)) {
        // The state in memory is that file's; it still has to pass the check.
        std::string why;
        if (!check || check(*this, &why)) return true;
        appLog->Printf("The saved game \"%s\" is not loaded: %s\n", path, why.c_str());
        return false;
    }
    std::string text;
    if (!LoadTextFile(path, &text, kMaxSaveBytes)) {
        appLog->Printf("The saved game \"%s\" cannot be read\n", path);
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
    // The text is read where it stands; nothing else opens (an include in a save is no file of it).
    Parcon parcon([&text, &fileName](const char* opened) -> std::unique_ptr<DataStream> {
        if (!opened || fileName != opened || text.size() > static_cast<size_t>(INT_MAX)) return nullptr;
        auto stream = std::make_unique<FileStream>();
        stream->OpenMemory(text.data(), static_cast<int>(text.size()));
        return stream;
    });
    WorldState fresh;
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
        fresh.ReadTree(parcon.root);
    } catch (const Exception& failure) {
        // The quit signal and exhausted memory end the program as anywhere else; a file cut short or
        // lacking a value only fails this load.
        if ((failure.code == kErrorPlain && !failure.message[0]) || failure.code == kErrorOutOfMemory) throw;
        if (error) *error = failure.message;
        return false;
    }
    std::string why;
    if (check && !check(fresh, &why)) {
        if (error) *error = why;
        return false;
    }
    fresh.lastFile = fileName;
    Swap(fresh);
    return true;
}

void WorldState::ReadTree(const ParconList* root) {
    static constexpr ParconKey<WorldState> kKeys[] = {
        {"trn",
         [](WorldState& world, ParconCursor& list) {
             auto state = std::make_unique<LocationState>();
             state->Read(list);
             world.AddLocation(std::move(state));
         }},
        {"loaded",
         [](WorldState& world, ParconCursor& list) {
             while (list.Next()) {
                 if (!list.IsList()) continue;
                 ParconCursor item(list.GetList());
                 const char* sign = item.ListName();
                 const bool current = sign && std::strcmp(sign, "+") == 0;
                 world.AddLoaded(ParconTextAsReadBack(item.NextString(true, "")).c_str(), current);
             }
         }},
        {"trnsAv",
         [](WorldState& world, ParconCursor& list) {
             ReadEntries(list, "av", [&](ParconCursor& item) {
                 std::string file = item.NextString(true, "");
                 std::string entryName = item.NextString(true, "");
                 world.available.push_back({std::move(entryName), std::move(file), item.NextString(true, "")});
             });
         }},
        {"trnsVis",
         [](WorldState& world, ParconCursor& list) {
             ReadEntries(list, "vis", [&](ParconCursor& item) {
                 std::string file = item.NextString(true, "");
                 std::string entryName = item.NextString(true, "");
                 world.visited.push_back({std::move(entryName), std::move(file), item.NextInt(true, 0)});
             });
         }},
        {"enemyProp",
         [](WorldState& world, ParconCursor& list) {
             ReadEntries(list, "ep", [&](ParconCursor& item) {
                 EnemyProps props;
                 if (ReadEnemyProps(item, props)) world.enemyProps.push_back(std::move(props));
             });
         }},
        {"quests",
         [](WorldState& world, ParconCursor& list) {
             ReadFlaggedEntries<5>(list, "q", world.quests, [](std::string name, const bool* f) {
                 return QuestState{std::move(name), f[0], f[1], f[2], f[3], f[4]};
             });
         }},
        {"dialogs",
         [](WorldState& world, ParconCursor& list) {
             ReadFlaggedEntries<3>(list, "d", world.dialogs, [](std::string name, const bool* f) {
                 return DialogState{std::move(name), f[0], f[1], f[2]};
             });
         }},
        {"portal0", [](WorldState& world, ParconCursor& list) { ReadPortal(list, world.portals[0]); }},
        {"portal1", [](WorldState& world, ParconCursor& list) { ReadPortal(list, world.portals[1]); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    ParconCursor top(root);
    while (top.Next()) {
        if (!top.IsList()) continue;
        ParconCursor list(top.GetList());
        const char* key = list.ListName();
        if (key) ReadParconKey(kKeys, *this, key, list);
    }
}
