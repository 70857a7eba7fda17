#pragma once
// The 2D background with depth. First form: only what the shell reads (the clear colour) and frees.

#include <cstdint>

class Background {
public:
    void Free() {}

    uint32_t clearColor = 0xFF000000;
};

extern Background background;
