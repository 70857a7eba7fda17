/*
 * Keeps the open message windows as an owning stack: showing one pushes a record on the end,
 * closing pops the last.
 */
#include "gui/GuiMessageWindow.h"

GuiMessageWindows guiMessages;

GuiMessageWindow* GuiMessageWindows::Show(const char* windowName, const char* textFile, const char* caption,
                                          const char* picture) {
    if (!windowName || !*windowName) return nullptr;
    auto window = std::make_unique<GuiMessageWindow>();
    window->windowName = windowName;
    window->textFile = textFile ? textFile : "";
    window->caption = caption ? caption : "";
    window->picture = picture ? picture : "";
    windows.push_back(std::move(window));
    // Later pushes leave this pointer good, since the vector moves the unique_ptr and not the
    // window; closing or Clear ends it.
    return windows.back().get();
}

bool GuiMessageWindows::CloseTop() {
    if (windows.empty()) return false;
    // Taken off first: the callback may open the next window of the conversation.
    std::unique_ptr<GuiMessageWindow> closing = std::move(windows.back());
    windows.pop_back();
    if (closing->onClose) closing->onClose();
    return true;
}
