#pragma once
// Text output onto the back buffer, in the manner of a window-system device context: the console and
// the frame-rate display draw with it between RenderDevice::GetDC and RenderDevice::ReleaseDC.

#include <cstdint>

struct TextMetrics {
    int32_t height = 0;  // ascent + descent, pixels
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t externalLeading = 0;  // extra space the font asks for between lines
    int32_t averageCharWidth = 0;
};

enum BackgroundMode : int32_t {
    kBackgroundTransparent = 1,  // text is drawn over what is there
    kBackgroundOpaque = 2,       // each text's cell is filled with the background colour first
};

class DeviceContext {
public:
    virtual ~DeviceContext() = default;

    virtual void GetTextMetrics(TextMetrics* pMetrics) = 0;
    // Both return the previous value. Colours are 0x00RRGGBB (the engine's packed order, not BGR).
    virtual int32_t SetBkMode(int32_t mode) = 0;
    virtual uint32_t SetTextColor(uint32_t rgb) = 0;
    virtual uint32_t SetBkColor(uint32_t rgb) = 0;
    // Draws length bytes of text (Latin-1) with its cell's top-left corner at pixel (x, y), y down.
    virtual bool TextOut(int32_t x, int32_t y, const char* text, int32_t length) = 0;
    // Width and height in pixels that TextOut would cover.
    virtual bool GetTextExtent(const char* text, int32_t length, int32_t* pWidth, int32_t* pHeight) = 0;
};
