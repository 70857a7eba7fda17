/*
 * Draws fixed-width text with OpenGL by copying cells out of one alpha texture. Load measures the
 * font, fixes the cell size and builds that texture; it has to succeed before any drawing, since
 * TextOut divides by the atlas size. Begin sets the GL state that TextOut relies on and End drops
 * the binding, so TextOut calls belong between the two. Colours and background mode persist from
 * call to call, and every character takes the same cell, so extents are plain multiplication.
 */
#include "render_device/GlTextContext.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <vector>

#include "render_device/GlRenderDevice.h"

namespace render_gl {

// Also handles a Load that stopped halfway: each resource is released only if it was acquired. The
// font has to be closed before TTF_Quit shuts the library down.
GlTextContext::~GlTextContext() {
    if (atlas) glDeleteTextures(1, &atlas);
    if (pFont) TTF_CloseFont(pFont);
    if (ttfStarted) TTF_Quit();
}

bool GlTextContext::Load() {
    if (TTF_Init() != 0) return false;
    ttfStarted = true;
    pFont = TTF_OpenFont(kFontPath, kPointSize);
    if (!pFont) return false;
    int advance = 0;
    if (TTF_GlyphMetrics(pFont, 'M', nullptr, nullptr, nullptr, nullptr, &advance) != 0 || advance <= 0) return false;
    cellWidth = advance;
    // Some glyphs (the underscore among them) reach below the font's nominal height: the cell takes the
    // tallest rendered glyph, so none is cut off.
    cellHeight = TTF_FontHeight(pFont);
    const SDL_Color white{255, 255, 255, 255};
    // A first pass only to measure, because the cell height must be final before the atlas is
    // sized.
    for (int i = 0; i < kNumChars; ++i) {
        auto ch = static_cast<Uint16>(kFirstChar + i);
        if (!TTF_GlyphIsProvided(pFont, ch)) continue;
        if (SDL_Surface* pGlyph = TTF_RenderGlyph_Blended(pFont, ch, white)) {
            cellHeight = std::max(cellHeight, pGlyph->h);
            SDL_FreeSurface(pGlyph);
        }
    }
    metrics.height = cellHeight;
    metrics.ascent = TTF_FontAscent(pFont);
    // SDL_ttf gives the descent as a negative offset from the baseline; the metrics hold it as a
    // positive distance.
    metrics.descent = -TTF_FontDescent(pFont);
    metrics.externalLeading = std::max(0, TTF_FontLineSkip(pFont) - cellHeight);
    metrics.averageCharWidth = cellWidth;

    // Every Latin-1 glyph in a grid of cells, coverage only: the colour comes with each TextOut.
    atlasWidth = kColumns * cellWidth;
    atlasHeight = (kNumChars / kColumns) * cellHeight;
    std::vector<uint8_t> coverage(static_cast<size_t>(atlasWidth) * atlasHeight, 0);
    for (int i = 0; i < kNumChars; ++i) {
        auto ch = static_cast<Uint16>(kFirstChar + i);
        if (!TTF_GlyphIsProvided(pFont, ch)) ch = '?';
        SDL_Surface* pGlyph = TTF_RenderGlyph_Blended(pFont, ch, white);
        if (!pGlyph) continue;
        SDL_Surface* pArgb = SDL_ConvertSurfaceFormat(pGlyph, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(pGlyph);
        if (!pArgb) continue;
        // Cells run left to right, then down: 'A' is 65 - 32 = 33, so column 1 of row 2.
        int cellX = (i % kColumns) * cellWidth, cellY = (i / kColumns) * cellHeight;
        // A glyph wider than the advance is clipped here, or it would spill into its neighbour's
        // cell.
        int w = std::min(pArgb->w, cellWidth), h = std::min(pArgb->h, cellHeight);
        SDL_LockSurface(pArgb);
        for (int y = 0; y < h; ++y) {
            // The pitch is in bytes and may include padding, so rows are stepped by it instead of
            // by the width.
            const auto* row = static_cast<const uint32_t*>(pArgb->pixels) + static_cast<size_t>(y) * (pArgb->pitch / 4);
            for (int x = 0; x < w; ++x)
                coverage[static_cast<size_t>(cellY + y) * atlasWidth + cellX + x] = static_cast<uint8_t>(row[x] >> 24);
        }
        SDL_UnlockSurface(pArgb);
        SDL_FreeSurface(pArgb);
    }
    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, atlasWidth, atlasHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE, coverage.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void GlTextContext::Begin() {
    pDevice->BeginOverlay();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, atlas);
    // With an alpha-only texture, modulate takes the colour from glColor and multiplies its alpha
    // by the glyph's coverage.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void GlTextContext::End() {
    glBindTexture(GL_TEXTURE_2D, 0);
    pDevice->EndOverlay();
}

void GlTextContext::GetTextMetrics(TextMetrics* pMetrics) {
    if (pMetrics) *pMetrics = metrics;
}

int32_t GlTextContext::SetBkMode(int32_t mode) {
    int32_t old = bkMode;
    // An unknown mode leaves the current one in place.
    if (mode == kBackgroundTransparent || mode == kBackgroundOpaque) bkMode = mode;
    return old;
}

uint32_t GlTextContext::SetTextColor(uint32_t rgb) {
    uint32_t old = textColor;
    textColor = rgb & 0xFFFFFF;
    return old;
}

uint32_t GlTextContext::SetBkColor(uint32_t rgb) {
    uint32_t old = bkColor;
    bkColor = rgb & 0xFFFFFF;
    return old;
}

bool GlTextContext::GetTextExtent(const char* text, int32_t length, int32_t* pWidth, int32_t* pHeight) {
    if (!text || length < 0) return false;
    if (pWidth) *pWidth = length * cellWidth;
    if (pHeight) *pHeight = cellHeight;
    return true;
}

bool GlTextContext::TextOut(int32_t x, int32_t y, const char* text, int32_t length) {
    if (!text || length < 0) return false;
    if (length == 0) return true;
    auto channel = [](uint32_t rgb, int shift) { return static_cast<GLubyte>((rgb >> shift) & 0xFF); };
    if (bkMode == kBackgroundOpaque) {
        // The fill must be untextured, or the atlas would modulate it.
        glDisable(GL_TEXTURE_2D);
        glColor4ub(channel(bkColor, 16), channel(bkColor, 8), channel(bkColor, 0), 255);
        glRecti(x, y, x + length * cellWidth, y + cellHeight);
    }
    glEnable(GL_TEXTURE_2D);
    glColor4ub(channel(textColor, 16), channel(textColor, 8), channel(textColor, 0), 255);
    const float du = static_cast<float>(cellWidth) / atlasWidth, dv = static_cast<float>(cellHeight) / atlasHeight;
    glBegin(GL_QUADS);
    for (int32_t i = 0; i < length; ++i) {
        // Through unsigned char, since Latin-1 letters above 127 would be negative where char is
        // signed. Codes stop at 255, which is index 223, the last cell of the 14 rows.
        int code = static_cast<unsigned char>(text[i]);
        if (code < kFirstChar) code = '?';
        int index = code - kFirstChar;
        float u = static_cast<float>(index % kColumns) * du, v = static_cast<float>(index / kColumns) * dv;
        int left = x + i * cellWidth;
        glTexCoord2f(u, v);
        glVertex2i(left, y);
        glTexCoord2f(u, v + dv);
        glVertex2i(left, y + cellHeight);
        glTexCoord2f(u + du, v + dv);
        glVertex2i(left + cellWidth, y + cellHeight);
        glTexCoord2f(u + du, v);
        glVertex2i(left + cellWidth, y);
    }
    glEnd();
    return true;
}

}  // namespace render_gl
