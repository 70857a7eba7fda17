/*
 * Keeps the GUI's windows and docked panels and runs them through each frame. CreateWindow and
 * InstantiateTemplate register windows in lists sorted by name; ShowWindow adds one to
 * visibleWindows, sorted by render level, and to the modal chain when it is modal. Update walks
 * the visible windows from the top down to settle who gets the mouse and keys, then HandleInput
 * moves items; Render walks them from the bottom up. Handlers may show, hide or delete windows on
 * the way, so many loops run over copies, and a Busy guard puts deletions off until the outermost
 * call ends.
 */
#include "gui/GuiManager.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>

#include "base/CaseFold.h"
#include "foundation/BinarySearch.h"
#include "foundation/Local.h"
#include "foundation/Paths.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/RenderStates.h"
#include "gui/GuiSizeable.h"
#include "gui_kit/GuiInputFrame.h"
#include "gui_kit/GuiMemo.h"
#include "gui_kit/GuiObject.h"
#include "location/Location.h"
#include "objects/Object.h"

GuiManager gui;
// Neither this pointer nor the memo below owns anything; ForgetWindow clears them when their
// window goes.
GuiWindow* guiActiveWindow = nullptr;
GuiObject* guiActiveMemo = nullptr;
GuiHooks guiHooks;

namespace {

// A missing name sorts before every name; names compare without regard to case.
int CompareWindowName(const void* key, const void* element) {
    // The key is the window itself, while an element is a slot of the list, so a pointer to a
    // window pointer: the two casts must differ.
    const auto* a = static_cast<const GuiWindow*>(key);
    const auto* b = *static_cast<GuiWindow* const*>(element);
    // With both names missing the result is 0, with only the key's missing it is 0 - 1 = -1, so
    // nameless windows gather at the front.
    if (!a->Name() || !b->Name()) return (a->Name() ? 1 : 0) - (b->Name() ? 1 : 0);
    return CompareNoCase(a->Name(), b->Name());
}

// Must give the same order as CompareWindowName: a name comes after every nameless window, hence
// the 1. If the two disagreed, the binary search would miss registered windows.
int CompareNameWithWindow(const void* key, const void* element) {
    const auto* b = *static_cast<GuiWindow* const*>(element);
    if (!b->Name()) return 1;
    return CompareNoCase(static_cast<const char*>(key), b->Name());
}

int CompareRenderLevel(const void* key, const void* element) {
    const auto* a = static_cast<const GuiWindow*>(key);
    const auto* b = *static_cast<GuiWindow* const*>(element);
    return a->RenderLevel() < b->RenderLevel() ? -1 : a->RenderLevel() > b->RenderLevel() ? 1 : 0;
}

// The index the search leaves is used as the insertion point whether or not it found an equal
// element, so windows of equal name or level stand side by side in the list.
void InsertSorted(std::vector<GuiWindow*>& list, GuiWindow* window, BinarySearchCompare compare) {
    int index = 0;
    BinarySearch(list.data(), static_cast<int>(list.size()), sizeof(list[0]), window, compare, &index);
    list.insert(list.begin() + index, window);
}

// Relies on the list being sorted by name, so a window must have its final name before it is
// registered.
GuiWindow* FindByName(const std::vector<GuiWindow*>& list, const char* name) {
    if (!name) return nullptr;
    int index = 0;
    if (!BinarySearch(list.data(), static_cast<int>(list.size()), sizeof(list[0]), name, CompareNameWithWindow, &index))
        return nullptr;
    return list[static_cast<size_t>(index)];
}

bool Take(std::vector<GuiWindow*>& list, const GuiWindow* window) {
    auto at = std::find(list.begin(), list.end(), window);
    if (at == list.end()) return false;
    list.erase(at);
    return true;
}

// Loops over a copied list ask this of the live list before each window, to pass over those a
// handler has taken out meanwhile.
bool Holds(const std::vector<GuiWindow*>& list, const GuiWindow* window) {
    return std::find(list.begin(), list.end(), window) != list.end();
}

// The manager's own windows get a design area as large as the whole fallback screen, starting at
// its corner.
void SetupEmbedded(GuiWindow& window) {
    window.SetDesignScreen(GuiWindow::kFallbackScreenWidth, GuiWindow::kFallbackScreenHeight);
    window.SetDesignRect({0, 0}, {static_cast<float>(GuiWindow::kFallbackScreenWidth),
                                  static_cast<float>(GuiWindow::kFallbackScreenHeight)});
}

}  // namespace

GuiManager::Busy::Busy(GuiManager& m) : manager(m) { ++manager.busy; }

GuiManager::Busy::~Busy() {
    // Guards nest: with two alive the count goes from 2 to 1 and nothing is deleted; the last one
    // to end brings it to 0 and empties the queue.
    if (--manager.busy == 0) manager.FlushDeleteQueue();
}

// ---------------------------------------------------------------- window classes

namespace {

// The game's classes start unbuilt; the game's windows fill them (SetGuiWindowClassMaker).
GuiWindowClassRow kWindowClasses[] = {
    {"GuiTextView", MakeGuiWindow<GuiTextView>, GuiWindowRole::kNone},
    {"GuiSizeable", MakeGuiWindow<GuiSizeable>, GuiWindowRole::kNone},
    {"HiTechRunning", nullptr, GuiWindowRole::kNone},
    {"DefectiveItems", nullptr, GuiWindowRole::kDefectiveItems},
    {"TalkAlert", nullptr, GuiWindowRole::kTalkAlert},
};

}  // namespace

// Gives the live table, not a copy, so a maker set later shows through the pointer. The count may
// be null.
const GuiWindowClassRow* GuiWindowClassTable(int* count) {
    if (count) *count = static_cast<int>(std::size(kWindowClasses));
    return kWindowClasses;
}

const GuiWindowClassRow* FindGuiWindowClass(std::string_view className) {
    for (const GuiWindowClassRow& row : kWindowClasses) {
        // A listed class whose maker is not yet set answers like an unknown one, so CreateWindow
        // makes a plain window of it instead of calling a null maker.
        if (EqualNoCase(className, row.name)) return row.make ? &row : nullptr;
    }
    return nullptr;
}

// Fills the row of an existing class and adds none: an unknown name gives false. A null maker puts
// the class back to unbuilt.
bool SetGuiWindowClassMaker(const char* className, GuiWindowMaker make) {
    if (!className) return false;
    for (GuiWindowClassRow& row : kWindowClasses) {
        if (!EqualNoCase(className, row.name)) continue;
        row.make = make;
        return true;
    }
    return false;
}

// Lists the unbuilt classes too, for which FindGuiWindowClass still gives null.
std::vector<std::string> GuiWindowClassNames() {
    std::vector<std::string> names;
    for (const GuiWindowClassRow& row : kWindowClasses) names.emplace_back(row.name);
    return names;
}

// ---------------------------------------------------------------- the manager

GuiManager::GuiManager() {
    SetupEmbedded(dragWindow);
    SetupEmbedded(itemWindow);
    for (GuiWindow* window : OwnWindows()) window->SetManager(this);
    // Another GuiManager leaves the shared services alone; the destructor makes the matching test
    // before it clears them.
    if (this == &gui) guiServices = this;
}

GuiManager::~GuiManager() {
    // Whatever count was left, the guard inside Clear is now the outermost one, so the windows it
    // queues are deleted when that guard ends.
    busy = 0;
    Clear();
    // The own windows go after the lists they would be taken out of: they no longer ask this manager.
    for (GuiWindow* window : OwnWindows()) window->SetManager(nullptr);
    if (guiServices == this) guiServices = nullptr;
}

bool GuiManager::IsOwnWindow(const GuiWindow* window) const {
    return window == &dragWindow || window == &itemWindow || window == &cursorWindow;
}

// ---------------------------------------------------------------- windows

GuiWindow* GuiManager::CreateWindow(const char* fileName, const char* className, bool asTemplate) {
    if (!fileName) return nullptr;
    std::string kind = className ? className : "";
    if (!className) {
        // Without a class name, the text after the first dot names the class: "alert.TalkAlert"
        // gives "TalkAlert", while "alert.TalkAlert.txt" gives "TalkAlert.txt", which matches no
        // row. An empty class name given by the caller skips this.
        const char* dot = std::strchr(fileName, '.');
        if (dot) kind = dot + 1;
    }
    // A class of its own is made by its row; any other class, or none, is a plain window.
    const GuiWindowClassRow* row = FindGuiWindowClass(kind);
    std::unique_ptr<GuiWindow> window(row ? row->make() : new GuiWindow());
    window->SetManager(this);
    window->LoadFile(fileName);
    // The name must be set before RegisterWindow, which sorts by it.
    if (!window->Name()) window->SetName(FileNamePart(fileName, false).c_str());
    GuiWindow* made = window.release();
    if (row && row->role == GuiWindowRole::kDefectiveItems) pDefectiveItems = made;
    if (row && row->role == GuiWindowRole::kTalkAlert) pTalkAlert = made;
    RegisterWindow(made, asTemplate);
    return made;
}

void GuiManager::RegisterWindow(GuiWindow* window, bool asTemplate) {
    // A window is in one of the two lists at most and once in it; a second registration is
    // ignored, even with the other value of asTemplate.
    if (!window || IsOwnWindow(window) || Holds(windows, window) || Holds(templates, window)) return;
    InsertSorted(asTemplate ? templates : windows, window, CompareWindowName);
    window->SetManager(this);
    // Before the first ResizeToScreen the size is unknown and the fit is left to that call, which
    // resizes the registered windows.
    if (screenSize[0] > 0 && screenSize[1] > 0) window->Resize(screenSize[0], screenSize[1], true);
}

GuiWindow* GuiManager::FindWindow(const char* name) {
    if (!name) return nullptr;
    // Remembers the last window found. Its name is compared again here, so a renamed window is not
    // returned under its old name, and a failed search leaves the remembered one in place.
    if (pFindCache && pFindCache->NameIs(name)) return pFindCache;
    GuiWindow* found = FindByName(windows, name);
    if (found) pFindCache = found;
    return found;
}

GuiWindow* GuiManager::FindTemplate(const char* name) const { return FindByName(templates, name); }

// Copies the template into the target when one is given, otherwise into a new clone, and registers
// the result as an ordinary window. An unknown template gives null and leaves the target
// untouched.
GuiWindow* GuiManager::InstantiateTemplate(const char* templateName, const char* newName, GuiWindow* target) {
    const GuiWindow* source = FindTemplate(templateName);
    if (!source) return nullptr;
    GuiWindow* copy = target;
    if (copy)
        copy->CopyFrom(*source);
    else
        copy = source->Clone();
    // The source's state must not carry over: a copy marked visible without being in
    // visibleWindows would make ShowWindow take it for shown already and do nothing.
    copy->SetVisibleQuiet(false);
    copy->SetModal(false);
    if (newName) copy->SetName(newName);
    RegisterWindow(copy, false);
    return copy;
}

GuiObject* GuiManager::FindObject(const char* windowName, const char* objectName, uint32_t kindMask) {
    GuiWindow* window = FindWindow(windowName);
    return window ? window->FindObject(objectName, kindMask) : nullptr;
}

namespace {

// A window's margin in screen pixels, cut toward zero; a file's margin beyond what a pixel count can hold is
// held at the limit (and one that is not a number is none).
int32_t MarginPixels(float margin) {
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    // Clamp lets NaN through, since its comparisons are all false, and converting NaN to an
    // integer is undefined; so it is sorted out first.
    if (std::isnan(margin)) return 0;
    return static_cast<int32_t>(std::trunc(std::clamp(margin, -kLimit, kLimit)));
}

}  // namespace

void GuiManager::SetEdgeMargin(const GuiWindow* window, bool shown) {
    const uint32_t edge = window->DockEdge();
    const float horizontal = shown ? static_cast<float>(window->DockDepth()) * window->Scale().x : 0.0f;
    const float vertical = shown ? static_cast<float>(window->DockDepth()) * window->Scale().y : 0.0f;
    switch (edge) {
    case kGuiDockLeft: background.SetMarginLeft(MarginPixels(horizontal)); break;
    case kGuiDockTop: background.SetMarginTop(MarginPixels(vertical)); break;
    case kGuiDockRight: background.SetMarginRight(MarginPixels(horizontal)); break;
    case kGuiDockBottom: background.SetMarginBottom(MarginPixels(vertical)); break;
    default: break;
    }
}

void GuiManager::ResetMargins() {
    // Only the margins a window set: the view is left alone when there is none.
    if (background.MarginLeft() != 0) background.SetMarginLeft(0);
    if (background.MarginRight() != 0) background.SetMarginRight(0);
    if (background.MarginTop() != 0) background.SetMarginTop(0);
    if (background.MarginBottom() != 0) background.SetMarginBottom(0);
}

// The top moves to the window below before the window leaves the chain, while its link to that one
// can still be read.
void GuiManager::LeaveModalChain(GuiWindow* window) {
    const bool wasTop = !window->ModalAbove() && pModalTop == window;
    if (wasTop) pModalTop = window->ModalBelow();
    window->LeaveModalChain(wasTop);
}

// A modal window alone in the chain has no neighbour on either side and is known by being the top.
bool GuiManager::InModalChain(const GuiWindow* window) const {
    return pModalTop == window || window->ModalAbove() || window->ModalBelow();
}

void GuiManager::InsertVisible(GuiWindow* window) { InsertSorted(visibleWindows, window, CompareRenderLevel); }

// Shows or hides a registered window, and gives false when it is already in the wanted state or
// may not be shown. The flag changes first, then the margin and the window's own handler, then the
// listeners of other windows, then the visible list and the modal chain, and last the callback
// left by the previous call. As each handler may change the state again, it is tested between the
// steps.
bool GuiManager::ShowWindow(GuiWindow* window, bool show, bool modal, bool render, void (*closeCallback)(void*),
                            void* closeData, void (*closeRelease)(void*)) {
    // The manager's own windows are drawn and updated by it alone, never shown as a registered window.
    if (!window || IsOwnWindow(window) || window->IsVisible() == show) return false;
    if (show && !window->CanShow()) return false;
    // Keeps the window's memory valid to the end of the call, even when a handler deletes it.
    Busy busyGuard(*this);
    window->BeginShow(show, render);
    // Comes before the margin is set: each window hidden from the same edge puts that margin to 0,
    // which would wipe out the new one.
    if (show) HideDocked(window->DockEdge(), false);
    SetEdgeMargin(window, show);
    window->OnVisibilityChanged(true);
    // The handler may have cleared the GUI or shown or hidden the window again: that holds.
    if (window->Manager() != this || window->IsVisible() != show) {
        UpdateModalFlag();
        return true;
    }
    for (GuiWindow* other : std::vector<GuiWindow*>(visibleWindows)) {
        if (other == window || !Holds(visibleWindows, other)) continue;
        for (GuiObject* listener : std::vector<GuiObject*>(other->VisibilityListeners()))
            listener->OnOtherWindowVisibility(window);
    }
    if (!show) {
        window->HideLinked();
        // A window that is no longer listed ends the call below with false, before its close
        // callback and deletion; RemoveWindow builds on this.
        const bool wasListed = Take(visibleWindows, window);
        // Shown again by a handler without modal, the window may still be in the chain it joined before.
        if (window->IsModal() || InModalChain(window)) LeaveModalChain(window);
        if (!wasListed) {
            UpdateModalFlag();
            return false;
        }
    } else {
        window->OpenAs(modal);
        if (!Holds(visibleWindows, window)) InsertVisible(window);
        // A handler of the window's hide may show it again while it is still in the chain: it joins anew,
        // never below itself.
        if (InModalChain(window)) LeaveModalChain(window);
        if (modal) {
            // The newcomer goes on top: with A open as modal, showing B makes B the top with A
            // below it, and A gets the input back when B leaves.
            window->JoinModalChain(pModalTop);
            pModalTop = window;
        }
        window->OnCursorModeChanged(cursorMode);
    }
    UpdateModalFlag();
    // The callback of the previous show or hide is called now, once.
    const GuiWindow::CloseCall old = window->TakeCloseCallback({closeCallback, closeData, closeRelease});
    // The new callback is already stored at this point, so a handler that shows or hides the
    // window again does not run the old one twice. The release comes second, as both are given the
    // same data.
    if (old.callback) old.callback(old.data);
    if (old.release) old.release(old.data);
    // The manager is asked again because the callback may have removed the window. The deletion
    // waits in the queue while the guard lives.
    if (!show && window->DeletedOnClose() && window->Manager() == this) DeleteWindow(window);
    return true;
}

bool GuiManager::ShowWindowByName(const char* name, bool show, bool modal, bool render) {
    return ShowWindow(FindWindow(name), show, modal, render);
}

// Loosely, one shared edge bit is enough; exactly, the whole value must be equal. For edge 3, a
// window docked at 1 is hidden loosely but not exactly. An exact 0 hides the undocked windows,
// while a loose 0 would match nothing and returns at once.
void GuiManager::HideDocked(uint32_t edge, bool exact) {
    if (!exact && edge == 0) return;
    Busy busyGuard(*this);
    for (GuiWindow* window : std::vector<GuiWindow*>(visibleWindows)) {
        if (!Holds(visibleWindows, window) || window->AlwaysVisible()) continue;
        const bool match = exact ? window->DockEdge() == edge : (window->DockEdge() & edge) != 0;
        if (!match) continue;
        ShowWindow(window, false);
        // The view grew: what is in view is worked out again, under the camera of the new margins.
        if (CurrentLocation() && edge != 0) {
            CurrentLocation()->Look().viewChanged = 1;
            background.UpdateMarginCamera();
            if (renderDevice) background.ApplyCamera(renderDevice);
        }
    }
    HidePanels(edge, exact);
}

// Takes the window out of the manager without deleting it: the caller has it afterwards, hidden
// and without a manager.
void GuiManager::RemoveWindow(GuiWindow* window) {
    if (!window || IsOwnWindow(window)) return;
    if (pFindCache == window) pFindCache = nullptr;
    const bool listed = Take(windows, window) || Take(templates, window);
    if (listed) Take(visibleWindows, window);
    if (window->IsVisible()) {
        Busy busyGuard(*this);
        // No longer listed, the hide stops before the callback.
        ShowWindow(window, false);
    }
    // The hide may have stopped early or been undone by a handler, so what is left of the window's
    // place in the modal chain is cleared here.
    if (window->IsModal() || window->ModalAbove() || window->ModalBelow() || pModalTop == window)
        LeaveModalChain(window);
    UpdateModalFlag();
    ForgetWindow(window);
    window->SetManager(nullptr);
}

// Drops the manager's and the global pointers to a window. The memos are asked for their window,
// so this has to run before the window's objects are destroyed.
void GuiManager::ForgetWindow(const GuiWindow* window) {
    if (!window) return;
    if (pFindCache == window) pFindCache = nullptr;
    if (pDefectiveItems == window) pDefectiveItems = nullptr;
    if (pTalkAlert == window) pTalkAlert = nullptr;
    if (guiActiveWindow == window) guiActiveWindow = nullptr;
    if (guiActiveMemo && guiActiveMemo->Window() == window) guiActiveMemo = nullptr;
    if (pHintMemo && pHintMemo->Window() == window) pHintMemo = nullptr;
    if (pModalTop == window) LeaveModalChain(const_cast<GuiWindow*>(window));
    std::erase(windows, window);
    std::erase(templates, window);
    std::erase(visibleWindows, window);
    UpdateModalFlag();
}

// A window of another manager, or of none, skips the removal here and goes straight to Dispose.
void GuiManager::DeleteWindow(GuiWindow* window) {
    if (!window || IsOwnWindow(window)) return;
    if (window->Manager() == this) RemoveWindow(window);
    Dispose(window);
}

void GuiManager::Dispose(GuiWindow* window) {
    ForgetWindow(window);
    window->SetManager(nullptr);
    // A window its owner keeps is hidden and left in memory, whether or not the manager is busy;
    // the owner frees it.
    if (window->KeptByOwner()) {
        window->SetVisibleQuiet(false);
        return;
    }
    // While a guard lives, a caller further up may still use the pointer, so the window is queued,
    // and once at most, to be deleted a single time.
    if (busy > 0) {
        if (!Holds(deleteQueue, window)) deleteQueue.push_back(window);
        return;
    }
    if (Holds(deleteQueue, window)) return;
    delete window;
}

void GuiManager::FlushDeleteQueue() {
    // A deletion may queue another (a window's objects may hide windows as they go): until none is left.
    while (!deleteQueue.empty()) {
        std::vector<GuiWindow*> queued;
        queued.swap(deleteQueue);
        // Held above 0 while the windows are destroyed: a guard opened by a destructor then goes
        // from 1 to 2 and back without starting a second flush, and windows disposed of meanwhile
        // join the queue for the next round.
        ++busy;
        for (GuiWindow* window : queued) {
            // Forgotten once more, as handlers that ran after it was queued may have made it
            // active or listed it again.
            ForgetWindow(window);
            window->SetManager(nullptr);
            delete window;
        }
        --busy;
    }
}

// Hides everything but keeps the windows registered, apart from those deleted on close. It does
// not go through ShowWindow for the windows, so their links, margins and modal chain are reset
// here by hand.
void GuiManager::HideAll() {
    {
        Busy busyGuard(*this);
        const std::vector<GuiWindow*> shown = visibleWindows;
        // Emptied before the handlers run, so that they already find no window in the list.
        visibleWindows.clear();
        for (GuiWindow* window : shown) {
            window->ForgetModalChain();
            window->ReplaceCloseCallback(nullptr, nullptr, nullptr);
            const bool was = window->IsVisible();
            // The handler must see its window as hidden; the earlier flag comes back after it,
            // until the loop over the registered windows below clears it.
            window->SetVisibleQuiet(false);
            window->OnVisibilityChanged(false);
            window->SetVisibleQuiet(was);
        }
        anyModal = false;
        pFindCache = nullptr;
        pModalTop = nullptr;
        guiActiveWindow = nullptr;
        cursorMode = 0;
        leftDown = rightDown = false;
        mouseEdges = 0;
        for (GuiWindow* window : std::vector<GuiWindow*>(windows)) {
            window->SetVisibleQuiet(false);
            if (window->DeletedOnClose()) DeleteWindow(window);
        }
        ResetMargins();
        talkAlertDirty = true;
    }
    for (GuiDockedPanel* panel : std::vector<GuiDockedPanel*>(visiblePanels)) ShowWindow(panel, false);
}

// Empties the manager: the windows and templates are disposed of, the own windows released and the
// lists reset. The lists are emptied first, so handlers find nothing by name; the windows marked
// for deletion go when the guard ends, after the pointers to them are cleared.
void GuiManager::Clear() {
    {
        Busy busyGuard(*this);
        std::vector<GuiWindow*> all = windows;
        all.insert(all.end(), templates.begin(), templates.end());
        windows.clear();
        templates.clear();
        visibleWindows.clear();
        pFindCache = nullptr;
        pModalTop = nullptr;
        anyModal = false;
        for (GuiWindow* window : all) {
            window->SetOwner(nullptr);
            window->ForgetModalChain();
            window->CancelCloseCallback();
            window->SetVisibleQuiet(false);
            Dispose(window);
        }
        // Must come before the drag window is released, while the pictures of items that nobody
        // holds can still be found on it.
        ReturnDraggedItems();
        dragWindow.Release();
        itemWindow.Release();
        cursorWindow.Release();
        for (auto& list : hudObjects) list.clear();
        newLevelButtons.clear();
        pHintMemo = nullptr;
        draggedPicture = nullptr;
        pHiTechMirror = nullptr;
        placesUnderMouse.clear();
        picturesUnderMouse.clear();
        pDefectiveItems = pTalkAlert = nullptr;
        guiActiveWindow = nullptr;
        guiActiveMemo = nullptr;
        cursorMode = 0;
        mouseFree = true;
        InputFrame::Pass().FreePoint();
        mouseOverBlocking = false;
        // No window is left to keep a view margin.
        ResetMargins();
    }
    for (GuiDockedPanel* panel : std::vector<GuiDockedPanel*>(visiblePanels)) ShowWindow(panel, false);
    // Cleared after the hides, since ShowWindow refuses a panel that is not registered.
    panels.clear();
}

// Tells the shown windows again that they are visible, from the top down, without changing any
// state.
void GuiManager::RefireVisibility() {
    Busy busyGuard(*this);
    const std::vector<GuiWindow*> shown = visibleWindows;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (Holds(visibleWindows, *it)) (*it)->OnVisibilityChanged(true);
}

void GuiManager::ResizeToScreen() {
    if (!renderDevice) return;
    const int32_t width = static_cast<int32_t>(renderDevice->width);
    const int32_t height = static_cast<int32_t>(renderDevice->height);
    // Called on each update, so an unchanged size has to end here; otherwise every frame would lay
    // out all windows and call their handlers.
    if (width == screenSize[0] && height == screenSize[1]) return;
    Busy busyGuard(*this);
    screenSize[0] = width;
    screenSize[1] = height;
    // Templates are passed over: a copy of one is fitted when RegisterWindow takes it in.
    for (GuiWindow* window : windows) window->Resize(width, height, true);
    for (GuiWindow* window : visibleWindows)
        if (window->DockEdge()) SetEdgeMargin(window, true);
    // A second loop, so that the handlers run when all windows and margins have their new size.
    // Hidden windows are told too.
    for (GuiWindow* window : std::vector<GuiWindow*>(windows))
        if (Holds(windows, window)) window->OnVisibilityChanged(true);
    for (GuiWindow* window : OwnWindows()) window->Resize(width, height, true);
}

void GuiManager::UpdateModalFlag() {
    // The top of the chain is always a shown window.
    while (pModalTop && !pModalTop->IsVisible()) LeaveModalChain(pModalTop);
    anyModal = std::any_of(visibleWindows.begin(), visibleWindows.end(),
                           [](const GuiWindow* window) { return window->IsModal(); });
}

void GuiManager::SetCursorMode(uint32_t mode, bool set, bool notify) {
    if (mode == 0) return;
    // Clearing gives 0 whichever mode is named, and so does setting a mode while the locked one is
    // on. HandleInput ends a mode in this way, by naming the locked one with set false.
    cursorMode = set && cursorMode != kCursorModeLocked ? mode : 0;
    if (!notify) return;
    ++cursorModeNotices;
    Busy busyGuard(*this);
    for (GuiWindow* window : std::vector<GuiWindow*>(visibleWindows))
        if (std::find(visibleWindows.begin(), visibleWindows.end(), window) != visibleWindows.end())
            window->OnCursorModeChanged(cursorMode);
}

// Runs one frame of input: the mouse edges, the screen size, the cursor, the windows from the top
// down, and then the item input. The result tells the caller whether the GUI took the mouse point
// and any keys.
GuiUse GuiManager::Update(const GuiInputFrame& input) {
    Busy busyGuard(*this);
    // Makes this input the one GuiInputFrame::Pass gives until the update ends, for controls that
    // are handed no frame.
    const GuiInputPass pass(input);
    const std::bitset<256> keysAtEntry = input.Keys().Current().down | input.Keys().Current().struck;
    mouseEdges = 0;
    const bool left = input.MouseDown(1), right = input.MouseDown(2);
    // An edge is the difference from the last update: a button held for three updates gives
    // kLeftPressed in the first alone, and kLeftReleased in the first one that finds it up.
    if (left && !leftDown) leftDown = true, mouseEdges |= kLeftPressed;
    if (!left && leftDown) leftDown = false, mouseEdges |= kLeftReleased;
    if (right && !rightDown) rightDown = true, mouseEdges |= kRightPressed;
    if (!right && rightDown) rightDown = false, mouseEdges |= kRightReleased;
    const uint32_t modeAtEntry = cursorMode;
    // Filled again through AddUnderMouse, read by HandleInput and emptied there, so a pointer does
    // not stay for the next frame.
    placesUnderMouse.clear();
    picturesUnderMouse.clear();
    ResizeToScreen();
    cursorWindow.Update(input, false, false);
    cursorWindow.MoveTo(static_cast<float>(input.X()), static_cast<float>(input.Y()));
    mouseOverBlocking = false;
    mouseFree = true;
    // A copy: windows shown meanwhile wait for the next frame, windows hidden meanwhile are passed over.
    const std::vector<GuiWindow*> shown = visibleWindows;
    // The modal window of the frame's start keeps the input for the whole frame: one closed by a key does
    // not hand that key on to the window below it.
    const GuiWindow* const modalTop = pModalTop;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        GuiWindow* window = *it;
        if (!Holds(visibleWindows, window)) continue;
        // With updates switched off, the windows left out of saved pictures and those marked to be
        // updated at all times still run.
        if (!(updateEnabled || !window->DrawnOnSavePicture() || window->UpdatedAlways())) continue;
        // Modal windows under the top one are skipped altogether; plain windows still update, but
        // with inputActive false.
        if (window->IsModal() && window != modalTop) continue;
        const bool inputActive = modalTop == nullptr || window == modalTop;
        // Read before the update, which may close the window and change the answer, while its keys
        // must still be spent below.
        const bool isModal = window->IsModal();
        const bool tookMouse = window->Update(input, mouseFree, inputActive);
        if (tookMouse) {
            // Tested before mouseFree falls, so it is settled by the topmost window that takes the
            // mouse. HandleInput then turns a right click there into using the gadget.
            if (mouseFree && !isModal && guiHooks.isPlaying && guiHooks.isPlaying() && window->BlocksGameInput())
                mouseOverBlocking = true;
            mouseFree = false;
        }
        // The modal window hears the keys alone: none of them reaches the windows below or the game.
        if (isModal && inputActive) input.SpendPassKeys();
    }
    // The click that switched the mode must not reach HandleInput, which would apply the new mode
    // to an item or end it at once.
    if (cursorMode != modeAtEntry) input.SpendMouse();
    // Comes before the point is settled, because items hanging at the mouse clear mouseFree in
    // there.
    if (updateEnabled) HandleInput(input);
    // The point under a window is the window's until the next update: the game does not pick or walk there.
    if (mouseFree)
        input.FreePoint();
    else
        input.SpendPoint();
    GuiUse used;
    used.point = !mouseFree;
    // Keys down or struck at the start and gone now were spent during the pass. A key held all
    // along leaves no bit, and one spent by a modal window leaves its own.
    used.keys = (keysAtEntry & ~(input.Keys().Current().down | input.Keys().Current().struck)).any();
    return used;
}

// Must be paired with EndSavePicture and not nested: a second call would store the forced true as
// the state to restore.
void GuiManager::BeginSavePicture(bool pictureMode) {
    renderEnabledBeforePicture = renderEnabled;
    savingImage = pictureMode;
    renderEnabled = true;
}

void GuiManager::EndSavePicture() {
    savingImage = false;
    renderEnabled = renderEnabledBeforePicture;
}

void GuiManager::Render() {
    ResetGuiTextureFilter();
    SetGuiTextureFilter(false);
    // Walks the live list in rising render level, so higher windows cover lower ones; a window's
    // Render must not show or hide windows, which would break the loop.
    for (GuiWindow* window : visibleWindows) {
        if (!(renderEnabled || !window->DrawnOnSavePicture())) continue;
        if (window->IsModal() && window != pModalTop) continue;
        if (!window->DrawnWhenShown()) continue;
        // While a picture is saved rendering is forced on, so this is the test that keeps windows
        // not meant for it out.
        if (savingImage && !window->DrawnOnSavePicture()) continue;
        window->Render();
    }
    // Drawn last, so dragged items lie above the windows. The cursor has its own call,
    // RenderCursorWindow.
    if (renderEnabled) dragWindow.Render();
}

// ---------------------------------------------------------------- the cursor window

void GuiManager::Init() {
    SetupEmbedded(dragWindow);
    SetupEmbedded(itemWindow);
    for (GuiWindow* window : OwnWindows()) window->SetManager(this);
    HideAll();
    cursorMode = 0;
    ResizeToScreen();
}

void GuiManager::LoadCursors(const char* fileName) {
    cursorWindow.LoadFile(fileName);
    // ResizeToScreen acts on a change of size alone, so cursors loaded later have to be fitted
    // here.
    if (screenSize[0] > 0 && screenSize[1] > 0) cursorWindow.Resize(screenSize[0], screenSize[1], true);
}

void GuiManager::SetCursor(const char* name) {
    if (name) cursorWindow.Images().SetAlpha(name, 255, 0, false);
}

void GuiManager::HideCursor(const char* name) {
    // A name hides the whole set when the set has that picture, as SetCursor shows one only when it has it.
    cursorWindow.Images().SetAlpha(name, 0, 0, false);
}

void GuiManager::RenderCursorWindow() { cursorWindow.Render(); }

// ---------------------------------------------------------------- objects

void GuiManager::AddNewLevelButton(GuiObject* button) {
    if (button) newLevelButtons.push_back(button);
}

// Starts the hint anew, where AddHint appends to it: ShowItemInfo clears with a null text and then
// adds its lines. Without a hint memo both do nothing.
void GuiManager::SetHint(const char* text, uint32_t color, int flag) {
    if (pHintMemo) pHintMemo->SetText(text, color, flag != 0);
}

void GuiManager::AddHint(const char* text, uint32_t color, int flag) {
    if (pHintMemo) pHintMemo->AddText(text, color, flag != 0);
}

void GuiManager::SetActiveMemo(const char* windowName, const char* objectName) {
    // A window that does not exist leaves the active memo as it is.
    GuiWindow* window = FindWindow(windowName);
    // An existing window without such a memo does clear the active one.
    if (window) guiActiveMemo = window->FindObject(objectName, kGuiKindMemo);
}

void GuiManager::AddHudObject(HudList list, GuiObject* object) {
    // kCount is the number of lists and would index past the last one.
    if (object && list != HudList::kCount) hudObjects[static_cast<int>(list)].push_back(object);
}

void GuiManager::ObjectGoes(const GuiObject* object, bool heldInLists) {
    // Only an object the manager knows asks it: item pictures may outlive the manager at the program's end.
    if (heldInLists || draggedPicture == object || guiActiveMemo == object) ForgetObject(object);
}

// Removes the object from the manager's lists and pointers, so that none of them dangles once it
// is destroyed.
void GuiManager::ForgetObject(const GuiObject* object) {
    if (!object) return;
    for (auto& list : hudObjects) std::erase(list, object);
    std::erase(newLevelButtons, object);
    if (pHintMemo == object) pHintMemo = nullptr;
    if (draggedPicture == object) draggedPicture = nullptr;
    if (pHiTechMirror == object) pHiTechMirror = nullptr;
    std::erase(placesUnderMouse, object);
    std::erase(picturesUnderMouse, object);
    if (guiActiveMemo == object) guiActiveMemo = nullptr;
}

// ---------------------------------------------------------------- the hero's panels and the shop

void GuiManager::RegisterWindow(GuiDockedPanel* panel) {
    if (panel && !IsRegistered(panel)) panels.push_back(panel);
}

void GuiManager::RemoveWindow(GuiDockedPanel* panel) {
    if (!IsRegistered(panel)) return;
    // Has to come before the erase, as an unregistered panel cannot be hidden.
    ShowWindow(panel, false);
    std::erase(panels, panel);
}

bool GuiManager::IsRegistered(const GuiDockedPanel* panel) const {
    return std::find(panels.begin(), panels.end(), panel) != panels.end();
}

// The result tells whether the panel is registered, not whether anything changed: hiding a hidden
// panel gives true.
bool GuiManager::ShowWindow(GuiDockedPanel* panel, bool show) {
    if (!IsRegistered(panel)) return false;
    const bool shown = std::find(visiblePanels.begin(), visiblePanels.end(), panel) != visiblePanels.end();
    if (show) {
        HideDocked(panel->PanelDockEdge(), false);
        if (!shown) visiblePanels.push_back(panel);
        panel->SetPanelShown(true);
        return true;
    }
    if (!shown) return true;
    // Taken out before its links are hidden, which ends a circle: with A and B linked to each
    // other, hiding A hides B, and B then finds A already gone.
    std::erase(visiblePanels, panel);
    panel->SetPanelShown(false);
    // The linked panels go with it; a copy, as each hide may unlink.
    for (GuiDockedPanel* other : panel->PanelLinks()) ShowWindow(other, false);
    return true;
}

void GuiManager::HidePanels(uint32_t edge, bool exact) {
    // A panel hidden meanwhile through a link is still in this copy, but hiding it again does
    // nothing.
    const std::vector<GuiDockedPanel*> shown = visiblePanels;
    for (GuiDockedPanel* panel : shown) {
        const uint32_t dockEdge = panel->PanelDockEdge();
        const bool match = exact ? dockEdge == edge : (dockEdge & edge) != 0;
        if (match) ShowWindow(panel, false);
    }
}

// ---------------------------------------------------------------- the game's list windows

std::string SpeakerListCaption(const char* plainKey, const char* fromKey, const char* speakerName) {
    const char* displayName = speakerName ? GetObjectDisplayName(speakerName) : nullptr;
    // Without a speaker, or with one that has no display name, the plain caption is used; a
    // missing text gives an empty string.
    if (!displayName) {
        const char* plain = localTable.Get(plainKey, false);
        return plain ? plain : "";
    }
    const char* format = localTable.Get(fromKey, false);
    if (!format) return "";
    constexpr size_t kWidestField = 256;
    const std::optional<std::string> kinds = PrintfConversionKinds(format);
    // The format is localised text, so it is checked against the single string passed: "Tasks from
    // %s" is filled in, while one asking for a number or a field wider than 256 is shown as it
    // stands.
    if (!kinds || *kinds != "s" || !PrintfWidthsBounded(format, kWidestField)) return format;
    return FormatText(format, displayName);
}
