#pragma once
// A window that belongs to one actor and keeps the actor's items in step with the item pictures in its
// places: an item put into an inventory place joins the actor's backpack, one put into an equipment place is
// attached (a weapon equipped first, the one in hand put down); taken out, it leaves them again. The hero's
// panels and a trader's shop are such windows. For the actors it is the panel they asked for
// (actors/GuiView.h): its places in the order the list gave them, shown and hidden through the GUI manager.
//
// The actor that made the window owns it: the manager forgets it when asked to delete it, never deletes it.

#include <cstdint>
#include <vector>

#include "actors/GuiView.h"
#include "gui/GuiWindow.h"

class GuiHiTechPlace;

class ItemContainerWindow : public GuiWindow, public GuiPanelView {
public:
    ItemContainerWindow();
    // Out of the manager; the pictures of carried items go back to their items, goods nobody carries are
    // destroyed.
    ~ItemContainerWindow() override;

    // The owner forgotten first, then the base's.
    void Release() override;
    // The base's; a place (of any place kind) also joins the places in the order it came.
    void AddObject(GuiObject* object) override;
    GuiObject* CreateObject(ParconCursor& cursor, const char* kindName) override;
    // An item put into a place of this window: into the owner's backpack from an inventory place, else
    // equipped (a weapon first takes the place of the one in hand) and attached. The quests hear of the
    // hero's item.
    void OnItemPlaced(GuiPlace* place, GuiDynamic* picture) override;
    // Out of the backpack or detached; a weapon gives way to the standard one wherever it was.
    void OnItemRemoved(GuiPlace* place, GuiDynamic* picture) override;
    void OnItemAdded(ItemView* item) override;
    // A panel of a dead actor cannot be shown.
    bool CanShow() override;
    using GuiWindow::SetOwner;

    // One of the window's extended buttons switches to a cursor mode that shares a bit with the mask.
    bool HasCursorModeButton(uint32_t mask) const;
    // Each picture of the places white when the actor can use its item (or there is no actor or item), else
    // 0xFF8888.
    void TintItemPictures(const Actor* actor);
    Actor* Owner() const { return owner; }
    const std::vector<GuiPlace*>& Places() const { return places; }
    // The place of the name (exact); null when none.
    GuiPlace* FindGuiPlace(const char* placeName) const;

    // ---- the panel the actors see ----
    int PlaceCount() const override { return static_cast<int>(places.size()); }
    ItemPlaceView* PlaceAt(int index) const override;
    // The owner is set before the window shows anything; the hi-tech places learn it too.
    void SetOwner(Actor* actor) override;
    bool Show() override;
    void Hide() override;
    bool IsShown() const override { return visible; }

protected:
    // The owner when it is the hero; null otherwise.
    Actor* HeroOwner() const;
    // The item's requirement line added to the hint: reddish when the owner misses it.
    void AddRequirementHint(const ItemView* item) const;
    // A hi-tech place of this window now belongs to the owner: the inventory's tell the hero of their items,
    // the hi-tech panel's are its quick slots.
    virtual void AdoptHiTechPlace(GuiHiTechPlace& place);

    Actor* owner = nullptr;

private:
    std::vector<GuiPlace*> places;  // not owned: the window's object lists own them
};
