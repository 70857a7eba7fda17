/*
 * Turns script calls into work on the GUI manager, its windows and their objects, and hands
 * answers back on the Lua stack; the int a binding returns is the number of results it pushed.
 * Arguments go through a few small helpers: a required text that is missing raises a script error,
 * while an absent optional value falls back to a default. Window functions mostly find their
 * target by name through a one-entry cache, memo functions work on one active memo, and the ObjEv
 * functions on the object whose handler is running. These targets are globals shared between
 * calls, so a script selects the memo before it writes to it. A missing window, object, memo or
 * panel is no error: the call then gives the script nothing.
 */
#include "bindings/GuiBindings.h"

#include <cstring>
#include <string>

#include "actors/Actor.h"
#include "actors/GuiView.h"
#include "base/CaseFold.h"
#include "foundation/AppState.h"
#include "gameflow/GameManager.h"
#include "graphics/DisplayMode.h"
#include "graphics/ImageLibrary.h"
#include "gui/GuiManager.h"
#include "gui/GuiSizeable.h"
#include "gui_kit/GuiEdit.h"
#include "gui_kit/GuiLabel.h"
#include "gui_kit/GuiMemo.h"
#include "gui_kit/GuiObject.h"
#include "lua4/Lua4.h"
#include "script/DrawFunctions.h"
#include "script/ScriptArgs.h"

namespace {

// Indexes count from 1, so an index above the top was not passed. The test comes before any type
// query on that slot.
bool HasGuiArg(lua4::State* state, int index) { return index <= lua4::GetTop(state); }

// Lua 4 counts a number as a string here, because it can be converted; a number given where a text
// is optional is therefore used as text.
bool IsGuiText(lua4::State* state, int index) { return HasGuiArg(state, index) && lua4::IsString(state, index); }

// Stricter than the text test: the type itself must be number, so the string "1" does not count
// and the caller's fallback applies.
bool IsGuiNumber(lua4::State* state, int index) {
    return HasGuiArg(state, index) && lua4::GetType(state, index) == lua4::kTypeNumber;
}

// The returned characters belong to Lua and stay valid while the argument is on the stack, that
// is, during the call. The line after the check relies on ScriptArgError not coming back.
const char* GuiTextArg(lua4::State* state, int index) {
    if (!HasGuiArg(state, index) || !lua4::IsString(state, index)) ScriptArgError(state, index, nullptr);
    return lua4::ToString(state, index);
}

// A flag: true for a number other than 0; the fallback when the argument is not a number.
bool GuiFlagArg(lua4::State* state, int index, bool fallback) {
    return IsGuiNumber(state, index) ? lua4::ToNumber(state, index) != 0 : fallback;
}

// A script's truth value is 1 or nil, because in Lua 4 only nil is false and a pushed 0 would pass
// a test.
int PushGuiTruth(lua4::State* state, bool value) {
    if (value)
        lua4::PushNumber(state, 1);
    else
        lua4::PushNil(state);
    return 1;
}

// The window of that name through the one-entry cache of the last window named: searched only when the
// name differs (case mattering) from the cached window's; the result, none too, becomes the cache.
GuiWindow* CachedGuiWindow(const char* name) {
    if (guiActiveWindow && guiActiveWindow->NameIs(name)) return guiActiveWindow;
    // A failed search stores none, so the next call searches again and can find a window loaded in
    // the meantime.
    SetGuiActiveWindow(gui.FindWindow(name));
    return guiActiveWindow;
}

GuiWindow* GuiWindowArg(lua4::State* state) { return CachedGuiWindow(GuiTextArg(state, 1)); }

// (window, object): the object, or none when either is missing.
GuiObject* ArgGuiObject(lua4::State* state) {
    // The window is looked up first: when it is missing, argument 2 is not checked, so a bad
    // object name raises no error then.
    GuiWindow* window = GuiWindowArg(state);
    if (!window) return nullptr;
    return window->FindObject(GuiTextArg(state, 2), 0);
}

// AddGUI (file, [class], [asTemplate]).
int AddGui(lua4::State* state) {
    const char* file = GuiTextArg(state, 1);
    const char* className = IsGuiText(state, 2) ? lua4::ToString(state, 2) : nullptr;
    GuiWindow* window = gui.CreateWindow(file, className, GuiFlagArg(state, 3, false));
    // Without a window the name is null, which Lua 4 pushes as nil, so the script gets one result
    // either way.
    lua4::PushString(state, window ? window->Name() : nullptr);
    return 1;
}

// GUIVisible (window, [show], [modal], [render]).
int GuiVisible(lua4::State* state) {
    GuiWindow* window = GuiWindowArg(state);
    if (!window) return 0;
    // Hiding a delete-on-close window deletes it: held until its answer is read.
    GuiManager::Busy keepWindow(gui);
    // Without a number in argument 2 the call only asks, and modal and render are ignored. With
    // one, an omitted modal means not modal and an omitted render means drawn: (window, 1) shows
    // it non-modal and drawn.
    if (IsGuiNumber(state, 2))
        gui.ShowWindow(window, lua4::ToNumber(state, 2) != 0, GuiFlagArg(state, 3, false), GuiFlagArg(state, 4, true));
    // The manager is tested first, so a window that no longer has one after the change is answered
    // as nil.
    return PushGuiTruth(state, window->Manager() && window->IsVisible());
}

// GUIChangeVisible (window, [modal], [render]): toggled, modal and render kept unless given.
int GuiChangeVisible(lua4::State* state) {
    GuiWindow* window = GuiWindowArg(state);
    if (!window) return 0;
    // Must stay in scope up to the return: the answer below still reads the window, which hiding
    // may have given up for deletion.
    GuiManager::Busy keepWindow(gui);
    // The fallbacks are read from the window before the change. For a shown modal window, a call
    // with the name alone asks for hidden, still modal, with the same render setting.
    gui.ShowWindow(window, !window->IsVisible(), GuiFlagArg(state, 2, window->IsModal()),
                   GuiFlagArg(state, 3, window->DrawnWhenShown()));
    return PushGuiTruth(state, window->Manager() && window->IsVisible());
}

int GuiIsModal(lua4::State* state) { return PushGuiTruth(state, gui.ModalTop() != nullptr); }

int GuiClear(lua4::State*) {
    gui.Clear();
    return 0;
}

int GuiSetAct(lua4::State* state) {
    // Always searches, even when the cached window has that name, and an unknown name leaves no
    // active window.
    SetGuiActiveWindow(gui.FindWindow(GuiTextArg(state, 1)));
    return 0;
}

int GuiOnChangeVis(lua4::State* state) {
    GuiWindow* window = GuiWindowArg(state);
    if (!window) return 0;
    // Without a text the handler is set to null.
    window->SetVisibilityHandler(IsGuiText(state, 2) ? lua4::ToString(state, 2) : nullptr);
    return 0;
}

int GuiSetRender(lua4::State* state) {
    GuiWindow* window = GuiWindowArg(state);
    // Omitting the flag counts as false, so the window name alone turns the drawing off.
    if (window) window->SetDrawnWhenShown(GuiFlagArg(state, 2, false));
    return 0;
}

int GuiRender(lua4::State* state) {
    GuiWindow* window = GuiWindowArg(state);
    // Draws at the moment of the call, with no test here of whether the window is shown.
    if (window) window->Render();
    return 0;
}

int GuiEnableUpdate(lua4::State* state) {
    // Without a number nothing changes and the call only reports the current state.
    if (IsGuiNumber(state, 1)) gui.EnableUpdate(lua4::ToNumber(state, 1) != 0);
    return PushGuiTruth(state, gui.UpdateEnabled());
}

int GuiEnableRender(lua4::State* state) {
    if (IsGuiNumber(state, 1)) gui.EnableRender(lua4::ToNumber(state, 1) != 0);
    return PushGuiTruth(state, gui.RenderEnabled());
}

int LoadCursors(lua4::State* state) {
    gui.LoadCursors(GuiTextArg(state, 1));
    return 0;
}

int SetCursor(lua4::State* state) {
    gui.SetCursor(GuiTextArg(state, 1));
    return 0;
}

// SetDefCursor ([name]): the cursor the main loop selects each frame; none without a name.
int SetDefCursor(lua4::State* state) {
    SetAppModeName(IsGuiText(state, 1) ? lua4::ToString(state, 1) : "");
    return 0;
}

// RepairMode ([on]): the repair mode set or cleared directly (every other mode cleared; windows not told).
int RepairMode(lua4::State* state) {
    constexpr uint32_t kRepair = 1;
    if (IsGuiNumber(state, 1)) gui.SetCursorModeDirectly(lua4::ToNumber(state, 1) != 0 ? kRepair : 0);
    // Read back after the change, so a call without a number is a plain query; the mask picks out
    // the one bit whatever other modes are set.
    return PushGuiTruth(state, (gui.CursorMode() & kRepair) != 0);
}

GuiPanelView* HeroPanel(lua4::State* state) {
    const char* name = GuiTextArg(state, 1);
    // The name is checked before this, so a bad argument is an error even without a hero. The cast
    // gives null both for no hero and for one that is not an Actor.
    const auto* hero = dynamic_cast<const Actor*>(game.GetHero());
    return hero ? hero->GetPanel(name) : nullptr;
}

void ShowHeroPanel(GuiPanelView* panel, bool show) {
    if (show)
        panel->Show();
    else
        panel->Hide();
}

int HeroGuiVis(lua4::State* state) {
    GuiPanelView* panel = HeroPanel(state);
    if (!panel) return 0;
    if (IsGuiNumber(state, 2)) ShowHeroPanel(panel, lua4::ToNumber(state, 2) != 0);
    // The answer is the panel's own state after the call, not the value that was asked for.
    return PushGuiTruth(state, panel->IsShown());
}

int HeroGuiChangeVis(lua4::State* state) {
    GuiPanelView* panel = HeroPanel(state);
    if (!panel) return 0;
    ShowHeroPanel(panel, !panel->IsShown());
    return PushGuiTruth(state, panel->IsShown());
}

int AddFaces(lua4::State* state) {
    faceImages.Add(GuiTextArg(state, 1));
    return 0;
}

int AddBalloons(lua4::State* state) {
    balloonImages.Add(GuiTextArg(state, 1));
    return 0;
}

int GuiSetObjText(lua4::State* state) {
    GuiObject* object = ArgGuiObject(state);
    if (!object) return 0;
    // Checked only once the object is found. Objects that are neither label nor edit take the text
    // without effect.
    const char* text = GuiTextArg(state, 3);
    if (object->IsKind(kGuiKindLabel)) {
        static_cast<GuiLabel*>(object)->SetText(text);
    } else if (object->IsKind(kGuiKindEdit)) {
        auto* edit = static_cast<GuiEdit*>(object);
        edit->SetText(text);
        // Has to follow SetText, so that the layout is made for the new text.
        edit->LayoutText();
    }
    return 0;
}

int GuiObjText(lua4::State* state) {
    const GuiObject* object = ArgGuiObject(state);
    if (!object) return 0;
    std::string text;
    if (object->IsKind(kGuiKindLabel))
        text = static_cast<const GuiLabel*>(object)->text;
    else if (object->IsKind(kGuiKindEdit))
        text = static_cast<const GuiEdit*>(object)->GetText();
    // An empty text gives no result, so a script cannot tell it from a missing object or one of
    // another kind.
    if (text.empty()) return 0;
    lua4::PushString(state, text.c_str());
    return 1;
}

// GUIEditMaxWidthFactor (window, object, [factor]): EDIT objects only.
int GuiEditMaxWidthFactor(lua4::State* state) {
    GuiObject* object = ArgGuiObject(state);
    if (!object || !object->IsKind(kGuiKindEdit)) return 0;
    auto* edit = static_cast<GuiEdit*>(object);
    if (IsGuiNumber(state, 3)) edit->SetMaxWidthFactor(static_cast<float>(lua4::ToNumber(state, 3)));
    // Read from the object after any change, so the script sees the factor actually held.
    lua4::PushNumber(state, edit->maxWidthFactor);
    return 1;
}

// GUISetActMemo (window, object): the memo that receives script text, or none.
int GuiSetActMemo(lua4::State* state) {
    // Fetched in its own statement so that argument 1 is checked before argument 2; inside one
    // call the order would be unspecified.
    const char* window = GuiTextArg(state, 1);
    gui.SetActiveMemo(window, GuiTextArg(state, 2));
    return 0;
}

GuiMemo* ActiveMemo() {
    // The kind test is what makes the static_cast valid; another kind of object counts as no memo.
    return guiActiveMemo && guiActiveMemo->IsKind(kGuiKindMemo) ? static_cast<GuiMemo*>(guiActiveMemo) : nullptr;
}

// Gives 0 when the colour is absent or GetColorArg does not accept it.
uint32_t OptionalColour(lua4::State* state, int index) {
    uint32_t colour = 0;
    if (HasGuiArg(state, index) && GetColorArg(state, index, &colour)) return colour;
    return 0;
}

// GUIActMemoSetText ([text], [colour], [wrap]): without a text the memo is emptied.
int GuiActMemoSetText(lua4::State* state) {
    GuiMemo* memo = ActiveMemo();
    if (!memo) return 0;
    if (IsGuiText(state, 1))
        memo->SetText(lua4::ToString(state, 1), OptionalColour(state, 2), GuiFlagArg(state, 3, false));
    else
        memo->Clear();
    return 0;
}

int GuiActMemoAddText(lua4::State* state) {
    GuiMemo* memo = ActiveMemo();
    // Unlike GUIActMemoSetText, a call without a text leaves the memo as it is instead of emptying
    // it.
    if (!memo || !IsGuiText(state, 1)) return 0;
    memo->AddText(lua4::ToString(state, 1), OptionalColour(state, 2), GuiFlagArg(state, 3, false));
    return 0;
}

// GUIActMemoSetFont (font, [size], [offset], [colour]). The memo holds the font's userdata, so the collector
// cannot free the font while the memo draws with it.
int GuiActMemoSetFont(lua4::State* state) {
    GuiMemo* memo = ActiveMemo();
    if (!memo) return 0;
    Font* font = HasGuiArg(state, 1) ? GetFontArg(state, 1) : nullptr;
    if (!font) ScriptArgError(state, 1, nullptr);
    // Omitted size and offset go back to 1 and 0 and do not keep the memo's earlier values; only
    // the colour is kept.
    const float size = IsGuiNumber(state, 2) ? static_cast<float>(lua4::ToNumber(state, 2)) : 1.0f;
    const float offset = IsGuiNumber(state, 3) ? static_cast<float>(lua4::ToNumber(state, 3)) : 0.0f;
    uint32_t colour = memo->fontColor;
    if (HasGuiArg(state, 4)) GetColorArg(state, 4, &colour);
    // The old reference is released first, or its font could never be collected. Setting the same
    // font again is fine, since argument 1 on the stack keeps it alive until the new reference
    // exists.
    if (memo->fontRef != lua4::kNoRef) lua4::Unref(state, memo->fontRef);
    // Ref takes the value from the top of the stack, so a copy of argument 1 is pushed for it;
    // true makes it a locked reference, which the collector respects.
    lua4::PushValue(state, 1);
    memo->fontRef = lua4::Ref(state, true);
    memo->SetFont(font, size, offset, colour);
    return 0;
}

// SetGUIImage (file, [fit words ...]): a picture window over the screen, drawn by the scripts (GUIRender).
int SetGuiImage(lua4::State* state) {
    const char* file = GuiTextArg(state, 1);
    uint32_t fit = 0;
    const int top = lua4::GetTop(state);
    for (int i = 2; i <= top; ++i) {
        // The exact type is tested, so numbers are skipped and not converted to text.
        if (lua4::GetType(state, i) != lua4::kTypeString) continue;
        const char* word = lua4::ToString(state, i);
        // Words may come in any order and case; each sets its own flag, repeats change nothing and
        // unknown words are ignored. For example, "stretch_width" with "CONST_PROPORTION" sets two
        // flags.
        if (EqualNoCase(word, "STRETCH_WIDTH")) fit |= GuiTextPicture::kStretchWidth;
        if (EqualNoCase(word, "STRETCH_HEIGHT")) fit |= GuiTextPicture::kStretchHeight;
        if (EqualNoCase(word, "CONST_PROPORTION")) fit |= GuiTextPicture::kConstProportion;
    }
    // Without a render device the fallback size is used, so the window still gets a width and
    // height.
    const float w = renderDevice ? static_cast<float>(renderDevice->width) : GuiWindow::kFallbackScreenWidth;
    const float h = renderDevice ? static_cast<float>(renderDevice->height) : GuiWindow::kFallbackScreenHeight;
    auto* window = new GuiTextPicture();
    window->Set(nullptr, 0, 0, w, h, file, 0, fit);
    // The window is filled in before the manager gets it, and nothing here deletes it afterwards.
    // The last false in the ShowWindow call is the render flag, which leaves the drawing to
    // GUIRender.
    gui.RegisterWindow(window, false);
    gui.ShowWindow(window, true, false, false);
    return 0;
}

// ObjEvSetOneImageAlpha (picture, alpha, [seconds]) on the object whose handler runs.
int ObjEvSetOneImageAlpha(lua4::State* state) {
    GuiObject* object = guiCurrentObject;
    // Outside a handler there is no object, and the call ends before its arguments are checked.
    if (!object) return 0;
    const char* picture = GuiTextArg(state, 1);
    const int top = lua4::GetTop(state);
    const int alpha = GetIntArg(state, 2, top);
    // Without a number the time is 0 seconds.
    const float seconds = IsGuiNumber(state, 3) ? static_cast<float>(lua4::ToNumber(state, 3)) : 0.0f;
    object->SetImageAlpha(picture, alpha, seconds, false);
    return 0;
}

int ObjEvImageFHeight(lua4::State* state) {
    GuiObject* object = guiCurrentObject;
    if (!object) return 0;
    const char* picture = GuiTextArg(state, 1);
    // The picture name is required even when no scale follows, in which case nothing changes.
    if (IsGuiNumber(state, 2)) object->SetImageScaleY(picture, static_cast<float>(lua4::ToNumber(state, 2)));
    return 0;
}

// ObjEvGUISetVis ([show], [modal]): the window of the object whose handler runs.
int ObjEvGuiSetVis(lua4::State* state) {
    GuiObject* object = guiCurrentObject;
    if (!object || !object->Window() || !object->Window()->Manager()) return 0;
    GuiWindow* window = object->Window();
    // Without arguments this hides the window, as both flags fall back to false, while the render
    // setting is kept. The window is not touched after the call, because hiding a delete-on-close
    // window deletes it.
    window->Manager()->ShowWindow(window, GuiFlagArg(state, 1, false), GuiFlagArg(state, 2, false),
                                  window->DrawnWhenShown());
    return 0;
}

// The text is the name scripts call, and its spelling differs from the C++ function's (GUIVisible,
// GuiVisible). A new binding needs an entry here to reach scripts.
const ScriptFunctionDef kGuiFunctions[] = {
    {"AddGUI", AddGui},
    {"GUIVisible", GuiVisible},
    {"GUIChangeVisible", GuiChangeVisible},
    {"GUIIsModal", GuiIsModal},
    {"GUIClear", GuiClear},
    {"GUISetAct", GuiSetAct},
    {"GUIOnChangeVis", GuiOnChangeVis},
    {"GUISetRender", GuiSetRender},
    {"GUIRender", GuiRender},
    {"GUIEnableUpdate", GuiEnableUpdate},
    {"GUIEnableRender", GuiEnableRender},
    {"LoadCursors", LoadCursors},
    {"SetCursor", SetCursor},
    {"SetDefCursor", SetDefCursor},
    {"RepairMode", RepairMode},
    {"HeroGUIVis", HeroGuiVis},
    {"HeroGUIChangeVis", HeroGuiChangeVis},
    {"AddFaces", AddFaces},
    {"AddBalloons", AddBalloons},
    {"GUISetObjText", GuiSetObjText},
    {"GUIObjText", GuiObjText},
    {"GUIEditMaxWidthFactor", GuiEditMaxWidthFactor},
    {"GUISetActMemo", GuiSetActMemo},
    {"GUIActMemoSetText", GuiActMemoSetText},
    {"GUIActMemoAddText", GuiActMemoAddText},
    {"GUIActMemoSetFont", GuiActMemoSetFont},
    {"SetGUIImage", SetGuiImage},
    {"ObjEvSetOneImageAlpha", ObjEvSetOneImageAlpha},
    {"ObjEvImageFHeight", ObjEvImageFHeight},
    {"ObjEvGUISetVis", ObjEvGuiSetVis},
};

}  // namespace

// The span points into a static array, so it stays valid for the whole run; GameBindingFunctions
// copies the entries into its joint list.
std::span<const ScriptFunctionDef> GuiBindingFunctions() { return kGuiFunctions; }
