/*
 * Runs the script handlers of a clickable spot and marks the one half-cell a path cleaner covers.
 * A mouse action stores only its script file's name in the location text; LoadScript reads the
 * handler names back from that file. RunMouseAction then drives the mouse-over and click handlers,
 * checking between them that the object still exists.
 */
#include "location_objects/DevMouseAction.h"

#include <cstring>

#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "location/Location.h"
#include "location_objects/LocationObject.h"
#include "objects/MovingObject.h"

void DevMouseAction::Write(std::string& text) const {
    DevObject::Write(text);
    if (!fileName.empty()) text += FormatText("  (fileName \"%s\")\n", fileName.c_str());
}

bool DevMouseAction::ReadProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (key && std::strcmp(key, "fileName") == 0) {
        // No renaming on load: the object keeps the name it has.
        LoadScript(cursor.NextString(true, ""), false);
        return true;
    }
    return DevObject::ReadProperty(cursor);
}

void DevMouseAction::CopyFrom(const DevObject& other) {
    DevObject::CopyFrom(other);
    const auto* action = dynamic_cast<const DevMouseAction*>(&other);
    if (!action) return;
    fileName = action->fileName;
    onClick.name = action->onClick.name;
    onOver.name = action->onOver.name;
}

void DevMouseAction::Create(const char* modelFile, const char* scriptFile) {
    // The model comes first because it stores the name: LoadScript's renaming would be lost
    // without one.
    CreateModel(modelFile);
    LoadScript(scriptFile, true);
}

void DevMouseAction::LoadScript(const char* file, bool rename) {
    // In a location, a file titled "door" gives box_door_1, or box_door_2 if that is taken.
    if (rename) MakeUniqueName(("box_" + FileNamePart(file ? file : "", false) + "_").c_str(), 1);
    if (!file) {
        fileName.clear();
        return;
    }
    // Kept even if parsing fails below, so the file name is still written out on the next save.
    fileName = file;
    Parcon parcon;
    if (!parcon.Parse(file, false)) return;
    ParconCursor root(parcon.root);
    while (root.Next()) {
        if (!root.IsList()) continue;
        ParconCursor list(root.GetList());
        const char* key = list.ListName();
        if (!key) continue;
        // A handler the file does not mention keeps its earlier name; of two entries with the same
        // key, the later one wins.
        if (std::strcmp(key, "onClick") == 0)
            onClick.SetName(list.NextString(false, nullptr));
        else if (std::strcmp(key, "onOver") == 0)
            onOver.SetName(list.NextString(false, nullptr));
    }
}

void DevMouseAction::CallHandler(GuiHandler& handler, int32_t actorId) {
    if (!handler.name) return;
    HandlerIds args{pModel ? pModel->locationId.Value() : 0, actorId};
    handler.Call(PushHandlerIds, &args);
}

void DevMouseAction::OnOver(int32_t actorId) { CallHandler(onOver, actorId); }

void DevMouseAction::OnClick(int32_t actorId) {
    if (actorId) CallHandler(onClick, actorId);
}

bool RunMouseAction(DevObjectView* view, MovingObject* hero, bool clicked) {
    auto* action = dynamic_cast<DevMouseAction*>(view);
    if (!action) return false;
    const int32_t actorId = hero ? hero->id.Value() : 0;
    // Copied before any script runs, because the object may be deleted by then; the check below
    // compares the pointer without following it.
    const DevObjectId id = action->id;
    Location* location = action->pLocation;
    // Each handler is a script, which may remove the mouse action: it is found again by its id.
    auto gone = [&] { return !location || location->DevObjects().Find(id) != action; };
    action->OnOver(actorId);
    if (gone()) return false;
    // Read before OnClick, whose script may delete the action.
    const bool clicks = action->onClick.name.has_value();
    if (clicked) action->OnClick(actorId);
    return clicks;
}

bool DevPathCleaner::GetCoveredCells(int column, int row, std::vector<CoveredCell>& cells) {
    if (!pLocation) return false;
    const TerrainGrid& grid = pLocation->Grid();
    // The lattice has two steps per grid rectangle and includes both edges: with 10 rectangles
    // across, columns 0 to 20 are valid.
    if (column < 0 || row < 0 || column > 2 * grid.NumRectsX() || row > 2 * grid.NumRectsZ()) return false;
    cells.push_back({static_cast<int16_t>(column), static_cast<int16_t>(row), 0});
    return true;
}
