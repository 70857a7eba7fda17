/*
 * Keeps the dialogs loaded from Parcon files and decides which of them can be offered. Visits and
 * quest changes move the active and deactivated flags, CollectFor filters by them, and ShowText
 * opens a dialog and marks it read. Saves carry the flags under the dialog's name. RestoreSaved
 * only touches dialogs already in the list, so they must be loaded before it runs.
 */
#include "gameflow/Dialogs.h"

#include <cstring>

#include "base/CaseFold.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "foundation/Paths.h"
#include "gameflow/SavedLists.h"
#include "gameflow/Talk.h"
#include "gameflow/WorldStateSections.h"
#include "gui_game/GuiQuestLists.h"

DialogList dialogs;

void Dialog::Load(const char* file, const Parcon::FileOpener& opener) {
    // Copying first keeps the path valid even when file points into a string of this dialog that
    // is overwritten below.
    const std::string path = file ? file : "";
    title.clear(), from.clear(), whereActive.clear(), whereDeactive.clear(), whereDo.clear(), txt.clear();
    quest.clear();
    item.reset();
    deactivated = active = read = false;
    name = path;
    const std::unique_ptr<Parcon> parcon = opener ? std::make_unique<Parcon>(opener) : std::make_unique<Parcon>();
    parcon->Parse(path.c_str(), true);
    ParconCursor items(parcon->root);
    while (items.Next()) {
        ParconCursor values(items.GetList());
        const char* key = values.ListName();
        if (!key) continue;
        const std::string_view k = key;
        // The text keys share one reading step: the chain picks the field to fill, and null leaves
        // the key to the branches below. A key known to neither is ignored.
        std::string* text = k == "title"           ? &title
                            : k == "from"          ? &from
                            : k == "whereActive"   ? &whereActive
                            : k == "whereDeactive" ? &whereDeactive
                            : k == "whereDo"       ? &whereDo
                            : k == "txt"           ? &txt
                            : k == "quest"         ? &quest
                                                   : nullptr;
        if (text) {
            *text = values.NextString(true, "");
        } else if (k == "active") {
            active = values.NextInt(true, 0) != 0;
        } else if (k == "showOnList") {
            showOnList = values.NextInt(true, 0) != 0;
        } else if (k == "item") {
            item = std::make_unique<RewardItemSpec>();
            item->Load(values);
        }
    }
}

// Without a file the dialog reads its own name again. Load clears the flags, so a reloaded dialog
// is unread, and active only if its file says so.
void Dialog::Reload(const char* file, const Parcon::FileOpener& opener) {
    const std::string path = file ? file : name;
    Load(path.c_str(), opener);
}

bool Dialog::QuestAllows() const {
    if (quest.empty()) return true;
    const Quest* bound = quests.Find(quest.c_str());
    return !bound || (bound->active && bound->taken && !bound->complete);
}

void Dialog::SetRead(bool flag) {
    read = flag;
    // Taking the mark back leaves the speaker on the list.
    if (!flag || !showOnList || from.empty()) return;
    if (GuiDialogFromList* list = TasksWindowSpeakers()) list->AddSpeakerOnce(from.c_str());
}

Dialog* DialogList::Load(const char* file, bool reload, const Parcon::FileOpener& opener) {
    if (reload) {
        // Null makes Reload use the stored name. A name not found falls through and is appended as
        // a new dialog.
        if (Dialog* known = Find(file)) {
            known->Reload(nullptr, opener);
            return known;
        }
    }
    auto dialog = std::make_unique<Dialog>();
    // Loaded before it joins the list, so an error thrown by Load leaves the list as it was.
    dialog->Load(file, opener);
    list.push_back(std::move(dialog));
    // The dialog has its own allocation, so this pointer survives later growth of the list.
    return list.back().get();
}

void DialogList::AddDialogs(const char* pattern) {
    if (!pattern) return;
    std::vector<std::string> files;
    // Falling back to the pattern itself means a missing plain file ends in Load's error instead
    // of passing unnoticed.
    if (ListFiles(pattern, ~uint32_t{kFileAttributeDirectory}, &files) == 0) files.emplace_back(pattern);
    for (const std::string& file : files) Load(file.c_str(), false);
}

int DialogList::CollectFor(const char* speaker, const char* location, std::vector<int32_t>* readList,
                           std::vector<int32_t>* unreadList) const {
    if (!speaker) return 0;
    int count = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const Dialog& dialog = *list[i];
        if (!dialog.active || dialog.deactivated || dialog.from.empty() || !EqualNoCase(dialog.from, speaker)) continue;
        if (location && !dialog.whereDo.empty() && !EqualNoCase(dialog.whereDo, location)) continue;
        if (!dialog.QuestAllows()) continue;
        std::vector<int32_t>* to = dialog.read ? readList : unreadList;
        // A caller may pass null for a list it does not want; those dialogs are then left out of
        // the count too.
        if (!to) continue;
        // The results are indexes into list, so they go stale once entries are removed or
        // reordered.
        to->push_back(static_cast<int32_t>(i));
        ++count;
    }
    return count;
}

void DialogList::OnVisit(const char* location) {
    if (!location) return;
    for (auto& dialog : list) {
        if (dialog->read || dialog->deactivated) continue;
        if (!dialog->active && !dialog->whereActive.empty() && EqualNoCase(dialog->whereActive, location))
            dialog->active = true;
        // Tested after the activation, so a dialog with the same place for both becomes active and
        // withdrawn in one visit. An inactive dialog cannot be withdrawn by a visit.
        if (dialog->active && !dialog->whereDeactive.empty() && EqualNoCase(dialog->whereDeactive, location))
            dialog->deactivated = true;
    }
}

void DialogList::OnQuestChanged(const Quest* changed) {
    // Dialogs without a quest hold an empty string, so an unnamed quest would match all of them.
    if (!changed || changed->name.empty()) return;
    for (auto& dialog : list)
        if (EqualNoCase(dialog->quest, changed->name))
            dialog->deactivated = changed->complete || changed->failed || changed->glory;
}

bool DialogList::ShowText(Dialog* dialog, Actor* speaker, Actor* initiator) {
    if (!dialog || dialog->from.empty()) return false;
    GuiWindow* window = ShowTalkWindow(dialog->from, dialog->title, dialog->txt);
    // With no window the dialog stays unread, so its reward is still to be had at a later reading.
    if (!window) return true;
    std::unique_ptr<RewardItemSpec> reward;
    // Must come before SetRead, since the reward depends on the dialog still being unread. It is a
    // copy, so the dialog keeps its own.
    if (!dialog->read && initiator && dialog->item) reward = std::make_unique<RewardItemSpec>(*dialog->item);
    dialog->SetRead(true);
    if (speaker) CloseIntoConversation(window, speaker, initiator, std::move(reward));
    return true;
}

void DialogList::ResetStates() {
    // This also clears active on dialogs whose file starts them active; ReloadAll brings that
    // value back.
    for (auto& dialog : list) dialog->deactivated = dialog->active = dialog->read = false;
}

void DialogList::ReloadAll() {
    for (auto& dialog : list) dialog->Reload();
}

std::vector<DialogList::SavedState> DialogList::SavedStates() const {
    std::vector<SavedState> states;
    for (const auto& dialog : list) {
        if (!dialog || dialog->name.empty()) continue;
        InsertByName(states, SavedState{dialog->name, dialog->deactivated, dialog->active, dialog->read});
    }
    return states;
}

void DialogList::WriteSaved(ParconWriter& writer, std::vector<SavedState>* kept) const {
    const std::vector<SavedState> states = SavedStates();
    // Leaves before Begin, so no empty section is written.
    if (states.empty()) return;
    writer.Begin("dialogs", true);
    for (const SavedState& state : states) {
        writer.Begin("d");
        writer.Text(state.name);
        // The order must match the one ReadSaved assigns. A dialog that is active and read gives 0
        // 1 1.
        for (bool flag : {state.deactivated, state.active, state.read}) writer.Word(flag ? "1" : "0");
        writer.End();
        if (kept) {
            SavedState read = state;
            // The name is stored as a reader will see it, so kept can be compared with a section
            // read later.
            read.name = ParconTextAsReadBack(state.name.c_str());
            InsertByName(*kept, std::move(read));
        }
    }
    writer.End();
}

std::vector<DialogList::SavedState> DialogList::ReadSaved(ParconCursor& list) {
    return ReadFlaggedEntries<3, SavedState>(list, "d", [](std::string name, const bool* f) {
        return SavedState{std::move(name), f[0], f[1], f[2]};
    });
}

void DialogList::RestoreSaved(const std::vector<SavedState>& states) {
    for (const auto& dialog : list) {
        const SavedState* state = dialog ? FindByName(states, dialog->name) : nullptr;
        if (!state) continue;
        dialog->deactivated = state->deactivated;
        dialog->active = state->active;
        // Goes through SetRead rather than the field, so the speaker also returns to the window's
        // list.
        dialog->SetRead(state->read);
    }
}

namespace {

using DialogStates = std::vector<DialogList::SavedState>;

void WriteDialogSection(ParconWriter& writer, std::unique_ptr<StagedSection>* kept) {
    dialogs.WriteSaved(writer, kept ? &StageValue<DialogStates>(*kept) : nullptr);
}

// The later of the lists given twice.
void ReadDialogSection(std::unique_ptr<StagedSection>& staged, ParconCursor& list) {
    StageValue<DialogStates>(staged) = DialogList::ReadSaved(list);
}

void RestoreDialogSection(const StagedSection* staged) { dialogs.RestoreSaved(StagedOrEmpty<DialogStates>(staged)); }

}  // namespace

void RegisterDialogSection() {
    static constexpr SaveSectionKind kKinds[] = {
        {"dialogs", 50, 50, WriteDialogSection, ReadDialogSection, RestoreDialogSection},
    };
    RegisterSaveSections(kKinds);
}
