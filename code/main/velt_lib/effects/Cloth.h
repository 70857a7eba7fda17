#pragma once
// The one full-screen cloth the scripts simulate and draw (behind a menu, say): 33 x 20 points hanging
// from the top row, springs between neighbours, gravity, damping, a push from the pointer with a random
// tilt, a ripple along the bottom edge, shading from one fixed light, and a camera of its own.

#include <cstdint>

#include "base/Math3D.h"

struct ClothSheet {
    static constexpr int kColumns = 33;
    static constexpr int kRows = 20;
    static constexpr int kShadeRows = 65;

    Vector3 points[kColumns][kRows];
    Vector3 speeds[kColumns][kRows];
    Vector3 next[kColumns][kRows];
    int faceShade[kShadeRows][kRows] = {};
    int vertexShade[kShadeRows][kRows] = {};
    Vector3 light{0, 0.1f, 1.0f};
    float gravity = 0, damping = 0, stiffness = 0, push = 0;
};

extern ClothSheet cloth;

// Every point at rest, no speed.
void InitCloth();
// One step with the pointer at x, y of an 800 x 600 screen; kinds 0, 1, 2 push (softly to hard).
void StepCloth(int x, int y, int kind);
void PushCloth(float fx, float fy);
void CalcClothNormals();
// The 32 column strips with the texture the scripts bound.
void DrawClothMesh();
// Draws the sheet over the whole screen through its own camera, then goes on in 2D.
void RenderCloth();
void StopCloth();
