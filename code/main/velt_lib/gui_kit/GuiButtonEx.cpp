/*
 * Gives a button named pictures, an optional on/off state with side effects, and a variant that
 * plays speech. A press runs from GuiButton::Update into FireDown, which toggles a switch through
 * Apply, runs the script and then picks the picture again. Apply is the one place that changes the
 * cursor mode and the controlled window; the quiet setters bypass it. The visibility callbacks run
 * the other way and bring the switch into line with windows changed elsewhere. The sound button
 * uses its channel number as its playing state and shows it through the state word.
 */
#include "gui_kit/GuiButtonEx.h"

#include <cstring>

#include "audio/SoundManager.h"
#include "base/CaseFold.h"
#include "foundation/DataFile.h"
#include "foundation/Parcon.h"
#include "gui_kit/GuiContainer.h"
#include "gui_kit/GuiInputFrame.h"

namespace {

// Null until the game sets it; the item keys then add and remove no bits.
GuiItemClassesOfName itemClassesOfName = nullptr;

// Each word gives one bit, in any case of letters; an unknown word gives 0, which the rest of the
// code takes as no cursor mode.
uint32_t CursorModeOfWord(const char* word) {
    if (EqualNoCase(word, "repair")) return 1;
    if (EqualNoCase(word, "charge")) return 2;
    if (EqualNoCase(word, "identify")) return 4;
    return 0;
}

}  // namespace

void SetGuiItemClassesOfName(GuiItemClassesOfName lookup) { itemClassesOfName = lookup; }

// The window's own manager comes first; the global services serve a button whose window has none,
// or that has no window. The result can still be null.
GuiServices* GuiButtonEx::Manager() const { return pWindow && pWindow->Services() ? pWindow->Services() : guiServices; }

bool GuiButtonEx::ParseKeyword(ParconCursor& key) {
    // "cursorModeItem+" and "cursorModeItem-": item classes added to the cursor mode or taken from it.
    static constexpr auto kItemModes = [](GuiButtonEx& button, ParconCursor& values, bool add) {
        while (values.HasNextValue()) {
            const char* word = values.NextString(true, "");
            const uint32_t bits = itemClassesOfName ? itemClassesOfName(word) : 0;
            // The order of keys matters, because "cursorMode" assigns while these add or remove
            // bits. After "charge" (2), a class of value 16 added gives 18, and removing it gives
            // 2 again; a later "cursorMode" would discard the added classes.
            button.cursorMode = add ? (button.cursorMode | bits) : (button.cursorMode & ~bits);
        }
    };
    static constexpr ParconKey<GuiButtonEx> kKeys[] = {
        {"switch", [](GuiButtonEx& button, ParconCursor& values) { button.isSwitch = values.NextInt(true, 0) != 0; }},
        {"cursorMode", [](GuiButtonEx& button,
                          ParconCursor& values) { button.cursorMode = CursorModeOfWord(values.NextString(true, "")); }},
        {"cursorModeItem+", [](GuiButtonEx& button, ParconCursor& values) { kItemModes(button, values, true); }},
        {"cursorModeItem-", [](GuiButtonEx& button, ParconCursor& values) { kItemModes(button, values, false); }},
        {"controlGUI",
         [](GuiButtonEx& button, ParconCursor& values) {
             button.controlGUI = values.NextString(true, "");
             // Registered so that OnOtherWindowVisibility is called when the controlled window is
             // shown or hidden by something else.
             if (button.Container()) button.Container()->AddVisibilityListener(&button);
         }},
        {"newLevelObject",
         [](GuiButtonEx& button, ParconCursor& /*values*/) {
             if (button.Container() && button.Container()->Services()) {
                 button.Container()->Services()->AddNewLevelButton(&button);
                 // Records that a list of the manager now points to this button.
                 button.inManagerLists = true;
             }
         }},
    };
    static_assert(ParconKeysUnique(kKeys));
    const char* k = key.ListName();
    if (!k) return false;
    if (ReadParconKey(kKeys, *this, k, key)) return true;
    return GuiButton::ParseKeyword(key);
}

void GuiButtonEx::CopyFrom(const GuiObject& source) {
    GuiButton::CopyFrom(source);
    if (&source == this || !source.IsKind(kGuiKindButtonEx)) return;
    const auto& button = static_cast<const GuiButtonEx&>(source);
    isSwitch = button.isSwitch;
    on = button.on;
    cursorMode = button.cursorMode;
    controlGUI = button.controlGUI;
    state = button.state;
    hasState = button.hasState;
}

// A switch is lit by its state, a plain button while it is pressed with the mouse over it. A
// switch that is on, under the mouse and in state "play" gives "on_over_play"; a plain button held
// while the mouse has slid off gives "off_over".
std::string GuiButtonEx::PictureName() const {
    const bool lit = isSwitch ? on : (pressed && isOver);
    std::string picture = lit ? "on" : "off";
    if (isOver || pressed) picture += "_over";
    if (hasState) picture += "_" + state;
    return picture;
}

void GuiButtonEx::UpdatePicture() { SetImageAlpha(PictureName().c_str(), 255, 0, false); }

void GuiButtonEx::SetState(const char* word, bool update) {
    // hasState is kept apart from the text because an empty word is still a state: it gives
    // "off_", while null gives "off".
    hasState = word != nullptr;
    state = word ? word : "";
    if (update) UpdatePicture();
}

void GuiButtonEx::SetStateIfChanged(const char* word, bool update) {
    if (!word && !hasState) return;
    if (word && hasState && EqualNoCase(word, state)) return;
    SetState(word, update);
}

// Reads the old state before replacing it: a mode is ended only if this switch was on, so
// switching off one that is already off does not end a mode started by another button.
void GuiButtonEx::Apply(bool value) {
    GuiServices* manager = Manager();
    if (manager && cursorMode != 0) {
        if (value)
            manager->SetCursorMode(cursorMode, true, true);
        else if (on)
            manager->SetCursorMode(cursorMode, false, true);
    }
    // Set before the window is shown or hidden, because that can call OnOtherWindowVisibility on
    // this same button. It then finds the window's visibility equal to on and returns instead of
    // applying the change again.
    on = value;
    // A copy: showing the window may run handlers that change this button.
    if (manager && !controlGUI.empty()) manager->ShowWindowByName(std::string(controlGUI).c_str(), value);
}

// On a switch this applies the side effects even if it is already on; a plain button just gets its
// picture refreshed.
void GuiButtonEx::SetOn() {
    if (isSwitch) Apply(true);
    UpdatePicture();
}

void GuiButtonEx::SetOff() {
    if (isSwitch) Apply(false);
    UpdatePicture();
}

void GuiButtonEx::SetOnQuiet() {
    if (!isSwitch || on) return;
    on = true;
    UpdatePicture();
}

void GuiButtonEx::SetOffQuiet() {
    if (!isSwitch || !on) return;
    on = false;
    UpdatePicture();
}

void GuiButtonEx::FireChangeOver() {
    UpdatePicture();
    GuiObject::FireChangeOver();
}

void GuiButtonEx::FireDown() {
    pressed = true;
    // Toggled before the script runs, so onDown sees the new state. The picture is chosen last,
    // because the script may have changed the state again.
    if (isSwitch) Apply(!on);
    GuiButton::FireDown();
    UpdatePicture();
}

void GuiButtonEx::FireUp() {
    pressed = false;
    GuiButton::FireUp();
    UpdatePicture();
}

void GuiButtonEx::FireShortcutKey() {
    // No pressed look is shown for a key; just a switch changes its picture here, and it does so
    // before the script and the window's answer.
    if (isSwitch) {
        Apply(!on);
        UpdatePicture();
    }
    GuiButton::FireShortcutKey();
}

void GuiButtonEx::OnOtherWindowVisibility(GuiContainer* window) {
    // Ignores the button's own window and windows of other names. A window that already matches
    // the switch is ignored too, which ends the exchange between Apply and this callback.
    if (!isSwitch || !window || window == pWindow || controlGUI.empty()) return;
    if (!window->Name() || !EqualNoCase(window->Name(), controlGUI) || window->IsVisible() == on) return;
    if (window->IsVisible())
        SetOn();
    else
        SetOff();
}

void GuiButtonEx::OnOwnerVisibility(bool fireEvent) {
    (void)fireEvent;
    // Leaving a panel ends its cursor mode.
    if (pWindow && !pWindow->IsVisible() && cursorMode != 0 && isSwitch && on) SetOff();
}

// ---------------------------------------------------------------- the sound button

GuiButtonSound::~GuiButtonSound() {
    // Ends the sound alone; Stop would also change the picture of an object that is going away.
    if (channel > 0 && soundManager) soundManager->StopChannel(channel);
}

void GuiButtonSound::SetSoundFile(const char* fileName) {
    Stop();
    soundFile = fileName ? fileName : "";
}

bool GuiButtonSound::SetSoundFileChecked(const char* fileName) {
    // Opened as game data reads it (loose, or from an archive) and closed again.
    bool opened = false;
    if (fileName) {
        DataFile file;
        file.Open(fileName, 'r');
        opened = file.GetError() == 0;
        file.Close();
    }
    SetSoundFile(opened ? fileName : nullptr);
    return opened;
}

void GuiButtonSound::Play() {
    Stop();
    if (soundFile.empty()) return;
    // A failed start answers -1: the button shows "play" until its update finds nothing playing. The -1 is
    // never handed to the sound manager, which would take it for every channel.
    channel = soundManager ? soundManager->PlaySample(soundFile.c_str(), false, 10, 0) : -1;
    if (channel < 0) channel = -1;
    SetState("play", true);
}

void GuiButtonSound::Stop() {
    // Channel 0 means nothing was started, so the state word is left as it is. A channel of -1
    // passes this test and has its "play" state cleared without a call to the sound manager.
    if (channel == 0) return;
    if (channel > 0 && soundManager) soundManager->StopChannel(channel);
    channel = 0;
    SetState(nullptr, true);
}

void GuiButtonSound::Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) {
    GuiButtonEx::Update(input, mouseActive, inputActive);
    // Clears "play" when the speech has ended by itself, or when the start failed and left -1. The
    // press is handled in the call above, so a failed start is cleared within the same update.
    if (channel != 0 && !(channel > 0 && soundManager && soundManager->IsChannelPlaying(channel))) {
        channel = 0;
        SetState(nullptr, true);
    }
}

void GuiButtonSound::FireDown() {
    GuiButtonEx::FireDown();
    if (channel != 0)
        Stop();
    else
        Play();
}

void GuiButtonSound::OnOwnerVisibility(bool fireEvent) {
    GuiButtonEx::OnOwnerVisibility(fireEvent);
    // Speech does not go on after its window is hidden.
    if (pWindow && !pWindow->IsVisible()) Stop();
}
