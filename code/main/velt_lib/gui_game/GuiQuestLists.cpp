/*
 * Fills and searches the quest, dialog and speaker lists, and turns the choice of a line into a
 * game hook call or a dialog window. A new line is built by AddTemplateLine, which hands a
 * finished memo to the list; the caller then takes the last entry and stores its key there, so
 * nothing may be added between the two steps. Quest and speaker lines are left to the window's
 * object lists, while dialog lines are marked as the list's own and deleted by it.
 */
#include "gui_game/GuiQuestLists.h"

#include <memory>

#include "base/CaseFold.h"
#include "graphics/ImageLibrary.h"
#include "graphics/TextureCache.h"
#include "gui/GuiHooks.h"
#include "gui/GuiManager.h"
#include "gui/GuiWindow.h"
#include "gui_kit/GuiImage.h"
#include "gui_kit/GuiMemo.h"
#include "objects/Object.h"

namespace {

// The face library's image as one more definition of the line's in-picture, for the 1024 x 768 design screen.
void GiveFace(GuiMemo& memo, const char* face, const GuiWindow* window) {
    if (!face || !memo.InnerImage()) return;
    const TextureEntry* texture = faceImages.Find(face);
    if (!texture || !texture->name) return;
    auto def = std::make_unique<GuiImageDef>();
    def->fileName = texture->name;
    def->screenWidth = 1024;
    def->screenHeight = 768;
    memo.InnerImage()->AddDef(std::move(def));
    // Without a window there is no screen size to choose a definition by.
    if (window) memo.InnerImage()->SelectDef(window->ScreenWidth(), window->ScreenHeight(), window);
}

// The cast is unchecked: EntryT must be the Line type that this list's NewEntry makes. Call it
// only right after a successful add, since an empty list would be asked for entry -1.
template <class EntryT>
EntryT* LastLine(GuiList& list) {
    return static_cast<EntryT*>(list.Entry(list.Count() - 1));
}

}  // namespace

// The memo stays in a unique_ptr while it is copied, given its face and resized, and is released
// only to be added. Null means the list has no template and nothing was added; callers rely on
// this before they call LastLine.
GuiMemo* AddTemplateLine(GuiList& list, const char* text, const char* face, bool inWindow) {
    const GuiMemo* model = list.MemoTemplate();
    if (!model) return nullptr;
    auto memo = std::make_unique<GuiMemo>();
    memo->CopyFrom(*model);
    GuiWindow* window = list.Window();
    memo->SetOwnerWindow(window);
    GiveFace(*memo, face, window);
    if (window)
        memo->Resize(window->ScreenWidth(), window->ScreenHeight(), window->DesignScreenWidth(),
                     window->DesignScreenHeight());
    // A line that joins the window's lists is entered there by the list.
    if (inWindow) memo->SetOwnerWindow(nullptr);
    GuiMemo* line = memo.release();
    list.AddItem(line);
    // The text is set once the line is in the list; a null text becomes an empty one.
    line->SetText(text ? text : "", 0, true);
    return line;
}

// ---------------------------------------------------------------- quests

GuiTaskList::Line* GuiTaskList::AddQuest(const void* quest, const char* titleText, const char* giver,
                                         bool withPicture) {
    if (!AddTemplateLine(*this, titleText, withPicture ? giver : nullptr, true)) return nullptr;
    Line* entry = LastLine<Line>(*this);
    entry->quest = quest;
    return entry;
}

// Keys are compared by address only. AddQuest does not refuse a duplicate, so with two lines of
// one quest the first is found.
GuiTaskList::Line* GuiTaskList::FindQuest(const void* quest) const {
    for (int i = 0; i < Count(); ++i)
        if (auto* entry = static_cast<Line*>(GuiList::Entry(i)); entry->quest == quest) return entry;
    return nullptr;
}

bool GuiTaskList::RemoveQuest(const void* quest) {
    for (int i = 0; i < Count(); ++i) {
        if (static_cast<Line*>(GuiList::Entry(i))->quest != quest) continue;
        // Leaving right after the removal matters, as the indexes behind i have shifted.
        RemoveItem(i, true);
        return true;
    }
    return false;
}

void GuiTaskList::MarkQuest(const void* quest, bool complete) {
    // An unknown quest is ignored; a null state takes the "red" mark off again.
    if (Line* entry = FindQuest(quest)) entry->SetState(complete ? "red" : nullptr);
}

void GuiTaskList::ActivateEntry(int index) {
    const auto* entry = static_cast<const Line*>(GuiList::Entry(index));
    if (entry && guiHooks.chooseQuest) guiHooks.chooseQuest(entry->quest);
}

// ---------------------------------------------------------------- a speaker's dialogs

GuiDialogList::~GuiDialogList() { DeleteLines(); }

// Works from the back until no entry is left, so a second call does nothing.
void GuiDialogList::DeleteLines() {
    while (!entries.empty()) {
        GuiObject* line = entries.back()->object;
        // Read before pop_back, which destroys the entry and the flag with it.
        const bool own = static_cast<const Line*>(entries.back().get())->ownLine;
        entries.pop_back();
        if (!line) continue;
        RemoveChild(line);
        if (!own) continue;
        // Never entered in the window's lists: nothing of the window to leave.
        line->SetOwnerWindow(nullptr);
        delete line;
    }
}

void GuiDialogList::Release() {
    // The lines go first, while their entries still tell which of them the list owns.
    DeleteLines();
    GuiList::Release();
}

void GuiDialogList::Resize(int32_t screenWidth, int32_t screenHeight, int32_t designWidth, int32_t designHeight) {
    GuiList::Resize(screenWidth, screenHeight, designWidth, designHeight);
    // The window resizes only the objects of its lists.
    for (const auto& entry : entries)
        if (entry->object) entry->object->Resize(screenWidth, screenHeight, designWidth, designHeight);
    dirty = true;
}

GuiDialogList::Line* GuiDialogList::AddDialog(const void* dialog, const char* titleText) {
    if (!AddTemplateLine(*this, titleText, nullptr, false)) return nullptr;
    Line* entry = LastLine<Line>(*this);
    entry->dialog = dialog;
    // Belongs with the false passed for inWindow above: DeleteLines deletes just the lines with
    // this flag, so changing one without the other would leak the memo or delete one the window
    // owns.
    entry->ownLine = true;
    return entry;
}

void GuiDialogList::ActivateEntry(int index) {
    const auto* entry = static_cast<const Line*>(GuiList::Entry(index));
    if (entry && guiHooks.chooseDialog) guiHooks.chooseDialog(entry->dialog);
}

// ---------------------------------------------------------------- the speakers heard

GuiDialogFromList::Line* GuiDialogFromList::AddSpeaker(const char* name) {
    if (!name) return nullptr;
    const char* shown = GetObjectDisplayName(name);
    if (!AddTemplateLine(*this, shown ? shown : name, name, true)) return nullptr;
    Line* entry = LastLine<Line>(*this);
    // The given name is kept, not the shown one, because FindSpeaker and the dialog window look
    // speakers up by it.
    entry->name = name;
    return entry;
}

GuiDialogFromList::Line* GuiDialogFromList::FindSpeaker(const char* name) const {
    if (!name) return nullptr;
    for (int i = 0; i < Count(); ++i)
        if (auto* entry = static_cast<Line*>(GuiList::Entry(i)); EqualNoCase(entry->name, name)) return entry;
    return nullptr;
}

// Null does not tell why: no name, a speaker already listed and a list without a template all give
// it.
GuiDialogFromList::Line* GuiDialogFromList::AddSpeakerOnce(const char* name) {
    return !name || FindSpeaker(name) ? nullptr : AddSpeaker(name);
}

void GuiDialogFromList::ActivateEntry(int index) {
    const auto* entry = static_cast<const Line*>(GuiList::Entry(index));
    if (!entry) return;
    // A copy: the window's show may clear this list.
    const std::string name = entry->name;
    // The picture lives until this function returns; the call below gets a bare pointer to it.
    const std::unique_ptr<GuiImage> face = MakeFacePicture(name.c_str());
    gui.ShowDialogList("dialogs_list", name.c_str(), nullptr, face.get());
}
