#include "gameflow/Quests.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "actors/Actor.h"
#include "base/CaseFold.h"
#include "foundation/Console.h"
#include "foundation/Local.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "foundation/Paths.h"
#include "gameflow/Dialogs.h"
#include "gameflow/GameManager.h"
#include "gameflow/SavedLists.h"
#include "gameflow/Talk.h"
#include "gameflow/WorldStateSections.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiQuestLists.h"
#include "item_types/ItemTypes.h"
#include "items/HiTech.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location_objects/DevArea.h"
#include "objects/GameObject.h"
#include "objects/GoList.h"
#include "script/ScriptHost.h"

QuestList quests;

namespace {

std::string ReadString(ParconCursor& values) { return values.NextString(true, ""); }
bool ReadFlag(ParconCursor& values) { return values.NextInt(true, 0) != 0; }

// A task or fail condition of a "task" or "fail" list; false for a keyword outside the four or a kill task
// whose kind names no object kind or that lacks its victim.
bool LoadTask(ParconCursor& values, QuestTask* task) {
    const char* keyword = values.NextString(true, "");
    static constexpr struct {
        const char* word;
        QuestTask::Kind kind;
    } kKinds[] = {{"BRING", QuestTask::kBring},
                  {"KILL", QuestTask::kKill},
                  {"KILL_ALL", QuestTask::kKillAll},
                  {"KILL_ANY", QuestTask::kKillAny}};
    const auto* row =
        std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& r) { return EqualNoCase(r.word, keyword); });
    if (row == std::end(kKinds) || !values.HasNextValue()) return false;
    task->kind = row->kind;
    if (task->kind == QuestTask::kBring) {
        task->name = values.NextString(false, "");
        return true;
    }
    task->kinds = KindBitFromName(values.NextString(false, ""));
    if (!task->kinds) return false;
    if (task->kind == QuestTask::kKill) {
        if (!values.HasNextValue()) return false;
        task->name = values.NextString(false, "");
    }
    if (values.HasNextValue()) task->area = values.NextString(false, "");
    return true;
}

}  // namespace

// ---- the reward ----

void RewardItemSpec::Load(ParconCursor& values) {
    static constexpr ParconKey<RewardItemSpec> kKeys[] = {
        {"type", [](RewardItemSpec& o, ParconCursor& c) { o.type = ItemTypeFromName(c.NextString(true, ""), false); }},
        {"maxFactor", [](RewardItemSpec& o, ParconCursor& c) { o.maxFactor = c.NextFloat(true, 0); }},
        {"progressMod", [](RewardItemSpec& o, ParconCursor& c) { o.progressMod = c.NextFloat(true, 0); }},
        {"progressDisp", [](RewardItemSpec& o, ParconCursor& c) { o.progressDisp = c.NextFloat(true, 0); }},
        {"file", [](RewardItemSpec& o, ParconCursor& c) { o.file = c.NextString(true, ""); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    while (values.Next()) {
        ParconCursor entry(values.GetList());
        ReadParconKey(kKeys, *this, entry.ListName(), entry);
    }
}

Item* RewardItemSpec::Generate(float progress, LocationView* where) const {
    // The dispersion is narrowed or widened for this item alone.
    const float range = itemGenerator.mainDispRange;
    itemGenerator.SetMainDispRange(range * progressDisp);
    Item* made = itemGenerator.Generate(progress + progressMod, where ? where : CurrentLocation(), maxFactor, type,
                                        file.empty() ? nullptr : file.c_str(), 0.0f, 1.0f);
    itemGenerator.SetMainDispRange(range);
    if (!made) return nullptr;
    made->SetDurability(made->MaxDurability());
    made->SetUnidentified(false);
    if (auto* hiTech = dynamic_cast<HiTech*>(made)) hiTech->SetCharges(hiTech->maxCharges);
    return made;
}

bool RewardItemSpec::GiveTo(Actor* actor) const {
    if (!actor) return false;
    // Made in the location of the actor it is given to, which may be another than the one played.
    Item* made = Generate(game.Progress().VisitedFraction(), actor->location);
    if (!made) return false;
    if (actor->location && actor->location->Objects()) actor->location->Objects()->Add(made, -1);
    const Vector3 at = actor->GetPosition();
    made->Place(at.x, at.y, at.z);
    actor->Errand().PickUpItem(made);
    return true;
}

// ---- a quest ----

void Quest::Load(const char* file, const Parcon::FileOpener& opener) {
    const std::string path = file ? file : "";
    title.clear(), from.clear(), whereActive.clear(), whereDo.clear();
    taskTxt.clear(), gloryTxt.clear(), failTxt.clear(), gloryMsg.clear();
    tasks.clear(), fails.clear();
    item.reset();
    active = taken = complete = failed = glory = false;
    name = path;
    const std::unique_ptr<Parcon> parcon = opener ? std::make_unique<Parcon>(opener) : std::make_unique<Parcon>();
    parcon->Parse(path.c_str(), true);
    ParconCursor items(parcon->root);
    while (items.Next()) {
        ParconCursor values(items.GetList());
        const char* key = values.ListName();
        if (!key) continue;
        const std::string_view k = key;
        if (k == "title")
            title = ReadString(values);
        else if (k == "from")
            from = ReadString(values);
        else if (k == "whereActive")
            whereActive = ReadString(values);
        else if (k == "whereDo")
            whereDo = ReadString(values);
        else if (k == "taskTxt")
            taskTxt = ReadString(values);
        else if (k == "gloryTxt")
            gloryTxt = ReadString(values);
        else if (k == "failTxt")
            failTxt = ReadString(values);
        else if (k == "gloryMsg")
            gloryMsg = ReadString(values);
        else if (k == "onGlory")
            onGlory.SetName(ReadString(values).c_str());
        else if (k == "onFail")
            onFail.SetName(ReadString(values).c_str());
        else if (k == "onComplete")
            onComplete = ReadString(values);
        else if (k == "active")
            active = ReadFlag(values);
        else if (k == "showOnList")
            showOnList = ReadFlag(values);
        else if (k == "task" || k == "fail") {
            QuestTask task;
            if (LoadTask(values, &task)) (k == "task" ? tasks : fails).push_back(std::move(task));
        } else if (k == "item") {
            item = std::make_unique<RewardItemSpec>();
            item->Load(values);
        }
    }
    // A file that read as nothing of a quest (a broken or wrong file) still takes its place in the list, so the
    // numbers of the quests after it stay; the log says which file it was.
    if (title.empty() && from.empty() && taskTxt.empty() && tasks.empty() && fails.empty() && appLog)
        appLog->Printf("Quest file \"%s\" holds no quest (no title, giver, text or task): it stays empty\n",
                       path.c_str());
}

void Quest::Reload(const char* file, const Parcon::FileOpener& opener) {
    const std::string path = file ? file : name;
    Load(path.c_str(), opener);
}

void Quest::Reset() {
    for (QuestTask& task : tasks) task.done = false;
    for (QuestTask& task : fails) task.done = false;
    active = taken = complete = failed = glory = false;
}

namespace {

void RefreshAfterChange(const Quest& quest) {
    dialogs.OnQuestChanged(&quest);
    if (CurrentLocation() && CurrentLocation()->Objects()) CurrentLocation()->Objects()->RefreshTalkTopics();
}

}  // namespace

void Quest::SetTaken(bool flag, bool refresh) {
    taken = flag;
    if (showOnList) {
        if (GuiTaskList* list = TasksWindowQuests()) {
            if (!flag)
                list->RemoveQuest(this);
            else if (!list->FindQuest(this))
                AddTaskLine(*list, *this, true);
        }
    }
    if (refresh) RefreshAfterChange(*this);
}

void Quest::SetComplete(bool flag, bool refresh) {
    complete = flag;
    if (GuiTaskList* list = TasksWindowQuests()) list->MarkQuest(this, flag);
    if (refresh) RefreshAfterChange(*this);
}

namespace {

constexpr uint32_t kKillKinds = 1u << QuestTask::kKill | 1u << QuestTask::kKillAll | 1u << QuestTask::kKillAny;

bool IsKillTask(const QuestTask& task) { return (1u << task.kind) & kKillKinds; }

// The area a task names in the current location; null when there is none of that name or it is no area.
const DevArea* TaskArea(const QuestTask& task) {
    return dynamic_cast<const DevArea*>(CurrentLocation()->DevObjects().FindByName(task.area.c_str()));
}

// Whether the death does the kill task. Without a current location nothing can be counted or found.
bool KillDoes(const QuestTask& task, const GameObject& victim) {
    if (!CurrentLocation() || !(victim.kind & task.kinds)) return false;
    const DevArea* area = task.area.empty() ? nullptr : TaskArea(task);
    if (!task.area.empty() && !area) return false;
    if (task.kind == QuestTask::kKillAll) {
        if (area) return area->CountObjects(task.kinds, 1) == 0;
        const GoList* objects = CurrentLocation()->Objects();
        return objects && objects->CountAlive(task.kinds, 1) == 0;
    }
    if (task.kind == QuestTask::kKill && !EqualNoCase(task.name, victim.name)) return false;
    return !area || area->ContainsObject(victim.id.Value());
}

// Weighs the undone kill tasks of the list; true when the list has kill tasks and every one is done.
bool KillsDone(std::vector<QuestTask>& list, const GameObject& victim) {
    bool any = false, all = true;
    for (QuestTask& task : list) {
        if (!IsKillTask(task)) continue;
        any = true;
        if (!task.done) task.done = KillDoes(task, victim);
        all = all && task.done;
    }
    return any && all;
}

bool AnyKillDone(std::vector<QuestTask>& list, const GameObject& victim) {
    bool any = false;
    for (QuestTask& task : list) {
        if (!IsKillTask(task)) continue;
        if (!task.done) task.done = KillDoes(task, victim);
        any = any || task.done;
    }
    return any;
}

// BRING: done while the hero carries an item of the task's name (equipped or in the pack).
void WeighBring(QuestTask& task, const char* item) {
    if (item && !EqualNoCase(task.name, item)) return;
    // The hero of the location being played: the actor its camera traces.
    auto* hero = CurrentLocation() ? dynamic_cast<Actor*>(CurrentLocation()->Camera().TracedActor()) : nullptr;
    task.done = hero && hero->Equipment().FindItemByName(task.name.c_str());
}

}  // namespace

bool Quest::OnKill(const GameObject* victim) {
    if (complete || failed || glory) return true;
    if (!victim) return false;
    if (KillsDone(tasks, *victim)) {
        Glory();
        glory = true;
        return true;
    }
    if (!AnyKillDone(fails, *victim)) return false;
    Fail();
    failed = true;
    return true;
}

bool Quest::OnItem(const char* item) {
    if (complete) return true;
    bool anyBring = false, allDone = true;
    for (QuestTask& task : tasks) {
        if (task.kind != QuestTask::kBring) continue;
        anyBring = true;
        WeighBring(task, item);
        allDone = allDone && task.done;
    }
    if (anyBring) {
        if (allDone) {
            if (!glory) Glory();
            glory = true;
            return true;
        }
        glory = false;
    }
    // Only a failure that items decide follows the items: one by a kill or by the script stays.
    bool anyBringFail = false, anyFail = false;
    for (QuestTask& task : fails) {
        if (task.kind == QuestTask::kBring) {
            anyBringFail = true;
            WeighBring(task, item);
        }
        anyFail = anyFail || task.done;
    }
    if (!anyBringFail) return failed;
    if (!anyFail) {
        failed = false;
        return false;
    }
    if (!failed) Fail();
    failed = true;
    return true;
}

bool Quest::TakeItems(Actor* actor) const {
    if (!actor) return false;
    bool any = false;
    for (const QuestTask& task : tasks) {
        if (task.kind != QuestTask::kBring) continue;
        while (actor->Equipment().RemoveItemByName(task.name.c_str())) any = true;
    }
    return any;
}

void Quest::Glory() const {
    constexpr uint32_t kGloryColour = 0xFFF5E0AA;
    if (!gloryMsg.empty() && locationHooks.hudText)
        if (const char* text = localTable.Get(gloryMsg.c_str(), true))
            locationHooks.hudText(text, -1.0f, kGloryColour, false, gloryMsg.c_str());
    onGlory.Call(nullptr, nullptr);
}

void Quest::Fail() const { onFail.Call(nullptr, nullptr); }

const std::string& Quest::Text(int index) const {
    static const std::string kNone;
    return index == 0 ? taskTxt : index == 1 ? gloryTxt : index == 2 ? failTxt : kNone;
}

// ---- the list ----

int32_t QuestList::Add(const char* file, const Parcon::FileOpener& opener) {
    auto quest = std::make_unique<Quest>();
    quest->Load(file, opener);
    list.push_back(std::move(quest));
    return static_cast<int32_t>(list.size()) - 1;
}

void QuestList::AddNumbered(const char* pattern, int first, int last) {
    if (!pattern) return;
    // The pattern comes from a script: it is handed one int, so it may ask for one and nothing else.
    constexpr size_t kMaxName = 255;
    const std::optional<std::string> kinds = PrintfConversionKinds(pattern);
    if (!kinds || kinds->size() > 1 || (kinds->size() == 1 && *kinds != "i") ||
        !PrintfWidthsBounded(pattern, kMaxName)) {
        if (console) console->Printf("AddQuest: a file name pattern takes one integer: %.60s", pattern);
        return;
    }
    for (int n = first; n <= last; ++n) {
        char file[kMaxName + 1];
        std::snprintf(file, sizeof file, pattern, n);
        Add(file);
        // A name without a number is one file; last may be the largest int.
        if (kinds->empty() || n == last) break;
    }
}

void QuestList::OnVisit(const char* location, std::vector<int32_t>* watched) {
    if (!location) return;
    for (size_t i = 0; i < list.size(); ++i) {
        Quest& quest = *list[i];
        if (quest.complete) continue;
        if (!quest.active)
            quest.active = quest.whereActive.empty() || EqualNoCase(quest.whereActive, location) ||
                           (!quest.whereDo.empty() && EqualNoCase(quest.whereDo, location));
        if (watched && quest.active) watched->push_back(static_cast<int32_t>(i));
    }
}

int QuestList::CollectFor(const char* speaker, std::vector<int32_t>* completeList, std::vector<int32_t>* runningList,
                          std::vector<int32_t>* offerList) const {
    if (!speaker) return 0;
    int count = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const Quest& quest = *list[i];
        if (!quest.active || !EqualNoCase(quest.from, speaker)) continue;
        std::vector<int32_t>* to = quest.complete                                 ? completeList
                                   : quest.taken && !quest.failed && !quest.glory ? runningList
                                                                                  : offerList;
        if (!to) continue;
        to->push_back(static_cast<int32_t>(i));
        ++count;
    }
    return count;
}

bool QuestList::ShowText(Quest* quest, Actor* speaker, Actor* initiator, int index) {
    if (!quest || index < 0 || index > 2 || quest->Text(index).empty()) return false;
    GuiWindow* window = ShowTalkWindow(quest->from, quest->title, quest->Text(index));
    if (!window) return true;
    std::unique_ptr<RewardItemSpec> reward;
    if (index == 1 && !quest->complete && initiator && quest->item)
        reward = std::make_unique<RewardItemSpec>(*quest->item);
    if (!quest->taken) quest->SetTaken(true, true);
    if (speaker) CloseIntoConversation(window, speaker, initiator, std::move(reward));
    return true;
}

void QuestList::ResetStates() {
    for (auto& quest : list) quest->Reset();
}

void QuestList::ReloadAll() {
    for (auto& quest : list) quest->Reload();
}

// ---- the talk windows ----

GuiWindow* ShowTalkWindow(const std::string& from, const std::string& title, const std::string& textFile) {
    // The title is copied first: the face's lookups may not disturb it.
    const char* found = title.empty() ? nullptr : localTable.Get(title.c_str(), true);
    const std::string caption = found ? found : "";
    const std::unique_ptr<GuiImage> face = MakeFacePicture(from.c_str());
    return gui.ShowMessageWindow("text_view", localTable.MakePath(textFile.c_str()).c_str(),
                                 found ? caption.c_str() : nullptr, face.get(), true);
}

namespace {

// What a conversation's window does when it closes; the actors are found again by id, as the window may
// outlive them (a location left, a death).
struct ConversationClose {
    Location* where = nullptr;
    GameObjectId speakerId, initiatorId;
    bool withInitiator = false;
    std::unique_ptr<RewardItemSpec> gift;

    static void Run(void* data) {
        auto* close = static_cast<ConversationClose*>(data);
        Location* where = close->where;
        if (!where || where != CurrentLocation() || !where->Objects()) return;
        const auto living = [where](GameObjectId id) {
            auto* actor = dynamic_cast<Actor*>(where->Objects()->Get(id));
            return actor && !actor->IsDead() ? actor : nullptr;
        };
        Actor* talker = living(close->speakerId);
        Actor* partner = close->withInitiator ? living(close->initiatorId) : nullptr;
        if (close->gift && partner) close->gift->GiveTo(partner);
        // The dead say nothing more, and nobody talks on to an initiator who died or went.
        if (close->withInitiator && !partner) return;
        ActorTalk::ContinueConversation(talker, partner);
    }
    static void Release(void* data) { delete static_cast<ConversationClose*>(data); }
};

}  // namespace

void CloseIntoConversation(GuiWindow* window, Actor* speaker, Actor* initiator,
                           std::unique_ptr<RewardItemSpec> reward) {
    if (!window || !speaker) return;
    auto close = std::make_unique<ConversationClose>();
    close->where = CurrentLocation();
    close->speakerId = speaker->id;
    close->withInitiator = initiator != nullptr;
    if (initiator) close->initiatorId = initiator->id;
    close->gift = std::move(reward);
    // In place of the callback the show gave: called once, at the window's next hide.
    window->ReplaceCloseCallback(ConversationClose::Run, close.release(), ConversationClose::Release);
}

const Quest* QuestList::QuestOfItem(const char* itemName) const {
    if (!itemName || !*itemName) return nullptr;
    for (int32_t i = 0; i < Count(); ++i) {
        const Quest* quest = At(i);
        if (!quest || !quest->active || quest->complete) continue;
        for (const QuestTask& task : quest->tasks)
            if (task.kind == QuestTask::kBring && EqualNoCase(task.name.c_str(), itemName)) return quest;
    }
    return nullptr;
}

std::string QuestList::TitleOf(const Quest& quest) {
    const char* title = quest.title.empty() ? nullptr : localTable.Get(quest.title.c_str(), true);
    return title && *title ? title : quest.name;
}

std::vector<QuestList::SavedState> QuestList::SavedStates() const {
    std::vector<SavedState> states;
    for (const auto& quest : list) {
        if (!quest || quest->name.empty()) continue;
        InsertByName(
            states, SavedState{quest->name, quest->active, quest->taken, quest->complete, quest->failed, quest->glory});
    }
    return states;
}

void QuestList::WriteSaved(ParconWriter& writer, std::vector<SavedState>* kept) const {
    const std::vector<SavedState> states = SavedStates();
    if (states.empty()) return;
    writer.Begin("quests", true);
    for (const SavedState& state : states) {
        writer.Begin("q");
        writer.Text(state.name);
        for (bool flag : {state.active, state.taken, state.complete, state.failed, state.glory})
            writer.Word(flag ? "1" : "0");
        writer.End();
        if (kept) {
            SavedState read = state;
            read.name = ParconTextAsReadBack(state.name.c_str());
            InsertByName(*kept, std::move(read));
        }
    }
    writer.End();
}

std::vector<QuestList::SavedState> QuestList::ReadSaved(ParconCursor& list) {
    return ReadFlaggedEntries<5, SavedState>(list, "q", [](std::string name, const bool* f) {
        return SavedState{std::move(name), f[0], f[1], f[2], f[3], f[4]};
    });
}

void QuestList::RestoreSaved(const std::vector<SavedState>& states) {
    // A saved quest the game does not have (its file gone) cannot come back: the log says so.
    for (const SavedState& state : states)
        if (std::none_of(list.begin(), list.end(),
                         [&state](const auto& quest) { return quest && EqualNoCase(quest->name, state.name); }))
            LogSavedEntryLeftOut("q", state.name, "the game has no such quest");
    for (const auto& quest : list) {
        const SavedState* state = quest ? FindByName(states, quest->name) : nullptr;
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

namespace {

using QuestStates = std::vector<QuestList::SavedState>;

void WriteQuestSection(ParconWriter& writer, std::unique_ptr<StagedSection>* kept) {
    quests.WriteSaved(writer, kept ? &StageValue<QuestStates>(*kept) : nullptr);
}

// The later of the lists given twice.
void ReadQuestSection(std::unique_ptr<StagedSection>& staged, ParconCursor& list) {
    StageValue<QuestStates>(staged) = QuestList::ReadSaved(list);
}

// The lists of the window "tasks" show the loaded game's quests and speakers only.
void RestoreQuestSection(const StagedSection* staged) {
    ClearTasksWindow();
    quests.RestoreSaved(StagedOrEmpty<QuestStates>(staged));
}

}  // namespace

void RegisterQuestSection() {
    static constexpr SaveSectionKind kKinds[] = {
        {"quests", 40, 40, WriteQuestSection, ReadQuestSection, RestoreQuestSection},
    };
    RegisterSaveSections(kKinds);
}
