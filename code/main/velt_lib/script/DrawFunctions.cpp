/*
 * Connects script calls to the renderer: a host function reads its arguments from the
 * interpreter's stack, checks them, and then draws or makes a sprite, font or colour value. A bad
 * argument ends the call through ScriptArgError, so the code after a check can rely on the value.
 * The drawing functions test for the device after reading their arguments, so a wrong call is
 * reported even when nothing can be drawn. Sprites, fonts and colours travel as userdata told
 * apart by tag. The texture and world matrix are state shared between calls, so what one call
 * leaves set affects the next.
 */
#include "script/DrawFunctions.h"

#include <algorithm>
#include <cstring>

#include "device_api/RenderDevice.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "graphics/Projection.h"
#include "graphics/TextureCache.h"
#include "graphics/TextureSet.h"
#include "script/ScriptArgs.h"

namespace {

// Text buffers are one byte larger than this, for the terminator; JoinScriptArgs cuts longer text
// to fit.
constexpr size_t kMaxText = 2047;

// Drawing needs the device; without one (before the display comes up) the drawing calls do nothing.
bool HaveDevice() { return renderDevice != nullptr; }

// Points from scripts are already world coordinates, so they need the identity matrix; a scaled
// DrawText leaves another one behind.
void ResetWorld() { renderDevice->SetWorldMatrix(&identityMatrix); }

// A vector given as a table (three loose numbers are refused here).
Vector3 VectorTableArg(lua4::State* state, int index, int top) {
    double v[3];
    CheckVectorArg(state, v, index, top, true);
    return ToVector3(v);
}

// Takes no top: an index past the last argument has no userdata type, so GetColorArg refuses it as
// well.
uint32_t ColorArg(lua4::State* state, int index) {
    uint32_t colour = 0;
    if (!GetColorArg(state, index, &colour)) ScriptArgError(state, index, nullptr);
    return colour;
}

// count numbers of the table at index, read at the raw indices 0 .. count - 1; entries that are not numbers
// read as 0.
void ReadFloats(lua4::State* state, int index, float* out, int count) {
    for (int i = 0; i < count; ++i) {
        lua4::RawGetI(state, index, i);
        out[i] = static_cast<float>(lua4::ToNumber(state, -1));
        // Pops the value just read, so the stack is as deep after the loop as before it.
        lua4::SetTop(state, -2);
    }
}

// The optional texture coordinates at index: null when absent, else out filled.
const float* UvArg(lua4::State* state, int index, int top, float* out, int count) {
    // The pointer returned is the caller's own array, which must live until the drawing call has
    // used it.
    if (top < index) return nullptr;
    if (!lua4::IsTable(state, index)) ScriptArgError(state, index, nullptr);
    ReadFloats(state, index, out, count);
    return out;
}

// ---- sprites ----

TextureSet* SpriteArg(lua4::State* state, int index, int top) {
    TextureSet* sprite = GetSpriteArg(state, index, top);
    if (!sprite) ScriptArgError(state, index, nullptr);
    return sprite;
}

// IsString also accepts numbers in Lua 4, so a number passes as a name and ToString turns it into
// text.
bool IsNameArg(lua4::State* state, int index) { return lua4::IsString(state, index); }

// Leaving the name out passes null to NewSprite, while an explicit nil counts as an argument and
// is refused. The tag put on the value is what GetSpriteArg checks later.
int CreateSprite(lua4::State* state) {
    int top = lua4::GetTop(state);
    if (top >= 1 && !IsNameArg(state, 1)) ScriptArgError(state, 1, nullptr);
    lua4::PushUserTag(state, NewSprite(top >= 1 ? lua4::ToString(state, 1) : nullptr), spriteTag);
    return 1;
}

// Gives up the sprite value's hold through Release instead of deleting the set directly.
int SpriteGc(lua4::State* state) {
    if (auto* sprite = static_cast<TextureSet*>(lua4::ToUserdata(state, 1))) sprite->Release();
    return 0;
}

int SprLoad(lua4::State* state) {
    int top = lua4::GetTop(state);
    TextureSet* sprite = SpriteArg(state, 1, top);
    if (top < 2 || !IsNameArg(state, 2)) ScriptArgError(state, 2, nullptr);
    sprite->Parse(lua4::ToString(state, 2));
    return 0;
}

int SprNumFrames(lua4::State* state) {
    lua4::PushNumber(state, SpriteArg(state, 1, lua4::GetTop(state))->Count());
    return 1;
}

// The frame at argument 2 (0 when absent); a frame the sprite does not have is refused.
int FrameArg(lua4::State* state, const TextureSet* sprite, int top, bool required) {
    double v = top >= 2 || required ? GetNumberArg(state, 2, top) : 0;
    // Written so that NaN fails too. The cast then drops the fraction: with 4 frames, 3.9 picks
    // frame 3, -0.5 picks frame 0, and 4 is refused.
    if (!(v > -1 && v < sprite->Count())) ScriptArgError(state, 2, "frame out of range");
    return static_cast<int>(v);
}

// Shared by SprWidth and SprHeight. The frame is optional here, so a call with the sprite alone
// measures frame 0.
const TextureEntry* FrameEntry(lua4::State* state) {
    int top = lua4::GetTop(state);
    TextureSet* sprite = SpriteArg(state, 1, top);
    return static_cast<const TextureEntry*>(sprite->textures[FrameArg(state, sprite, top, false)]);
}

int SprWidth(lua4::State* state) {
    lua4::PushNumber(state, FrameEntry(state)->width);
    return 1;
}

int SprHeight(lua4::State* state) {
    lua4::PushNumber(state, FrameEntry(state)->height);
    return 1;
}

// Without arguments it clears the current texture. With a sprite the frame number is required,
// unlike in SprWidth. DrawTriangle, DrawRectangle and DrawBillboard select no texture of their own
// here, so a script binds the frame before calling them.
int SprSetCurrentFrame(lua4::State* state) {
    int top = lua4::GetTop(state);
    if (top == 0) {
        if (HaveDevice()) renderDevice->SetTexture(0, 0);
        return 0;
    }
    TextureSet* sprite = SpriteArg(state, 1, top);
    sprite->Bind(FrameArg(state, sprite, top, true));
    return 0;
}

// The entry without a name is the collector's handler for sprite values, which scripts cannot call
// by name.
const ScriptFunctionDef kSpriteFunctions[] = {
    {"CreateSprite", CreateSprite},
    {nullptr, SpriteGc},
    {"SprLoad", SprLoad},
    {"SprNumFrames", SprNumFrames},
    {"SprWidth", SprWidth},
    {"SprHeight", SprHeight},
    {"SprSetCurrentFrame", SprSetCurrentFrame},
};

// ---- colours and primitives ----

int Rgba(lua4::State* state) {
    // Takes either a table with x, y and z followed by alpha, or three numbers followed by alpha;
    // that is why alpha is argument 2 in one form and 4 in the other. Without alpha the colour is
    // opaque.
    int top = lua4::GetTop(state);
    double rgb[3];
    if (!GetVectorArg(state, rgb, 1, top)) ScriptArgError(state, 1, nullptr);
    double alpha = 1;
    if (top >= 2 && lua4::IsTable(state, 1))
        alpha = GetNumberArg(state, 2, top);
    else if (top >= 4)
        alpha = GetNumberArg(state, 4, top);
    // RGBA(1, 0.5, 0) gives the bytes 255, 127 and 0 with alpha 255, packed as 0xFFFF7F00.
    PushColor(state,
              ChannelByte(alpha) << 24 | ChannelByte(rgb[0]) << 16 | ChannelByte(rgb[1]) << 8 | ChannelByte(rgb[2]));
    return 1;
}

int RgbaToTab(lua4::State* state) {
    uint32_t colour = ColorArg(state, 1);
    lua4::NewTable(state);
    static const struct {
        const char* name;
        int shift;
    } kChannels[] = {{"r", 16}, {"g", 8}, {"b", 0}, {"a", 24}};
    // Each shift brings one channel down to the low byte, which is divided by 255. For 0xFFFF7F00,
    // g is 127 / 255, about 0.498 and not the 0.5 that RGBA was given, because packing drops the
    // fraction.
    for (const auto& channel : kChannels) {
        lua4::PushString(state, channel.name);
        lua4::PushNumber(state, ((colour >> channel.shift) & 0xFF) / 255.0);
        lua4::SetTable(state, -3);
    }
    return 1;
}

// Both sizes are optional; a missing one reaches Begin2D as 0.
int HudBegin(lua4::State* state) {
    int top = lua4::GetTop(state);
    double w = top >= 1 ? GetNumberArg(state, 1, top) : 0;
    double h = top >= 2 ? GetNumberArg(state, 2, top) : 0;
    if (HaveDevice()) Begin2D(static_cast<float>(w), static_cast<float>(h));
    return 0;
}

int HudEnd(lua4::State*) {
    if (HaveDevice()) End2D();
    return 0;
}

int DrawLine(lua4::State* state) {
    int top = lua4::GetTop(state);
    Vector3 a = VectorTableArg(state, 1, top);
    Vector3 b = VectorTableArg(state, 2, top);
    uint32_t colour = ColorArg(state, 3);
    if (!HaveDevice()) return 0;
    // Clears the texture so that the last sprite frame does not colour the line. A script that
    // draws textured shapes afterwards has to set its frame again.
    renderDevice->SetTexture(0, 0);
    ResetWorld();
    DrawLine3D(&a, &b, colour);
    return 0;
}

int DrawMarker(lua4::State* state) {
    int top = lua4::GetTop(state);
    Vector3 p = VectorTableArg(state, 1, top);
    uint32_t colour = ColorArg(state, 2);
    auto size = static_cast<float>(GetNumberArg(state, 3, top));
    if (!HaveDevice()) return 0;
    renderDevice->SetTexture(0, 0);
    ResetWorld();
    DrawMarker3D(&p, colour, size);
    return 0;
}

// Argument 4 is either one colour for the whole triangle or a table with a colour per corner at
// indices 0, 1 and 2. The choice made here decides which of the two drawing helpers runs.
int DrawTriangle(lua4::State* state) {
    int top = lua4::GetTop(state);
    Vector3 p[3];
    for (int i = 0; i < 3; ++i) p[i] = VectorTableArg(state, i + 1, top);
    uint32_t colours[3] = {};
    bool perVertex = false;
    if (lua4::IsTable(state, 4)) {
        perVertex = true;
        for (int i = 0; i < 3; ++i) {
            lua4::RawGetI(state, 4, i);
            bool isColour = GetColorArg(state, -1, &colours[i]);
            // The colour is already copied out, so the entry can go before the check; the error
            // then names argument 4, the table, and not a stack position.
            lua4::SetTop(state, -2);
            if (!isColour) ScriptArgError(state, 4, nullptr);
        }
    } else {
        colours[0] = ColorArg(state, 4);
    }
    // Six floats are a pair for each of the three corners; DrawRectangle and DrawBillboard need
    // eight for four.
    float uvs[6];
    const float* uv = UvArg(state, 5, top, uvs, 6);
    if (!HaveDevice()) return 0;
    ResetWorld();
    if (perVertex)
        DrawTriangleColors3D(&p[0], &p[1], &p[2], colours, uv);
    else
        DrawTriangle3D(&p[0], &p[1], &p[2], colours[0], uv);
    return 0;
}

int DrawRectangle(lua4::State* state) {
    int top = lua4::GetTop(state);
    Vector3 corner = VectorTableArg(state, 1, top);
    auto w = static_cast<float>(GetNumberArg(state, 2, top));
    auto h = static_cast<float>(GetNumberArg(state, 3, top));
    uint32_t colour = ColorArg(state, 4);
    float uvs[8];
    const float* uv = UvArg(state, 5, top, uvs, 8);
    if (!HaveDevice()) return 0;
    ResetWorld();
    DrawQuad3D(&corner, w, h, colour, uv);
    return 0;
}

int DrawBillboard(lua4::State* state) {
    int top = lua4::GetTop(state);
    Vector3 position = VectorTableArg(state, 1, top);
    auto w = static_cast<float>(GetNumberArg(state, 2, top));
    auto h = static_cast<float>(GetNumberArg(state, 3, top));
    auto angle = static_cast<float>(GetNumberArg(state, 4, top));
    uint32_t colour = ColorArg(state, 5);
    float uvs[8];
    const float* uv = UvArg(state, 6, top, uvs, 8);
    if (!HaveDevice()) return 0;
    DrawRotatedBillboard(&position, w, h, angle, colour, uv);
    // The reset follows the draw here, so the next call finds the identity matrix whatever the
    // billboard used.
    ResetWorld();
    return 0;
}

int DrawCross(lua4::State* state) {
    int top = lua4::GetTop(state);
    Vector3 p[3];
    for (int i = 0; i < 3; ++i) p[i] = VectorTableArg(state, i + 1, top);
    uint32_t colour = ColorArg(state, 4);
    auto size = static_cast<float>(GetNumberArg(state, 5, top));
    if (HaveDevice()) DrawCross3D(&p[0], &p[1], &p[2], colour, size);
    return 0;
}

const ScriptFunctionDef kColorFunctions[] = {
    {"RGBA", Rgba},
    {"RGBAToTab", RgbaToTab},
    {"HUDBegin", HudBegin},
    {"HUDEnd", HudEnd},
    {"DrawLine", DrawLine},
    {"DrawMarker", DrawMarker},
    {"DrawTriangle", DrawTriangle},
    {"DrawRectangle", DrawRectangle},
    {"DrawBillboard", DrawBillboard},
    {"DrawCross", DrawCross},
};

// ---- fonts and text ----

Font* FontArg(lua4::State* state, int index) {
    Font* font = GetFontArg(state, index);
    if (!font) ScriptArgError(state, index, nullptr);
    return font;
}

// Entries 1..n of a table, or one string, as texts; the count, or -1 for anything else.
int ListCount(lua4::State* state, int index) {
    if (lua4::IsTable(state, index)) return lua4::GetN(state, index);
    // The exact type is compared, so a plain number is refused as a list, although IsString would
    // accept it.
    if (lua4::GetType(state, index) == lua4::kTypeString) return 1;
    return -1;
}

// Entry i (from 1) of the list at index, as text; an entry that is no text reads as empty.
const char* ListEntry(lua4::State* state, int index, int i) {
    // A plain string counts as a list of one, so i is 1 whenever this branch is taken.
    if (!lua4::IsTable(state, index)) return lua4::ToString(state, index);
    lua4::RawGetI(state, index, i);
    const char* text = lua4::ToString(state, -1);
    return text ? text : "";  // stays on the stack while the caller uses it
}

// Pairs image files with the characters they hold, and returns the font. Arguments 1 and 2 are
// required, and each may be a table or a single string. Arguments 3 to 6, the font to extend, the
// spacing and the reference size, are optional, and a value of the wrong type there is ignored
// rather than refused.
int CreateFont(lua4::State* state) {
    int top = lua4::GetTop(state);
    int files = top >= 1 ? ListCount(state, 1) : -1;
    if (files < 0) ScriptArgError(state, 1, nullptr);
    int chars = top >= 2 ? ListCount(state, 2) : -1;
    if (chars < 0) ScriptArgError(state, 2, nullptr);
    // The shorter list decides: 3 files and 2 character lists load 2 pages. With no pair at all
    // the call returns nothing, which the script sees as nil.
    int n = std::min(files, chars);
    if (n <= 0) return 0;
    Font* font = top >= 3 ? GetFontArg(state, 3) : nullptr;
    bool reused = font != nullptr;
    float spacing = top >= 4 && lua4::IsNumber(state, 4) ? static_cast<float>(lua4::ToNumber(state, 4)) : 0;
    auto refSize = [&](int index) {
        double v = top >= index && lua4::IsNumber(state, index) ? lua4::ToNumber(state, index) : 0;
        // NaN and values outside the 32-bit range become 0 before the cast, whose result would be
        // undefined for them.
        return v > -2147483648.0 && v < 2147483648.0 ? static_cast<int32_t>(v) : 0;
    };
    int32_t refWidth = refSize(5), refHeight = refSize(6);
    // A font given again keeps what it has: the new pages are added to it.
    if (!reused) {
        font = new Font;
        // Pushed at once, so that the collector frees it should a file fail to load.
        lua4::PushUserTag(state, font, fontTag);
    }
    // Taken after a new font was pushed, so cutting back to base drops the list entries of each
    // round but keeps the font, which is then the top value and the result.
    int base = lua4::GetTop(state);
    for (int i = 1; i <= n; ++i) {
        const char* fileList = ListEntry(state, 1, i);
        const char* charList = ListEntry(state, 2, i);
        font->Load(fileList, charList);
        lua4::SetTop(state, base);
    }
    // These three are set on a reused font too: adding pages without giving arguments 4 to 6 sets
    // its spacing and reference size to 0.
    font->spacing = spacing;
    font->refWidth = refWidth;
    font->refHeight = refHeight;
    // A reused font is still argument 3, so it is copied to the top to become the result.
    if (reused) lua4::PushValue(state, 3);
    return 1;
}

// Frees the font outright. A font assigned through AssignEngineFont is held by a reference, so the
// collector does not get here while the engine draws with it.
int FontGc(lua4::State* state) {
    delete static_cast<Font*>(lua4::ToUserdata(state, 1));
    return 0;
}

// Has three forms after font and position: colour, text; scale x, scale y, colour, text; or scale
// x, scale y, spacing, colour, text. The position of the colour tells them apart, which works
// because a colour is userdata and cannot be mistaken for a number.
int DrawText(lua4::State* state) {
    int top = lua4::GetTop(state);
    uint32_t colour = 0;
    int firstText = 4;
    bool scaled = false, withSpacing = false;
    if (!GetColorArg(state, 3, &colour)) {
        for (int i = 3; i <= 4; ++i)
            if (lua4::GetType(state, i) != lua4::kTypeNumber) ScriptArgError(state, i, nullptr);
        scaled = true;
        // With arguments font, position, 2, 2, colour, "hi", argument 5 is a colour, so the text
        // starts at 6. If 5 is no colour it must be the spacing, the colour is read from 6 and the
        // text starts at 7.
        withSpacing = !GetColorArg(state, 5, &colour);
        firstText = withSpacing ? 7 : 6;
    }
    char text[kMaxText + 1];
    // Empty text returns before the font and position are checked, so wrong ones go unreported in
    // that case.
    if (JoinScriptArgs(state, firstText, text, kMaxText) == 0) return 0;
    Font* font = FontArg(state, 1);
    Vector3 position = VectorTableArg(state, 2, top);
    float scaleX = 1, scaleY = 1, spacing = 0;
    if (scaled) {
        scaleX = static_cast<float>(GetNumberArg(state, 3, top));
        scaleY = static_cast<float>(GetNumberArg(state, 4, top));
        if (withSpacing) {
            spacing = static_cast<float>(GetNumberArg(state, 5, top));
            colour = ColorArg(state, 6);
        }
    }
    if (!HaveDevice()) return 0;
    if (scaled) {
        // The scaling stays the world transform after the text: every other drawing function sets its own.
        SetTextScaling(font, &position, scaleX, scaleY);
    } else {
        ResetWorld();
    }
    // The text goes through "%s" because the font takes a format; a percent sign written by a
    // script is then drawn as it is.
    font->DrawText(&position, spacing, colour, "%s", text);
    return 0;
}

// Text starts at argument 3 and is joined as in DrawText. Empty text answers 0 without looking at
// the font.
int GetTextWidth(lua4::State* state) {
    char text[kMaxText + 1];
    if (JoinScriptArgs(state, 3, text, kMaxText) == 0) {
        lua4::PushNumber(state, 0);
        return 1;
    }
    Font* font = FontArg(state, 1);
    // A numeric string such as "2" is refused here, while GetNumberArg would accept it.
    if (lua4::GetType(state, 2) != lua4::kTypeNumber) ScriptArgError(state, 2, nullptr);
    lua4::PushNumber(state, font->TextWidth(static_cast<float>(lua4::ToNumber(state, 2)), "%s", text));
    return 1;
}

int GetFontHeight(lua4::State* state) {
    lua4::PushNumber(state, FontArg(state, 1)->Height());
    return 1;
}

int GetFontOffset(lua4::State* state) {
    lua4::PushNumber(state, FontArg(state, 1)->spacing);
    return 1;
}

// Answers 1 or nothing. In Lua 4 only nil is false, so returning 0 for "no" would count as true in
// a script's condition.
int FontFilterPrefer(lua4::State* state) {
    Font* font = FontArg(state, 1);
    for (int i = 2; i <= 3; ++i)
        if (lua4::GetType(state, i) != lua4::kTypeNumber) ScriptArgError(state, i, nullptr);
    if (!font->NeedsFiltering(static_cast<float>(lua4::ToNumber(state, 2)),
                              static_cast<float>(lua4::ToNumber(state, 3))))
        return 0;
    lua4::PushNumber(state, 1);
    return 1;
}

const ScriptFunctionDef kFontFunctions[] = {
    {"CreateFont", CreateFont},
    {nullptr, FontGc},
    {"DrawText", DrawText},
    {"GetTextWidth", GetTextWidth},
    {"GetFontHeight", GetFontHeight},
    {"GetFontOffset", GetFontOffset},
    {"FontFilterPrefer", FontFilterPrefer},
};

}  // namespace

// The spans refer to static tables, so they stay valid for the whole run.
std::span<const ScriptFunctionDef> SpriteScriptFunctions() { return kSpriteFunctions; }
std::span<const ScriptFunctionDef> ColorScriptFunctions() { return kColorFunctions; }
std::span<const ScriptFunctionDef> FontScriptFunctions() { return kFontFunctions; }

// The pointer field carries the colour number itself and must not be dereferenced.
void PushColor(lua4::State* state, uint32_t colour) {
    lua4::PushUserTag(state, reinterpret_cast<void*>(static_cast<uintptr_t>(colour)), colorTag);
}

// Success is a separate result because 0 is a valid colour. The tag is compared first, since
// another userdata's pointer would otherwise be read as a colour.
bool GetColorArg(lua4::State* state, int index, uint32_t* pColour) {
    if (lua4::GetType(state, index) != lua4::kTypeUserdata || lua4::Tag(state, index) != colorTag) return false;
    *pColour = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lua4::ToUserdata(state, index)));
    return true;
}

TextureSet* GetSpriteArg(lua4::State* state, int index, int top) {
    // The tag has to match before the cast, as the userdata of a font or colour would give a
    // pointer of the wrong kind.
    if (index > top || lua4::GetType(state, index) != lua4::kTypeUserdata || lua4::Tag(state, index) != spriteTag)
        return nullptr;
    return static_cast<TextureSet*>(lua4::ToUserdata(state, index));
}

Font* GetFontArg(lua4::State* state, int index) {
    if (lua4::GetType(state, index) != lua4::kTypeUserdata || lua4::Tag(state, index) != fontTag) return nullptr;
    return static_cast<Font*>(lua4::ToUserdata(state, index));
}
