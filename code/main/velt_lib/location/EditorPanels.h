#pragma once
// What the location editor shows of its picks over the drawn scene: the picked vertex's panel (while the
// debug drawing is on), the brush value beside the mouse and the picked or held object's ids. Drawn in the
// overlay's 2-D mode, y up from the bottom of the screen, in the console fonts.

class Location;

// Nothing without the console font.
void DrawEditorPanels(const Location& location);
