/*
 * Gathers the makers of the game's own GUI kinds and window classes, and hands them over by name
 * when RegisterGuiGameKinds is called.
 */
#include "gui/GuiGameKinds.h"

#include "gui/GuiActorList.h"
#include "gui/GuiFactory.h"
#include "gui/GuiHiTech.h"
#include "gui/GuiManager.h"
#include "gui/GuiQuestLists.h"
#include "gui/GuiWarnings.h"
#include "gui/ItemPlaces.h"

namespace {

// Gives each class a function of the one type the rows store; the class needs a constructor
// without arguments.
template <class T>
GuiObject* MakeGameObject() {
    return new T();
}

template <class T>
GuiWindow* MakeGameWindow() {
    return new T();
}

struct GameKindRow {
    const char* name;
    GuiObjectMaker make;
};

// These names are the keys given to SetGuiKindMaker, so they must be spelt as the kind names in
// GuiFactory.cpp, where case counts.
constexpr GameKindRow kGameKinds[] = {
    {"PLACE", MakeGameObject<GuiPlace>},
    {"PLACE_MIRROR", MakeGameObject<GuiPlaceMirror>},
    {"MULTIPLACE", MakeGameObject<GuiMultiPlace>},
    {"HITECHPLACE", MakeGameObject<GuiHiTechPlace>},
    {"HITECHPLACE_RUNNING", MakeGameObject<GuiHiTechPlaceRunning>},
    {"DYNAMIC", MakeGameObject<GuiDynamic>},
    {"TASK_LIST", MakeGameObject<GuiTaskList>},
    {"DIALOG_LIST", MakeGameObject<GuiDialogList>},
    {"DIALOG_FROM_LIST", MakeGameObject<GuiDialogFromList>},
    {"ACTOR_LIST", MakeGameObject<GuiActorList>},
};

// Unlike the factory's own window rows, these carry no role.
struct GameWindowClassRow {
    const char* name;
    GuiWindowMaker make;
};

constexpr GameWindowClassRow kGameWindowClasses[] = {
    {"HiTechRunning", MakeGameWindow<HiTechRunning>},
    {"DefectiveItems", MakeGameWindow<DefectiveItems>},
    {"TalkAlert", MakeGameWindow<TalkAlert>},
};

}  // namespace

void RegisterGuiGameKinds() {
    // Rows are handed over in table order, object kinds before window classes.
    for (const GameKindRow& row : kGameKinds) SetGuiKindMaker(row.name, row.make);
    for (const GameWindowClassRow& row : kGameWindowClasses) SetGuiWindowClassMaker(row.name, row.make);
}
