#pragma once
// The location editor's rubber-band selection, one per location: a box dragged over the ground selects every
// placed object and dev model whose bounds reach into it in x and z (heights are not compared); a selection
// can become an object group. The location's update drives it (begin on the strike, update while the button
// is held, reset on release, group on a right strike) and its render draws it.

#include <cstdint>
#include <vector>

#include "base/Math3D.h"

class InputFrame;
class Location;
class LocationObject;
class SceneObject;

class BoxSelection {
public:
    // A box this long across its diagonal, or shorter, is not yet a selection.
    static constexpr float kDragThreshold = 3.0f;

    BoxSelection() { Reset(); }
    ~BoxSelection() { Reset(); }
    BoxSelection(const BoxSelection&) = delete;
    BoxSelection& operator=(const BoxSelection&) = delete;

    void Begin(const Vector3& point);
    // Moves the end corner; once dragged, the selection is collected again. Nothing unless active.
    void Update(const Vector3& point);
    void Collect();
    // True for a location object (family flag 1) in the selection.
    bool IndexOf(const SceneObject* object) const;
    // The dragged box as white edges and a faint fill, from height -300 to 300; pass 1 and up.
    void Draw(int pass) const;
    // The selection becomes a group (its members keep it); then the box is reset.
    void MakeGroup();
    void Reset();

    Vector3 startCorner, endCorner;
    Vector3 minimum, maximum;
    uint8_t dragged = 0;
    uint8_t active = 0;
    Location* location = nullptr;
    std::vector<LocationObject*> selected;  // not owned
};

// The location's box selection, made on first use.
BoxSelection& EditorBoxSelection(Location& location);
// The frame's pass over the location's box selection at the editor's cursor point: Alt alone and a left
// strike begin one; in the editor it follows the held left button and MouseText shows its count; a right
// strike groups the selection; outside the editor or on release it ends.
void UpdateBoxSelection(Location& location, const Vector3& cursor, const InputFrame& input);
