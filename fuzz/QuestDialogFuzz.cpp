// Quest and dialog files over arbitrary bytes: the same text loaded as a quest and as a dialog, then the
// talk's work on them: topics collected for their speaker at their places, visits, the quest's changes
// heard by the dialog, the texts shown (without a "text_view" window file the manager opens none). A key
// without its value is the engine exception; anything else is a fault.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "gameflow/Dialogs.h"
#include "gameflow/Quests.h"
#include "gui/GuiManager.h"

namespace {

std::map<std::string, std::string> files;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    files["def"] = std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    const Parcon::FileOpener opener = MemoryFileOpener(&files);
    quests.Clear();
    dialogs.Clear();
    gui.Clear();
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
    quests.ResetStates();
    dialogs.ResetStates();
    return 0;
}
