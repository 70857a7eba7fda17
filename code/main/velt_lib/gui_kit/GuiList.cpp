/*
 * Keeps a column of entries, the selected one and the part of the column in view. Each entry
 * points to an object that is also the list's child and is not owned by the entry. Changes to the
 * entries or the view only set dirty; Relayout then places the rows and counts those that fit, and
 * runs before that count is relied on. Moves of the selection go through ClampMove, then
 * ShowSelection, which scrolls the view and sets the bar. Objects removed during Update are kept
 * until it is over.
 */
#include "gui_kit/GuiList.h"

#include <algorithm>
#include <cstring>

#include "base/CaseFold.h"
#include "foundation/Keyboard.h"
#include "foundation/Parcon.h"
#include "gui_kit/GuiContainer.h"
#include "gui_kit/GuiFactory.h"
#include "gui_kit/GuiInputFrame.h"
#include "gui_kit/GuiMemo.h"
#include "gui_kit/GuiScrollBar.h"

namespace {

constexpr int kLeftButton = 1;

int KeyOf(const char* name) { return Keyboard::KeyCode(name); }

}  // namespace

// ---------------------------------------------------------------- the scroll area

GuiScrollArea::~GuiScrollArea() {
    // A bar points back to its area, so the link is cut before the area is gone; a bar that
    // another area owns by now is left alone.
    for (GuiScrollBar* bar : {verticalBar, horizontalBar})
        if (bar && bar->Owner() == this) bar->SetOwner(nullptr);
}

bool GuiScrollArea::ParseKeyword(ParconCursor& key) {
    const char* k = key.ListName();
    if (!k) return false;
    if (std::strcmp(k, "scrollBar") != 0) return GuiButton::ParseKeyword(key);
    // Without a window no bar can be made, yet the key counts as read.
    if (!pWindow) return true;
    if (auto* bar = dynamic_cast<GuiScrollBar*>(pWindow->CreateObject(key, "SCROLL_BAR"))) AttachScrollBar(bar);
    return true;
}

bool GuiScrollArea::AttachScrollBar(GuiScrollBar* bar) {
    if (!bar) return false;
    GuiScrollBar** link = bar->Type() == GuiScrollBar::kVertical     ? &verticalBar
                          : bar->Type() == GuiScrollBar::kHorizontal ? &horizontalBar
                                                                     : nullptr;
    if (!link) return false;
    // Each side holds a link to the other. The bar replaced here loses its owner, and the area
    // that had the new bar loses its link, so that one bar never drives two areas.
    if (*link && *link != bar && (*link)->Owner() == this) (*link)->SetOwner(nullptr);
    if (bar->Owner() && bar->Owner() != this) bar->Owner()->ForgetScrollBar(bar);
    *link = bar;
    bar->SetOwner(this);
    return true;
}

// Only addresses are compared; the bar itself isn't read.
void GuiScrollArea::ForgetScrollBar(const GuiScrollBar* bar) {
    if (verticalBar == bar) verticalBar = nullptr;
    if (horizontalBar == bar) horizontalBar = nullptr;
}

// ---------------------------------------------------------------- the list

GuiList::GuiList() { kindFlags |= kGuiKindList; }

GuiList::~GuiList() {
    GuiList::Release();
    // Objects whose deletion was put off have already left the entries, the children and the
    // window, so they are deleted here.
    FlushRemoved();
}

void GuiList::Release() {
    GuiScrollArea::Release();
    tagLeft.reset();
    tagRight.reset();
    memoTmp.reset();
    // Drops the entries but not their objects, which they don't own.
    entries.clear();
    itemPos.clear();
    selected = -1;
    firstVisible = visibleCount = 0;
}

std::unique_ptr<GuiListTag> GuiList::MakeTag(ParconCursor& key) {
    // No container is passed, so the list is the tag's only owner.
    std::unique_ptr<GuiObject> made(GuiFactory(key, nullptr, "LIST_TAG"));
    auto* tag = dynamic_cast<GuiListTag*>(made.get());
    if (!tag) return nullptr;
    // Ownership passes on only once the kind is known; an object of another kind is deleted with
    // made on the return above.
    made.release();
    tag->list = this;
    return std::unique_ptr<GuiListTag>(tag);
}

bool GuiList::ParseKeyword(ParconCursor& key) {
    static constexpr ParconKey<GuiList> kKeys[] = {
        {"tagLeft", [](GuiList& list, ParconCursor& values) { list.tagLeft = list.MakeTag(values); }},
        {"tagRight", [](GuiList& list, ParconCursor& values) { list.tagRight = list.MakeTag(values); }},
        {"alignTags",
         [](GuiList& list, ParconCursor& values) {
             list.alignTags = EqualNoCase(values.NextString(true, ""), "center") ? kAlignCentre : kAlignBottom;
         }},
        {"field",
         [](GuiList& list, ParconCursor& values) {
             // Without a window the key is accepted and no entry is made.
             if (list.Container())
                 if (GuiObject* object = list.Container()->CreateObject(values, nullptr)) list.AddItem(object);
         }},
        {"itemsSpace", [](GuiList& list, ParconCursor& values) { list.itemsSpace = values.NextFloat(true, 0); }},
        {"itemPos", [](GuiList& list, ParconCursor& values) { list.itemPos.push_back(values.NextInt(true, 0)); }},
        {"memoTmp",
         [](GuiList& list, ParconCursor& values) {
             std::unique_ptr<GuiObject> made(GuiFactory(values, list.Container(), "MEMO"));
             if (auto* memo = dynamic_cast<GuiMemo*>(made.get())) {
                 made.release();
                 // The memo is made with the list's window at hand, then cut loose from it, since
                 // the list owns it.
                 memo->SetOwnerWindow(nullptr);
                 list.memoTmp.reset(memo);
             }
         }},
    };
    static_assert(ParconKeysUnique(kKeys));
    const char* k = key.ListName();
    if (!k) return false;
    // A key not in the table is offered to the scroll area, and from there to the button.
    if (ReadParconKey(kKeys, *this, k, key)) return true;
    return GuiScrollArea::ParseKeyword(key);
}

GuiListEntry* GuiList::InsertItem(int index, GuiObject* object) {
    if (!object) return nullptr;
    dirty = true;
    // With 3 entries, index 9 becomes 3 and appends, and -2 becomes 0.
    index = std::clamp(index, 0, Count());
    std::unique_ptr<GuiListEntry> entry = NewEntry();
    entry->object = object;
    if (pWindow && object->Container() != pWindow) pWindow->AddObject(object);
    // The address stays good after the move and after later insertions: the vector moves the
    // pointers, not the entries.
    GuiListEntry* added = entry.get();
    entries.insert(entries.begin() + index, std::move(entry));
    AddChild(object);
    return added;
}

void GuiList::RemoveItem(int index, bool deleteObject) {
    if (index < 0 || index >= Count()) return;
    dirty = true;
    GuiObject* object = entries[static_cast<size_t>(index)]->object;
    // The entry goes before its object, so that no entry is left pointing to an object being
    // deleted.
    entries.erase(entries.begin() + index);
    if (!object) return;
    RemoveChild(object);
    // An object that isn't to be deleted stays in its window.
    if (!deleteObject) return;
    if (object->Container()) object->Container()->RemoveObject(object);
    if (updating > 0) {
        // The update walks a copy of the children: the object lives, unseen, until the walk is over.
        object->SetVisible(false);
        removed.push_back(object);
        return;
    }
    delete object;
}

void GuiList::FlushRemoved() {
    // The swap gives the loop a vector of its own: an object queued while another is being
    // destroyed can't disturb it.
    std::vector<GuiObject*> gone;
    gone.swap(removed);
    for (GuiObject* object : gone) delete object;
}

void GuiList::OnChildDeleted(GuiObject* child) {
    // An entry's object deleted by someone else: its entry goes with it.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->object != child) continue;
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        dirty = true;
        break;
    }
    GuiScrollArea::OnChildDeleted(child);
}

void GuiList::Clear() {
    // The view and the selection stay: a list refilled shorter than its first visible row shows nothing
    // until the selection moves, which scrolls the view back to it.
    while (!entries.empty()) RemoveItem(0, true);
}

// Moves the selection within the entries without scrolling and returns the rows really moved. With
// 10 entries and entry 7 selected, +5 is cut to 2 and -20 to -7.
int GuiList::ClampMove(int delta) {
    const int count = Count();
    if (selected < 0) return 0;
    // The list has shrunk below the selection: it falls back to the last entry, or to -1 in an
    // empty list, and the move itself is dropped.
    if (selected >= count) {
        selected = count - 1;
        return 0;
    }
    if (delta < 0) delta = std::max(delta, -selected);
    if (delta > 0) delta = std::min(delta, count - 1 - selected);
    selected += delta;
    return delta;
}

int GuiList::MoveSelection(int delta) {
    if (entries.empty()) return 0;
    // No selection: the first key selects entry 0.
    if (selected < 0) {
        selected = 0;
        ShowSelection();
        return 0;
    }
    const int applied = ClampMove(delta);
    ShowSelection();
    return applied;
}

void GuiList::ShowSelection() {
    // A list filled and selected before its next frame measures its page first: an empty page would scroll
    // the selection's line out of view.
    if (dirty) Relayout();
    // With rows 0 to 4 in view and entry 7 selected, the view goes down by 7 - 0 - 5 + 1 = 3,
    // which makes 7 the last row if the rows are equally high.
    if (selected < firstVisible)
        ScrollViewUp(firstVisible - selected);
    else if (selected >= firstVisible + visibleCount)
        ScrollViewDown(selected - firstVisible - visibleCount + 1);
    UpdateScrollBar();
}

int GuiList::ScrollViewUp(int n) {
    // The view can't go above entry 0. Only firstVisible changes here; the objects move at the
    // next Relayout.
    n = std::min(n, firstVisible);
    if (n > 0) {
        firstVisible -= n;
        dirty = true;
    }
    return std::max(n, 0);
}

int GuiList::ScrollViewDown(int n) {
    // The view may go down until the last entry is its first row: with 10 entries and 4 as the
    // first, 20 is cut to 5. In an empty list n turns negative and nothing moves.
    n = std::min(n, Count() - firstVisible - 1);
    if (n > 0) {
        firstVisible += n;
        dirty = true;
    }
    return std::max(n, 0);
}

int GuiList::SelectIndex(int index) {
    if (entries.empty()) return 0;
    const int count = Count();
    index = std::clamp(index, 0, count - 1);
    // Without this, MoveSelection would take -1 as no selection and stop at entry 0. Now -1
    // becomes 0 first, and index 4 is reached by a move of 4.
    selected = std::clamp(selected, 0, count - 1);
    MoveSelection(index - selected);
    return selected;
}

float GuiList::SetScrollFraction(float f) {
    if (entries.empty()) return 0.0f;
    f = std::clamp(f, 0.0f, 1.0f);
    // The fraction is cut down to a whole entry: with 11 entries, 0.37 selects entry 3, and the
    // last is reached only at 1.
    selected = static_cast<int>(static_cast<float>(Count() - 1) * f);
    ShowSelection();
    return f;
}

void GuiList::ScrollView(int rows) {
    if (entries.empty()) return;
    if (dirty) Relayout();
    const int count = Count();
    selected = std::clamp(selected, 0, count - 1);
    const int remembered = selected;
    const int page = std::max(visibleCount, 1);
    // The selection is borrowed as a probe, set on the page's edge in the direction of the move.
    // With 20 entries, rows 0 to 4 in view and entry 1 selected, +3 takes the probe from 4 to 7,
    // the view down by 3, and the selection to 3, the nearest row still in view.
    selected = std::clamp(rows < 0 ? firstVisible : firstVisible + page - 1, 0, count - 1);
    // The edge can't move any further, so the rows go to the selection itself: at the top of the
    // list the wheel still brings it up to entry 0.
    if (ClampMove(rows) == 0) {
        selected = remembered;
        MoveSelection(rows);
        return;
    }
    const int probe = selected;
    if (probe < firstVisible)
        ScrollViewUp(firstVisible - probe);
    else if (probe >= firstVisible + page)
        ScrollViewDown(probe - firstVisible - page + 1);
    selected = std::clamp(remembered, firstVisible, std::min(firstVisible + page - 1, count - 1));
    UpdateScrollBar();
}

void GuiList::UpdateScrollBar() {
    // The bar shows the selected entry, not the first visible row.
    if (verticalBar) verticalBar->SetRange(0, static_cast<float>(Count() - 1), static_cast<float>(selected));
}

void GuiList::Relayout() {
    const float leftW = tagLeft ? tagLeft->DesignSize().x : 0.0f, rightW = tagRight ? tagRight->DesignSize().x : 0.0f;
    // In design units, as are the entry widths it is compared with.
    const float usable = static_cast<float>(GuiTrunc(size.x - leftW - rightW));
    const float x = screenPos.x + (tagLeft ? tagLeft->ScreenSize().x : 0.0f);
    // Positions are bottom edges with y downward, so this is the top of the list. With the top at
    // 300, the bottom at 400, entries 30 high and a spacing of 5, the bottoms fall at 330, 365 and
    // 400; the fourth would be at 435 and ends the page.
    float cursor = screenPos.y - screenSize.y;
    const int count = Count();
    for (int i = 0; i < std::min(firstVisible, count); ++i)
        if (GuiObject* o = entries[static_cast<size_t>(i)]->object) o->SetVisible(false);
    int placed = 0;
    for (int i = firstVisible; i < count; ++i) {
        GuiObject* o = entries[static_cast<size_t>(i)]->object;
        if (!o) break;
        // Done before the height is read, so that a height changed by Refresh counts. Entries are
        // only narrowed here, never widened.
        if (o->DesignSize().x > usable) {
            o->NarrowTo(usable, usable * scale.x);
            o->Refresh();
        }
        // A fixed position belongs to the row on the page, not to the entry, and isn't checked
        // against the list's bottom. Rows beyond the fixed ones stack below the last of them.
        if (placed < static_cast<int>(itemPos.size())) {
            cursor = static_cast<float>(itemPos[static_cast<size_t>(placed)]) * scale.y;
        } else {
            cursor += o->ScreenSize().y;
            if (cursor > screenPos.y) break;
        }
        o->MoveTo(x, cursor);
        o->SetVisible(true);
        cursor += static_cast<float>(spacing);
        ++placed;
    }
    visibleCount = placed;
    // Starts at the first entry that didn't fit, so nothing outside the page stays visible.
    for (int i = firstVisible + placed; i < count; ++i)
        if (GuiObject* o = entries[static_cast<size_t>(i)]->object) o->SetVisible(false);
    dirty = false;
}

void GuiList::Resize(int32_t screenWidth, int32_t screenHeight, int32_t designWidth, int32_t designHeight) {
    GuiScrollArea::Resize(screenWidth, screenHeight, designWidth, designHeight);
    // In whole pixels: a space of 5 at scale 1.5 gives 7.
    spacing = GuiTrunc(itemsSpace * scale.y);
    for (GuiListTag* tag : {tagLeft.get(), tagRight.get()})
        if (tag) tag->Resize(screenWidth, screenHeight, designWidth, designHeight);
}

void GuiList::Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) {
    // Entry handlers may clear this list: objects removed meanwhile are deleted once the update is over.
    ++updating;
    GuiScrollArea::Update(input, mouseActive, inputActive);
    for (GuiListTag* tag : {tagLeft.get(), tagRight.get()})
        if (tag) tag->Update(input, false, false);
    // The handlers run above may have changed the entries; the mouse test below needs current
    // positions and a current count.
    if (dirty) Relayout();
    const bool struck = input.MouseStruck(kLeftButton);
    if (mouseActive && struck) {
        clickX = input.X();
        clickY = input.Y();
        for (int i = firstVisible; i < firstVisible + visibleCount && i < Count(); ++i) {
            GuiObject* o = entries[static_cast<size_t>(i)]->object;
            if (o && o->IsMouseOver(input)) {
                // A row under the mouse is already in view, so nothing scrolls and only the bar is
                // told.
                selected = i;
                if (verticalBar) verticalBar->SetRange(0, static_cast<float>(Count() - 1), static_cast<float>(i));
                break;
            }
        }
    }
    int activate = -1;
    if (inputActive) {
        static const int kDown = KeyOf("down"), kUp = KeyOf("up"), kHome = KeyOf("home"), kEnd = KeyOf("end"),
                         kPageUp = KeyOf("pageup"), kPageDown = KeyOf("pagedn"), kEnter = KeyOf("enter");
        if (input.KeyStruck(kDown)) {
            MoveSelection(1);
        } else if (input.KeyStruck(kUp)) {
            MoveSelection(-1);
        } else if (input.KeyStruck(kHome)) {
            SelectIndex(0);
        } else if (input.KeyStruck(kEnd)) {
            SelectIndex(Count());
        } else if (input.KeyStruck(kPageUp)) {
            // The first press goes to the top row of the page, the next one a page up: from entry
            // 12 with rows 10 to 14 in view, to 10 and then to 5. Page down mirrors this at the
            // bottom row.
            if (firstVisible < selected)
                SelectIndex(firstVisible);
            else
                ScrollUp(visibleCount);
        } else if (input.KeyStruck(kPageDown)) {
            if (selected < firstVisible + visibleCount - 1)
                SelectIndex(firstVisible + visibleCount - 1);
            else
                ScrollDown(visibleCount);
        }
        if (selected >= 0 && selected < Count()) {
            GuiObject* o = entries[static_cast<size_t>(selected)]->object;
            // The click may have selected this entry just above, so a single click can both select
            // and activate it.
            if (input.KeyStruck(kEnter) || (struck && o && o->IsMouseOver(input))) activate = selected;
        }
    }
    // Only the outermost update deletes, as an outer one may still be walking the children.
    if (--updating == 0) FlushRemoved();
    // Last: the entry's action may clear the list or delete its window.
    if (activate >= 0) ActivateEntry(activate);
}

std::string GuiList::TagState(int index) const {
    const GuiListEntry* entry = Entry(index);
    // A selected entry under the mouse with the state "red" gives "on_sel_red". An empty state
    // still adds its underscore; only a cleared one adds nothing.
    std::string picture = index == selected ? "on" : "off";
    if (entry && entry->object && entry->object->IsMouseOver(GuiInputFrame::Pass())) picture += "_sel";
    if (entry && entry->hasState) picture += "_" + entry->state;
    return picture;
}

void GuiList::DrawTag(GuiListTag* tag, const std::string& pictureName, float x, float row) {
    // One tag object serves all the rows, so it has to be drawn before the next row changes its
    // picture and place.
    tag->SetImageAlpha(pictureName.c_str(), 255, 0, true);
    tag->MoveTo(x, row);
    tag->Draw(0, 0, 1.0f);
}

void GuiList::Render() {
    // Entries may have changed since the update, for instance in the action of an activated entry.
    if (dirty) Relayout();
    GuiScrollArea::Render();
    if (!tagLeft && !tagRight) return;
    // Centring reads the left tag's height, or the right one's when there is no left tag.
    const GuiListTag* measure = tagLeft ? tagLeft.get() : tagRight.get();
    for (int i = firstVisible; i < firstVisible + visibleCount && i < Count(); ++i) {
        const GuiObject* o = entries[static_cast<size_t>(i)]->object;
        if (!o) continue;
        float row = o->ScreenPos().y;
        // The row is the entry's bottom edge. For an entry 40 high with its bottom at 300 and a
        // tag 20 high, it moves up by 10 to 290.
        if (alignTags == kAlignCentre) row -= (o->ScreenSize().y - measure->ScreenSize().y) / 2;
        const std::string picture = TagState(i);
        if (tagLeft) DrawTag(tagLeft.get(), picture, screenPos.x, row);
        if (tagRight) DrawTag(tagRight.get(), picture, screenPos.x + screenSize.x - tagRight->ScreenSize().x, row);
    }
}
