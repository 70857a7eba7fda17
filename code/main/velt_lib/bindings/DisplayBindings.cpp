#include "bindings/DisplayBindings.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "audio/SoundManager.h"
#include "bindings/BindingArgs.h"
#include "bindings/BindingsHooks.h"
#include "foundation/AppState.h"
#include "foundation/DataStream.h"
#include "foundation/GameFileWriter.h"
#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "gameflow/FullscreenVideo.h"
#include "gameflow/GameFrame.h"
#include "gameflow/GameManager.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "lua4/Lua4.h"
#include "script/EngineFonts.h"
#include "script/ScriptArgs.h"
#include "script/ScriptTasks.h"

namespace {

bool DisplayHasNumber(lua4::State* state, int index) {
    return lua4::GetTop(state) >= index && lua4::IsNumber(state, index);
}

// An optional number truncated to an int: the default when absent or of another type.
int DisplayOptionalInt(lua4::State* state, int index, int otherwise) {
    return DisplayHasNumber(state, index) ? TruncateToInt(lua4::ToNumber(state, index)) : otherwise;
}

// An optional text (a number counting as its text): null when absent or of another type.
const char* DisplayOptionalText(lua4::State* state, int index) {
    return lua4::GetTop(state) >= index && lua4::IsString(state, index) ? lua4::ToString(state, index) : nullptr;
}

// GameRender ([present]): the render pass at once, presented unless present is 0.
int GameRender(lua4::State* state) {
    const bool present = !DisplayHasNumber(state, 1) || lua4::ToNumber(state, 1) != 0;
    if (displayBindingHooks.renderFrame) displayBindingHooks.renderFrame(present);
    return 0;
}

int Flip(lua4::State*) {
    PresentFrame(true);
    return 0;
}

// ClearScene ([picture], [frames], [hook]): that many frames of the load screen.
int ClearScene(lua4::State* state) {
    ShowLoadScreen(DisplayOptionalText(state, 1), DisplayOptionalInt(state, 2, 2), DisplayOptionalText(state, 3));
    return 0;
}

// PlayAvi (file, [x], [y], [width], [height]): the video in that rectangle, the whole screen by default.
int PlayAvi(lua4::State* state) {
    if (lua4::GetTop(state) < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    const char* file = lua4::ToString(state, 1);
    // Without a device there is no screen and nothing plays.
    if (!renderDevice) return 0;
    PlayAviFullscreen(InputFrame::Pass(), file, directSound, DisplayOptionalInt(state, 2, 0),
                      DisplayOptionalInt(state, 3, 0), DisplayOptionalInt(state, 4, renderDevice->width),
                      DisplayOptionalInt(state, 5, renderDevice->height));
    return 0;
}

int PlayIntroAvi(lua4::State*) {
    game.Session().PlayIntro(InputFrame::Pass());
    return 0;
}

// CreateCFontSmall (pictures, characters): a small console font of the engine's own in place of the one made
// before (a script's font assigned there is only let go).
int CreateCFontSmall(lua4::State* state) {
    ReleaseEngineFont(EngineFont::kConsoleSmall);
    const int top = lua4::GetTop(state);
    for (int i = 1; i <= 2; ++i)
        if (top < i || !lua4::IsString(state, i)) ScriptArgError(state, i, nullptr);
    SetOwnedEngineFont(EngineFont::kConsoleSmall,
                       std::unique_ptr<Font>(NewFont(lua4::ToString(state, 1), lua4::ToString(state, 2))));
    return 0;
}

// AssignCFont (font), AssignCFontSmall (font): the script's font becomes the engine's, held while assigned.
int AssignFont(lua4::State* state, EngineFont which) {
    if (lua4::GetTop(state) < 1 || !AssignEngineFont(state, 1, which)) ScriptArgError(state, 1, nullptr);
    return 0;
}
int AssignCFont(lua4::State* state) { return AssignFont(state, EngineFont::kConsole); }
int AssignCFontSmall(lua4::State* state) { return AssignFont(state, EngineFont::kConsoleSmall); }

// PrintFontToFile (font, file): the font's script text written to the file; anything else does nothing.
int PrintFontToFile(lua4::State* state) {
    if (lua4::GetTop(state) < 2 || lua4::GetType(state, 1) != lua4::kTypeUserdata || !lua4::IsString(state, 2))
        return 0;
    Font* font = lua4::Tag(state, 1) == fontTag ? static_cast<Font*>(lua4::ToUserdata(state, 1)) : nullptr;
    if (!font) return 0;
    const std::string text = FontScriptText(*font);
    ReplaceGameFile(lua4::ToString(state, 2), [&text](DataStream* stream) {
        stream->Write(text.data(), static_cast<int>(text.size()));
        return true;
    });
    return 0;
}

// BkgDwnMargin ([margin]): the background's bottom margin in pixels; a new one is mirrored in "_bkgDwnMargin".
int BkgDwnMargin(lua4::State* state) {
    if (DisplayHasNumber(state, 1)) {
        backgroundBottomMargin = TruncateToInt(lua4::ToNumber(state, 1));
        lua4::PushNumber(state, backgroundBottomMargin);
        lua4::SetGlobal(state, "_bkgDwnMargin");
    }
    lua4::PushNumber(state, backgroundBottomMargin);
    return 1;
}

int QZDemo(lua4::State* state) {
    lua4::PushNil(state);
    return 1;
}

// QZEditor ([flag]): the game's editor flag.
int QZEditor(lua4::State* state) {
    if (DisplayHasNumber(state, 1)) game.Session().SetEditorMode(lua4::ToNumber(state, 1) != 0);
    PushTruth(state, game.Session().EditorMode());
    return 1;
}

int MainTheme(lua4::State* state) {
    const std::string& theme = game.Session().Media().mainTheme;
    if (theme.empty())
        lua4::PushNil(state);
    else
        lua4::PushString(state, theme.c_str());
    return 1;
}

int TasksEnabled(lua4::State* state) {
    if (!tasksEnabled) return 0;
    lua4::PushNumber(state, 1);
    return 1;
}

// SetRewindCutsceneKey ([name]): the key that skips a cutscene (255 for a name no key has); none without a name.
int SetRewindCutsceneKey(lua4::State* state) {
    const char* name = DisplayOptionalText(state, 1);
    rewindCutsceneKey = name && *name ? Keyboard::KeyCode(name) : kNoKey;
    return 0;
}

// lua_setgcthreshold (): a full collection of the script state now.
int SetGcThreshold(lua4::State* state) {
    lua4::SetGCThreshold(state, 0);
    return 0;
}

int DoNothing(lua4::State*) { return 0; }

const ScriptFunctionDef kDisplayFunctions[] = {
    {"GameRender", GameRender},
    {"Flip", Flip},
    {"ClearScene", ClearScene},
    {"PlayAvi", PlayAvi},
    {"PlayIntroAvi", PlayIntroAvi},
    {"CreateCFontSmall", CreateCFontSmall},
    {"AssignCFontSmall", AssignCFontSmall},
    {"AssignCFont", AssignCFont},
    {"PrintFontToFile", PrintFontToFile},
    {"BkgDwnMargin", BkgDwnMargin},
    {"QZDemo", QZDemo},
    {"QZEditor", QZEditor},
    {"MainTheme", MainTheme},
    {"TasksEnabled", TasksEnabled},
    {"SetRewindCutsceneKey", SetRewindCutsceneKey},
    {"lua_setgcthreshold", SetGcThreshold},
    {"LocationExit_Walk", DoNothing},
    {"ASRestoreDisabledObjects", DoNothing},
    {"PlaceVector", DoNothing},
    {"ASSaveDisabledObjects", DoNothing},
};

// A list of quoted items, ", " between them.
void AppendQuotedList(std::string* out, const std::vector<std::string>& items, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) *out += ", ";
        *out += '"';
        for (char c : items[i]) {
            if (c == '\\' || c == '"') *out += '\\';
            *out += c;
        }
        *out += '"';
    }
}

}  // namespace

std::span<const ScriptFunctionDef> DisplayBindingFunctions() { return kDisplayFunctions; }

std::string FontScriptText(const Font& font) {
    const size_t n = std::min(font.fileLists.size(), font.charLists.size());
    if (n == 0) return {};
    std::string text = "CreateFont({";
    AppendQuotedList(&text, font.fileLists, n);
    text += "}, {";
    AppendQuotedList(&text, font.charLists, n);
    text += "})";
    return text;
}
