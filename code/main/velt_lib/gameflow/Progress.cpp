// The game's progress: the game locations the player has entered, the share of them and the experience their
// enemies were worth (enemies and items grow with them), and the quests of the location being played, watched
// for kills and for items the hero takes or gives up.

#include "gameflow/Progress.h"

#include <algorithm>
#include <cstring>

#include "base/CaseFold.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "gameflow/Dialogs.h"
#include "gameflow/GameManager.h"
#include "gameflow/Quests.h"
#include "gameflow/SavedLists.h"
#include "gameflow/Talk.h"
#include "gameflow/WorldStateSections.h"
#include "gui_game/GuiQuestLists.h"
#include "location/Location.h"
#include "objects/GoList.h"

namespace {

// The part of a location file after its last backslash (or slash): what "gameLocations" lists.
const char* BaseName(const char* file) {
    const char* base = file;
    for (const char* p = file; *p; ++p)
        if (*p == '\\' || *p == '/') base = p + 1;
    return base;
}

bool NameBefore(const std::string& a, const char* b) { return CompareNoCase(a, b) < 0; }

void RefreshTalkTopicsHere() {
    if (CurrentLocation() && CurrentLocation()->Objects()) CurrentLocation()->Objects()->RefreshTalkTopics();
}

// The five state bytes, to tell whether a quest changed.
unsigned StateOf(const Quest& quest) {
    return (quest.active ? 1u : 0u) | (quest.taken ? 2u : 0u) | (quest.complete ? 4u : 0u) | (quest.failed ? 8u : 0u) |
           (quest.glory ? 16u : 0u);
}

}  // namespace

void LogSavedEntryLeftOut(const char* entryKey, const std::string& name, const char* why) {
    if (appLog) appLog->Printf("The saved entry (%s \"%s\") is left out: %s\n", entryKey, name.c_str(), why);
}

void Progress::ReadConfig(const ParconList* root) {
    ParconCursor items(root);
    while (items.Next()) {
        ParconCursor values(items.GetList());
        const char* key = values.ListName();
        if (!key || std::strcmp(key, "gameLocations") != 0) continue;
        while (values.HasNextValue()) {
            const char* name = values.NextString(false, "");
            auto at = std::lower_bound(gameLocations.begin(), gameLocations.end(), name, NameBefore);
            if (*name && (at == gameLocations.end() || !EqualNoCase(*at, name))) gameLocations.insert(at, name);
        }
    }
}

bool Progress::IsGameLocation(const char* file) const {
    if (!file) return false;
    const char* base = BaseName(file);
    auto at = std::lower_bound(gameLocations.begin(), gameLocations.end(), base, NameBefore);
    return at != gameLocations.end() && EqualNoCase(*at, base);
}

void Progress::CountVisitedFraction() {
    const size_t count = gameLocations.size();
    visitedFraction =
        count < 2 ? 0.0f : std::clamp(static_cast<float>(visited.size()) / static_cast<float>(count - 1), 0.0f, 1.0f);
}

int32_t Progress::VisitedValueSum() const {
    int64_t sum = 0;
    for (const VisitedEntry& entry : visited) sum += entry.value;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

void Progress::AddVisited(const char* name, const char* file, int32_t value) {
    HearOfVisit(name);
    RecordVisited(name, file, value);
}

void Progress::HearOfVisit(const char* name) {
    watchedQuests.clear();
    VisitForTalk(name, &watchedQuests);
}

void Progress::RecordVisited(const char* name, const char* file, int32_t value) {
    if (!name || !IsGameLocation(file)) {
        CountVisitedFraction();
        return;
    }
    auto at = std::lower_bound(visited.begin(), visited.end(), name, [](const VisitedEntry& entry, const char* key) {
        return CompareNoCase(entry.name, key) < 0;
    });
    if (at != visited.end() && EqualNoCase(at->name, name)) return;
    visited.insert(at, VisitedEntry{name, file, value});
    CountVisitedFraction();
}

void Progress::RenameVisited(const char* oldName, const char* newName, const char* file) {
    int32_t value = 0;
    if (oldName) {
        auto at = std::find_if(visited.begin(), visited.end(),
                               [&](const VisitedEntry& entry) { return EqualNoCase(entry.name, oldName); });
        if (at == visited.end()) return;
        value = at->value;
        visited.erase(at);
    }
    AddVisited(newName, file, value);
}

void Progress::ClearVisited() {
    quests.ResetStates();
    dialogs.ResetStates();
    RefreshTalkTopicsHere();
    watchedQuests.clear();
    visited.clear();
    CountVisitedFraction();
}

void Progress::Forget() {
    visited.clear();
    watchedQuests.clear();
    CountVisitedFraction();
}

void Progress::OnObjectKilled(GameObject* victim) {
    if (!CurrentLocation()) return;
    const char* here = CurrentLocation()->GetName();
    bool changed = false;
    // A handler a quest calls may refill the list (a quest activated): the quests of the kill are those
    // watched when it happened.
    const std::vector<int32_t> watched = watchedQuests;
    for (const int32_t index : watched) {
        Quest* quest = quests.At(index);
        // A quest to be done in another location does not count the kills here.
        if (!quest || (!quest->whereDo.empty() && !EqualNoCase(quest->whereDo, here ? here : ""))) continue;
        const unsigned before = StateOf(*quest);
        if (quest->OnKill(victim)) {
            std::erase(watchedQuests, index);
            // Settled by the kill: its line on the task list shows the done colour.
            if (GuiTaskList* list = TasksWindowQuests()) list->MarkQuest(quest, true);
        }
        if (StateOf(*quest) == before) continue;
        dialogs.OnQuestChanged(quest);
        changed = true;
    }
    if (changed) RefreshTalkTopicsHere();
}

void Progress::OnItemTaken(const char* item) {
    bool changed = false;
    const std::vector<int32_t> watched = watchedQuests;
    for (const int32_t index : watched) {
        Quest* quest = quests.At(index);
        if (!quest) continue;
        const unsigned before = StateOf(*quest);
        quest->OnItem(item);
        if (StateOf(*quest) == before) continue;
        dialogs.OnQuestChanged(quest);
        changed = true;
    }
    if (changed) RefreshTalkTopicsHere();
}

void Progress::Write(ParconWriter& writer, std::vector<VisitedEntry>* kept) const {
    if (visited.empty()) return;
    writer.Begin("trnsVis", true);
    for (const VisitedEntry& entry : visited) {
        writer.Begin("vis");
        writer.Text(entry.file);
        writer.Text(entry.name);
        writer.Int(entry.value);
        writer.End();
        if (kept)
            kept->push_back(
                {ParconTextAsReadBack(entry.name.c_str()), ParconTextAsReadBack(entry.file.c_str()), entry.value});
    }
    writer.End();
}

std::vector<Progress::VisitedEntry> Progress::Read(ParconCursor& list) {
    std::vector<VisitedEntry> entries;
    ReadEntries(list, "vis", [&](ParconCursor& item) {
        std::string file = item.NextString(true, "");
        std::string entryName = item.NextString(true, "");
        entries.push_back({std::move(entryName), std::move(file), item.NextInt(true, 0)});
    });
    return entries;
}

void Progress::Restore(const std::vector<VisitedEntry>& entries) {
    ClearVisited();
    // The save's entries are taken as they stand, those of locations the configuration no longer counts as
    // game locations too: only a visit in play is weighed against that list.
    for (const VisitedEntry& entry : entries) {
        auto at = std::lower_bound(
            visited.begin(), visited.end(), entry.name,
            [](const VisitedEntry& held, const std::string& key) { return CompareNoCase(held.name, key) < 0; });
        if (at != visited.end() && EqualNoCase(at->name, entry.name)) continue;
        visited.insert(at, entry);
    }
    CountVisitedFraction();
}

namespace {

using VisitedEntries = std::vector<Progress::VisitedEntry>;

void WriteVisitedSection(ParconWriter& writer, std::unique_ptr<StagedSection>* kept) {
    game.Progress().Write(writer, kept ? &StageValue<VisitedEntries>(*kept) : nullptr);
}

void ReadVisitedSection(std::unique_ptr<StagedSection>& staged, ParconCursor& list) {
    AppendEntries(StageValue<VisitedEntries>(staged), Progress::Read(list));
}

void RestoreVisitedSection(const StagedSection* staged) {
    game.Progress().Restore(StagedOrEmpty<VisitedEntries>(staged));
}

}  // namespace

void RegisterProgressSection() {
    static constexpr SaveSectionKind kKinds[] = {
        {"trnsVis", 20, 20, WriteVisitedSection, ReadVisitedSection, RestoreVisitedSection},
    };
    RegisterSaveSections(kKinds);
}
