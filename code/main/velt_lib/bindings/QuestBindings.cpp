#include "bindings/QuestBindings.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Local.h"
#include "gameflow/Dialogs.h"
#include "gameflow/GameManager.h"
#include "gameflow/Quests.h"
#include "gameflow/Talk.h"
#include "location/Location.h"
#include "lua4/Lua4.h"
#include "script/ScriptArgs.h"

namespace {

const char* StringArg(lua4::State* state, int index) {
    const char* text =
        index <= lua4::GetTop(state) && lua4::IsString(state, index) ? lua4::ToString(state, index) : nullptr;
    if (!text) ScriptArgError(state, index, nullptr);
    return text;
}

int OptionalInt(lua4::State* state, int index, int fallback) {
    const int top = lua4::GetTop(state);
    return index <= top && lua4::IsNumber(state, index) ? GetIntArg(state, index, top) : fallback;
}

// What changed is weighed again for the location the hero is in, as a visit: newly active quests are
// watched there. A location still loading is not visited yet: its enemies' worth counts as it is entered.
void RefreshForCurrentLocation() {
    if (game.Current())
        game.AddVisitedFrom(game.Current(), 0);
    else if (CurrentLocation())
        VisitForTalk(CurrentLocation()->GetName());
}

// AddQuest (pattern, [first], [last]).
int AddQuest(lua4::State* state) {
    const char* pattern = StringArg(state, 1);
    quests.AddNumbered(pattern, OptionalInt(state, 2, 0), OptionalInt(state, 3, 0));
    return 0;
}

int AddDialogs(lua4::State* state) {
    dialogs.AddDialogs(StringArg(state, 1));
    return 0;
}

template <class List>
int ListNames(lua4::State* state, const List& list) {
    lua4::NewTable(state);
    for (int i = 0; i < list.Count(); ++i) {
        lua4::PushString(state, list.At(i)->name.c_str());
        lua4::RawSetI(state, -2, i + 1);
    }
    return 1;
}

int ListQuests(lua4::State* state) { return ListNames(state, quests); }

// QuestState (name): a table of the quest's states, each 1 when set and left out otherwise (active, taken,
// glory, failed, complete); nothing for a name the list does not hold. The game's scripts follow a quest
// with it, across saved games as well.
int QuestState(lua4::State* state) {
    const Quest* quest = quests.Find(StringArg(state, 1));
    if (!quest) return 0;
    lua4::NewTable(state);
    const std::pair<const char*, bool> states[] = {{"active", quest->active},
                                                   {"taken", quest->taken},
                                                   {"glory", quest->glory},
                                                   {"failed", quest->failed},
                                                   {"complete", quest->complete}};
    for (const auto& [key, set] : states) {
        if (!set) continue;
        lua4::PushString(state, key);
        lua4::PushNumber(state, 1);
        lua4::SetTable(state, -3);
    }
    return 1;
}
int ListDialogs(lua4::State* state) { return ListNames(state, dialogs); }

// The quest functions change the named quest (when found) and leave the name as their result.
template <void (*Change)(Quest&)>
int ChangeQuest(lua4::State* state) {
    if (Quest* quest = quests.Find(StringArg(state, 1))) {
        Change(*quest);
        RefreshForCurrentLocation();
    }
    return 0;
}

void Reload(Quest& quest) { quest.Reload(); }
// A quest that was handed in and is opened again loses its done colour on the task list too.
void Activate(Quest& quest) {
    quest.active = true;
    quest.failed = quest.glory = false;
    quest.SetComplete(false, false);
}
void Glory(Quest& quest) {
    if (!quest.glory) quest.Glory();
    quest.active = quest.glory = true;
    quest.failed = false;
    quest.SetComplete(false, false);
}
void Fail(Quest& quest) {
    if (!quest.failed) quest.Fail();
    quest.active = quest.failed = true;
    quest.glory = false;
    quest.SetComplete(false, false);
}

template <void (*Change)(Dialog&)>
int ChangeDialog(lua4::State* state) {
    if (Dialog* dialog = dialogs.Find(StringArg(state, 1))) {
        Change(*dialog);
        RefreshForCurrentLocation();
    }
    return 0;
}

void Reload(Dialog& dialog) { dialog.Reload(); }
void Activate(Dialog& dialog) {
    dialog.active = true;
    dialog.read = false;
}

// A location list's name: the one given, else the file's name without folder and extension; at most 63
// characters.
std::string ListName(lua4::State* state, const char* file) {
    std::string name;
    if (lua4::IsString(state, 1)) {
        name = lua4::ToString(state, 1);
    } else {
        const std::string_view path = file;
        const size_t slash = path.find_last_of("\\/");
        name = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
        if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    }
    constexpr size_t kMaxName = 63;
    if (name.size() > kMaxName) name.resize(kMaxName);
    return name;
}

// AddTrnVisited (name or nil, file): the location counts as visited, worth nothing.
int AddTrnVisited(lua4::State* state) {
    const char* file = StringArg(state, 2);
    game.Progress().AddVisited(ListName(state, file).c_str(), file, 0);
    return 0;
}

int ClearTrnVisited(lua4::State*) {
    game.Progress().ClearVisited();
    return 0;
}

// AddTrnAvailable (name or nil, file): the teleports offer it; its bio is the name's text before the first
// "_" (none without one).
int AddTrnAvailable(lua4::State* state) {
    const char* file = StringArg(state, 2);
    const std::string name = ListName(state, file);
    const size_t cut = name.find('_');
    const std::string bio = cut == std::string::npos ? std::string() : name.substr(0, cut);
    game.Travel().AddAvailable(name.c_str(), file, cut == std::string::npos ? nullptr : bio.c_str());
    return 0;
}

int ClearTrnAvailable(lua4::State*) {
    game.Travel().ClearAvailable();
    return 0;
}

// A table of {name, nameVis} per entry, nameVis left out when the language has no "trnName." text for it.
template <class Entry>
int ListLocations(lua4::State* state, const std::vector<Entry>& entries) {
    lua4::NewTable(state);
    int position = 0;
    for (const Entry& entry : entries) {
        lua4::NewTable(state);
        lua4::PushString(state, "name");
        lua4::PushString(state, entry.name.c_str());
        lua4::SetTable(state, -3);
        const std::string key = "trnName." + entry.name;
        if (const char* shown = localTable.Get(key.c_str(), true)) {
            lua4::PushString(state, "nameVis");
            lua4::PushString(state, shown);
            lua4::SetTable(state, -3);
        }
        lua4::RawSetI(state, -2, ++position);
    }
    return 1;
}

int ListTrnVisited(lua4::State* state) { return ListLocations(state, game.Progress().Visited()); }
int ListTrnAvailable(lua4::State* state) { return ListLocations(state, game.Travel().Available()); }

const ScriptFunctionDef kQuestFunctions[] = {
    {"AddQuest", AddQuest},
    {"AddDialogs", AddDialogs},
    {"ListQuests", ListQuests},
    {"QuestState", QuestState},
    {"ListDialogs", ListDialogs},
    {"ReloadQuest", ChangeQuest<Reload>},
    {"ActivateQuest", ChangeQuest<Activate>},
    {"GloryQuest", ChangeQuest<Glory>},
    {"FailQuest", ChangeQuest<Fail>},
    {"ReloadDialog", ChangeDialog<Reload>},
    {"ActivateDialog", ChangeDialog<Activate>},
    {"AddTrnVisited", AddTrnVisited},
    {"ClearTrnVisited", ClearTrnVisited},
    {"ListTrnVisited", ListTrnVisited},
    {"AddTrnAvailable", AddTrnAvailable},
    {"ClearTrnAvailable", ClearTrnAvailable},
    {"ListTrnAvailable", ListTrnAvailable},
};

}  // namespace

std::span<const ScriptFunctionDef> QuestBindingFunctions() { return kQuestFunctions; }
