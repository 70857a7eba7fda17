/*
 * Implements the base window, which owns its objects, reads itself from keyword lists, converts
 * design units to pixels and passes input, drawing and visibility changes on to its objects.
 * Loading sends named lists through the virtual ParseKeyword and ends with AfterLoad; Resize then
 * computes the scale, the pixel rectangle and the outline used for the mouse. Update runs the
 * objects and afterwards hides a modal window that has got its result. Links, focus, listeners and
 * the modal chain are plain pointers, so whatever goes away has to be taken out of them first.
 */
#include "gui/GuiWindow.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/CaseFold.h"
#include "foundation/BinarySearch.h"
#include "foundation/FrameClock.h"
#include "foundation/Geometry.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "graphics/DrawHelpers.h"
#include "graphics/TextureCache.h"
#include "gui/GuiManager.h"
#include "gui_kit/GuiButtonEx.h"
#include "gui_kit/GuiFactory.h"
#include "gui_kit/GuiInputFrame.h"
#include "gui_kit/GuiObject.h"
#include "lua4/Lua4.h"

namespace {

// Objects inside objects ("field" within a "field") are read recursively; a file may not nest them deeper.
constexpr int kMaxObjectNesting = 32;
// Counts the CreateObject calls now under way, across windows, and is back at 0 once the outermost
// one has ended.
int objectNesting = 0;

// Unnamed objects sort before every named one.
int CompareObjectName(const void* key, const void* element) {
    // The key is the object itself, but an element is a slot of the list, so it is a pointer to a
    // pointer.
    const auto* a = static_cast<const GuiObject*>(key);
    const auto* b = *static_cast<GuiObject* const*>(element);
    const char *nameA = a->Name(), *nameB = b->Name();
    if (!nameA || !nameB) return (nameA ? 1 : 0) - (nameB ? 1 : 0);
    return CompareNoCase(nameA, nameB);
}

// Must agree with the order of CompareObjectName. Returning 1 for an unnamed element sends the
// search on to the named ones behind it.
int CompareNameWithObject(const void* key, const void* element) {
    const auto* b = *static_cast<GuiObject* const*>(element);
    const char* nameB = b->Name();
    if (!nameB) return 1;
    return CompareNoCase(static_cast<const char*>(key), nameB);
}

}  // namespace

// OnVisibilityChanged sets this before the window's handler and does not put the old value back;
// the destructor clears it if it points at the dying window.
GuiWindow* guiCurrentWindow = nullptr;

GuiServices* GuiWindow::Services() const { return pManager; }

// The close callback is not called here, its data is just released. The manager forgets the window
// before its contents go. Release resolves to this class's version, since the derived parts are
// already destroyed.
GuiWindow::~GuiWindow() {
    if (closeRelease) closeRelease(closeData);
    if (pManager) pManager->ForgetWindow(this);
    Release();
    for (GuiWindow* other : linked) std::erase(other->linked, this);
    if (guiCurrentWindow == this) guiCurrentWindow = nullptr;
}

void GuiWindow::JoinModalChain(GuiWindow* below) {
    modalBelow = below;
    if (below) below->modalAbove = this;
}

// With a window above, both neighbours are joined: in A, B, C from the bottom, B leaving makes C
// lie on A. With none above, the window below is changed only if the caller says this one was the
// top.
void GuiWindow::LeaveModalChain(bool wasTop) {
    if (!modalAbove) {
        if (wasTop && modalBelow) modalBelow->modalAbove = nullptr;
    } else {
        modalAbove->modalBelow = modalBelow;
        if (modalBelow) modalBelow->modalAbove = modalAbove;
    }
    modalAbove = modalBelow = nullptr;
}

// The old data is released before the new is stored, so the new data must not depend on it.
void GuiWindow::ReplaceCloseCallback(void (*callback)(void* data), void* data, void (*release)(void* data)) {
    if (closeRelease) closeRelease(closeData);
    closeCallback = callback;
    closeData = data;
    closeRelease = release;
}

// Swaps the callback without releasing or calling anything: the caller now has to release the
// taken data. An empty next leaves the window without a callback.
GuiWindow::CloseCall GuiWindow::TakeCloseCallback(const CloseCall& next) {
    const CloseCall taken{closeCallback, closeData, closeRelease};
    closeCallback = next.callback;
    closeData = next.data;
    closeRelease = next.release;
    return taken;
}

// Empties the window for reuse or destruction; links, the modal chain and the close callback stay.
void GuiWindow::Release() {
    name.clear();
    hasName = false;
    listeners.clear();
    pFocus = pDefaultFocus = nullptr;
    // The lists are emptied into a local one first, and the objects are all detached before the
    // first is deleted, so a destructor finds neither an owner to call nor a list still holding
    // it.
    std::vector<GuiObject*> owned;
    owned.swap(objects);
    owned.insert(owned.end(), itemObjects.begin(), itemObjects.end());
    itemObjects.clear();
    for (GuiObject* object : owned) object->SetOwnerWindow(nullptr);
    for (GuiObject* object : owned) delete object;
    images.ReleaseTextures();
    points.clear();
    pixPoints.clear();
}

// A null name and an empty one both store "", and hasName tells them apart.
void GuiWindow::SetName(const char* newName) {
    hasName = newName != nullptr;
    name = newName ? newName : "";
}

void GuiWindow::LoadFile(const char* fileName) {
    // The parsed tree lives only until this function returns, so whatever a key handler wants to
    // keep has to be copied out of it.
    Parcon parcon;
    parcon.Parse(fileName, true);
    Load(ParconCursor(parcon.root));
}

// Values outside a list and lists without a name are skipped. The result of ParseKeyword is not
// looked at, so an unknown key does not stop the loading.
void GuiWindow::Load(ParconCursor list) {
    while (list.Next()) {
        if (!list.IsList()) continue;
        ParconCursor key(list.GetList());
        if (key.ListName()) ParseKeyword(key);
    }
    AfterLoad();
}

bool GuiWindow::ParseKeyword(ParconCursor& key) {
    static constexpr ParconKey<GuiWindow> kKeys[] = {
        {"name", [](GuiWindow& w, ParconCursor& values) { w.SetName(values.NextString(true, "")); }},
        {"screenSize",
         [](GuiWindow& w, ParconCursor& values) {
             w.screenSize[0] = values.NextInt(true, 0);
             w.screenSize[1] = values.NextInt(true, 0);
         }},
        {"screenPos",
         [](GuiWindow& w, ParconCursor& values) {
             w.screenPos.x = static_cast<float>(values.NextInt(true, 0));
             w.screenPos.y = static_cast<float>(values.NextInt(true, 0));
         }},
        {"size",
         [](GuiWindow& w, ParconCursor& values) {
             w.size.x = static_cast<float>(values.NextInt(true, 0));
             w.size.y = static_cast<float>(values.NextInt(true, 0));
         }},
        {"field", [](GuiWindow& w, ParconCursor& values) { w.CreateObject(values, nullptr); }},
        {"img", [](GuiWindow& w, ParconCursor& values) { w.images.Parse(values); }},
        {"renderLevel", [](GuiWindow& w, ParconCursor& values) { w.renderLevel = values.NextInt(true, 0); }},
        {"onChangeVis", [](GuiWindow& w, ParconCursor& values) { w.onChangeVis.SetName(values.NextString(true, "")); }},
        {"margin",
         [](GuiWindow& w, ParconCursor& values) {
             const char* edge = values.NextString(true, "");
             static constexpr const char* kEdges[] = {"L", "T", "R", "B"};
             // An edge sets one bit: L 1, T 2, R 4, B 8. An unknown letter leaves no docking, and
             // the number after it is not read.
             w.dockEdge = 0;
             for (int i = 0; i < 4; ++i)
                 if (std::strcmp(edge, kEdges[i]) == 0) w.dockEdge = 1u << i;
             if (w.dockEdge) w.margin = values.NextInt(true, 0);
         }},
        {"points",
         [](GuiWindow& w, ParconCursor& values) {
             // Points are appended, so a second "points" key extends the outline instead of
             // replacing it.
             while (values.Next()) {
                 if (!values.IsList()) continue;
                 ParconCursor point(values.GetList());
                 // "(x y)": x is the list's first item.
                 if (point.ListName()) point.index = -1;
                 GuiVec2 p;
                 p.x = point.NextFloat(true, 0);
                 p.y = point.NextFloat(true, 0);
                 w.points.push_back(p);
             }
         }},
    };
    static_assert(ParconKeysUnique(kKeys));
    const char* k = key.ListName();
    if (!k) return false;
    // Three sources are tried in turn: the table, the font keys, then the on/off flags. False
    // tells the caller that nobody knew the key; derived classes try their own keys before coming
    // here.
    if (ReadParconKey(kKeys, *this, k, key)) return true;
    if (ReadGuiFontKey(key, &fontColor, &fontSize, &fontOffset)) return true;
    struct Flag {
        const char* key;
        bool GuiWindow::*flag;
    };
    static constexpr Flag kFlags[] = {
        {"renderOnSaving", &GuiWindow::renderOnSaving},     {"alwaysUpdate", &GuiWindow::alwaysUpdate},
        {"alwaysVisible", &GuiWindow::alwaysVisible},       {"activeHiTech", &GuiWindow::activeHiTech},
        {"clearImgsOnClose", &GuiWindow::clearImgsOnClose},
    };
    for (const Flag& flag : kFlags) {
        if (std::strcmp(k, flag.key) != 0) continue;
        // A flag key without a number reads as 0 and turns the flag off.
        this->*flag.flag = key.NextInt(true, 0) != 0;
        return true;
    }
    return false;
}

void GuiWindow::AfterLoad() {
    LoadPendingTextures();
    // Fewer than three points enclose no area, so the whole rectangle is used. Done after the last
    // key, this works wherever "size" stood in the file.
    if (points.size() < 3) points = {{0, 0}, {0, size.y}, {size.x, size.y}, {size.x, 0}};
}

// Dynamic objects have a list of their own, which FindObject does not search.
std::vector<GuiObject*>& GuiWindow::ListFor(const GuiObject* object) {
    return object->IsKind(kGuiKindDynamic) ? itemObjects : objects;
}

// The window owns the object from here on, until Release deletes it or RemoveObject hands it back.
// An object already in the list is not inserted twice.
void GuiWindow::AddObject(GuiObject* object) {
    if (!object) return;
    std::vector<GuiObject*>& list = ListFor(object);
    if (std::find(list.begin(), list.end(), object) == list.end()) {
        int index = 0;
        // On a miss, index is the place that keeps the list sorted. FindObject relies on that
        // order, so an object needs its name before it is added and must not be renamed while it
        // is in the list.
        BinarySearch(list.data(), static_cast<int>(list.size()), sizeof(list[0]), object, CompareObjectName, &index);
        list.insert(list.begin() + index, object);
    }
    object->TakenBy(this, frameClock.frameCount);
}

GuiObject* GuiWindow::CreateObject(ParconCursor& cursor, const char* kindName) {
    if (objectNesting >= kMaxObjectNesting) {
        if (appLog)
            appLog->Printf("GUI objects nested deeper than %d levels: the inner ones are left out\n",
                           kMaxObjectNesting);
        return nullptr;
    }
    ++objectNesting;
    std::unique_ptr<GuiObject> object;
    try {
        // The factory may come back here for nested objects. The count has to go down on an
        // exception too, or lost levels would add up until no object could be created.
        object.reset(GuiFactory(cursor, this, kindName));
    } catch (...) {
        --objectNesting;
        throw;
    }
    --objectNesting;
    if (!object) return nullptr;
    GuiObject* added = object.release();
    AddObject(added);
    return added;
}

// A kindMask of 0 accepts whatever kind is found. If the object found has the wrong kind the
// answer is null, with no further search for another of the same name.
GuiObject* GuiWindow::FindObject(const char* objectName, uint32_t kindMask) const {
    if (!objectName) return nullptr;
    int index = 0;
    if (!BinarySearch(objects.data(), static_cast<int>(objects.size()), sizeof(objects[0]), objectName,
                      CompareNameWithObject, &index))
        return nullptr;
    GuiObject* object = objects[static_cast<size_t>(index)];
    if (kindMask != 0 && !object->IsKind(kindMask)) return nullptr;
    return object;
}

// The object is not deleted; the caller has to take care of it.
bool GuiWindow::RemoveObject(GuiObject* object) {
    if (!object) return false;
    auto take = [object](std::vector<GuiObject*>& list) {
        auto at = std::find(list.begin(), list.end(), object);
        if (at == list.end()) return false;
        list.erase(at);
        return true;
    };
    if (!take(itemObjects) && !take(objects)) return false;
    // The owner is cleared only while it is still this window, since another one may have taken
    // the object over already.
    if (object->Container() == this) object->SetOwnerWindow(nullptr);
    // Nothing of the window points at an object it no longer holds.
    if (pFocus == object) pFocus = nullptr;
    if (pDefaultFocus == object) pDefaultFocus = nullptr;
    std::erase(listeners, object);
    return true;
}

bool GuiWindow::IsMouseOver(const GuiInputFrame& input) const {
    // There is no outline before the first Resize, so the mouse is not over the window until then.
    if (pixPoints.size() < 3) return false;
    PtrArray polygon;
    // The polygon holds pointers into pixPoints, read as an x with its y right behind it, so it
    // must not outlive a change of that list.
    for (const GuiVec2& p : pixPoints) polygon.Append(const_cast<float*>(&p.x));
    return PointInPolygon2D(static_cast<float>(input.X()), static_cast<float>(input.Y()), polygon);
}

void GuiWindow::Resize(int32_t screenWidth, int32_t screenHeight, bool withChildren) {
    if (screenSize[0] <= 0 || screenSize[1] <= 0) {
        if (appLog)
            appLog->Printf("GUI window \"%s\" has no usable screenSize: %d x %d is used\n", name.c_str(),
                           kFallbackScreenWidth, kFallbackScreenHeight);
        // The fallback is stored in the window, so the message is logged once and not at each
        // resize.
        screenSize[0] = kFallbackScreenWidth;
        screenSize[1] = kFallbackScreenHeight;
    }
    curScreenSize[0] = screenWidth;
    curScreenSize[1] = screenHeight;
    // An 800 x 600 design on a 1600 x 900 screen gives scales 2 and 1.5; a position of (100, 50)
    // becomes pixPos (200, 75).
    scale.x = static_cast<float>(screenWidth) / static_cast<float>(screenSize[0]);
    scale.y = static_cast<float>(screenHeight) / static_cast<float>(screenSize[1]);
    pixPos = {screenPos.x * scale.x, screenPos.y * scale.y};
    pixSize = {size.x * scale.x, size.y * scale.y};
    const float H = GuiScreenHeight();
    pixPoints.clear();
    // pixPos counts y upward, but the outline is compared with the mouse and counts downward. The
    // extra 1 makes y 0 the last pixel row: at height 900 a y of 75 becomes 824.
    for (const GuiVec2& p : points)
        pixPoints.push_back({(screenPos.x + p.x) * scale.x, H - (screenPos.y + p.y) * scale.y - 1});
    if (!withChildren) return;
    // A hidden window that drops its images on closing has no textures now; selecting here could
    // bring them back early. OnVisibilityChanged selects them when it is shown.
    if (visible || !clearImgsOnClose) images.SelectDef(screenWidth, screenHeight, this);
    for (const auto* list : {&objects, &itemObjects})
        for (GuiObject* object : *list) object->Resize(screenWidth, screenHeight, screenSize[0], screenSize[1]);
}

void GuiWindow::UpdateObjects(const std::vector<GuiObject*>& list, const GuiInputFrame& input, bool mouseActive,
                              bool inputActive) {
    // Hidden objects and those with a parent are skipped. Inactive ones are still updated, but
    // without mouse or keys.
    for (GuiObject* object : list) {
        if (!object->IsVisible() || object->Parent()) continue;
        if (object->IsActive())
            object->Update(input, mouseActive, inputActive);
        else
            object->Update(input, false, false);
    }
}

// Picks one button when several would answer the same input: one that hears Esc wins if Esc was
// struck, otherwise the first in list order. The tests before it match those in UpdateObjects, so
// a button that is not updated with input cannot be chosen.
const GuiObject* GuiWindow::ChooseShortcutAnswer(const GuiInputFrame& input) const {
    const GuiObject* first = nullptr;
    for (const auto* list : {&objects, &itemObjects})
        for (const GuiObject* object : *list) {
            if (!object->IsVisible() || !object->IsActive() || object->Parent() || !object->IsKind(kGuiKindButton))
                continue;
            const auto* button = static_cast<const GuiButton*>(object);
            if (!button->AnswersByShortcut(input)) continue;
            if (button->HearsEsc() && input.KeyStruck(kKeyEsc)) return button;
            if (!first) first = button;
        }
    return first;
}

bool GuiWindow::Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) {
    mouseOver = false;
    if (mouseActive) {
        // Outside the outline the objects get no mouse, even if the caller offered it.
        if (IsMouseOver(input))
            mouseOver = true;
        else
            mouseActive = false;
    }
    images.Update();
    shortcutAnswer = modal && inputActive && modalResult == 0 ? ChooseShortcutAnswer(input) : nullptr;
    // The loops run over copies, because an object's handler may add or remove objects meanwhile.
    // The copies do not keep the objects themselves alive.
    UpdateObjects(std::vector<GuiObject*>(objects), input, mouseActive, inputActive);
    UpdateObjects(std::vector<GuiObject*>(itemObjects), input, mouseActive, inputActive);
    // The choice is good for this update only; kept longer it could point at a deleted button.
    shortcutAnswer = nullptr;
    // A result set by an object above hides the window in the same update. The test of visible
    // avoids a second hide when a handler has already done it.
    if (modal && modalResult != 0 && visible) {
        if (pManager)
            pManager->ShowWindow(this, false);
        else
            SetShown(false, true);
    }
    // A modal window reports true wherever the mouse is.
    return modal || mouseOver;
}

// Images lie at the back, then the named list, with the dynamic objects on top.
void GuiWindow::Render() {
    images.Draw(0, 0, 1.0f);
    for (const auto* list : {&objects, &itemObjects})
        for (GuiObject* object : *list)
            if (object->IsVisible() && !object->Parent()) object->Render();
}

void GuiWindow::OnVisibilityChanged(bool fireEvent) {
    // The objects' events change the current object; the window's handler runs with the one that was current
    // before (the object whose event showed or hid the window).
    const GuiCurrentObjectKept current;
    for (const auto* list : {&objects, &itemObjects})
        for (GuiObject* object : std::vector<GuiObject*>(*list)) object->OnOwnerVisibility(fireEvent);
    if (fireEvent) {
        guiCurrentWindow = this;
        current.Restore();
        onChangeVis.Call(PushWindowEventArgs, this);
    }
    // Read after the handlers, so visible is the state they left behind.
    if (clearImgsOnClose) {
        if (visible)
            images.SelectDef(curScreenSize[0], curScreenSize[1], this);
        else
            images.ReleaseTextures();
    }
}

void GuiWindow::OnCursorModeChanged(uint32_t mode) {
    // Every switch of a cursor mode shows whether its mode is the current one.
    for (GuiObject* object : std::vector<GuiObject*>(objects)) {
        if (!object->IsKind(kGuiKindButtonEx)) continue;
        auto* button = static_cast<GuiButtonEx*>(object);
        if (button->cursorMode == 0) continue;
        // Mode 0 switches off all the buttons that have a cursor mode.
        if (mode != 0 && button->cursorMode == mode)
            button->SetOnQuiet();
        else
            button->SetOffQuiet();
    }
}

// State and focus change before the events, so handlers see the new ones. There is no test for an
// unchanged state: calling this twice fires the events twice.
void GuiWindow::SetShown(bool show, bool fireEvent) {
    visible = show;
    pFocus = show ? pDefaultFocus : nullptr;
    OnVisibilityChanged(fireEvent);
}

GuiWindow* GuiWindow::Clone() const {
    auto* copy = new GuiWindow();
    copy->CopyFrom(*this);
    return copy;
}

// Copies the plain settings and the current rectangle. Objects, images, the outline, links,
// callbacks and curScreenSize are not taken over, so the copy needs a Resize of its own.
void GuiWindow::CopyFrom(const GuiWindow& source) {
    if (&source == this) return;
    name = source.name;
    hasName = source.hasName;
    visible = source.visible;
    renderLevel = source.renderLevel;
    scale = source.scale;
    fontColor = source.fontColor;
    fontSize = source.fontSize;
    fontOffset = source.fontOffset;
    modal = source.modal;
    modalResult = source.modalResult;
    render = source.render;
    renderOnSaving = source.renderOnSaving;
    alwaysUpdate = source.alwaysUpdate;
    mouseOver = source.mouseOver;
    screenSize[0] = source.screenSize[0];
    screenSize[1] = source.screenSize[1];
    screenPos = source.screenPos;
    pixPos = source.pixPos;
    size = source.size;
    pixSize = source.pixSize;
}

void GuiWindow::MoveTo(float x, float y) {
    pixPos = {x, y};
    // The design position is worked back from the pixels, or the next Resize would return the
    // window to its old place: at scale 2, x 300 is stored as 150.
    screenPos = {scale.x != 0 ? x / scale.x : x, scale.y != 0 ? y / scale.y : y};
    images.UpdateScreenPos(this, false);
    for (const auto* list : {&objects, &itemObjects})
        for (GuiObject* object : *list) object->UpdateScreenRect();
}

bool GuiWindow::SizeDiffers(int32_t width, int32_t height) const {
    return width != curScreenSize[0] && height != curScreenSize[1];
}

// Null, the window itself and a link already there are ignored. With mutual set, the other window
// gets a link back, under the same test.
void GuiWindow::Link(GuiWindow* other, bool mutual) {
    if (!other || other == this) return;
    if (std::find(linked.begin(), linked.end(), other) == linked.end()) linked.push_back(other);
    if (mutual && std::find(other->linked.begin(), other->linked.end(), this) == other->linked.end())
        other->linked.push_back(this);
}

// Drops this side alone; a link back from the other window stays.
void GuiWindow::Unlink(GuiWindow* other) { std::erase(linked, other); }

bool GuiWindow::LinkedTo(const GuiWindow* other) const {
    return std::find(linked.begin(), linked.end(), other) != linked.end();
}

// Leaves this window without links and hands them to the caller; the other windows' lists are not
// touched.
std::vector<GuiWindow*> GuiWindow::TakeLinks() {
    std::vector<GuiWindow*> taken;
    taken.swap(linked);
    return taken;
}

void GuiWindow::HideLinked() {
    // One at a time from the list itself: a hide's handlers may delete a linked window, which leaves the list.
    while (!linked.empty()) {
        GuiWindow* other = linked.front();
        // Both sides are unlinked before the hide, otherwise two linked windows would go on hiding
        // each other. A window of another manager loses the link but is not hidden.
        linked.erase(linked.begin());
        std::erase(other->linked, this);
        if (pManager && other->pManager == pManager) pManager->ShowWindow(other, false);
    }
}

// Gives a handler three arguments: the name, 1 or nil for visible, and "ok" or "cancel" for a
// modal window with result 1 or 2. A null window still pushes three values, so the count returned
// matches the stack.
int PushWindowEventArgs(lua4::State* state, void* data) {
    const auto* window = static_cast<const GuiWindow*>(data);
    if (!window) {
        for (int i = 0; i < 3; ++i) lua4::PushNil(state);
        return 3;
    }
    lua4::PushString(state, window->Name());
    if (window->IsVisible())
        lua4::PushNumber(state, 1);
    else
        lua4::PushNil(state);
    const char* result = nullptr;
    if (window->IsModal()) result = window->ModalResult() == 1 ? "ok" : window->ModalResult() == 2 ? "cancel" : nullptr;
    lua4::PushString(state, result);
    return 3;
}
