#pragma once
// The device context of the OpenGL render device: text drawn from a glyph atlas of DejaVu Sans Mono,
// rasterised once with SDL2_ttf.

#include <cstdint>

#include "device_api/DeviceContext.h"
#include "render_device/GlFunctions.h"

typedef struct _TTF_Font TTF_Font;

namespace render_gl {

class GlRenderDevice;

class GlTextContext final : public DeviceContext {
public:
    static constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    static constexpr int kPointSize = 12;

    explicit GlTextContext(GlRenderDevice* pOwner) : pDevice(pOwner) {}
    ~GlTextContext() override;

    bool Load();
    void Begin();  // GetDC: GL into pixel coordinates
    void End();    // ReleaseDC

    void GetTextMetrics(TextMetrics* pMetrics) override;
    int32_t SetBkMode(int32_t mode) override;
    uint32_t SetTextColor(uint32_t rgb) override;
    uint32_t SetBkColor(uint32_t rgb) override;
    bool TextOut(int32_t x, int32_t y, const char* text, int32_t length) override;
    bool GetTextExtent(const char* text, int32_t length, int32_t* pWidth, int32_t* pHeight) override;

private:
    static constexpr int kFirstChar = 32, kNumChars = 224, kColumns = 16;

    GlRenderDevice* pDevice;
    TTF_Font* pFont = nullptr;
    bool ttfStarted = false;
    GLuint atlas = 0;
    int atlasWidth = 0, atlasHeight = 0;
    int cellWidth = 0, cellHeight = 0;
    TextMetrics metrics;
    int32_t bkMode = kBackgroundOpaque;
    uint32_t textColor = 0x000000, bkColor = 0xFFFFFF;
};

}  // namespace render_gl
