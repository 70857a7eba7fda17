#include "gui_game/TeleportMenu.h"

#include <algorithm>
#include <cstdio>

#include "foundation/Local.h"
#include "graphics/Background.h"
#include "gui/GuiManager.h"
#include "gui_kit/GuiButton.h"
#include "gui_kit/GuiImage.h"
#include "location/Location.h"
#include "location_objects/DevTeleport.h"
#include "objects/GameObject.h"
#include "objects/GoList.h"

namespace {

constexpr uint32_t kBioColour = 0xFFE8EEFF, kLocationColour = 0xFFCCDDFF;
constexpr float kTitleSize = 0.75f, kRowSize = 0.6f;
constexpr float kTitleGap = 10.0f, kLastGap = 9.0f, kRowGap = 2.0f;

// The text of "<prefix>.<name>", or the fallback when the language lacks it.
std::string NamedText(const char* prefix, const std::string& name, const char* fallback) {
    const std::string key = std::string(prefix) + "." + name;
    const char* text = localTable.Get(key.c_str(), true);
    return text ? text : fallback ? fallback : "";
}

// Each menu its own name: the second finds the first again by it.
std::string NextMenuName(const char* prefix) {
    static unsigned counter = 0;
    char name[48];
    std::snprintf(name, sizeof name, "%s%u", prefix, ++counter);
    return name;
}

// The menu made active in the manager with the look of the frame template (plain without one), then the
// settings both menus take before their rows: a dark frame, half-size text, wide margins; gone when hidden.
void Prepare(GuiManager& manager, GuiRowDialog* menu, const char* prefix) {
    const std::string name = NextMenuName(prefix);
    if (!manager.InstantiateTemplate("sizeable", name.c_str(), menu)) {
        menu->SetName(name.c_str());
        manager.RegisterWindow(menu, false);
    }
    menu->bkgColor = 0x99000000;
    menu->SetFontSize(0.5f);
    menu->stMarginSize = 20.0f;
    menu->DeleteOnClose();
}

void AddLocationRows(GuiRowDialog& menu, const TeleportTrip& trip, const std::vector<TeleportDestination>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string text = NamedText("trnName", list[i].name, list[i].name.c_str());
        auto* row = static_cast<GuiRowButton*>(menu.AddRow(GuiRowDialog::kRowButton, text.c_str(), kLocationColour,
                                                           kRowSize, i + 1 == list.size() ? kLastGap : kRowGap));
        row->SetCommand(std::make_unique<TeleportLocationCommand>(trip, list[i].file));
    }
}

void Hide(GuiWindow* menu) {
    if (menu && menu->Manager() && menu->IsVisible()) menu->Manager()->ShowWindow(menu, false, false, true);
}

}  // namespace

// ---------------------------------------------------------------- the trip

TeleportTrip::TeleportTrip(DevTeleport& teleport, GameObject* traveller)
    : where(teleport.HomeLocation()), teleportId(teleport.id), hasTraveller(traveller != nullptr) {
    if (traveller) travellerId = traveller->id;
}

DevTeleport* TeleportTrip::Teleport() const {
    // The location is compared with the loaded ones before it is read.
    if (!where || !guiHooks.locationPath || !guiHooks.locationPath(where)) return nullptr;
    return dynamic_cast<DevTeleport*>(where->DevObjects().Find(teleportId));
}

DevTeleport* TeleportTrip::Usable() const {
    DevTeleport* teleport = Teleport();
    if (!teleport || !hasTraveller) return teleport;
    const GameObject* traveller = where->Objects() ? where->Objects()->Get(travellerId) : nullptr;
    return traveller && !traveller->IsDead() ? teleport : nullptr;
}

// ---------------------------------------------------------------- the first menu

TeleportMenu::TeleportMenu() { kindFlags |= kGuiWindowTeleportMenu; }

void TeleportMenu::Release() {
    GuiRowDialog::Release();
    bioGroups.clear();
    looseLocations.clear();
}

void TeleportMenu::Setup(DevTeleport& teleport, GameObject* traveller) {
    const TeleportTrip trip(teleport, traveller);
    bioGroups.clear();
    looseLocations.clear();
    const char* here = guiHooks.locationPath ? guiHooks.locationPath(teleport.HomeLocation()) : nullptr;
    if (guiHooks.listAvailableByBio) guiHooks.listAvailableByBio(&bioGroups, &looseLocations, here);
    AddRow(kRowLabel, NamedText("c", "teleport", "").c_str(), 0, kTitleSize, kTitleGap);
    for (size_t i = 0; i < bioGroups.size(); ++i) {
        const std::string text = NamedText("bioName", bioGroups[i].name, bioGroups[i].name.c_str());
        auto* row = static_cast<GuiRowButton*>(
            AddRow(kRowButton, text.c_str(), kBioColour, kRowSize, i + 1 == bioGroups.size() ? kLastGap : kRowGap));
        row->SetCommand(std::make_unique<TeleportBioCommand>(trip, bioGroups[i]));
    }
    AddLocationRows(*this, trip, looseLocations);
    AddCancelRow();
    const float w = MinWidth(), h = MinHeight();
    int32_t area[4], areaSize[2];
    background.GetMargins(area, areaSize);
    SetScreenRect(static_cast<float>(area[0]) + (static_cast<float>(areaSize[0]) - w) / 2,
                  static_cast<float>(area[3]) + (static_cast<float>(areaSize[1]) - h) / 2, w, h);
    DeleteOnClose();
}

TeleportMenu* OpenTeleportMenu(DevTeleport& teleport, GameObject* traveller) {
    // The side panels make way for the menu, as for the other lists of the game.
    gui.HideDocked(kGuiDockLeft | kGuiDockRight, false);
    auto* menu = new TeleportMenu();
    Prepare(gui, menu, "teleportMenu");
    menu->Setup(teleport, traveller);
    gui.ShowWindow(menu, true, true, true);
    return menu;
}

// ---------------------------------------------------------------- the second menu

TeleportBioMenu::TeleportBioMenu() { kindFlags |= kGuiWindowTeleportBioMenu; }

void TeleportBioMenu::Setup(float x, float y, const TeleportTrip& trip, const BioGroup& group) {
    AddRow(kRowLabel, NamedText("bioName", group.name, nullptr).c_str(), 0, kTitleSize, kTitleGap);
    AddLocationRows(*this, trip, group.entries);
    AddCancelRow();
    const float w = MinWidth(), h = MinHeight();
    const float sx = scale.x, sy = scale.y;
    const float bottom = std::min(y - 25 * sy, GuiScreenHeight() - h - 10 * sy);
    const float left = std::max(x - w / 2, 10 * sx);
    SetScreenRect(left, bottom, w, h);
    DeleteOnClose();
}

// ---------------------------------------------------------------- the commands

void TeleportBioCommand::Execute() {
    GuiWindow* first = button ? button->Window() : nullptr;
    if (!first || !first->Manager()) return;
    if (!trip.Usable()) {
        // The teleport or its traveller went while the menu was open: nothing to choose for.
        Hide(first);
        return;
    }
    GuiManager& manager = *first->Manager();
    const float x = button->ScreenPos().x + button->ScreenSize().x / 2;
    // screenPos.y is the row's bottom edge (y downward).
    const float y = GuiScreenHeight() - (button->ScreenPos().y - button->ScreenSize().y / 2);
    auto* menu = new TeleportBioMenu();
    Prepare(manager, menu, "teleportBioMenu");
    menu->Setup(x, y, trip, group);
    menu->SetRenderLevel(first->RenderLevel() + 1);
    menu->parentMenu = first->Name() ? first->Name() : "";
    manager.ShowWindow(menu, true, true, true);
}

void TeleportLocationCommand::Execute() {
    GuiWindow* menu = button ? button->Window() : nullptr;
    if (!menu || !menu->Manager()) return;
    GuiManager& manager = *menu->Manager();
    GuiWindow* parent = nullptr;
    if (const auto* second = dynamic_cast<const TeleportBioMenu*>(menu)) {
        parent = manager.FindWindow(second->parentMenu.c_str());
        if (parent && !parent->IsKind(kGuiWindowTeleportMenu)) parent = nullptr;
    }
    // Copies: hiding deletes the menus, and this command with them once the event is over.
    const TeleportTrip taken = trip;
    const std::string destination = file;
    Hide(menu);
    Hide(parent);
    if (DevTeleport* teleport = taken.Usable()) teleport->Begin(DevTeleport::kDeparting, destination.c_str());
}
