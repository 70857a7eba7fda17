#pragma once
// The mouse action (MOUSE_ACTION), a clickable spot of the world whose script handlers run while the mouse
// is over it ("onOver") and when it is clicked ("onClick"); and the path cleaner (PATH_CLEANER), snapped into
// the half-cell lattice, which leaves the squares touching its half-cell out of the walk area on both levels.

#include <string>

#include "location_objects/DevObject.h"
#include "objects/Object.h"

class MovingObject;

class DevMouseAction : public DevObject {
public:
    DevMouseAction() : DevObject(kDevMouseAction) {}

    const DevKindInfo& Kind() const override;
    void Write(std::string& text) const override;
    bool ReadProperty(ParconCursor& cursor) override;
    void CopyFrom(const DevObject& other) override;

    // The back end of a script's new mouse action: its model, then its script file, named after it.
    void Create(const char* modelFile, const char* scriptFile);
    // With rename, named "box_" + the file's title + "_" + number first; a file that is missing is no error
    // (the handlers stay).
    void LoadScript(const char* fileName, bool rename);
    // The handlers, with the dev model's id and the actor's id (or nil); a click needs an actor.
    void OnOver(int32_t actorId);
    void OnClick(int32_t actorId);
    // What the location's mouse commands call.
    void OnMouseOver(int32_t actorId) override { OnOver(actorId); }
    void OnMouseClick(int32_t actorId) override { OnClick(actorId); }

    std::string fileName;
    GuiHandler onClick, onOver;

protected:
    DevObject* NewSameKind() const override { return new DevMouseAction; }

private:
    void CallHandler(GuiHandler& handler, int32_t actorId);
};

// The location's mouse commands over a mouse action (locationFrameHooks.mouseAction): "onOver" runs for the
// hero (nil without one), then "onClick" when the left button was struck and there is a hero. True when it
// has an "onClick" handler: the hero does not walk to it.
bool RunMouseAction(DevObjectView* action, MovingObject* hero, bool clicked);

class DevPathCleaner : public DevObject {
public:
    DevPathCleaner() : DevObject(kDevPathCleaner) {}

    const DevKindInfo& Kind() const override;
    bool ClearsPath() const override { return true; }
    bool ClearsUpperPath() const override { return true; }
    bool IsFreelyPlaced() const override { return false; }
    // Its one half-cell when it lies in the lattice; false outside.
    bool GetCoveredCells(int column, int row, std::vector<CoveredCell>& cells) override;

protected:
    DevObject* NewSameKind() const override { return new DevPathCleaner; }
};
