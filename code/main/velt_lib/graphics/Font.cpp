/*
 * Turns pictures of characters into glyph tables, and measures and draws text with them. Loading
 * scans a picture for cells, gives each the next code of the character list and makes a texture,
 * the page, from the picture. Drawing converts text to codes, places their glyphs along a pen and
 * sends one triangle strip per page. Glyphs name their page by index, so pages, counts and file
 * names grow and are cleared together. utf8TextMode picks between a byte table and a sorted list
 * of UTF-16 codes, so it should be the same at loading and at use.
 */
#include "graphics/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "base/Utf8.h"
#include "foundation/Angles.h"
#include "foundation/DataFile.h"
#include "foundation/Exception.h"
#include "foundation/Memory.h"
#include "foundation/Paths.h"
#include "foundation/TextMode.h"
#include "graphics/BitmapFile.h"
#include "graphics/DisplayMode.h"

// Either may be null and both may point to the same font; ReloadGlobalFonts allows for each case.
Font* cFont = nullptr;
Font* cFontSmall = nullptr;

namespace {

constexpr int kMaxCharacterList = 2999;
// Glyphs keep their place in signed 16-bit values, so larger pictures are refused.
constexpr int32_t kMaxGlyphCoordinate = 32767;
constexpr uint32_t kFontTextureCaps = 0x204;

// The pieces of a list separated by "," or ";", empty ones left out.
std::vector<std::string> SplitList(const char* list) {
    std::vector<std::string> names;
    std::string text = list ? list : "";
    size_t start = 0;
    // "a.bmp;,b.bmp" gives two names. After the last piece start is size + 1, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find_first_of(",;", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// A pixel of level 0, compared whole: the index, or 2, 3 or 4 bytes as one value.
class PixelAccess {
public:
    explicit PixelAccess(Bitmap* pBitmap)
        : pPixels(pBitmap->level[0].pPixels), pitch(pBitmap->level[0].pitch), bytes(pBitmap->format.bitsPerPixel / 8) {}
    uint32_t Get(uint32_t x, uint32_t y) const {
        const uint8_t* p = pPixels + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bytes;
        // Starts at 0 so that the bytes a narrower pixel does not fill compare equal.
        uint32_t value = 0;
        std::memcpy(&value, p, bytes);
        return value;
    }
    void Set(uint32_t x, uint32_t y, uint32_t value) const {
        std::memcpy(pPixels + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bytes, &value, bytes);
    }

private:
    uint8_t* pPixels;
    uint32_t pitch;
    uint32_t bytes;
};

// The text as codes: UTF-16 in UTF-8 text mode, else its bytes; at most max of them, then a 0. Answers the
// count.
int TextCodes(const char* text, uint16_t* codes, int max) {
    // codes needs room for max + 1 values because of the closing 0. Bytes pass through uint8_t so
    // that 0xE9 becomes 233 and not a sign-extended 0xFFE9.
    if (utf8TextMode) return Utf8ToUtf16(text, codes, max);
    int count = 0;
    for (; text[count] && count < max; ++count) codes[count] = static_cast<uint8_t>(text[count]);
    codes[count] = 0;
    return count;
}

}  // namespace

// Finds the cells from marks in the picture itself. The ruler in column 0 gives the cell height
// and the separator colour; a separator pixel in a row's top line then ends each cell. Marks are
// painted over with the background as they are used, so the bitmap is changed and must be scanned
// before it becomes a texture. Answers the cell height, or 0 for a picture it cannot scan; onCell
// stops the scan by returning false.
int32_t ScanFontImage(Bitmap* pBitmap, const std::function<bool(int32_t, int32_t, int32_t)>& onCell) {
    const uint32_t bits = pBitmap->format.bitsPerPixel;
    if (IsBlockFormat(pBitmap->format.format) || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) return 0;
    const uint32_t width = pBitmap->sx, height = pBitmap->sy;
    if (width == 0 || height == 0 || !pBitmap->level[0].pPixels) return 0;
    if (width > kMaxGlyphCoordinate || height > kMaxGlyphCoordinate) return 0;
    const PixelAccess pixels(pBitmap);

    // The ruler: after any background pixels, a run of others down column 0.
    const uint32_t background = pixels.Get(0, 0);
    uint32_t separator = 0;
    int32_t h = 0;
    uint32_t y = 1;
    bool ended = false;
    // With background in rows 0 to 4 and the ruler in rows 5 to 20, h becomes 16, y stops at 21
    // and the first cell row starts at 21 - 16 = 5.
    for (; y < height; ++y) {
        uint32_t value = pixels.Get(0, y);
        if (value != background) {
            // Erased because the cell scan starts at column 0 of this same row and would take the
            // ruler for a separator.
            pixels.Set(0, y, background);
            ++h;
            separator = value;
        } else if (h > 0) {
            ended = true;
            break;
        }
    }
    // A ruler that reaches the bottom edge has no background pixel to end it; its height is
    // answered, but no cells are reported.
    if (!ended || h == 0) return h;

    int32_t top = static_cast<int32_t>(y) - h;
    // Column 0 of the first row held the ruler, so its first cell starts at 1; rows further down
    // start at 0.
    int32_t cellStart = 1;
    for (;;) {
        for (uint32_t c = 0; c + 1 < width; ++c) {
            if (pixels.Get(c, static_cast<uint32_t>(top)) != separator) continue;
            // The separator's column counts as part of the cell it ends: one at column 9 gives
            // left 1 and width 9, and the next cell starts at 10. Painted over below, it becomes
            // blank space at the glyph's right.
            if (!onCell(cellStart, top, static_cast<int32_t>(c) + 1 - cellStart)) return h;
            for (int32_t row = 0; row < h; ++row) pixels.Set(c, static_cast<uint32_t>(top + row), background);
            cellStart = static_cast<int32_t>(c) + 1;
        }
        // One line is left between rows: height 16 moves top from 5 to 22. A row needs a further
        // line below it to be scanned, and this test also keeps the pixel reads inside the
        // picture.
        top += h + 1;
        cellStart = 0;
        if (top + h >= static_cast<int32_t>(height)) return h;
    }
}

Font::~Font() { Free(); }

// Answers the memory block behind the bitmap's pixels, which the caller releases with FreeMemory
// once the texture is made.
void* Font::ReadFontImage(const char* fileName, Bitmap* pBitmap) {
    DataFile file;
    file.Open(fileName, 'r');
    if (file.GetError() != kStreamOk) Fatal("Could not open \"%s\".", fileName);
    return ReadFontImageFrom(&file, fileName, pBitmap);
}

void* Font::ReadFontImageFrom(DataStream* stream, const char* fileName, Bitmap* pBitmap) {
    static const BitmapReader kReaders[] = {ReadVqm, ReadBmp, ReadJpeg, ReadTga};
    for (BitmapReader reader : kReaders) {
        // A reader that failed may have moved the stream, so each starts at the beginning. TGA,
        // which has no signature at its start, is tried last.
        stream->Seek(0);
        if (void* block = ReadImage(stream, reader, pBitmap, 0)) return block;
    }
    Fatal("Unknown bitmap file format \"%s\".", fileName);
}

std::vector<uint16_t> Font::CharacterCodes(const char* characterList) {
    // One more than the limit, for the closing 0; the resize below cuts the vector to the codes
    // found.
    std::vector<uint16_t> codes(kMaxCharacterList + 1, 0);
    int count = 0;
    if (characterList && utf8TextMode) {
        count = Utf8ToUtf16(characterList, codes.data(), kMaxCharacterList);
    } else if (characterList) {
        size_t length = std::min<size_t>(std::strlen(characterList), kMaxCharacterList);
        for (size_t i = 0; i < length; ++i) codes[i] = static_cast<uint8_t>(characterList[i]);
        count = static_cast<int>(length);
    }
    codes.resize(static_cast<size_t>(count));
    return codes;
}

namespace {

// A font drawn in one case serves both.
void ShareCases(Glyph glyphs[256]) {
    for (int upper = 'A'; upper <= 'Z'; ++upper) {
        Glyph& u = glyphs[upper];
        Glyph& l = glyphs[upper + 32];
        // A width of 0 marks a missing glyph. The copy points at the same cell of the same page,
        // and letters present in both cases stay as they are. Codes held in unicodeGlyphs are not
        // shared.
        if (u.width && !l.width)
            l = u;
        else if (!u.width && l.width)
            u = l;
    }
}

}  // namespace

void Font::Load(const char* imageList, const char* characterList) {
    // The position in the character list runs on across the images of this call.
    std::vector<uint16_t> codes = CharacterCodes(characterList);
    std::string images = imageList ? imageList : "";
    std::string characters = characterList ? characterList : "";
    size_t next = 0;
    // If the first image has 60 cells, the second starts with the 61st character, because next is
    // kept between them.
    for (const std::string& name : SplitList(imageList)) {
        DataFile file;
        file.Open(name.c_str(), 'r');
        if (file.GetError() != kStreamOk) Fatal("Could not open \"%s\".", name.c_str());
        AddImage(&file, name.c_str(), images, characters, codes, &next);
    }
    ShareCases(glyphs);
}

// Like Load for a single image that is already open; AddImage closes the stream.
void Font::LoadFrom(DataStream* stream, const char* name, const char* characterList) {
    std::vector<uint16_t> codes = CharacterCodes(characterList);
    size_t next = 0;
    AddImage(stream, name, name, characterList ? characterList : "", codes, &next);
    ShareCases(glyphs);
}

void Font::AddImage(DataStream* stream, const char* fileName, const std::string& imageList, const std::string& charList,
                    const std::vector<uint16_t>& codes, size_t* pNext) {
    Bitmap bitmap;
    void* block = ReadFontImageFrom(stream, fileName, &bitmap);
    stream->Close();
    // Taken before the page is added below, so it is the index the new page will get.
    const auto page = static_cast<int16_t>(std::min<size_t>(pages.size(), kMaxGlyphCoordinate));
    // Every glyph is drawn with this one height, and the image added last sets it, so the images
    // of one font need equal cell heights.
    lineHeight = ScanFontImage(&bitmap, [&](int32_t left, int32_t top, int32_t width) {
        uint16_t code = *pNext < codes.size() ? codes[*pNext] : 0;
        // Ends the scan when the list runs out; cells beyond it get no glyph.
        if (code == 0) return false;
        ++*pNext;
        Glyph glyph{page, static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(width)};
        if (utf8TextMode) {
            // Inserting in code order keeps the list sorted, which the binary search in FindGlyph
            // relies on. In the byte table, by contrast, a later cell replaces an earlier one.
            auto at = std::lower_bound(unicodeGlyphs.begin(), unicodeGlyphs.end(), code,
                                       [](const UnicodeGlyph& g, uint16_t c) { return g.code < c; });
            // The first cell of a code keeps it.
            if (at == unicodeGlyphs.end() || at->code != code) unicodeGlyphs.insert(at, UnicodeGlyph{glyph, code});
        } else if (code < 256) {
            glyphs[code] = glyph;
        }
        return true;
    });
    FontPage fontPage;
    // Made only after the scan has painted over the ruler and separators, and before the block
    // with the pixels is freed.
    if (renderDevice) fontPage.texture = renderDevice->CreateTexture(0, &bitmap, -1, kFontTextureCaps);
    fontPage.invWidth = 1.0f / static_cast<float>(bitmap.sx);
    fontPage.invHeight = 1.0f / static_cast<float>(bitmap.sy);
    pages.push_back(fontPage);
    // Draw indexes the counts by page, so they must be as many as the pages.
    pageCounts.resize(pages.size());
    fileLists.push_back(imageList);
    charLists.push_back(charList);
    pageFiles.push_back(fileName);
    FreeMemory(block);
}

// Makes new textures from the same files and keeps the glyph table and page sizes, so a changed
// picture must have the same size and cell layout.
void Font::ReloadTextures() {
    for (size_t i = 0; i < pages.size() && i < pageFiles.size(); ++i) {
        Bitmap bitmap;
        void* block = ReadFontImage(pageFiles[i].c_str(), &bitmap);
        // Painted as Load painted it, so the separators draw as background again.
        ScanFontImage(&bitmap, [](int32_t, int32_t, int32_t) { return true; });
        uint32_t texture = renderDevice ? renderDevice->CreateTexture(0, &bitmap, -1, kFontTextureCaps) : 0;
        // SetPageTexture overwrites the handle without releasing it, so the old texture has to go
        // first.
        if (renderDevice && pages[i].texture) renderDevice->ReleaseTexture(pages[i].texture);
        SetPageTexture(static_cast<int>(i), texture);
        FreeMemory(block);
    }
}

void Font::SetPageTexture(int page, uint32_t handle) {
    if (page < 0 || static_cast<size_t>(page) >= pages.size()) return;
    pages[static_cast<size_t>(page)].texture = handle;
}

void Font::Free() {
    if (renderDevice)
        for (const FontPage& page : pages)
            if (page.texture) renderDevice->ReleaseTexture(page.texture);
    // Without a device the handles are simply dropped. Emptying the glyphs with the pages leaves
    // no index to a page that is gone, and the font can be loaded again.
    pages.clear();
    pageCounts.clear();
    std::fill(std::begin(glyphs), std::end(glyphs), Glyph{});
    lineHeight = 0;
    unicodeGlyphs.clear();
    fileLists.clear();
    charLists.clear();
    pageFiles.clear();
}

// With refWidth 800 on a device 1600 wide, 10 becomes 20. A refWidth of 0 means no reference
// screen and leaves the value as it is.
float Font::ScaleX(float v) const {
    if (refWidth == 0 || !renderDevice) return v;
    return v * static_cast<float>(renderDevice->width) / static_cast<float>(refWidth);
}

float Font::ScaleY(float v) const {
    if (refHeight == 0 || !renderDevice) return v;
    return v * static_cast<float>(renderDevice->height) / static_cast<float>(refHeight);
}

bool Font::NeedsFiltering(float scaleX, float scaleY) const {
    int32_t w = renderDevice ? renderDevice->width : 0, h = renderDevice ? renderDevice->height : 0;
    if ((refWidth != 0 && refWidth != w) || (refHeight != 0 && refHeight != h)) return true;
    // Past the first test each reference size is 0 or equals the device's, so ScaleX and ScaleY
    // hand back the caller's own scales here.
    return std::fabs(ScaleX(scaleX) - 1) > 0.001f && std::fabs(ScaleY(scaleY) - 1) > 0.001f;
}

const Glyph* Font::FindGlyph(uint32_t code) const {
    if (utf8TextMode) {
        auto at = std::lower_bound(unicodeGlyphs.begin(), unicodeGlyphs.end(), code,
                                   [](const UnicodeGlyph& g, uint32_t c) { return g.code < c; });
        if (at != unicodeGlyphs.end() && at->code == code) return &at->glyph;
        // In this mode a missing code gives entry 0 of the byte table, never null;
        // TextWidthUnicode compares with that address to skip it. In byte mode codes above 255
        // give null.
        return &glyphs[0];
    }
    return code < 256 ? &glyphs[code] : nullptr;
}

float Font::GlyphAdvance(uint32_t code) const {
    const Glyph* g = FindGlyph(code);
    return g && g->width > 0 ? ScaleX(g->width) : 0;
}

float Font::Height() const { return ScaleY(static_cast<float>(lineHeight)); }

float Font::TextWidthUnicode(float extraSpacing, const uint16_t* text) const {
    if (!text) return 0;
    // Spacing is added after each glyph, the last one too, and the sum is scaled once at the end:
    // widths 5 and 7 with spacing 1 give 14 before scaling.
    float s = extraSpacing + spacing, sum = 0;
    for (const uint16_t* p = text; *p; ++p) {
        if (utf8TextMode) {
            const Glyph* g = FindGlyph(*p);
            if (g != &glyphs[0]) sum += g->width + s;
        } else if (*p < 256) {
            sum += glyphs[*p].width + s;
        }
    }
    return ScaleX(sum);
}

float Font::TextWidth(float extraSpacing, const char* format, ...) const {
    char text[kMaxMeasuredCharacters + 1];
    va_list args;
    va_start(args, format);
    FormatTextV(text, sizeof text, format, args);
    va_end(args);
    uint16_t codes[kMaxMeasuredCharacters + 1];
    // Only the first kMaxMeasuredCharacters count toward the width; the closing 0 is what ends the
    // measuring loop.
    TextCodes(text, codes, kMaxMeasuredCharacters);
    return TextWidthUnicode(extraSpacing, codes);
}

void Font::BuildGlyphQuad(Vertex3D out[6], const Vector3& p, uint32_t colour, const Glyph& g,
                          float extraSpacing) const {
    const FontPage& page = pages[static_cast<size_t>(g.page)];
    const float bias = 0.0001f;
    float uLeft = static_cast<float>(g.left) * page.invWidth + bias;
    float vTop = static_cast<float>(g.top) * page.invHeight + bias;
    float uRight = static_cast<float>(g.left + g.width) * page.invWidth + bias;
    float vBottom = static_cast<float>(g.top + lineHeight) * page.invHeight + bias;
    float top = p.y + static_cast<float>(lineHeight), right = p.x + static_cast<float>(g.width);
    // p is the bottom-left corner. Screen y runs up while picture rows run down, so the upper
    // corners take the smaller v.
    out[0] = {p.x, top, p.z, 0, 0, 1, colour, uLeft, vTop};
    out[1] = {p.x, p.y, p.z, 0, 0, 1, colour, uLeft, vBottom};
    out[2] = {right, top, p.z, 0, 0, 1, colour, uRight, vTop};
    out[3] = {right, p.y, p.z, 0, 0, 1, colour, uRight, vBottom};
    // These two join the strip to the next glyph. The first repeats the bottom right corner, so
    // the triangles that use both have no area.
    out[4] = {right, p.y, p.z, 0, 0, 1, colour, 0, 0};
    out[5] = {right + extraSpacing, top, p.z, 0, 0, 1, colour, 0, 0};
}

void Font::Draw(const PlacedGlyph* placed, int count, const Vector3& position, float s, uint32_t colour) {
    if (!renderDevice || count == 0) return;
    // Counting first tells how many vertices to lock for each page: three glyphs need 18. The page
    // indices must be valid, which DrawCodes checks before placing a glyph.
    std::fill(pageCounts.begin(), pageCounts.end(), 0);
    for (int i = 0; i < count; ++i) ++pageCounts[static_cast<size_t>(placed[i].glyph->page)];
    for (size_t page = 0; page < pages.size(); ++page) {
        const auto n = static_cast<uint32_t>(pageCounts[page]);
        if (n == 0) continue;
        int32_t first = 0;
        auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, n * 6));
        // A failed lock leaves out this page's glyphs only.
        if (!v) continue;
        Vertex3D* out = v;
        for (int i = 0; i < count; ++i) {
            if (static_cast<size_t>(placed[i].glyph->page) != page) continue;
            Vector3 at{static_cast<float>(placed[i].x), position.y, position.z};
            // Makes the last joining vertex equal the next glyph's top left corner, so the linking
            // triangle has no area. Rounded positions, or glyphs of other pages in between, would
            // otherwise leave a visible sliver.
            if (out != v) out[-1].x = at.x;  // the previous glyph's strip leads on to this one
            BuildGlyphQuad(out, at, colour, *placed[i].glyph, s);
            out += 6;
        }
        renderDevice->UnlockVertexBuffer(vertexBuffer3D);
        renderDevice->SetTexture(0, pages[page].texture);
        renderDevice->DrawPrimitive(kPrimTriangleStrip, vertexBuffer3D, static_cast<uint32_t>(first), n * 6);
    }
}

void Font::DrawCodes(const uint16_t* codes, int count, const Vector3* position, float extraSpacing, uint32_t colour,
                     bool skipWide) {
    float s = extraSpacing + spacing;
    PlacedGlyph placed[kMaxDrawnCharacters];
    int n = 0;
    // The pen stays a float and only the placed position is cut to a whole pixel, so rounding does
    // not add up: from 10 with width 7 and spacing 0.5, glyphs land at 10, 17 and 25.
    float pen = position->x;
    for (int i = 0; i < count && n < kMaxDrawnCharacters; ++i) {
        const Glyph* g = nullptr;
        if (utf8TextMode)
            g = FindGlyph(codes[i]);
        else if (codes[i] < 256)
            g = &glyphs[codes[i]];
        else if (skipWide)
            continue;
        // In byte mode a code above 255 ends here: it draws nothing and does not move the pen.
        if (!g) continue;
        // A glyph of no page (a font without images) moves the pen but draws nothing.
        if (static_cast<size_t>(g->page) < pages.size()) placed[n++] = {g, static_cast<int32_t>(pen)};
        pen += static_cast<float>(g->width) + s;
    }
    Draw(placed, n, *position, s, colour);
}

void Font::DrawText(const Vector3* position, float extraSpacing, uint32_t colour, const char* format, ...) {
    // The limit is in bytes here, so in UTF-8 mode text with multi-byte characters is cut after
    // fewer characters than kMaxDrawnCharacters.
    char text[kMaxDrawnCharacters + 1];
    va_list args;
    va_start(args, format);
    FormatTextV(text, sizeof text, format, args);
    va_end(args);
    uint16_t codes[kMaxDrawnCharacters + 1];
    int count = TextCodes(text, codes, kMaxDrawnCharacters);
    DrawCodes(codes, count, position, extraSpacing, colour, false);
}

void Font::DrawTextUnicode(const Vector3* position, float extraSpacing, uint32_t colour, const uint16_t* text) {
    // Null draws nothing; longer text is cut at the size of the placing array in DrawCodes.
    if (!text) return;
    int count = 0;
    while (text[count] && count < kMaxDrawnCharacters) ++count;
    DrawCodes(text, count, position, extraSpacing, colour, true);
}

void ReloadGlobalFonts() {
    if (cFont) cFont->ReloadTextures();
    // When both names share one font, the second reload would only read its files again.
    if (cFontSmall && cFontSmall != cFont) cFontSmall->ReloadTextures();
}
