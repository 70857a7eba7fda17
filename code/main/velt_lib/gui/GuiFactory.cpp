#include "gui/GuiFactory.h"

#include <cstring>
#include <iterator>
#include <memory>

#include "foundation/Parcon.h"
#include "gui/GuiButton.h"
#include "gui/GuiLabel.h"
#include "gui/GuiObject.h"

namespace {

template <class T>
GuiObject* Make() {
    return new T();
}

constexpr GuiKindRow kKinds[] = {
    {"OBJECT", Make<GuiObject>},
    {"BUTTON", Make<GuiButton>},
    {"BUTTON_EX", nullptr},
    {"LABEL", Make<GuiLabel>},
    {"MEMO", nullptr},
    {"EDIT", nullptr},
    {"PLACE", nullptr},
    {"PLACE_MIRROR", nullptr},
    {"MULTIPLACE", nullptr},
    {"HITECHPLACE", nullptr},
    {"HITECHPLACE_RUNNING", nullptr},
    {"DYNAMIC", nullptr},
    {"SCROLL_BAR", nullptr},
    {"SCROLL_BAR_ELEMENT", nullptr},
    {"TAB_BUTTON", nullptr},
    {"TAB_CONTROL", nullptr},
    {"LIST", nullptr},
    {"LIST_TAG", nullptr},
    {"TASK_LIST", nullptr},
    {"DIALOG_LIST", nullptr},
    {"DIALOG_FROM_LIST", nullptr},
    {"ACTOR_LIST", nullptr},
    {"BUTTON_SOUND", nullptr},
};

}  // namespace

const GuiKindRow* GuiKindTable(int* count) {
    if (count) *count = static_cast<int>(std::size(kKinds));
    return kKinds;
}

GuiObject* GuiFactory(ParconCursor& cursor, GuiWindow* ownerWindow, const char* kindName) {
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
    object->pWindow = ownerWindow;
    object->Load(cursor);
    return object.release();
}
