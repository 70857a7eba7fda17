#pragma once
// What the location editor shows of its picks over the drawn scene: the picked vertex's panel (while the
// debug drawing is on), the brush value beside the mouse and the picked or held object's ids. Drawn in the
// overlay's 2-D mode, y up from the bottom of the screen, in the console fonts.

class InputFrame;
struct LocationLook;
class LocationWalkArea;
class PlacedObjects;
class SceneObject;
class TerrainGrid;
struct EditorState;
struct FrameLists;
struct MousePick;

// The location's parts the panels show.
struct EditorPanelsView {
    const TerrainGrid& grid;
    const EditorState& editor;
    const MousePick& pick;
    const LocationWalkArea& walkArea;
    const FrameLists& lists;
    const LocationLook& look;
    const PlacedObjects& placed;
    const SceneObject* currentObject;  // the editor's picked object
    const InputFrame& input;           // the mouse the brush value stands beside
};

// Nothing without the console font.
void DrawEditorPanels(const EditorPanelsView& view);
