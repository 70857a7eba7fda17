#pragma once
// Scrolling content. GuiScrollArea is what a scroll bar drives (lists and memos): a button with a vertical
// and a horizontal bar link and three scrolling operations. GuiList (kind "LIST") lays a column of entry
// objects out in its rectangle, keeps one selected entry, scrolls with keys, the wheel and a bar, and
// draws its left and right tag pictures (kind "LIST_TAG") beside each visible entry, named after the
// selection, the mouse and the entry's state ("on", "off_sel", "on_red" ...).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui_kit/GuiButton.h"

class GuiList;
class GuiMemo;
class GuiScrollBar;

class GuiScrollArea : public GuiButton {
public:
    GuiScrollArea() { kindFlags |= kGuiKindScrollArea; }
    ~GuiScrollArea() override;

    // "scrollBar": a SCROLL_BAR made in the area's window and attached.
    bool ParseKeyword(ParconCursor& key) override;
    // A vertical or horizontal bar becomes that link and is driven by this area; a bar without a type is
    // refused.
    virtual bool AttachScrollBar(GuiScrollBar* bar);
    // Rows moved.
    virtual int ScrollUp(int n) {
        (void)n;
        return 0;
    }
    virtual int ScrollDown(int n) {
        (void)n;
        return 0;
    }
    virtual float SetScrollFraction(float f) {
        (void)f;
        return 0.0f;
    }
    // The bar goes (deleted, or owned by another area).
    void ForgetScrollBar(const GuiScrollBar* bar);

    GuiScrollBar* verticalBar = nullptr;  // not owned
    GuiScrollBar* horizontalBar = nullptr;
};

struct GuiListEntry {
    virtual ~GuiListEntry() = default;
    // A state suffix of the tag pictures (null clears it).
    void SetState(const char* text) {
        hasState = text != nullptr;
        state = text ? text : "";
    }

    GuiObject* object = nullptr;  // not owned
    std::string state;
    bool hasState = false;
};

// The picture beside each visible entry; it belongs to no window: the list updates, resizes and draws it.
class GuiListTag : public GuiObject {
public:
    GuiListTag() { kindFlags |= kGuiKindListTag; }
    GuiList* list = nullptr;
};

class GuiList : public GuiScrollArea {
public:
    static constexpr int kAlignBottom = 0, kAlignCentre = 1;

    GuiList();
    ~GuiList() override;

    void Release() override;
    bool ParseKeyword(ParconCursor& key) override;
    void OnChildDeleted(GuiObject* child) override;
    void Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) override;
    void Render() override;
    void Resize(int32_t screenWidth, int32_t screenHeight, int32_t designWidth, int32_t designHeight) override;
    void OnWheelUp() override { ScrollView(-3); }
    void OnWheelDown() override { ScrollView(3); }
    int ScrollUp(int n) override { return -MoveSelection(-n); }
    int ScrollDown(int n) override { return MoveSelection(n); }
    float SetScrollFraction(float f) override;

    virtual int MoveSelection(int delta);
    virtual void ShowSelection();
    virtual std::unique_ptr<GuiListEntry> NewEntry() { return std::make_unique<GuiListEntry>(); }
    virtual void ActivateEntry(int index) { (void)index; }

    GuiListEntry* AddItem(GuiObject* object) { return InsertItem(Count(), object); }
    // 0 <= index <= count (an index beyond appends).
    GuiListEntry* InsertItem(int index, GuiObject* object);
    void RemoveItem(int index, bool deleteObject);
    // Every entry removed and its object deleted; the view back at the top, no selection.
    void Clear();
    int SelectIndex(int index);
    // The view by rows (the wheel: -3 up, +3 down), the selection pulled into the new page.
    void ScrollView(int rows);
    void Relayout();
    void UpdateScrollBar();
    // The tag picture name of a visible entry.
    std::string TagState(int index) const;

    int Count() const { return static_cast<int>(entries.size()); }
    GuiListEntry* Entry(int index) const {
        return index >= 0 && index < Count() ? entries[static_cast<size_t>(index)].get() : nullptr;
    }
    int Selected() const { return selected; }
    int FirstVisible() const { return firstVisible; }
    int VisibleCount() const { return visibleCount; }
    GuiMemo* MemoTemplate() const { return memoTmp.get(); }
    GuiListTag* LeftTag() const { return tagLeft.get(); }
    GuiListTag* RightTag() const { return tagRight.get(); }

    float itemsSpace = 0;
    int32_t spacing = 0;
    std::vector<int32_t> itemPos;
    int32_t alignTags = kAlignBottom;
    int32_t clickX = -1000000, clickY = -1000000;

protected:
    int ClampMove(int delta);
    int ScrollViewUp(int n);
    int ScrollViewDown(int n);

    std::vector<std::unique_ptr<GuiListEntry>> entries;
    int selected = -1;
    int updating = 0;
    std::vector<GuiObject*> removed;  // entry objects deleted once the update is over
    int firstVisible = 0;
    int visibleCount = 0;
    bool dirty = true;

private:
    std::unique_ptr<GuiListTag> MakeTag(ParconCursor& key);
    void FlushRemoved();
    void DrawTag(GuiListTag* tag, const std::string& pictureName, float x, float row);

    std::unique_ptr<GuiListTag> tagLeft, tagRight;
    std::unique_ptr<GuiMemo> memoTmp;
};
