#pragma once
// The scripts' own drawing: sprites (texture sets), colours, fonts and text, and lines, markers,
// triangles, rectangles, billboards and crosses, usually between HUDBegin and HUDEnd.
//
// A colour is a userdata of colorTag whose value is the packed colour 0xAARRGGBB: the interpreter keeps
// one userdata per value and tag, so equal colours are one value and compare equal.

#include <cstdint>
#include <span>

#include "script/ScriptHost.h"

class Font;
class TextureSet;

// CreateSprite, SpriteGc ... SprSetCurrentFrame.
std::span<const ScriptFunctionDef> SpriteScriptFunctions();
// RGBA ... DrawCross.
std::span<const ScriptFunctionDef> ColorScriptFunctions();
// CreateFont, FontGc ... FontFilterPrefer.
std::span<const ScriptFunctionDef> FontScriptFunctions();

void PushColor(lua4::State* state, uint32_t colour);
// The colour at index; false when the value is no colour.
bool GetColorArg(lua4::State* state, int index, uint32_t* pColour);
// The sprite at index, or null when index > top or the value is no sprite.
TextureSet* GetSpriteArg(lua4::State* state, int index, int top);
// The font at index, or null when the value is no font.
Font* GetFontArg(lua4::State* state, int index);
