#pragma once
// The fonts the engine writes its own texts with (cFont, cFontSmall) as the scripts choose them. A font a
// script assigns stays the script's value: the engine holds a reference to that value for as long as it is
// assigned, so the collector cannot free a font the engine draws with. A font made for the engine is the
// engine's own. Closing the script state lets go of both kinds.

#include <memory>

#include "lua4/Lua4.h"

class Font;

enum class EngineFont { kConsole, kConsoleSmall };

// The font userdata at index becomes the engine's font of that kind, held by reference until another takes
// its place; false, with nothing changed, when the value is no font.
bool AssignEngineFont(lua4::State* state, int index, EngineFont which);
// The font becomes the engine's own font of that kind.
void SetOwnedEngineFont(EngineFont which, std::unique_ptr<Font> font);
// The engine's font of that kind goes: freed when the engine owns it, its reference dropped when a script
// value holds it.
void ReleaseEngineFont(EngineFont which);
// Every font of both kinds goes (the script state is closing).
void ReleaseEngineFonts();
