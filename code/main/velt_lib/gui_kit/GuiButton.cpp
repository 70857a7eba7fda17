/*
 * Turns a frame's mouse and key input into calls of the button's named script handlers. Parsing
 * fills in the handler names, the short-cut keys and the modal kind; Update then compares the held
 * flags with the mouse, so a press and its release are paired across frames. Derived kinds hook in
 * by overriding the Fire methods that Update calls. A click or a short-cut first gives the window
 * its answer and then runs the script.
 */
#include "gui_kit/GuiButton.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/CaseFold.h"
#include "foundation/Keyboard.h"
#include "foundation/Parcon.h"
#include "gui_kit/GuiContainer.h"
#include "gui_kit/GuiInputFrame.h"

namespace {

// Single-bit masks for the mouse queries of GuiInputFrame. They are not the edge bits of
// GuiServices, where 1 and 2 mean released and 4 and 8 mean pressed, so the two sets must not be
// mixed.
constexpr int kLeft = 1, kRight = 2, kWheelUp = 8, kWheelDown = 16;

}  // namespace

// Tries the handler names first, then this kind's other keys, then those of the label, and returns
// true once one of them has read the key. A list without a name is refused.
bool GuiButton::ParseKeyword(ParconCursor& key) {
    const char* k = key.ListName();
    if (!k) return false;
    struct Named {
        const char* key;
        GuiHandler GuiButton::*handler;
    };
    static constexpr Named kHandlers[] = {
        {"onClick", &GuiButton::onClick},
        {"onDown", &GuiButton::onDown},
        {"onUp", &GuiButton::onUp},
        {"onRClick", &GuiButton::onRClick},
        {"onRDown", &GuiButton::onRDown},
        {"onRUp", &GuiButton::onRUp},
        {"onShortcutKey", &GuiButton::onShortcutKey},
    };
    for (const Named& named : kHandlers) {
        if (std::strcmp(k, named.key) != 0) continue;
        (this->*named.handler).SetName(key.NextString(true, ""));
        return true;
    }
    static constexpr ParconKey<GuiButton> kKeys[] = {
        {"shortcutKey", [](GuiButton& button, ParconCursor& values) { button.ReadShortcut(values); }},
        {"kindModal",
         [](GuiButton& button, ParconCursor& values) {
             // The words are matched in exact case, so "OK" or an unknown word leaves the button
             // without a modal kind.
             const char* word = values.NextString(true, "");
             button.kindModal = std::strcmp(word, "cancel") == 0 ? kModalCancel
                                : std::strcmp(word, "ok") == 0   ? kModalOk
                                                                 : kModalNone;
         }},
        {"inactiveOnMoving",
         [](GuiButton& button, ParconCursor& values) { button.inactiveOnMoving = values.NextInt(true, 0) != 0; }},
    };
    static_assert(ParconKeysUnique(kKeys));
    if (ReadParconKey(kKeys, *this, k, key)) return true;
    return GuiLabel::ParseKeyword(key);
}

void GuiButton::ReadShortcut(ParconCursor& key) {
    const char* word = key.NextString(true, "");
    // INACTIVE is a prefix: it switches the binding off, and the word after it still says which
    // keys the binding has.
    if (EqualNoCase(word, "INACTIVE")) {
        shortcut.active = false;
        word = key.NextString(true, "");
    }
    if (EqualNoCase(word, "LOCAL_KEY")) {
        keyMap.Find(&shortcut, key.NextString(true, ""), false);
    } else if (EqualNoCase(word, "ANY_KEY")) {
        anyKey = true;
    } else {
        shortcut.SetKey(Keyboard::KeyCode(word));
        while (key.HasNextValue()) shortcut.AddKey(Keyboard::KeyCode(key.NextString(true, "")));
    }
}

void GuiButton::CopyFrom(const GuiObject& source) {
    GuiLabel::CopyFrom(source);
    if (&source == this || !source.IsKind(kGuiKindButton)) return;
    const auto& button = static_cast<const GuiButton&>(source);
    leftHeld = button.leftHeld;
    rightHeld = button.rightHeld;
    for (auto handler : {&GuiButton::onDown, &GuiButton::onUp, &GuiButton::onClick, &GuiButton::onRDown,
                         &GuiButton::onRUp, &GuiButton::onRClick, &GuiButton::onShortcutKey})
        (this->*handler).name = (button.*handler).name;
    // The active flag stays this button's own: the copy brings the keys, not whether they are
    // listened to.
    const bool wasActive = shortcut.active;
    shortcut.Assign(button.shortcut, false);
    shortcut.active = wasActive;
    kindModal = button.kindModal;
}

void GuiButton::Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) {
    GuiObject::Update(input, mouseActive, inputActive);
    // This gates the short-cut keys as well, since they are handled further down.
    if (!takesMouse) return;
    // Releases are handled before presses, so the held flag is down again before a new press is
    // looked for. A release away from the button fires FireUp without FireClick.
    if (leftHeld && !input.MouseDown(kLeft)) {
        leftHeld = false;
        FireUp();
        if (isOver) FireClick();
    }
    if (rightHeld && !input.MouseDown(kRight)) {
        rightHeld = false;
        FireRUp();
        if (isOver) FireRClick();
    }
    // A drag blocks new presses and short-cuts of such a button, but a press already held still
    // gets its release above, and the wheel is still heard below.
    const bool blocked = inactiveOnMoving && guiServices && guiServices->GetDraggedPicture() != nullptr;
    if (isOver) {
        if (!blocked) {
            // When a left press is taken, a right press struck in the same frame is not.
            if (!leftHeld && input.Clicked(kLeft)) {
                leftHeld = true;
                FireDown();
            } else if (!rightHeld && input.Clicked(kRight)) {
                rightHeld = true;
                FireRDown();
            }
        }
        if (input.MouseStruck(kWheelUp))
            OnWheelUp();
        else if (input.MouseStruck(kWheelDown))
            OnWheelDown();
    }
    if (!inputActive || blocked || !shortcut.active) return;
    const int key = shortcut.FirstStruckKey(input.Keys());
    if (key == 0) return;
    // A shortcut that fires spends its key: no other button, window, script or the game hears it after.
    if (kindModal == kModalNone || !pWindow) {
        input.SpendKey(key);
        FireShortcutKey();
        return;
    }
    // A question takes one answer a frame: the button its window chose, or the first that fires; the keys
    // that answered it are spent, so no other button, window or the game hears them too.
    const GuiObject* chosen = pWindow->ShortcutAnswer();
    if (chosen && chosen != this) return;
    input.SpendKey(key);
    FireShortcutKey();
    if (chosen == this) input.SpendKeys();
}

// Mirrors the conditions that let Update reach its modal short-cut, without firing or spending the
// key. A condition changed in one place must be changed in the other, or the window could choose a
// button that then does not fire.
bool GuiButton::AnswersByShortcut(const GuiInputFrame& input) const {
    if (kindModal == kModalNone || !takesMouse || !shortcut.active) return false;
    if (inactiveOnMoving && guiServices && guiServices->GetDraggedPicture() != nullptr) return false;
    return shortcut.FirstStruckKey(input.Keys()) != 0;
}

bool GuiButton::HearsEsc() const {
    const std::vector<int32_t>& keys = shortcut.Keys();
    return std::find(keys.begin(), keys.end(), kKeyEsc) != keys.end();
}

void GuiButton::Fire(GuiHandler& handler) { CallObjectHandler(handler, this); }

void GuiButton::FireClick() {
    // The answer goes in before the script runs, so the handler finds the window already answered.
    if (pWindow) pWindow->Answer(kindModal);
    Fire(onClick);
}

void GuiButton::FireDown() {
    // The focus is dropped before the script, so a handler that sets a new focus keeps it.
    if (pWindow) pWindow->SetFocus(nullptr);
    Fire(onDown);
}

void GuiButton::FireUp() { Fire(onUp); }
void GuiButton::FireRClick() { Fire(onRClick); }
void GuiButton::FireRDown() { Fire(onRDown); }
void GuiButton::FireRUp() { Fire(onRUp); }

void GuiButton::FireShortcutKey() {
    if (pWindow) pWindow->Answer(kindModal);
    Fire(onShortcutKey);
}
