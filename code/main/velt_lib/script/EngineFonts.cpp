#include "script/EngineFonts.h"

#include <utility>

#include "graphics/Font.h"
#include "script/DrawFunctions.h"
#include "script/ScriptHost.h"

namespace {

// What the engine holds of one font kind: the font it draws with is *slot; it owns it, or a script value it
// keeps a reference to does, or (set elsewhere) neither.
struct HeldFont {
    Font** slot;
    std::unique_ptr<Font> owned;
    int ref = lua4::kNoRef;
};

HeldFont held[] = {{&cFont, nullptr}, {&cFontSmall, nullptr}};

HeldFont& Held(EngineFont which) { return held[static_cast<int>(which)]; }

}  // namespace

bool AssignEngineFont(lua4::State* state, int index, EngineFont which) {
    Font* font = GetFontArg(state, index);
    if (!font) return false;
    ReleaseEngineFont(which);
    HeldFont& h = Held(which);
    lua4::PushValue(state, index);
    h.ref = lua4::Ref(state, true);
    *h.slot = font;
    return true;
}

void SetOwnedEngineFont(EngineFont which, std::unique_ptr<Font> font) {
    ReleaseEngineFont(which);
    HeldFont& h = Held(which);
    h.owned = std::move(font);
    *h.slot = h.owned.get();
}

void ReleaseEngineFont(EngineFont which) {
    HeldFont& h = Held(which);
    Font* font = h.owned ? h.owned.get() : nullptr;
    if (h.ref != lua4::kNoRef) {
        if (luaState && lua4::GetRef(luaState, h.ref)) {
            font = GetFontArg(luaState, -1);
            lua4::SetTop(luaState, -2);
        }
        if (luaState) lua4::Unref(luaState, h.ref);
        h.ref = lua4::kNoRef;
    }
    // A font set in the slot by other means stays.
    if (font && *h.slot == font) *h.slot = nullptr;
    h.owned.reset();
}

void ReleaseEngineFonts() {
    ReleaseEngineFont(EngineFont::kConsole);
    ReleaseEngineFont(EngineFont::kConsoleSmall);
}
