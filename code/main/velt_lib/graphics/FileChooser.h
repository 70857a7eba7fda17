#pragma once
// The engine's own file chooser, drawn with its bitmap fonts: a modal list of the game's files matching
// one pattern (loose files under "data" and the entries of the open archives, extension compared without
// regard to case), moved through with the keys or the mouse. It gives a data-relative game path with
// backslashes, or a cancel; it never changes the working folder.

#include <functional>
#include <string>
#include <vector>

#include "foundation/InputFrame.h"
#include "platform/files/FilePicker.h"

class Font;

// The list and its keyboard and mouse frame, apart from the loop that runs it.
class FileChooserList {
public:
    enum class Step { kOpen, kChosen, kCancelled };
    static constexpr size_t kMaxEntries = 20000;  // a huge data tree does not stall the editor further

    // The game paths matching the pattern ("*.ext"), sorted without regard to case, each once.
    void Fill(const char* pattern);
    // One frame of input: Up, Down, PageUp, PageDown, Home and End move; a typed letter jumps to the next
    // entry whose file name starts with it; Enter or a double click chooses; Esc or a right click
    // cancels; a click selects the row under the mouse; the wheel scrolls. The input is the frame's.
    Step Update(const InputFrame& input);
    // The list in the 2D overlay (pixels, y down): a title, the rows with the selected one marked.
    void Draw(Font* font, const char* title) const;
    // The row at screen y (-1 none).
    int RowAt(int y) const;
    const std::string& Selected() const { return entries[static_cast<size_t>(selected)]; }

    std::vector<std::string> entries;
    int selected = 0;
    int top = 0;  // the first row shown
    int rowsShown = 20;
    int rowHeight = 16;
    int listTop = 40;  // the first row's top pixel

private:
    void Select(int index);
};

class EngineFilePicker : public platform::FilePicker {
public:
    // input: the devices the chooser's frames hear; nextFrame pumps the window and updates them; false when
    // the program quits.
    EngineFilePicker(const InputFrame& input, std::function<bool()> nextFrame)
        : input(input), nextFrame(std::move(nextFrame)) {}
    bool Pick(const platform::FilePickRequest& request, std::string* path) override;

private:
    InputFrame input;
    std::function<bool()> nextFrame;
};
