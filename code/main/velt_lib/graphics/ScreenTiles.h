#pragma once
// The screen tile grid. First form: it only keeps its tile size; the cells come with backgrounds.

class ScreenTiles {
public:
    bool Init(int tileWidth, int tileHeight) {
        tx = tileWidth;
        ty = tileHeight;
        return tileWidth > 0 && tileHeight > 0;
    }
    void Free() { tx = ty = 0; }
    void Resize() {}

    int tx = 0, ty = 0;
};

extern ScreenTiles screen;
