// Quest and dialog files over arbitrary bytes: the same text loaded as a quest and as a dialog, then the
// talk's work on them: topics collected for their speaker at their places, visits, the quest's changes
// heard by the dialog, the texts shown (without a "text_view" window file the manager opens none), the
// talk lists of the window "tasks" and of the speaker's list windows filled and chosen from, and the
// available locations (names, files and bios drawn from the same bytes, duplicates in any case) grouped
// for the teleport menus. A key without its value is the engine exception; anything else is a fault.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/CaseFold.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "gameflow/Dialogs.h"
#include "gameflow/GameManager.h"
#include "gameflow/Quests.h"
#include "gameflow/Talk.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiGameKinds.h"
#include "gui_game/GuiQuestLists.h"

namespace {

std::map<std::string, std::string> files;

// The windows the talk lists live in, as a game's GUI files give them.
constexpr const char* kWindows[][2] = {
    {"tasks",
     "(screenSize 64 64) (size 64 64)"
     "(field TASK_LIST (name tasks) (pos 0 30) (size 64 30) (memoTmp (size 60 10) (imgIn (size 8 8))))"
     "(field DIALOG_FROM_LIST (name dialogs) (pos 0 64) (size 64 30) (memoTmp (size 60 10)))"},
    {"quests_list",
     "(screenSize 64 64) (size 64 64)"
     "(field TASK_LIST (name list) (pos 0 64) (size 64 64) (memoTmp (size 60 10)))"},
    {"dialogs_list",
     "(screenSize 64 64) (size 64 64)"
     "(field DIALOG_LIST (name list) (pos 0 64) (size 64 64) (memoTmp (size 60 10)))"},
};

void MakeWindows() {
    RegisterGuiGameKinds();
    for (const auto& [name, text] : kWindows) {
        files["window"] = text;
        Parcon parcon(MemoryFileOpener(&files));
        parcon.Parse("window", true);
        auto* window = new GuiWindow();
        window->Load(ParconCursor(parcon.root));
        window->SetName(name);
        gui.RegisterWindow(window, false);
    }
}

// Every line of the window's list chosen in turn (a choice may hide and refill the list).
void ChooseAll(const char* windowName, const char* listName) {
    for (int i = 0; i < 8; ++i) {
        auto* list = dynamic_cast<GuiList*>(gui.FindObject(windowName, listName, kGuiKindList));
        if (!list || i >= list->Count()) return;
        list->ActivateEntry(i);
        if (GuiWindow* view = gui.FindWindow("text_view")) gui.ShowWindow(view, false);
    }
}

// Available locations from the bytes: each line "name file", the name's text before "_" its bio.
void OfferFrom(const std::string& text) {
    game.Travel().ClearAvailable();
    size_t at = 0;
    for (int n = 0; n < 32 && at < text.size(); ++n) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t space = line.find(' ');
        const std::string name = line.substr(0, space);
        const std::string file = space == std::string::npos ? name : line.substr(space + 1);
        const size_t cut = name.find('_');
        game.Travel().AddAvailable(name.c_str(), file.c_str(),
                                   cut == std::string::npos ? nullptr : name.substr(0, cut).c_str());
    }
    std::vector<BioGroup> groups;
    std::vector<TeleportDestination> loose;
    game.Travel().ListAvailableByBio(&groups, &loose, text.size() > 4 ? text.substr(0, 4).c_str() : nullptr);
    size_t listed = loose.size();
    for (size_t i = 0; i < groups.size(); ++i) {
        listed += groups[i].entries.size();
        if (groups[i].entries.empty() || (i > 0 && CompareNoCase(groups[i - 1].name, groups[i].name) >= 0))
            __builtin_trap();
    }
    if (listed > game.Travel().Available().size()) __builtin_trap();
    if (!game.Travel().Available().empty())
        game.Travel().RenameAvailable(game.Travel().Available().front().name.c_str(), text.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    files["def"] = std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    const Parcon::FileOpener opener = MemoryFileOpener(&files);
    quests.Clear();
    dialogs.Clear();
    gui.Clear();
    if (data[0] & 32) MakeWindows();
    try {
        quests.Add("def", opener);
    } catch (const Exception&) {}
    try {
        dialogs.Load("def", false, opener);
        dialogs.Load("DEF", true, opener);
    } catch (const Exception&) {}
    const uint8_t flags = data[0];
    for (int i = 0; i < quests.Count(); ++i) {
        Quest& quest = *quests.At(i);
        quest.active = quest.active || (flags & 1);
        quest.taken = (flags & 2) != 0;
        quest.glory = (flags & 4) != 0;
        quests.OnVisit(quest.whereActive.c_str());
        std::vector<int32_t> lists[3];
        quests.CollectFor(quest.from.c_str(), &lists[0], &lists[1], &lists[2]);
        quests.ShowText(&quest, nullptr, nullptr, flags % 3);
        quest.SetComplete((flags & 8) != 0, true);
        quest.TakeItems(nullptr);
    }
    for (int i = 0; i < dialogs.Count(); ++i) {
        Dialog& dialog = *dialogs.At(i);
        dialogs.OnVisit(dialog.whereActive.c_str());
        dialogs.OnVisit(dialog.whereDeactive.c_str());
        (void)dialog.QuestAllows();
        std::vector<int32_t> read, unread;
        dialogs.CollectFor(dialog.from.c_str(), (flags & 16) ? dialog.whereDo.c_str() : nullptr, &read, &unread);
        dialogs.ShowText(&dialog, nullptr, nullptr);
    }
    // The lists: a speaker's quests and dialogs shown and chosen, the speakers heard chosen.
    for (int i = 0; i < quests.Count(); ++i) {
        const std::string from = quests.At(i)->from;
        gui.ShowQuestList("quests_list", from.c_str(), nullptr, nullptr);
        ChooseAll("quests_list", "list");
        gui.ShowWindowByName("quests_list", false);
        gui.ShowDialogList("dialogs_list", from.c_str(), nullptr, nullptr);
        ChooseAll("dialogs_list", "list");
        gui.ShowWindowByName("dialogs_list", false);
    }
    ChooseAll("tasks", "tasks");
    ChooseAll("tasks", "dialogs");
    ClearTasksWindow();
    OfferFrom(files["def"]);
    quests.ResetStates();
    dialogs.ResetStates();
    return 0;
}
