/*
 * Turns a kind name from a GUI description into a new, loaded object by looking it up in one table
 * of maker functions. The table is shared, changeable state: SetGuiKindMaker replaces a row's
 * maker, and GuiFactory uses whatever maker the row holds at that moment. A row that starts empty
 * therefore has to be filled before a description using its kind is read, or that kind yields
 * null.
 */
#include "gui_kit/GuiFactory.h"

#include <cstring>
#include <iterator>
#include <memory>

#include "foundation/Parcon.h"
#include "gui_kit/GuiButton.h"
#include "gui_kit/GuiButtonEx.h"
#include "gui_kit/GuiEdit.h"
#include "gui_kit/GuiLabel.h"
#include "gui_kit/GuiList.h"
#include "gui_kit/GuiMemo.h"
#include "gui_kit/GuiObject.h"
#include "gui_kit/GuiScrollBar.h"

namespace {

// The kinds of the layers above the toolkit start unbuilt; those layers fill them (SetGuiKindMaker).
GuiKindRow kKinds[] = {
    {"OBJECT", MakeGuiObject<GuiObject>},
    {"BUTTON", MakeGuiObject<GuiButton>},
    {"BUTTON_EX", MakeGuiObject<GuiButtonEx>},
    {"LABEL", MakeGuiObject<GuiLabel>},
    {"MEMO", MakeGuiObject<GuiMemo>},
    {"EDIT", MakeGuiObject<GuiEdit>},
    {"PLACE", nullptr},
    {"PLACE_MIRROR", nullptr},
    {"MULTIPLACE", nullptr},
    {"HITECHPLACE", nullptr},
    {"HITECHPLACE_RUNNING", nullptr},
    {"DYNAMIC", nullptr},
    {"SCROLL_BAR", MakeGuiObject<GuiScrollBar>},
    {"SCROLL_BAR_ELEMENT", MakeGuiObject<GuiScrollBarElement>},
    {"TAB_BUTTON", MakeGuiObject<GuiTabButton>},
    {"TAB_CONTROL", MakeGuiObject<GuiTabControl>},
    {"LIST", MakeGuiObject<GuiList>},
    {"LIST_TAG", MakeGuiObject<GuiListTag>},
    {"TASK_LIST", nullptr},
    {"DIALOG_LIST", nullptr},
    {"DIALOG_FROM_LIST", nullptr},
    {"ACTOR_LIST", nullptr},
    {"BUTTON_SOUND", MakeGuiObject<GuiButtonSound>},
};

}  // namespace

const GuiKindRow* GuiKindTable(int* count) {
    if (count) *count = static_cast<int>(std::size(kKinds));
    return kKinds;
}

bool SetGuiKindMaker(const char* kindName, GuiObjectMaker make) {
    if (!kindName) return false;
    for (GuiKindRow& row : kKinds) {
        if (std::strcmp(row.name, kindName) != 0) continue;
        row.make = make;
        return true;
    }
    return false;
}

GuiObject* GuiFactory(ParconCursor& cursor, GuiContainer* ownerWindow, const char* kindName) {
    // Reading the name moves the cursor past it, so Load starts at the first key. Load takes its
    // cursor by value, so the caller's cursor moves past the kind name at most, not past the keys.
    if (!kindName) kindName = cursor.NextString(true, "");
    GuiObjectMaker make = nullptr;
    for (const GuiKindRow& row : kKinds) {
        if (std::strcmp(row.name, kindName) == 0) {
            make = row.make;
            break;
        }
    }
    if (!make) return nullptr;
    // Held until loaded: a key without its value throws, and the object must not be lost then.
    std::unique_ptr<GuiObject> object(make());
    // The owner is set before Load, so it is already in place while the keys are read.
    object->SetOwnerWindow(ownerWindow);
    object->Load(cursor);
    return object.release();
}
