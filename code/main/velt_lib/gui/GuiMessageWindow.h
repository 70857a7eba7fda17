#pragma once
// The message windows of a conversation, in their least form: each shown window is recorded (its name, text
// file, title and face picture), not drawn. Closing a window runs what its opener asked to happen then.

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct GuiMessageWindow {
    std::string windowName;
    std::string textFile;  // in the language's folder
    std::string caption;
    std::string picture;  // the speaker's face
    std::function<void()> onClose;
};

class GuiMessageWindows {
public:
    // The window shown, on top of the others; null for no window name.
    GuiMessageWindow* Show(const char* windowName, const char* textFile, const char* caption, const char* picture);
    // Closes the top window and runs its close callback; false when none is open.
    bool CloseTop();
    // Every window goes without its callback (a game starting, a location left).
    void Clear() { windows.clear(); }
    const GuiMessageWindow* Top() const { return windows.empty() ? nullptr : windows.back().get(); }
    int Count() const { return static_cast<int>(windows.size()); }

private:
    std::vector<std::unique_ptr<GuiMessageWindow>> windows;
};
extern GuiMessageWindows guiMessages;
