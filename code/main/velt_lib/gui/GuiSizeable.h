#pragma once
// Windows of their own classes. GuiSizeable ("GuiSizeable") is a translucent rectangle framed by eight
// pictures (four corners, four repeating edges) laid out around any rectangle given at run time.
// GuiRowDialog, on it, is a pop-up of centred text rows, some of them buttons that run a command.
// GuiTextView ("GuiTextView") keeps one more key. GuiTextPicture, made by code, shows one picture fitted
// into a screen rectangle over an optional plain background (the load screen, SetGUIImage).

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/GuiWindow.h"
#include "gui_kit/GuiButton.h"

class GuiSizeable : public GuiWindow {
public:
    enum FramePart { kLeftTop, kLeftBottom, kRightTop, kRightBottom, kLeft, kRight, kTop, kBottom, kParts };

    GuiSizeable() { kindFlags |= kGuiWindowSizeable; }

    bool ParseKeyword(ParconCursor& key) override;
    void AfterLoad() override;
    void Render() override;
    GuiWindow* Clone() const override;
    void CopyFrom(const GuiWindow& source) override;
    // A rectangle in screen pixels (x, y the bottom-left corner, y upward).
    virtual void SetScreenRect(float x, float y, float w, float h);
    // A rectangle in design units: each side at least twice the frame size.
    virtual void LayoutFrame(float x, float y, float w, float h);

    GuiImage frame[kParts];
    uint32_t bkgColor = 0x44000000;
    float frameSize = 0;
};

class GuiTextView : public GuiWindow {
public:
    static constexpr int32_t kControlNone = 0, kControlClick = 1, kControlFull = 2;
    bool ParseKeyword(ParconCursor& key) override;
    int32_t control = kControlNone;
};

class GuiTextPicture : public GuiWindow {
public:
    static constexpr uint32_t kStretchWidth = 1, kStretchHeight = 2, kConstProportion = 4;

    GuiTextPicture() { kindFlags |= kGuiWindowTextPicture; }

    void Render() override;
    GuiWindow* Clone() const override;
    void CopyFrom(const GuiWindow& source) override;
    // The rectangle in screen pixels (x, y the bottom-left corner, y upward); the picture fitted in it.
    void Set(const char* newName, float x, float y, float w, float h, const char* pictureFile, uint32_t background,
             uint32_t fitBits);

    uint32_t bkgColor = 0;
    uint32_t fit = 0;
};

class GuiRowButton;

// What a row button runs when clicked.
class GuiRowCommand {
public:
    virtual ~GuiRowCommand() = default;
    virtual void Execute() {}
    GuiRowButton* button = nullptr;
};

// Hides the button's window.
class GuiCloseCommand : public GuiRowCommand {
public:
    void Execute() override;
};

class GuiRowButton : public GuiButton {
public:
    void FireClick() override;
    // Moving onto or off the row acts as a press notification: the window's focus is cleared.
    void FireChangeOver() override { GuiButton::FireDown(); }
    void SetCommand(std::unique_ptr<GuiRowCommand> newCommand);
    GuiRowCommand* Command() const { return command.get(); }

private:
    std::unique_ptr<GuiRowCommand> command;
};

class GuiRowDialog : public GuiSizeable {
public:
    static constexpr int kRowLabel = 0, kRowButton = 1;
    struct Row {
        GuiLabel* object = nullptr;  // an object of the window
        float extra = 0;
    };

    GuiRowDialog() { kindFlags |= kGuiWindowRowDialog; }

    void Release() override;
    bool ParseKeyword(ParconCursor& key) override;
    GuiWindow* Clone() const override;
    void CopyFrom(const GuiWindow& source) override;
    void SetScreenRect(float x, float y, float w, float h) override;

    GuiLabel* AddRow(int kind, const char* text, uint32_t colour, float size, float extra);
    // The last row: "c.cancel" as a white button of size 0.55 that hides the window with the cancel result;
    // Esc strikes it.
    GuiRowButton* AddCancelRow();
    // Screen pixels.
    float MinWidth() const;
    float MinHeight() const;
    const std::vector<Row>& Rows() const { return rows; }

    float itemSpace = 0;
    float stMarginSize = 0;

private:
    float RowSize(const Row& row) const;
    std::vector<Row> rows;
};
