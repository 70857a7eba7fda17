#pragma once
// The kinds "BUTTON_EX" and "BUTTON_SOUND". A BUTTON_EX has two looks, on and off, picked among its own
// pictures by name (on, off, on_over, off_over, each with "_" and a state word appended when it has one).
// As a switch it keeps an on/off state that a press toggles; the state may start or end one of the
// manager's item cursor modes and show or hide another window, and the switch follows that window when
// something else shows or hides it. A BUTTON_SOUND plays or stops one speech file on each press.

#include <cstdint>
#include <string>

#include "gui_kit/GuiButton.h"

class GuiContainer;
class GuiServices;

// The item classes a word of "cursorModeItem+" or "cursorModeItem-" names (0: none). The game sets it with
// its kinds (RegisterGuiGameKinds); unset, those words add or take no class.
using GuiItemClassesOfName = uint32_t (*)(const char* word);
void SetGuiItemClassesOfName(GuiItemClassesOfName lookup);

class GuiButtonEx : public GuiButton {
public:
    GuiButtonEx() { kindFlags |= kGuiKindButtonEx; }

    bool ParseKeyword(ParconCursor& key) override;
    void CopyFrom(const GuiObject& source) override;
    void FireChangeOver() override;
    void OnOtherWindowVisibility(GuiContainer* window) override;
    void OnOwnerVisibility(bool fireEvent) override;
    void FireDown() override;
    void FireUp() override;
    void FireShortcutKey() override;

    // The only visible picture becomes the one named after the state; nothing changes when there is none.
    void UpdatePicture();
    // The picture name UpdatePicture looks for.
    std::string PictureName() const;
    // A copy of the word (null: none); with update, UpdatePicture.
    void SetState(const char* word, bool update);
    // SetState unless old and new are both none or equal in any case.
    void SetStateIfChanged(const char* word, bool update);
    // Starts or ends the cursor mode, sets on, shows or hides the controlled window.
    void Apply(bool value);
    void SetOn();
    void SetOff();
    // The state only, for a switch whose state differs: no cursor mode, no window.
    void SetOnQuiet();
    void SetOffQuiet();
    const char* State() const { return hasState ? state.c_str() : nullptr; }

    bool isSwitch = false;
    bool on = false;
    bool pressed = false;
    uint32_t cursorMode = 0;
    std::string controlGUI;  // empty: none

private:
    // The services of the window's manager, else those of the GUI.
    GuiServices* Manager() const;

    std::string state;
    bool hasState = false;
};

class GuiButtonSound : public GuiButtonEx {
public:
    GuiButtonSound() { kindFlags |= kGuiKindButtonSound; }
    ~GuiButtonSound() override;

    void Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) override;
    void OnOwnerVisibility(bool fireEvent) override;
    void FireClick() override {}
    void FireDown() override;

    // Stops, then keeps a copy of the name (null: none).
    void SetSoundFile(const char* fileName);
    // SetSoundFile with the name when the file opens for reading, else with none; whether it opened.
    bool SetSoundFileChecked(const char* fileName);
    void Play();
    void Stop();
    const std::string& SoundFile() const { return soundFile; }

    int channel = 0;  // the sound manager's channel of the speech playing; 0: none

private:
    std::string soundFile;  // empty: none
};
