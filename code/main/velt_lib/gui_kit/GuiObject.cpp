/*
 * Implements what GUI objects have in common: reading their keys, placing them on the screen,
 * following the mouse, drawing, and linking to a parent, children and a window. Load feeds each
 * named list to ParseKeyword and ends with AfterLoad; Resize then turns design units into pixels,
 * and Update and Render work from that state. Script handlers run through CallObjectHandler, which
 * records the object in guiCurrentObject. Parent, child and window links are plain pointers, so
 * the destructor has to take the object out of each place that still points to it.
 */
#include "gui_kit/GuiObject.h"

#include <algorithm>
#include <cstring>

#include "foundation/Local.h"
#include "foundation/Parcon.h"
#include "graphics/DrawHelpers.h"
#include "gui_kit/GuiButton.h"
#include "gui_kit/GuiContainer.h"
#include "gui_kit/GuiInputFrame.h"
#include "lua4/Lua4.h"

// The object whose handler was called last. PushGuiObjectEventArgs falls back on it when it gets
// no object, and the destructor clears it when that object goes.
GuiObject* guiCurrentObject = nullptr;
// May be null, so code here tests it before use.
GuiServices* guiServices = nullptr;

namespace {

// Head of a chain through the living GuiCurrentObjectKept objects, which Forget walks when an
// object is deleted.
GuiCurrentObjectKept* keptCurrentObjects = nullptr;  // the innermost first

// The HUD keys: the manager's list each one appends the object to.
struct HudKey {
    const char* key;
    GuiServices::HudList list;
};
// ParseKeyword searches this table after its own keys, so a new HUD list needs only a row here.
constexpr HudKey kHudKeys[] = {
    {"lifeObject", GuiServices::HudList::kLife},
    {"energyObject", GuiServices::HudList::kEnergy},
    {"conditionObject", GuiServices::HudList::kCondition},
    {"levelObject", GuiServices::HudList::kLevel},
    {"enemyComputeObject", GuiServices::HudList::kEnemyCount},
    {"bateryObject", GuiServices::HudList::kBattery},
};

}  // namespace

// Children are not deleted with their parent; they only lose the link to it. The parent, the
// window, the manager and the kept current objects are all told, as each may hold a pointer to
// this object.
GuiObject::~GuiObject() {
    if (pParent) pParent->OnChildDeleted(this);
    for (GuiObject* child : children)
        if (child->pParent == this) child->pParent = nullptr;
    children.clear();
    if (pWindow) pWindow->RemoveObject(this);
    // Only an object the manager knows asks it: item pictures may outlive the manager at the program's end.
    if (guiServices) guiServices->ObjectGoes(this, inManagerLists);
    if (guiCurrentObject == this) guiCurrentObject = nullptr;
    GuiCurrentObjectKept::Forget(this);
}

// Remembers the current object for the length of a scope, in a form that turns null if the object
// is deleted meanwhile.
GuiCurrentObjectKept::GuiCurrentObjectKept() : object(guiCurrentObject), below(keptCurrentObjects) {
    keptCurrentObjects = this;
}

// Takes the head off the chain, so these objects must end in the reverse order of their creation,
// as locals in nested scopes do.
GuiCurrentObjectKept::~GuiCurrentObjectKept() { keptCurrentObjects = below; }

// Goes through the whole chain, since nested scopes may have kept the same object more than once.
void GuiCurrentObjectKept::Forget(const GuiObject* gone) {
    for (GuiCurrentObjectKept* kept = keptCurrentObjects; kept; kept = kept->below)
        if (kept->object == gone) kept->object = nullptr;
}

// Empties names, hint, images and children but leaves position, parent and window as they are. The
// children live on without a parent.
void GuiObject::Release() {
    name.clear();
    hasName = false;
    hint.clear();
    images.Clear();
    for (GuiObject* child : children)
        if (child->pParent == this) child->pParent = nullptr;
    children.clear();
    pImgIn.reset();
}

// hasName tells an object without a name from one whose name is empty; a null pointer means no
// name.
void GuiObject::SetName(const char* newName) {
    hasName = newName != nullptr;
    name = newName ? newName : "";
}

void GuiObject::Load(ParconCursor list) {
    while (list.Next()) {
        // Loose values and lists without a name are passed over, and the result of ParseKeyword is
        // not looked at, so an unknown key does not stop the load.
        if (!list.IsList()) continue;
        ParconCursor key(list.GetList());
        if (key.ListName()) ParseKeyword(key);
    }
    AfterLoad();
}

// Returns true when the key was taken, so that an override can try its own keys first and hand the
// rest down here.
bool GuiObject::ParseKeyword(ParconCursor& key) {
    static constexpr ParconKey<GuiObject> kKeys[] = {
        {"name", [](GuiObject& o, ParconCursor& values) { o.SetName(values.NextString(true, "")); }},
        {"img", [](GuiObject& o, ParconCursor& values) { o.images.Parse(values); }},
        {"imgIn",
         [](GuiObject& o, ParconCursor& values) {
             // A second "imgIn" replaces the first image instead of adding to it.
             o.pImgIn = std::make_unique<GuiAlignedImage>();
             o.pImgIn->ParseList(values);
         }},
        {"pos",
         [](GuiObject& o, ParconCursor& values) {
             o.pos.x = values.NextFloat(true, 0);
             o.pos.y = values.NextFloat(true, 0);
         }},
        {"size",
         [](GuiObject& o, ParconCursor& values) {
             o.size.x = values.NextFloat(true, 0);
             o.size.y = values.NextFloat(true, 0);
         }},
        {"onChangeOver",
         [](GuiObject& o, ParconCursor& values) { o.onChangeOver.SetName(values.NextString(true, "")); }},
        {"onOver", [](GuiObject& o, ParconCursor& values) { o.onOver.SetName(values.NextString(true, "")); }},
        {"default",
         [](GuiObject& o, ParconCursor& values) {
             // Window keys such as this one do nothing for an object without a window, so the
             // window has to be set before Load.
             if (values.NextInt(true, 0) != 0 && o.pWindow) o.pWindow->SetDefaultFocus(&o);
         }},
        {"hint",
         [](GuiObject& o, ParconCursor& values) {
             // The value is a key of the local table and not the text itself. If the table has no
             // entry, the hint stays as it was, and AfterLoad tries the default one when it is
             // empty.
             if (const char* text = localTable.Get(values.NextString(true, ""), true)) o.hint = text;
         }},
        {"parent",
         [](GuiObject& o, ParconCursor& values) {
             const char* parentName = values.NextString(true, "");
             // The parent is looked up by name at this moment, so it must already be in the window
             // when this key is read.
             if (GuiObject* parent = o.pWindow ? o.pWindow->FindObject(parentName, 0) : nullptr)
                 if (parent != &o) parent->AddChild(&o);
         }},
        {"field",
         [](GuiObject& o, ParconCursor& values) {
             if (!o.pWindow) return;
             // The child is made in the same window from the rest of this list and then linked to
             // this object.
             if (GuiObject* child = o.pWindow->CreateObject(values, nullptr)) o.AddChild(child);
         }},
    };
    static_assert(ParconKeysUnique(kKeys));
    const char* k = key.ListName();
    if (!k) return false;
    if (ReadParconKey(kKeys, *this, k, key)) return true;
    for (const HudKey& hud : kHudKeys) {
        if (std::strcmp(k, hud.key) != 0) continue;
        if (pWindow && pWindow->Services()) {
            pWindow->Services()->AddHudObject(hud.list, this);
            // Lets the destructor tell the manager that its lists may hold this object.
            inManagerLists = true;
        }
        // The key counts as taken even when there is no window or manager to add the object to.
        return true;
    }
    return false;
}

void GuiObject::AfterLoad() {
    // The default hint: the localised text of "guiHint.<name>", however long the name.
    if (hint.empty() && hasName) {
        const std::string key = "guiHint." + name;
        if (const char* text = localTable.Get(key.c_str(), true)) hint = text;
    }
    // Done after the whole list, because "imgIn", "pos" and "size" may come in any order and the
    // alignment needs all three.
    AlignImgIn();
}

GuiObject* GuiObject::Clone() const {
    auto* copy = new GuiObject();
    copy->CopyFrom(*this);
    return copy;
}

// Copies look, place and handler names, and moves the target into the source's window. Parent,
// children and hint are not taken over, and the mouse state starts as not over.
void GuiObject::CopyFrom(const GuiObject& source) {
    if (&source == this) return;
    kindFlags = source.kindFlags;
    name = source.name;
    hasName = source.hasName;
    images.CopyFrom(source.images);
    // The inner image is cloned, as each object owns its own.
    pImgIn.reset(source.pImgIn ? static_cast<GuiAlignedImage*>(source.pImgIn->Clone()) : nullptr);
    pos = source.pos;
    size = source.size;
    screenPos = source.screenPos;
    screenSize = source.screenSize;
    rect = source.rect;
    scale = source.scale;
    wasOver = isOver = false;
    onChangeOver.name = source.onChangeOver.name;
    onOver.name = source.onOver.name;
    takesMouse = source.takesMouse;
    // The target leaves its old window before it joins the new one, so it does not stay in both.
    if (pWindow) pWindow->RemoveObject(this);
    pWindow = nullptr;
    if (source.pWindow) source.pWindow->AddObject(this);
}

// Runs one step: images, mouse-over state with its handlers, button events, then children. The
// change handler runs before the over handler, so a script sees the entry first.
void GuiObject::Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) {
    images.Update();
    if (pImgIn) pImgIn->Update();
    wasOver = isOver;
    // With the mouse inactive the object counts as not over, so one that was over fires its change
    // handler once.
    isOver = mouseActive && IsMouseOver(input);
    if (isOver != wasOver) FireChangeOver();
    if (isOver) FireOver();
    const uint32_t edges = guiServices ? guiServices->MouseEdges() : 0;
    if (takesMouse && edges != 0) {
        // For each button a release goes before a press, so when both are reported in one step
        // only the release is passed on. The object hears of clicks outside it too; isOver tells
        // which they are.
        if (edges & GuiServices::kLeftReleased)
            OnLeftRelease(isOver);
        else if (edges & GuiServices::kLeftPressed)
            OnLeftPress(isOver);
        if (edges & GuiServices::kRightReleased)
            OnRightRelease(isOver);
        else if (edges & GuiServices::kRightPressed)
            OnRightPress(isOver);
    }
    if (!childrenShown) return;
    // A copy: a child's handler may change the list.
    const std::vector<GuiObject*> shown = children;
    for (GuiObject* child : shown) {
        if (!child->visible) continue;
        if (child->active)
            child->Update(input, mouseActive, inputActive);
        else
            child->Update(input, false, false);
    }
}

// Draws the object and then its children on top of it. Draw covers only the object's own images
// and takes an offset and an alpha.
void GuiObject::Render() {
    Draw(0, 0, 1.0f);
    if (childrenShown) RenderChildren();
}

void GuiObject::DrawChildren(float dx, float dy, float alpha) {
    for (GuiObject* child : children)
        if (child->visible) child->Draw(dx, dy, alpha);
}

void GuiObject::RenderChildren() {
    for (GuiObject* child : children)
        if (child->visible) child->Render();
}

void GuiObject::Draw(float dx, float dy, float alpha) {
    images.Draw(dx, dy, alpha);
    if (pImgIn) pImgIn->Draw(dx, dy, alpha);
}

// Converts design units to pixels, each axis with its own scale: on a 1280 wide screen with design
// width 640, pos.x 100 in a window at pixel 50 gives 250. A design size of 0 leaves the scale at
// 1.
void GuiObject::Resize(int32_t screenWidth, int32_t screenHeight, int32_t designWidth, int32_t designHeight) {
    images.SelectDef(screenWidth, screenHeight, pWindow);
    if (pImgIn) pImgIn->SelectDef(screenWidth, screenHeight, pWindow);
    scale.x = designWidth > 0 ? static_cast<float>(screenWidth) / static_cast<float>(designWidth) : 1.0f;
    scale.y = designHeight > 0 ? static_cast<float>(screenHeight) / static_cast<float>(designHeight) : 1.0f;
    if (pWindow) {
        // Window positions count upward from the screen's bottom, while pos.y counts down from the
        // window's top edge. With screen height 960, window y 100 and height 600, a scaled pos.y
        // of 100 gives 960 - (700 - 100) = 360.
        screenPos.x = pos.x * scale.x + pWindow->PixelPos().x;
        screenPos.y =
            static_cast<float>(screenHeight) - (pWindow->PixelPos().y + pWindow->PixelSize().y - pos.y * scale.y);
    }
    screenSize = {size.x * scale.x, size.y * scale.y};
    UpdateScreenRect();
}

// Follows a window that has moved: the scale from the last Resize is kept and only the positions
// are worked out again.
void GuiObject::Reposition() {
    images.UpdateScreenPos(pWindow, false);
    if (pImgIn) pImgIn->UpdateScreenPos(pWindow, false);
    if (pWindow) {
        screenPos.x = pos.x * scale.x + pWindow->PixelPos().x;
        screenPos.y = GuiScreenHeight() - (pWindow->PixelPos().y + pWindow->PixelSize().y - pos.y * scale.y);
    }
    UpdateScreenRect();
    AlignImgIn();
}

// Both widths are set because the next Resize derives the screen width from the design width. The
// left edge stays where it is.
void GuiObject::NarrowTo(float designWidth, float screenWidth) {
    size.x = designWidth;
    screenSize.x = screenWidth;
    UpdateScreenRect();
}

void GuiObject::SetInnerImage(std::unique_ptr<GuiAlignedImage> image) { pImgIn = std::move(image); }

// screenPos is the lower left corner, with y downward. The edges belong to the rectangle, hence
// the 1: left 10 and width 20 give right 29, bottom 100 and height 30 give top 71.
void GuiObject::UpdateScreenRect() {
    rect.left = GuiTrunc(screenPos.x);
    rect.right = GuiTrunc(static_cast<double>(rect.left) + screenSize.x - 1);
    rect.bottom = GuiTrunc(screenPos.y);
    rect.top = GuiTrunc(static_cast<double>(rect.bottom) - screenSize.y + 1);
}

bool GuiObject::IsMouseOver(const GuiInputFrame& input) const {
    // The tests include both edges, to match the rectangle that UpdateScreenRect builds.
    return rect.left <= input.X() && input.X() <= rect.right && rect.top <= input.Y() && input.Y() <= rect.bottom;
}

void GuiObject::MoveTo(float x, float y) {
    // A zero scale cannot be divided by to get back to design units, so the object stays where it
    // is.
    if (scale.x == 0 || scale.y == 0) return;
    const float dx = x - screenPos.x, dy = y - screenPos.y;
    screenPos = {x, y};
    // The move goes back into design units, so that the next Resize finds the same place: 30
    // pixels at scale 2 add 15 to pos.x.
    pos.x += dx / scale.x;
    pos.y += dy / scale.y;
    UpdateScreenRect();
    images.MoveTo(x, y, pWindow);
    if (pImgIn) {
        pImgIn->MoveTo(x, y, pWindow);
        AlignImgIn();
    }
}

// Changes the window and keeps the place on the design screen. OnWindowChanged comes last, when
// the object has left the old window and been added to the new one.
void GuiObject::MoveToWindow(GuiContainer* window) {
    GuiContainer* old = pWindow;
    if (window == old) return;
    images.MoveToWindow(old, window);
    if (pImgIn) pImgIn->MoveToWindow(old, window);
    if (old && window) {
        // x counts from the window's left edge: from a window at 100 to one at 40, pos.x 10
        // becomes 70, and both mean 110. y counts down from the top edge, so the difference of the
        // two top edges is added.
        pos.x += old->DesignPos().x - window->DesignPos().x;
        pos.y += (window->DesignPos().y + window->DesignSize().y) - (old->DesignPos().y + old->DesignSize().y);
    }
    if (old) old->RemoveObject(this);
    if (window) window->AddObject(this);
    OnWindowChanged();
}

// Places the inner image at one edge of the object and centres it along that edge. An alignment
// other than top, bottom or right is treated as left.
void GuiObject::AlignImgIn() {
    GuiAlignedImage* image = pImgIn.get();
    if (!image) return;
    const float w = image->size.x, h = image->size.y, m = image->marginEdge;
    if (image->align == GuiAlignedImage::kTop || image->align == GuiAlignedImage::kBottom) {
        image->pos.x = pos.x + (size.x - w) * 0.5f;
        // pos.y is the lower edge, for the image too. With pos.y 200, height 100, margin 5 and
        // image height 20, top alignment gives 125, so the image spans 105 to 125, just below the
        // object's top at 100.
        image->pos.y = image->align == GuiAlignedImage::kBottom ? pos.y - m : pos.y - size.y + m + h;
    } else {
        image->pos.y = pos.y - (size.y - h) * 0.5f;
        image->pos.x = image->align == GuiAlignedImage::kRight ? pos.x + size.x - w - m : pos.x + m;
    }
    image->UpdateScreenPos(pWindow, true);
}

// The object is recorded before the call so that code run by the handler can find it. The record
// stays after the call, until another handler runs or the object is deleted.
void CallObjectHandler(GuiHandler& handler, GuiObject* object) {
    guiCurrentObject = object;
    handler.Call(PushGuiObjectEventArgs, object);
}

void GuiObject::FireChangeOver() { CallObjectHandler(onChangeOver, this); }

void GuiObject::FireOver() {
    // The handler may delete windows; the hint is read before it runs.
    const std::string shownHint = hint;
    // Read before the call for the same reason as the hint: after the handler has run, this object
    // may be gone and its members must not be touched.
    GuiServices* manager = pWindow ? pWindow->Services() : nullptr;
    CallObjectHandler(onOver, this);
    if (!shownHint.empty() && manager) manager->SetHint(shownHint.c_str(), 0xFF90E6F5, 1);
}

void GuiObject::OnOwnerVisibility(bool fireEvent) {
    (void)fireEvent;
    FireChangeOver();
}

void GuiObject::AddChild(GuiObject* child) {
    if (!child) return;
    // An object has one parent: it leaves the one it had (a child may still be added twice to the same
    // parent). No object becomes its own ancestor, and chains stay shallow enough to walk.
    int depth = 0;
    // The walk starts at this object, so adding an object to itself is refused as well. If A is
    // the parent of B, adding A to B meets A on the way up and does nothing. A refused child keeps
    // its old parent, as the check comes before the unlinking.
    for (const GuiObject* up = this; up; up = up->pParent, ++depth)
        if (up == child || depth >= kMaxChildDepth) return;
    if (child->pParent && child->pParent != this) child->pParent->RemoveChild(child);
    children.push_back(child);
    child->pParent = this;
}

// Takes out each entry of the child, even if it was added twice, and leaves the child itself
// alive.
void GuiObject::RemoveChild(GuiObject* child) {
    if (!child) return;
    std::erase(children, child);
    if (child->pParent == this) child->pParent = nullptr;
}

// Returns false for a key it does not know, leaving the outputs untouched, so the caller can go on
// with its own keys.
bool ReadGuiFontKey(ParconCursor& key, uint32_t* colour, float* size, float* offset) {
    const char* k = key.ListName();
    if (!k) return false;
    if (std::strcmp(k, "fontOffset") == 0) {
        *offset = key.NextFloat(true, 0);
    } else if (std::strcmp(k, "fontSize") == 0) {
        *size = key.NextFloat(true, 0);
    } else if (std::strcmp(k, "fontColor") == 0) {
        // The four channels are read without asking whether the fourth is there, unlike the memo's
        // "fontColor", where alpha may be left out.
        float c[4];
        for (float& channel : c) channel = key.NextFloat(true, 0);
        *colour = PackColor(c[0], c[1], c[2], c[3]);
    } else {
        return false;
    }
    return true;
}

// Pushes three values on each path, to match the count it returns: the name, 1 or nil for mouse
// over, and the held buttons. Without an object all three are nil.
int PushGuiObjectEventArgs(lua4::State* state, void* data) {
    const auto* object = data ? static_cast<const GuiObject*>(data) : guiCurrentObject;
    if (!object) {
        for (int i = 0; i < 3; ++i) lua4::PushNil(state);
        return 3;
    }
    lua4::PushString(state, object->Name());
    if (object->IsOver())
        lua4::PushNumber(state, 1);
    else
        lua4::PushNil(state);
    int held = 0;
    if (object->IsKind(kGuiKindButton)) {
        const auto* button = static_cast<const GuiButton*>(object);
        // Bit 1 is the left button and bit 2 the right, so both together give 3. No button is
        // pushed as nil and not as 0, because Lua 4 takes only nil as false.
        held = (button->LeftHeld() ? 1 : 0) | (button->RightHeld() ? 2 : 0);
    }
    if (held)
        lua4::PushNumber(state, held);
    else
        lua4::PushNil(state);
    return 3;
}
