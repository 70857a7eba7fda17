/*
 * Moves item pictures between grid places, windows and the holding item window, and draws them
 * there. PlaceItem is the way in: it sizes the picture, finds or checks free cells, takes it out
 * of its old place, marks the cells and then tells the place, picture, window and panel.
 * RemoveItem undoes this and parks the picture in the item window unless given another. FitItem
 * judges a dragged picture and sets the drop highlight without placing anything. A picture's
 * pPlace, its place's list and the cells describe one state and must change together.
 */
#include "gui_game/ItemPlaces.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "actors/Actor.h"
#include "actors/ItemView.h"
#include "base/CaseFold.h"
#include "device_api/RenderDevice.h"
#include "foundation/Keyboard.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "graphics/DisplayMode.h"
#include "gui/GuiManager.h"
#include "gui/GuiWindow.h"
#include "gui_game/GuiPanels.h"
#include "gui_kit/GuiInputFrame.h"
#include "item_types/ItemTypes.h"
#include "location/Location.h"
#include "objects/GoList.h"

namespace {

// Two pictures that share one of these bits keep each other out of the same cells of paired
// places, see MirrorBlocks.
constexpr uint32_t kWeaponBit = 0x40000, kArmourBit = 0x400000;
// A picture wider or higher than this many cells covers no grid (the counts are 8-bit).
constexpr int kMostCells = 128;

// Zero stands for "no size known" while there is no render device; the callers test for it and
// then skip resizing.
int32_t PlaceDeviceWidth() { return renderDevice ? static_cast<int32_t>(renderDevice->width) : 0; }
int32_t PlaceDeviceHeight() { return renderDevice ? static_cast<int32_t>(renderDevice->height) : 0; }

// A picture that goes into another window takes that window's scale (windows may be designed for other
// screens), so that it is fitted, drawn and hit at its size there.
void FitToWindow(GuiDynamic* picture, const GuiWindow* window) {
    const int32_t w = PlaceDeviceWidth(), h = PlaceDeviceHeight();
    if (window && w > 0 && h > 0) picture->Resize(w, h, window->DesignScreenWidth(), window->DesignScreenHeight());
}
void FitToWindow(GuiDynamic* picture) { FitToWindow(picture, picture->Window()); }

// The flags of the words that follow, ORed.
int32_t ReadPlaceFlags(ParconCursor& key) {
    // A word that is not in the table adds 0, so it is passed over without stopping the rest.
    int32_t flags = 0;
    while (key.HasNextValue())
        if (const char* word = key.NextString(false, nullptr)) flags |= PlaceFlagFromName(word);
    return flags;
}

// The class bits of every name that follows, ORed.
uint32_t ReadClassBits(ParconCursor& key) {
    uint32_t bits = 0;
    while (key.HasNextValue())
        if (const char* word = key.NextString(false, nullptr)) bits |= ItemTypeFromName(word, true);
    return bits;
}

// The lower of the two cells a span of n covers from the fraction f to e snaps to: the side where the
// picture overhangs less.
int SnapStart(double f, double e, int n) {
    // With n = 2, a span from 0.3 to 2.3 has 0.7 left at its end against 0.3 at its start and
    // snaps to cell 0; one from 0.7 to 2.7 snaps to cell 1. A tie goes to the higher cell.
    if (std::ceil(e) - e > f - std::floor(f)) return static_cast<int>(std::floor(f));
    return static_cast<int>(std::ceil(e)) - 1 - n + 1;
}

}  // namespace

int32_t PlaceFlagFromName(const char* word) {
    static constexpr std::pair<const char*, int32_t> kWords[] = {
        {"LEFT_TOP", kPlaceLeftTop},         {"RIGHT_TOP", kPlaceRightTop}, {"LEFT_BOTTOM", kPlaceLeftBottom},
        {"RIGHT_BOTTOM", kPlaceRightBottom}, {"COLUMN", kPlaceColumn},      {"ROW", kPlaceRow},
    };
    for (const auto& [name, flag] : kWords)
        if (word && EqualNoCase(word, name)) return flag;
    return 0;
}

// ---------------------------------------------------------------- the picture

GuiDynamic::~GuiDynamic() {
    // Done while pItem is still set, so the window and panel told of the removal can still reach
    // the item.
    Detach();
    ItemView* item = pItem;
    if (!item) return;
    // Both ends of the link are cut before the delete below, because the item's own destruction
    // must not reach a picture that is already going.
    item->ForgetGuiObject(this);
    pItem = nullptr;
    // Nothing else would free an item made for a place that neither an actor nor a location took.
    const GoList* list = item->location ? item->location->Objects() : nullptr;
    // An id alone is not enough: the item counts as listed only when the location's list returns
    // this same object for it. A listed item, like one with an owner, outlives its picture.
    const bool listed = item->id.Value() > 0 && list && list->Get(item->id) == item;
    if (ownsItem && !item->Owner() && !listed) delete item;
}

void GuiDynamic::ShowQuantity(int n) {
    // The cast gives null for a plain place or for no place, and then there is no count to show.
    auto* multi = dynamic_cast<GuiMultiPlace*>(pPlace);
    if (multi && multi->pCountLabel) multi->pCountLabel->SetText(std::to_string(n));
}

ItemPictureView* GuiDynamic::Copy() const {
    // The fields are copied by hand because CopyFrom would also put the copy into the original's
    // place. This copy takes over neither place nor item and waits in the item window.
    auto* copy = new GuiDynamic();
    copy->name = name;
    copy->hasName = hasName;
    copy->dClass = dClass;
    copy->mirror = mirror;
    copy->autoPlace = autoPlace;
    copy->enabled = enabled;
    copy->label.CopyFrom(label);
    HoldInItemWindow(copy);
    return copy;
}

void GuiDynamic::SetLabel(const std::string& text, uint32_t colour) {
    label.SetText(text);
    label.fontColor = colour;
}

void GuiDynamic::SetLabelStyle(uint32_t alignment, float fontSize) {
    label.align = static_cast<int32_t>(alignment);
    label.fontSize = fontSize;
}

bool GuiDynamic::SavedPlace(std::string& panel, std::string& place, int32_t (&cells)[4]) const {
    // The window is the place's (a picture lying in a place need not be listed in the window itself); a
    // panel's places are named by the panel.
    if (!pPlace || !pPlace->Name()) return false;
    const char* window = pPlace->Window() ? pPlace->Window()->Name() : nullptr;
    if (!window && pPlace->pPanel && !pPlace->pPanel->name.empty()) window = pPlace->pPanel->name.c_str();
    if (!window) return false;
    CellRect rect;
    // Fails for a picture that covers no cell, as in a panel's place without a grid or after
    // SetCells has made the cells anew. The outputs are written only after this last check, so
    // they stay untouched on false.
    if (!pPlace->GetItemCells(this, &rect)) return false;
    panel = window;
    place = pPlace->Name();
    cells[0] = rect.x0;
    cells[1] = rect.y0;
    cells[2] = rect.x1;
    cells[3] = rect.y1;
    return true;
}

void GuiDynamic::ShowGadgetRunning(bool running) {
    if (pPlace) pPlace->OnGadgetRunning(running);
}

void GuiDynamic::Detach() {
    if (pPlace) pPlace->RemoveItem(this);
    // RemoveItem has just parked the picture in the item window, so this second step is needed to
    // take it out of there as well.
    if (Window()) Window()->RemoveObject(this);
}

void GuiDynamic::LeavePlace() {
    // The place hands it to the item window.
    if (pPlace) pPlace->RemoveItem(this);
}

bool GuiDynamic::ParseKeyword(ParconCursor& key) {
    const char* k = key.ListName();
    if (!k) return false;
    if (std::strcmp(k, "dClass") == 0) {
        dClass = ItemTypeFromName(key.NextString(true, ""), false);
    } else if (std::strcmp(k, "mirror") == 0) {
        mirror = key.NextInt(true, 0) != 0 ? 1 : 0;
    } else if (std::strcmp(k, "autoPlace") == 0) {
        autoPlace = ReadPlaceFlags(key);
    } else if (std::strcmp(k, "place") == 0) {
        const char* placeName = key.NextString(true, "");
        const int count = key.NextInt(false, 1);
        // The keyword was recognised, so this and the later exits return true even when the
        // picture ends up in no place.
        if (!Window()) return true;
        const int32_t w = PlaceDeviceWidth(), h = PlaceDeviceHeight();
        if (w > 0 && h > 0) {
            // Window, picture and place get their sizes before PlaceItem, which compares picture
            // and cell size; with either at zero any picture would count as one cell wide and
            // high.
            Window()->Resize(w, h, false);
            Resize(w, h, Window()->DesignScreenWidth(), Window()->DesignScreenHeight());
        }
        GuiObject* found = Window()->FindObject(placeName, kGuiKindPlace);
        auto* place = found ? dynamic_cast<GuiPlace*>(found) : nullptr;
        if (!place) return true;
        if (place->Window() && w > 0 && h > 0) {
            place->Window()->Resize(w, h, false);
            place->Resize(w, h, place->Window()->DesignScreenWidth(), place->Window()->DesignScreenHeight());
        }
        place->PlaceItem(this, nullptr);
        // The further pictures: each copy goes into the place this one lies in.
        // A copy the place refuses ends the count: no further one would fit either.
        for (int i = 1; i < count && pPlace == place; ++i) {
            // CopyFrom does the placing itself by asking this picture's place to take the copy, so
            // the copy's pPlace tells whether there was room. A count of 3 makes two copies
            // besides this picture.
            auto* copy = new GuiDynamic();
            copy->CopyFrom(*this);
            if (copy->pPlace) continue;
            delete copy;
            break;
        }
    } else {
        return GuiButton::ParseKeyword(key);
    }
    return true;
}

GuiObject* GuiDynamic::Clone() const {
    auto* copy = new GuiDynamic();
    copy->CopyFrom(*this);
    return copy;
}

void GuiDynamic::CopyFrom(const GuiObject& source) {
    GuiButton::CopyFrom(source);
    if (&source == this || !source.IsKind(kGuiKindDynamic)) return;
    const auto& picture = static_cast<const GuiDynamic&>(source);
    dClass = picture.dClass;
    mirror = picture.mirror;
    autoPlace = picture.autoPlace;
    // The pointer is not copied, since a picture lies in a place only once PlaceItem has marked
    // its cells. If the source's place has no room left, it stays null.
    pPlace = nullptr;
    if (picture.pPlace) picture.pPlace->PlaceItem(this, nullptr);
}

// A mirrored picture shows a second, fainter image in the partner place, shifted by the distance
// between the two. A place at x = 100 with its partner at x = 340 gives an offset of 240. On false
// the offset is left unset, so callers have to test the result.
bool GuiDynamic::GhostOffset(GuiVec2* offset) const {
    if (!mirror || !pPlace || !pPlace->pMirror) return false;
    offset->x = pPlace->pMirror->ScreenPos().x - pPlace->ScreenPos().x;
    offset->y = pPlace->pMirror->ScreenPos().y - pPlace->ScreenPos().y;
    return true;
}

void GuiDynamic::Render() {
    Draw(0, 0, 1.0f);
    GuiVec2 offset;
    if (GhostOffset(&offset)) Draw(offset.x, offset.y, 0.3f);
}

bool GuiDynamic::IsMouseOver(const GuiInputFrame& input) const {
    if (GuiObject::IsMouseOver(input)) return true;
    GuiVec2 offset;
    if (!GhostOffset(&offset)) return false;
    // The second image answers to the mouse like the picture itself. Both edges count as inside,
    // so left 10 and right 20 cover eleven columns of pixels.
    const int32_t left = GuiTrunc(rect.left + offset.x), right = GuiTrunc(rect.right + offset.x);
    const int32_t top = GuiTrunc(rect.top + offset.y), bottom = GuiTrunc(rect.bottom + offset.y);
    return left <= input.X() && input.X() <= right && top <= input.Y() && input.Y() <= bottom;
}

void GuiDynamic::FireOver() {
    // A picture that takes no mouse is kept out of the manager's list, though the button's own
    // handling still runs.
    if (takesMouse && Window() && Window()->Manager()) Window()->Manager()->AddUnderMouse(this);
    GuiButton::FireOver();
}

// ---------------------------------------------------------------- the place

void GuiPlace::FireOver() {
    if (Window() && Window()->Manager()) Window()->Manager()->AddUnderMouse(this);
    GuiObject::FireOver();
}

GuiPlace::~GuiPlace() {
    // The pictures are not deleted here. They only lose the pointer to this place, which their
    // destructors would otherwise follow to call RemoveItem.
    for (GuiDynamic* picture : pictures)
        if (picture->pPlace == this) picture->pPlace = nullptr;
    if (pMirror && pMirror->pMirror == this) pMirror->pMirror = nullptr;
    if (pMirrorView && pMirrorView->pSource == this) pMirrorView->pSource = nullptr;
}

// Tests the class mask, which PlaceItem itself leaves out. The result is 0 for refused, 1 for
// placed and 2 when a stacking place has merged the item into its own; after 2 the picture must
// not be used again.
int GuiPlace::Put(ItemPictureView* picture) {
    auto* dynamic = dynamic_cast<GuiDynamic*>(picture);
    if (!dynamic || !Accepts(*dynamic)) return 0;
    return PlaceItem(dynamic, nullptr);
}

int GuiPlace::PutAt(ItemPictureView* picture, const int32_t (&cells)[4]) {
    auto* dynamic = dynamic_cast<GuiDynamic*>(picture);
    if (!dynamic || !Accepts(*dynamic)) return 0;
    if (!hasGrid) return PlaceItem(dynamic, nullptr);
    // The numbers are x0, y0, x1, y1 with both ends included, the order SavedPlace writes, so a
    // saved picture returns to its old cells if they are free.
    const CellRect area{cells[0], cells[1], cells[2], cells[3]};
    return PlaceItem(dynamic, &area);
}

void GuiPlace::Release() {
    shortCutKeyVis.clear();
    // Cells and counts go together: the loops index by row * cols + col without asking the vector
    // for its size.
    cells.clear();
    cols = rows = 0;
    GuiObject::Release();
}

void GuiPlace::ReadCells(ParconCursor& key) {
    // The counts are 8-bit: out of 0..127 they are clamped; a missing value is a missing cell.
    int counts[2];
    for (int& n : counts) {
        const int32_t read = key.NextInt(true, 0);
        n = std::clamp(read, 0, 127);
        if (n != read && appLog)
            appLog->Printf("GUI place \"%s\": a cell count of %d is taken as %d\n", name.c_str(), read, n);
    }
    SetCells(counts[0], counts[1]);
    // The values fill the highest row first and row 0 last. For two columns and two rows they go
    // to (column, row) 0,1 then 1,1 then 0,0 then 1,0.
    for (int row = rows - 1; row >= 0; --row)
        for (int col = 0; col < cols; ++col) SetUsable(col, row, key.NextInt(false, 0) != 0);
}

bool GuiPlace::ParseKeyword(ParconCursor& key) {
    // The order of keywords in the data matters. acceptClass sets the whole mask while exceptClass
    // only clears bits, so the exceptions have to follow it; item needs cells before it, because a
    // place with neither grid nor panel takes nothing.
    static constexpr ParconKey<GuiPlace> kKeys[] = {
        {"cells", [](GuiPlace& place, ParconCursor& values) { place.ReadCells(values); }},
        {"acceptClass", [](GuiPlace& place, ParconCursor& values) { place.acceptMask = ReadClassBits(values); }},
        {"exceptClass", [](GuiPlace& place, ParconCursor& values) { place.acceptMask &= ~ReadClassBits(values); }},
        {"preferMirror", [](GuiPlace& place, ParconCursor& values) { place.preferMask = ReadClassBits(values); }},
        {"mirror",
         [](GuiPlace& place, ParconCursor& values) {
             // The partner is looked up at once, so it has to be in the window already; of two
             // paired places the later one names the earlier.
             const char* other = values.NextString(true, "");
             GuiObject* found = place.Window() ? place.Window()->FindObject(other, kGuiKindPlace) : nullptr;
             if (auto* partner = found ? dynamic_cast<GuiPlace*>(found) : nullptr) place.PairWith(partner);
         }},
        {"inventory",
         [](GuiPlace& place, ParconCursor& values) { place.isInventory = values.NextInt(true, 0) != 0 ? 1 : 0; }},
        {"item", [](GuiPlace& place, ParconCursor& values) { place.ReadItem(values); }},
        {"placeType", [](GuiPlace& place, ParconCursor& values) { place.placeType = ReadPlaceFlags(values); }},
        {"shortCutKeyVis",
         [](GuiPlace& place, ParconCursor& values) { place.shortCutKeyVis = values.NextString(true, ""); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    const char* k = key.ListName();
    if (!k) return false;
    if (ReadParconKey(kKeys, *this, k, key)) return true;
    return GuiObject::ParseKeyword(key);
}

void GuiPlace::ReadItem(ParconCursor& key) {
    const char* file = key.NextString(true, "");
    const bool counted = key.HasNextValue();
    const int32_t count = counted ? key.NextInt(true, 1) : 1;
    // Made by the factory of the loaded location's objects (by the file's extension), in no list.
    GameObject* made = nullptr;
    if (goList) {
        made = goList->CreateObject(file, nullptr, false);
    } else {
        // A temporary list serves as the factory when no location is loaded. The object joins no
        // list, so it outlives this one.
        GoList factory;
        made = factory.CreateObject(file, nullptr, false);
    }
    auto* item = dynamic_cast<ItemView*>(made);
    if (!item) {
        // The file may name an object that is no item. Nobody else holds it, and deleting null
        // does nothing.
        delete made;
        return;
    }
    // Set before the placing, because a stacking place adds up and shows the quantity as it takes
    // the item.
    if (counted) item->SetQuantity(count);
    auto* picture = dynamic_cast<GuiDynamic*>(item->Picture());
    const int placed = picture && Accepts(*picture) ? PlaceItem(picture, nullptr) : 0;
    // From now on the picture destroys the item with itself, unless an actor or a location has
    // taken it by then.
    if (placed == 1) picture->ownsItem = 1;
    // A stacking place used the item up (2); one placed on its own is the window's news.
    if (placed == 1 && Window()) Window()->OnItemAdded(item);
    // Only a refused item is still ours to delete. After a 2 it is already used up and must not be
    // touched.
    if (placed == 0) delete item;
}

void GuiPlace::PairWith(GuiPlace* other) {
    if (!other || other == this) return;
    // Links stay mutual: a place paired anew leaves its old partner, so a place that goes clears every link
    // to it.
    for (GuiPlace* place : {this, other}) {
        // If A is paired with B and then with C, B loses its link and role here before the new
        // pair is tied.
        if (GuiPlace* old = place->pMirror; old && old->pMirror == place) {
            old->pMirror = nullptr;
            old->mirrorRole = 0;
        }
    }
    // The place with role 1 keeps the mirrored pictures; the one with role 2 sends them on to it
    // in PlaceItem.
    mirrorRole = 1;
    pMirror = other;
    other->mirrorRole = 2;
    other->pMirror = this;
}

void GuiPlace::SetCells(int newCols, int newRows) {
    cols = static_cast<int8_t>(std::clamp(newCols, 0, 127));
    rows = static_cast<int8_t>(std::clamp(newRows, 0, 127));
    hasGrid = true;
    // What SetUsable marked before is lost and has to be set again for the new grid.
    cells.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), Cell{});
    // Pictures held before lie in no cell now: they stay listed until taken out.
    cellSize = {cols > 0 ? screenSize.x / cols : 0.0f, rows > 0 ? screenSize.y / rows : 0.0f};
}

void GuiPlace::SetUsable(int col, int row, bool usable) {
    if (col < 0 || row < 0 || col >= cols || row >= rows) return;
    // Cells lie row by row: with four columns, column 1 of row 2 is index 9.
    cells[static_cast<size_t>(row * cols + col)].usable = usable ? 1 : 0;
}

const GuiPlace::Cell* GuiPlace::CellAt(int col, int row) const {
    if (col < 0 || row < 0 || col >= cols || row >= rows) return nullptr;
    return &cells[static_cast<size_t>(row * cols + col)];
}

void GuiPlace::Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) {
    GuiObject::Update(input, mouseActive, inputActive);
    // The drop highlight does not last: it is cleared on each update and FitItem has to set it
    // again for Render to draw it. A width of 0 means there is none.
    dropRect[2] = dropRect[3] = 0;
    dropOk = false;
}

void GuiPlace::Resize(int32_t screenWidth, int32_t screenHeight, int32_t designWidth, int32_t designHeight) {
    GuiObject::Resize(screenWidth, screenHeight, designWidth, designHeight);
    cellSize = {cols > 0 ? screenSize.x / cols : 0.0f, rows > 0 ? screenSize.y / rows : 0.0f};
}

void GuiPlace::Render() {
    if (!childrenShown) {
        GuiObject::Render();
        return;
    }
    Draw(0, 0, 1.0f);
    const float height = GuiScreenHeight();
    // A colour of 0 turns off the fill behind occupied cells. The y values are subtracted from the
    // screen height because the quads count y from the opposite end to screenPos.
    if (const uint32_t colour = CellColor(); colour != 0) {
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < cols; ++col)
                if (cells[static_cast<size_t>(row * cols + col)].pPicture)
                    GuiFillQuad(screenPos.x + col * cellSize.x, height - screenPos.y + row * cellSize.y, cellSize.x,
                                cellSize.y, colour);
    }
    if (dropRect[2] != 0)
        GuiFillQuad(static_cast<float>(dropRect[0]), height - static_cast<float>(dropRect[1]),
                    static_cast<float>(dropRect[2]), static_cast<float>(dropRect[3]),
                    dropOk ? kDropOkColour : kDropRefusedColour);
    // The children come last so that the pictures lie over the cell fill and the highlight.
    RenderChildren();
}

void GuiPlace::OnChildDeleted(GuiObject* child) {
    if (child && child->IsKind(kGuiKindDynamic)) {
        auto* picture = static_cast<GuiDynamic*>(child);
        // The picture is being destroyed, so only the pointers to it are dropped; unlike
        // RemoveItem, this tells no window or panel and does not park it.
        for (Cell& cell : cells)
            if (cell.pPicture == picture) cell.pPicture = nullptr;
        std::erase(pictures, picture);
        if (picture->pPlace == this) picture->pPlace = nullptr;
    }
    GuiObject::OnChildDeleted(child);
}

void GuiPlace::PictureSpan(const GuiDynamic& picture, int* nw, int* nh) const {
    const auto span = [](float pictureSize, float cell) {
        // The comparisons are negated so that NaN ends up here too. Without a usable size a
        // picture counts as one cell.
        if (!(cell > 0) || !(pictureSize > 0)) return 1;
        const double f = static_cast<double>(pictureSize) / cell;
        // The 129 returned here is more than the 127 cells a side can have, so no grid accepts it,
        // and the conversion to int below is spared huge or infinite values.
        if (!(f < kMostCells)) return kMostCells + 1;
        // The small subtraction keeps exact multiples from spilling over: with cells of 32, a
        // picture of 64 covers 2 cells and one of 65 covers 3.
        return static_cast<int>(std::floor(f - 0.00001)) + 1;
    };
    *nw = span(picture.ScreenSize().x, cellSize.x);
    *nh = span(picture.ScreenSize().y, cellSize.y);
}

bool GuiPlace::InGrid(const CellRect& area) const {
    // Both ends are included. PlaceItem and FitItem index the cells unchecked once an area has
    // passed this test.
    return area.x0 >= 0 && area.y0 >= 0 && area.x1 <= cols - 1 && area.y1 <= rows - 1 && area.x0 <= area.x1 &&
           area.y0 <= area.y1;
}

bool GuiPlace::MirrorBlocks(const GuiDynamic& dragged, const GuiDynamic& other) {
    // Decides whether pictures in paired places may cover the same cells. A mirrored one on either
    // side blocks, as do two weapons or two armours; an unmirrored weapon and an unmirrored armour
    // may face each other.
    if (dragged.mirror || other.mirror) return true;
    if ((dragged.dClass & kWeaponBit) && (other.dClass & kWeaponBit)) return true;
    return (dragged.dClass & kArmourBit) && (other.dClass & kArmourBit);
}

// Judges a drop at the picture's present screen position. The result counts the pictures in the
// way: 0 is free, 1 means that occupantOut would have to give way, 2 or more is no drop. kOutside
// is returned when the area leaves the grid or touches a missing cell, and kRefused is added when
// the window or the class mask says no.
int GuiPlace::FitItem(GuiDynamic* picture, std::vector<int>* cellsOut, GuiDynamic** occupantOut, CellRect* rectOut) {
    if (!picture) return kOutside;
    int nw = 1, nh = 1;
    PictureSpan(*picture, &nw, &nh);
    const double cw = cellSize.x > 0 ? cellSize.x : 1.0, ch = cellSize.y > 0 ? cellSize.y : 1.0;
    const double fw = picture->ScreenSize().x / cw, fh = picture->ScreenSize().y / ch;
    // The position in cells from the place's corner: a picture at x = 116 over a place at x = 36
    // with cells of 32 gives 2.5. The y difference is reversed because rows grow as the screen's y
    // falls.
    const double fx = (picture->ScreenPos().x - screenPos.x) / cw;
    const double fy = (screenPos.y - picture->ScreenPos().y) / ch;
    CellRect area;
    area.x0 = SnapStart(fx, fx + fw, nw);
    area.x1 = area.x0 + nw - 1;
    area.y0 = SnapStart(fy, fy + fh, nh);
    area.y1 = area.y0 + nh - 1;
    if (rectOut) *rectOut = area;
    dropOk = false;
    if (!std::isfinite(fx) || !std::isfinite(fy) || !InGrid(area)) return kOutside;

    // The window can overrule the usual checks. At 0 occupants and the class mask count; any other
    // value ignores both, with 2 refusing outright and 1 also showing no highlight.
    const int mode = Window() ? Window()->CheckItemDrop(this, picture) : 0;
    if (cellsOut) cellsOut->clear();
    int count = mode == 2 ? kRefused : 0;
    GuiDynamic* occupant = nullptr;
    const auto meet = [&](GuiDynamic* other) {
        // Only the first occupant is remembered, so a second one that covers several cells is
        // counted once for each. That changes nothing, as every count from 2 up refuses the drop.
        if (!occupant || occupant != other) ++count;
        if (!occupant) occupant = other;
    };
    for (int y = area.y0; y <= area.y1; ++y) {
        for (int x = area.x0; x <= area.x1; ++x) {
            const int index = y * cols + x;
            const Cell& cell = cells[static_cast<size_t>(index)];
            if (cell.usable == 0) {
                if (cellsOut) cellsOut->clear();
                return kOutside;
            }
            if (mode == 0 && cell.pPicture) meet(cell.pPicture);
            if (cellsOut) cellsOut->push_back(index);
        }
    }
    if (mode == 0 && !Accepts(*picture)) count += kRefused;
    if (pMirror) {
        for (int y = area.y0; y <= area.y1; ++y)
            for (int x = area.x0; x <= area.x1; ++x)
                if (const Cell* cell = pMirror->CellAt(x, y))
                    if (cell->pPicture && mode == 0 && MirrorBlocks(*picture, *cell->pPicture)) meet(cell->pPicture);
        // A mirrored picture shows in the partner as well, so the partner gets a highlight over
        // the same cells, measured in its own cell size.
        if (picture->mirror && mode != 1) {
            GuiPlace& m = *pMirror;
            m.dropRect[0] = GuiTrunc(area.x0 * m.cellSize.x + m.screenPos.x);
            m.dropRect[1] = GuiTrunc(m.screenPos.y - area.y0 * m.cellSize.y);
            m.dropRect[2] = GuiTrunc(nw * m.cellSize.x);
            m.dropRect[3] = GuiTrunc(nh * m.cellSize.y);
            m.dropOk = count < 2;
        }
    }
    if (mode != 1) {
        dropRect[0] = GuiTrunc(area.x0 * cellSize.x + screenPos.x);
        dropRect[1] = GuiTrunc(screenPos.y - area.y0 * cellSize.y);
        dropRect[2] = GuiTrunc(nw * cellSize.x);
        dropRect[3] = GuiTrunc(nh * cellSize.y);
    }
    dropOk = count < 2;
    if (occupantOut) *occupantOut = occupant;
    return count;
}

bool GuiPlace::AreaFree(const GuiDynamic& picture, const CellRect& area) const {
    for (int y = area.y0; y <= area.y1; ++y)
        for (int x = area.x0; x <= area.x1; ++x) {
            const Cell* cell = CellAt(x, y);
            // An occupied cell fails even if the picture in it is the one asked about, so a caller
            // has to take it out first to reuse cells it covers now.
            if (!cell || cell->usable == 0 || cell->pPicture) return false;
        }
    // The partner's grid may be smaller; a cell it does not have blocks nothing.
    if (!pMirror) return true;
    for (int y = area.y0; y <= area.y1; ++y)
        for (int x = area.x0; x <= area.x1; ++x)
            if (const Cell* cell = pMirror->CellAt(x, y))
                if (cell->pPicture && cell->pPicture != &picture && MirrorBlocks(picture, *cell->pPicture))
                    return false;
    return true;
}

bool GuiPlace::FindFreeArea(const GuiDynamic& picture, CellRect* area) const {
    // The place's own order wins over the picture's. Without a corner flag in the chosen value
    // nothing is found, however empty the grid is.
    const int32_t flags = placeType != 0 ? placeType : picture.autoPlace;
    int nw = 1, nh = 1;
    PictureSpan(picture, &nw, &nh);
    // The highest cell a picture can start at: six columns and a span of 2 give 4. A negative
    // value means it is larger than the grid.
    const int lastX = cols - nw, lastY = rows - nh;
    if (lastX < 0 || lastY < 0) return false;
    const bool byRow = (flags & kPlaceRow) != 0;
    static constexpr int32_t kCorners[] = {kPlaceLeftTop, kPlaceRightTop, kPlaceLeftBottom, kPlaceRightBottom};
    // With several corner flags the order of the table decides, and a later corner is tried only
    // when the earlier ones found no free area.
    for (const int32_t corner : kCorners) {
        if (!(flags & corner)) continue;
        const bool right = corner == kPlaceRightTop || corner == kPlaceRightBottom;
        const bool top = corner == kPlaceLeftTop || corner == kPlaceRightTop;
        // The i-th column and row from the corner's side.
        const auto columnAt = [&](int i) { return right ? lastX - i : i; };
        const auto rowAt = [&](int i) { return top ? lastY - i : i; };
        // For a single cell, the right top corner and a grid of 4 by 3, going by rows tries 3,2
        // then 2,2 then 1,2 then 0,2 then 3,1. Without the row flag it goes by columns: 3,2 then
        // 3,1 then 3,0 then 2,2.
        const int outerCount = byRow ? lastY + 1 : lastX + 1, innerCount = byRow ? lastX + 1 : lastY + 1;
        for (int o = 0; o < outerCount; ++o) {
            for (int i = 0; i < innerCount; ++i) {
                const int x = byRow ? columnAt(i) : columnAt(o);
                const int y = byRow ? rowAt(o) : rowAt(i);
                const CellRect candidate{x, y, x + nw - 1, y + nh - 1};
                if (AreaFree(picture, candidate)) {
                    *area = candidate;
                    return true;
                }
            }
        }
    }
    return false;
}

// With an area given the picture goes exactly there or is refused; with null the first free area
// is taken. The class mask is the caller's to test.
int GuiPlace::PlaceItem(GuiDynamic* picture, const CellRect* area) {
    if (!picture) return 0;
    if (picture->mirror && (mirrorRole & 2) && pMirror) return pMirror->PlaceItem(picture, area);
    // While a window loads, its place may not have been sized yet. Cell sizes of zero would make
    // every picture span a single cell, so the sizes are worked out first.
    if (Window() && screenSize.x == 0) {
        const int32_t w = PlaceDeviceWidth(), h = PlaceDeviceHeight();
        if (w > 0 && h > 0) {
            if (Window()->SizeDiffers(w, h)) Window()->Resize(w, h, false);
            Resize(w, h, Window()->DesignScreenWidth(), Window()->DesignScreenHeight());
        }
    }
    // Only a panel's place holds pictures before it has a grid; any other place without cells takes none.
    if (!hasGrid && !pPanel) return 0;
    // Sized for this place's window while it is fitted; back to its own window's size when refused.
    const bool otherWindow = Window() && picture->Window() != Window();
    if (otherWindow) FitToWindow(picture, Window());
    CellRect target;
    const bool found = !hasGrid || (area ? InGrid(*area) && AreaFree(*picture, *area)
                                         : FindFreeArea(*picture, &target) && InGrid(target));
    if (!found) {
        if (otherWindow) FitToWindow(picture);
        return 0;
    }
    if (hasGrid && area) target = *area;
    // No refusal follows from here on, so the old place is left only now; a picture refused above
    // still lies where it was.
    if (picture->pPlace) picture->pPlace->RemoveItem(picture, nullptr);
    // The removal may have parked the picture in the item window. A place with a window moves it
    // over below, one without has to take it out here.
    if (!Window()) TakeFromItemWindow(picture);
    if (hasGrid)
        for (int y = target.y0; y <= target.y1; ++y)
            for (int x = target.x0; x <= target.x1; ++x) cells[static_cast<size_t>(y * cols + x)].pPicture = picture;
    if (std::find(pictures.begin(), pictures.end(), picture) == pictures.end()) pictures.push_back(picture);
    if (Window() && picture->Window() != Window()) {
        if (picture->Window())
            picture->MoveToWindow(Window());
        else
            Window()->AddObject(picture);
    }
    // Fitted once more, because being parked in the item window on the way gave the picture that
    // window's scale.
    if (otherWindow) FitToWindow(picture);
    picture->pPlace = this;
    // A picture an item made lies in no window until now: it takes the window's scale before it is placed.
    if (Window() && picture->ScreenSize().x == 0 && Window()->ScreenWidth() > 0)
        picture->Resize(Window()->ScreenWidth(), Window()->ScreenHeight(), Window()->DesignScreenWidth(),
                        Window()->DesignScreenHeight());
    if (hasGrid && cellSize.x > 0 && cellSize.y > 0) {
        const int n = target.x1 - target.x0 + 1, m = target.y1 - target.y0 + 1;
        // Centres the picture in its cells: 50 wide over two cells of 32, it starts (64 - 50) / 2
        // = 7 in from the edge of the first.
        picture->MoveTo(target.x0 * cellSize.x + screenPos.x + (n * cellSize.x - picture->ScreenSize().x) / 2,
                        screenPos.y - target.y0 * cellSize.y - (m * cellSize.y - picture->ScreenSize().y) / 2);
    }
    AddChild(picture);
    // Cells, list and pPlace are all set before the handlers run. One of them may move the picture
    // on, so the window and the panel are told only while it still lies here.
    OnItemPlaced(picture);
    picture->OnPlaced();
    if (Window() && picture->pPlace == this) Window()->OnItemPlaced(this, picture);
    if (pPanel && picture->pPlace == this) pPanel->OnItemPlaced(*this, picture);
    return 1;
}

int GuiPlace::PutAt(GuiDynamic* picture, int col, int row) {
    if (!picture) return 0;
    if (!hasGrid) return PlaceItem(picture, nullptr);
    int nw = 1, nh = 1;
    PictureSpan(*picture, &nw, &nh);
    // Starting at column 2 and row 1, a span of 2 by 3 covers columns 2 to 3 and rows 1 to 3.
    // Unlike the overload with four numbers, this one does not test the class mask.
    const CellRect area{col, row, col + nw - 1, row + nh - 1};
    return PlaceItem(picture, &area);
}

void GuiPlace::RemoveItem(GuiDynamic* picture, GuiWindow* targetWindow) {
    if (!picture) return;
    // A picture held by the partner is taken out there, so either place of a pair can be asked.
    if (pMirror && picture->pPlace == pMirror) {
        pMirror->RemoveItem(picture, targetWindow);
        return;
    }
    auto at = std::find(pictures.begin(), pictures.end(), picture);
    // A picture that is not listed here is left alone and no handler is told, so a repeated call
    // does nothing.
    if (at == pictures.end()) return;
    pictures.erase(at);
    for (Cell& cell : cells)
        if (cell.pPicture == picture) cell.pPicture = nullptr;
    if (targetWindow) {
        if (picture->Window())
            picture->MoveToWindow(targetWindow);
        else
            targetWindow->AddObject(picture);
    } else {
        // It must leave this window first, because HoldInItemWindow passes over a picture that
        // still lies in one.
        if (picture->Window() && picture->Window() == Window()) Window()->RemoveObject(picture);
        HoldInItemWindow(picture);
    }
    if (picture->pPlace == this) picture->pPlace = nullptr;
    RemoveChild(picture);
    // The handlers run when the cells, the list and pPlace no longer tie the picture here. A move
    // between two places therefore reports the removal first and the placing after it.
    OnItemRemoved(picture);
    picture->OnRemoved();
    if (Window()) Window()->OnItemRemoved(this, picture);
    if (pPanel) pPanel->OnItemRemoved(*this, picture);
}

bool GuiPlace::GetItemCells(const GuiDynamic* picture, CellRect* rectOut) const {
    // Starts inside out so that the first cell found sets all four sides: in a grid of 4 by 3,
    // 4,3,0,0 becomes 1,1,2,1 for a picture on cells 1,1 and 2,1. When no cell is found rectOut
    // receives this starting value, so the result has to be tested.
    CellRect found{cols, rows, 0, 0};
    bool any = false;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            const Cell& cell = cells[static_cast<size_t>(y * cols + x)];
            if (cell.usable == 0 || cell.pPicture != picture) continue;
            found = {std::min(found.x0, x), std::min(found.y0, y), std::max(found.x1, x), std::max(found.y1, y)};
            any = true;
        }
    if (rectOut) *rectOut = found;
    return any;
}

ItemView* GuiPlace::GetItem(int index) const {
    return index >= 0 && index < static_cast<int>(pictures.size()) ? pictures[static_cast<size_t>(index)]->pItem
                                                                   : nullptr;
}

void GuiPlace::Clear() {
    while (!pictures.empty()) DestroyWithItem(pictures.front());
}

void GuiPlace::DestroyWithItem(GuiDynamic* picture) {
    if (!picture) return;
    if (ItemView* item = picture->pItem) {
        // The link is cut first, so the picture's destructor finds no item and cannot delete it a
        // second time.
        item->ForgetGuiObject(picture);
        picture->pItem = nullptr;
        if (item->Owner()) item->Owner()->Equipment().RemoveItem(item);
        // An item with a positive id is left to the world's list, which removes it when the short
        // timer runs out; any other is deleted on the spot.
        if (item->id.Value() > 0)
            item->RemoveTimer().SetLimit(0.001f);
        else
            delete item;
    }
    delete picture;  // leaves its place as it goes
}

// ---------------------------------------------------------------- the stacking place

bool GuiMultiPlace::ParseKeyword(ParconCursor& key) {
    const char* k = key.ListName();
    if (!k || std::strcmp(k, "label") != 0) return GuiPlace::ParseKeyword(key);
    const char* labelName = key.NextString(true, "");
    GuiObject* found = Window() ? Window()->FindObject(labelName, kGuiKindLabel) : nullptr;
    // The lookup asks for labels only, which the cast relies on. The label has to be in the window
    // before this keyword is read.
    if (found) pCountLabel = static_cast<GuiLabel*>(found);
    return true;
}

int GuiMultiPlace::PlaceItem(GuiDynamic* picture, const CellRect* area) {
    if (!picture || !picture->pItem || pictures.empty()) return GuiPlace::PlaceItem(picture, area);
    GuiDynamic* first = pictures.front();
    // There is nothing to add to when the first picture has no item, and a picture cannot be
    // stacked on itself.
    if (!first->pItem || first == picture) return 0;
    ItemView* item = picture->pItem;
    // Only the number grows: a stack of 3 that takes in 2 more becomes 5 and keeps its own
    // picture.
    first->pItem->SetQuantity(first->pItem->Quantity() + item->Quantity());
    // The item and its picture are used up: one in the world is removed by its list, one nowhere deleted.
    if (picture->pPlace) picture->pPlace->RemoveItem(picture, nullptr);
    if (picture->Window()) picture->Window()->RemoveObject(picture);
    if (item->id.Value() > 0)
        item->RemoveTimer().SetLimit(0.001f);
    else
        delete item;
    // Refreshes the count label. The window is not told, as no new picture has come to lie here.
    OnItemPlaced(first);
    return 2;
}

void GuiMultiPlace::OnItemPlaced(GuiDynamic* picture) {
    if (pCountLabel && picture && picture->pItem) pCountLabel->SetText(std::to_string(picture->pItem->Quantity()));
}

// ---------------------------------------------------------------- the mirror view

GuiPlaceMirror::~GuiPlaceMirror() {
    if (pSource && pSource->pMirrorView == this) pSource->pMirrorView = nullptr;
}

bool GuiPlaceMirror::ParseKeyword(ParconCursor& key) {
    const char* k = key.ListName();
    if (!k || std::strcmp(k, "hiTechMirror") != 0) return GuiObject::ParseKeyword(key);
    // The keyword takes no value: naming it makes this view the manager's hi-tech mirror. With no
    // manager to tell, it still counts as read.
    if (Window() && Window()->Manager()) {
        Window()->Manager()->SetHiTechMirror(this);
        inManagerLists = true;
    }
    return true;
}

void GuiPlaceMirror::Render() {
    if (!pSource || !Window() || !pSource->Window()) return;
    // The pictures stay in the source and are drawn a second time, shifted by the distance between
    // the two: a source at x = 50 and a view at x = 400 give 350.
    pSource->DrawChildren(screenPos.x - pSource->ScreenPos().x, screenPos.y - pSource->ScreenPos().y, 1.0f);
}

void GuiPlaceMirror::FireOver() {
    GuiObject::FireOver();
    if (pSource && !pSource->pictures.empty() && Window())
        Window()->ShowItemInfo(pSource->pictures.front(), GuiInputFrame::Pass().KeyDown(kKeyAlt));
}

void GuiPlaceMirror::SetSource(GuiPlace* place) {
    // The link is kept in step on both sides, so that whichever goes first can clear the other's
    // pointer. A null place only detaches the view.
    if (pSource && pSource->pMirrorView == this) pSource->pMirrorView = nullptr;
    // One view a place: another view that showed it lets it go.
    if (place && place->pMirrorView && place->pMirrorView != this) place->pMirrorView->pSource = nullptr;
    pSource = place;
    if (place) place->pMirrorView = this;
}

// ---------------------------------------------------------------- pictures in no window

void HoldInItemWindow(GuiDynamic* picture) {
    if (!picture || picture->Window()) return;
    gui.ItemWindow().AddObject(picture);
    // Comes after AddObject, since the scale is taken from the window the picture lies in.
    FitToWindow(picture);
}

void TakeFromItemWindow(GuiDynamic* picture) {
    if (picture && picture->Window() == &gui.ItemWindow()) gui.ItemWindow().RemoveObject(picture);
}

ItemPictureView* NewItemPicture(const ParconList* list) {
    auto picture = std::make_unique<GuiDynamic>();
    // Should loading throw, the unique_ptr frees the picture. If loading has already put it into a
    // window, the holding step below leaves it there.
    picture->Load(ParconCursor(list));
    HoldInItemWindow(picture.get());
    return picture.release();
}
