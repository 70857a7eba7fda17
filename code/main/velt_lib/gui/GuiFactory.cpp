/*
 * Makes GUI objects and windows from names by looking them up in two constant tables of maker
 * functions. GuiFactory does the whole job for an object: it finds the row, makes the object, sets
 * its owner and loads its keys from the cursor. For windows only the row is handed out, and the
 * caller runs its maker. Object names must match in case, window class names need not.
 */
#include "gui/GuiFactory.h"

#include <cstring>
#include <iterator>
#include <memory>

#include "base/CaseFold.h"
#include "foundation/Parcon.h"
#include "gui/GuiActorList.h"
#include "gui/GuiButton.h"
#include "gui/GuiButtonEx.h"
#include "gui/GuiEdit.h"
#include "gui/GuiHiTech.h"
#include "gui/GuiLabel.h"
#include "gui/GuiList.h"
#include "gui/GuiMemo.h"
#include "gui/GuiObject.h"
#include "gui/GuiQuestLists.h"
#include "gui/GuiScrollBar.h"
#include "gui/GuiSizeable.h"
#include "gui/GuiWarnings.h"
#include "gui/ItemPlaces.h"

namespace {

// Each instance is a plain function, so its address can stand in a constant table.
template <class T>
GuiObject* Make() {
    return new T();
}

// The whole name is compared, so "LIST" does not catch "LIST_TAG"; should a name appear twice, the
// first row wins.
constexpr GuiKindRow kKinds[] = {
    {"OBJECT", Make<GuiObject>},
    {"BUTTON", Make<GuiButton>},
    {"BUTTON_EX", Make<GuiButtonEx>},
    {"LABEL", Make<GuiLabel>},
    {"MEMO", Make<GuiMemo>},
    {"EDIT", Make<GuiEdit>},
    {"PLACE", Make<GuiPlace>},
    {"PLACE_MIRROR", Make<GuiPlaceMirror>},
    {"MULTIPLACE", Make<GuiMultiPlace>},
    {"HITECHPLACE", Make<GuiHiTechPlace>},
    {"HITECHPLACE_RUNNING", Make<GuiHiTechPlaceRunning>},
    {"DYNAMIC", Make<GuiDynamic>},
    {"SCROLL_BAR", Make<GuiScrollBar>},
    {"SCROLL_BAR_ELEMENT", Make<GuiScrollBarElement>},
    {"TAB_BUTTON", Make<GuiTabButton>},
    {"TAB_CONTROL", Make<GuiTabControl>},
    {"LIST", Make<GuiList>},
    {"LIST_TAG", Make<GuiListTag>},
    {"TASK_LIST", Make<GuiTaskList>},
    {"DIALOG_LIST", Make<GuiDialogList>},
    {"DIALOG_FROM_LIST", Make<GuiDialogFromList>},
    {"ACTOR_LIST", Make<GuiActorList>},
    {"BUTTON_SOUND", Make<GuiButtonSound>},
};

template <class T>
GuiWindow* MakeWindow() {
    return new T();
}

// The role travels with the row, so a caller learns what a window is kept for without testing its
// class.
constexpr GuiWindowClassRow kWindowClasses[] = {
    {"GuiTextView", MakeWindow<GuiTextView>, GuiWindowRole::kNone},
    {"GuiSizeable", MakeWindow<GuiSizeable>, GuiWindowRole::kNone},
    {"HiTechRunning", MakeWindow<HiTechRunning>, GuiWindowRole::kNone},
    {"DefectiveItems", MakeWindow<DefectiveItems>, GuiWindowRole::kDefectiveItems},
    {"TalkAlert", MakeWindow<TalkAlert>, GuiWindowRole::kTalkAlert},
};

}  // namespace

const GuiKindRow* GuiKindTable(int* count) {
    // The table has no closing row, so the count is the only way to know its end; null is accepted
    // when it is not wanted.
    if (count) *count = static_cast<int>(std::size(kKinds));
    return kKinds;
}

GuiObject* GuiFactory(ParconCursor& cursor, GuiWindow* ownerWindow, const char* kindName) {
    // A name passed in leaves the cursor alone; otherwise the name is taken from it first, so that
    // Load starts at the keys.
    if (!kindName) kindName = cursor.NextString(true, "");
    GuiObjectMaker make = nullptr;
    for (const GuiKindRow& row : kKinds) {
        if (std::strcmp(row.name, kindName) == 0) {
            make = row.make;
            break;
        }
    }
    // The rest of the list is left unread for an unknown kind.
    if (!make) return nullptr;
    // Held until loaded: a key without its value throws, and the object must not be lost then.
    std::unique_ptr<GuiObject> object(make());
    // Set before loading, so the owner is already known while the keys are read.
    object->SetOwnerWindow(ownerWindow);
    object->Load(cursor);
    // From here the caller owns the object.
    return object.release();
}

const GuiWindowClassRow* GuiWindowClassTable(int* count) {
    if (count) *count = static_cast<int>(std::size(kWindowClasses));
    return kWindowClasses;
}

const GuiWindowClassRow* FindGuiWindowClass(std::string_view className) {
    for (const GuiWindowClassRow& row : kWindowClasses) {
        // The answer points into the constant table, so it stays valid and must not be freed.
        if (EqualNoCase(className, row.name)) return &row;
    }
    return nullptr;
}

std::vector<std::string> GuiWindowClassNames() {
    std::vector<std::string> names;
    for (const GuiWindowClassRow& row : kWindowClasses) names.emplace_back(row.name);
    return names;
}
