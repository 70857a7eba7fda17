#pragma once
// Bitmap fonts. A font is made from images in which the glyphs are drawn in cells: the top-left pixel
// gives the background colour, a ruler in column 0 gives the cell height, and separator pixels in the top
// row of each cell row close the cells, which take the characters of a character list in order. Each
// image becomes one texture page; text is drawn as one triangle strip per page. In UTF-8 text mode the
// character lists and texts are UTF-8 and glyphs are kept by UTF-16 code; otherwise by byte.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Math3D.h"
#include "device_api/Vertex.h"

class DataStream;
struct Bitmap;

// A cell of a page. width 0: no glyph.
struct Glyph {
    int16_t page = 0;
    int16_t left = 0, top = 0;  // the cell's top-left pixel in the page's image
    int16_t width = 0;          // the cell's width, also the pen advance before spacing
};
static_assert(sizeof(Glyph) == 8);

struct UnicodeGlyph {
    Glyph glyph;
    uint16_t code = 0;  // UTF-16 code unit
};

struct FontPage {
    uint32_t texture = 0;  // device handle; 0 without a device
    float invWidth = 0, invHeight = 0;
};

class Font {
public:
    static constexpr int kMaxDrawnCharacters = 511;
    static constexpr int kMaxMeasuredCharacters = 1023;

    Font() = default;
    ~Font();  // Free
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Adds the images of a list separated by "," or ";" as pages, their cells taking the characters of the
    // list in order. A file that cannot be opened or read is fatal; what came before it stays.
    void Load(const char* imageList, const char* characterList);
    // The same for one image already open in stream, known as name.
    void LoadFrom(DataStream* stream, const char* name, const char* characterList);
    // Makes every page's texture again from its own image, painted as Load painted it.
    void ReloadTextures();
    void SetPageTexture(int page, uint32_t handle);
    // Releases the textures and forgets pages and glyphs; spacing and the reference size stay.
    void Free();

    // Measurements scaled from the reference screen size to the device's.
    float ScaleX(float v) const;
    float ScaleY(float v) const;
    bool NeedsFiltering(float scaleX, float scaleY) const;

    const Glyph* FindGlyph(uint32_t code) const;
    float GlyphAdvance(uint32_t code) const;
    float Height() const;
    // Width of printf-formatted text, spacing after every character included.
    float TextWidth(float extraSpacing, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    float TextWidthUnicode(float extraSpacing, const uint16_t* text) const;
    // Draws text with its first glyph's bottom-left corner at the position (x right, y up) through the
    // transform the caller set.
    void DrawText(const Vector3* position, float extraSpacing, uint32_t colour, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    void DrawTextUnicode(const Vector3* position, float extraSpacing, uint32_t colour, const uint16_t* text);
    // The six strip vertices of one glyph: its quad, then two that lead the strip on to the next glyph.
    void BuildGlyphQuad(Vertex3D out[6], const Vector3& position, uint32_t colour, const Glyph& glyph,
                        float extraSpacing) const;

    std::vector<FontPage> pages;
    Glyph glyphs[256] = {};
    std::vector<UnicodeGlyph> unicodeGlyphs;  // sorted by code, UTF-8 mode only
    int32_t lineHeight = 0;
    float spacing = 0;
    int32_t refWidth = 0, refHeight = 0;  // the screen size the measurements are meant for; 0: no scaling
    // Per page, the whole image list and character list of the Load call that made it (written back out
    // as a font definition), and the page's own image.
    std::vector<std::string> fileLists;
    std::vector<std::string> charLists;
    std::vector<std::string> pageFiles;

private:
    struct PlacedGlyph {
        const Glyph* glyph;
        int32_t x;
    };
    // Reads one image; fatal when it cannot. FreeMemory releases the answer.
    static void* ReadFontImage(const char* fileName, Bitmap* pBitmap);
    static void* ReadFontImageFrom(DataStream* stream, const char* fileName, Bitmap* pBitmap);
    // The character list as codes (the UTF-8 text mode decides how it reads).
    static std::vector<uint16_t> CharacterCodes(const char* characterList);
    void AddImage(DataStream* stream, const char* fileName, const std::string& imageList, const std::string& charList,
                  const std::vector<uint16_t>& codes, size_t* pNext);
    void Draw(const PlacedGlyph* placed, int count, const Vector3& position, float s, uint32_t colour);
    void DrawCodes(const uint16_t* codes, int count, const Vector3* position, float extraSpacing, uint32_t colour,
                   bool skipWide);

    std::vector<int> pageCounts;  // working storage of Draw, one per page
};

// Finds the cells of a font image and paints the ruler and the separator columns with the background
// colour. Each cell found, in order, goes to onCell (left, top, width) before its separator is painted;
// onCell answers false when the character list is used up, which ends the scan. Answers the cell height
// (0 without a ruler; an image whose ruler runs to the bottom has no cells but answers its height).
// Images of other than 8, 16, 24 or 32 bits per pixel, or too large for glyph coordinates, have no cells.
int32_t ScanFontImage(Bitmap* pBitmap, const std::function<bool(int32_t left, int32_t top, int32_t width)>& onCell);

// The engine's two global fonts, set by the scripts; a display-mode change reloads their textures.
extern Font* cFont;
extern Font* cFontSmall;
// Reloads the global fonts' textures, as a display-mode change with reload does.
void ReloadGlobalFonts();
