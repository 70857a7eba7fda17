#pragma once
// The game API's display, font, video and engine-flag functions: frames drawn and presented on demand, the
// load screen, videos, the fonts the engine writes with and a font written out as script text, the
// background's bottom margin, the editor flag, the main theme, the task switch, the cutscene skip key and the
// script collector.

#include <span>
#include <string>

#include "script/ScriptHost.h"

class Font;

// GameRender ... lua_setgcthreshold, and the four names that do nothing.
std::span<const ScriptFunctionDef> DisplayBindingFunctions();

// The script text that makes the font again: CreateFont({pictures...}, {characters...}) over the lists of every
// load, each item quoted with its backslashes and quotes escaped; empty for a font loaded from nothing.
std::string FontScriptText(const Font& font);
