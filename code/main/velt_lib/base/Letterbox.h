#pragma once
// A frame of one size shown in an area of another: as large as fits with its aspect kept, centred, the
// rest of the area left as bars. The render device draws a scaled frame so, and the window maps mouse
// positions back by the same rule, so both agree to the pixel.

struct Letterbox {
    int x = 0, y = 0;           // the frame's top left corner in the area
    int width = 0, height = 0;  // its size there
    int frameWidth = 0, frameHeight = 0;
};

// An empty frame or area gives an empty box, and every point maps to the frame's corner.
Letterbox FitLetterbox(int frameWidth, int frameHeight, int areaWidth, int areaHeight);

// The frame pixel under a point of the area; a point on a bar goes to the nearest edge of the frame.
void AreaToFrame(const Letterbox& box, int* pX, int* pY);
// The area point at the centre of a frame pixel; a point off the frame goes to its nearest edge.
void FrameToArea(const Letterbox& box, int* pX, int* pY);
