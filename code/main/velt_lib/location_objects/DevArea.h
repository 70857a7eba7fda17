#pragma once
// The AREA dev object, a polygon of corner points on the ground with an area trigger over it, and its
// corners (AREA_POINT), each shown by a dev model of its own. In the location text the area keeps its corners
// as the ids of their dev models ("points"); once every object of the file is read, those ids are resolved
// into corners (SetPoint).

#include <cstdint>
#include <string>
#include <vector>

#include "location_objects/DevModel.h"

class AreaTrigger;
class DevAreaPoint;

class DevArea : public DevObject {
public:
    DevArea() : DevObject(kDevArea) {}
    // Its corners go with it.
    ~DevArea() override;

    const DevKindInfo& Kind() const override;
    void Write(std::string& text) const override;
    bool ReadProperty(ParconCursor& cursor) override;
    void CopyFrom(const DevObject& other) override;
    void SetName(const char* name) override;
    // A script-made or copied area: its trigger when it has none, then a first corner 50 along +z.
    void Update() override;
    // The polygon rebuilt when dirty, then the trigger with its handlers.
    void OnModelUpdate() override;
    void DrawEditorOverlay() override;
    // The corners follow the area (not with "alt" held on an unselected area).
    void OnMoved() override;
    // The corners turn with the area about its position.
    void OnRotated() override;
    // The dev models of the corners that are set.
    void CollectParts(std::vector<LocationObject*>& list) override;
    // Forgets the corners (without touching them) and who was inside; the registry that holds the area
    // still does.
    void OnDetach() override;
    void Unlink() override;
    void ResetTriggers() override;
    void Refresh(const LocationState* state, bool skip) override;

    // The back end of a script's new area: its model, the corners' model and the action file; named after
    // the action file.
    void Create(const char* modelFile, const char* pointFile, const char* actionFile);
    // Reads the action file into a new trigger of the model, the old one taken out first. A missing file is
    // the parser's fatal error, naming it.
    void SetActionFile(const char* name);
    // count corners round the area's position, the first offset along +z.
    void AddCorners(int count, float offset);
    // A new corner at the index (clamped), shown with the point file; null without one.
    DevAreaPoint* AddPoint(int index);
    // A corner copied in the editor goes right after its source (first when the source is none of ours).
    void InsertAfter(const DevAreaPoint* source, DevAreaPoint* corner);
    void InsertAt(DevAreaPoint* corner, int index);
    void RemoveCorner(DevAreaPoint* corner);
    // The corner of that number; an index outside the corners read is ignored.
    void SetPoint(DevAreaPoint* corner, int index);
    // Corners from that index on are named after the area and their index.
    void RenameCorners(int from);
    // Resolves the point ids read from a file among the objects read with it: a corner whose id names no dev
    // model of an area point stays unset.
    void ResolvePoints(const std::vector<LocationObject*>& objects);
    void ResolveFileIds(const std::vector<PlacedObject*>& read) override;
    // The trigger's outline from the corners' places.
    void RefitPolygon();
    // The corners changed: the outline is fitted again, and the location's view worked out again.
    void OutlineChanged();
    // Quest questions: the game object of that id is inside; how many living, enabled TO_DESTROY objects of
    // the kinds are inside (stopping at max).
    bool ContainsObject(int32_t objectId) const;
    int CountObjects(uint32_t kindMask, int max) const;

    std::vector<int32_t> pointIds;       // as read, until resolved
    std::vector<DevAreaPoint*> corners;  // null: a corner that could not be resolved
    std::string pointFileName;
    std::string actionFileName;
    Vector3 lastPosition;
    Vector3 lastDirection{0, 0, 1};
    bool polygonDirty = true;
    AreaTrigger* pTrigger = nullptr;  // owned by the model's trigger list

protected:
    DevObject* NewSameKind() const override { return new DevArea; }

private:
    void ReleaseCorners();
    void Touched();
};

class DevAreaPoint : public DevObject {
public:
    DevAreaPoint() : DevObject(kDevAreaPoint) {}
    // Out of its area; an area left without corners goes too.
    ~DevAreaPoint() override;

    const DevKindInfo& Kind() const override;
    // The area's model when the point belongs to an area that has one, so that selections take the area.
    LocationObject* GetModel() const override;
    int GetSelectionState() const override;
    // A corner copied in the editor joins its source's area right after it.
    void CopyFrom(const DevObject& other) override;
    void ShowProperties() override {}
    void OnDetach() override { pArea = nullptr; }
    void Unlink() override {
        pArea = nullptr;
        DevObject::Unlink();
    }

    DevArea* pArea = nullptr;

protected:
    DevObject* NewSameKind() const override { return new DevAreaPoint; }
};
