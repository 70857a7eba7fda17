// The teleport menus over generated locations: the available locations grouped by bio with the teleport's
// own left out, the rows' texts and gaps, the second menu beside its row and kept inside the screen, Esc
// and cancel closing one menu, a choice closing both and starting the departure, and a choice made after
// the traveller died or the teleport went only closing the menus. Rows are chosen by synthetic clicks and
// keys; the menus are drawn and read back.

#include <gtest/gtest.h>

#include <string>

#include "foundation/InputFrame.h"
#include "gui_game/TeleportMenu.h"
#include "gui_kit/GuiLabel.h"
#include "objects/ToDestroy.h"
#include "support/GuiFixture.h"
#include "support/TravelFixture.h"

namespace {

using namespace travel;
using synthetic::Button;
using synthetic::Key;
using synthetic::Motion;

// Each test fills the game's list of available locations, opens a menu on b's teleport "open" and
// then acts on it only through synthetic frames, reading the outcome from the visible windows, the
// teleport's state and the pending journey. GuiManagerTest supplies the GUI and its frames,
// TravelWorld the locations and the hero. The game, the gui, the hooks and the text table are
// shared globals, so SetUp and TearDown must leave them as the next test expects. A menu is
// deleted as it closes, so a pointer to one must not be used after its choice or cancel.
class TeleportMenuTest : public GuiManagerTest, protected TravelWorld {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        UseTestFont();
        SetUpWorld();
        saved = guiHooks;
        // Forwards to the game's travel list, so the menus group exactly what a test has added
        // with AddAvailable.
        guiHooks.listAvailableByBio = [](std::vector<BioGroup>* groups, std::vector<TeleportDestination>* noBio,
                                         const char* exclude) {
            game.Travel().ListAvailableByBio(groups, noBio, exclude);
        };
        guiHooks.locationPath = [](const Location* location) { return game.LoadedPath(location); };
        // The frame every menu copies, on the 1024 x 768 design screen.
        ScratchDirectory::Write("data/gui/sizeable.gui", "(name sizeable) (screenSize 1024 768)");
        // Created as a template, so it is found by FindTemplate; the docked windows further down
        // pass false and are found by FindWindow.
        ASSERT_NE(gui.CreateWindow("data\\gui\\sizeable.gui", "GuiSizeable", true), nullptr);
        b = game.LoadLocation("loc\\b.trn", 0, 0, nullptr, false);
        ASSERT_NE(b, nullptr);
        open = TeleportNamed(b, "open");
        ASSERT_NE(open, nullptr);
        // Loading a location may itself offer an entry, when an open teleport in it is active, so
        // the list is emptied after the load and not before it.
        game.Travel().ClearAvailable();
    }
    // Undone in reverse: the windows go first, while the locations and teleports they were opened
    // for still exist, and the base fixture goes last.
    void TearDown() override {
        gui.Clear();
        game.Travel().ClearAvailable();
        guiHooks = saved;
        TearDownWorld();
        GuiManagerTest::TearDown();
    }
    // The available list: b itself, two locations of the bio "zone" and one without a bio.
    static void OfferFour() {
        // The path is in capitals although b was loaded in small letters: the entry must be
        // recognised as the teleport's own location in any case and left out.
        game.Travel().AddAvailable("b", "LOC\\B.TRN", nullptr);
        // Added y before x and with two spellings of the bio. Sorted by name, zone_x comes first,
        // so the single group takes its spelling, "ZONE".
        game.Travel().AddAvailable("zone_y", "loc\\a.trn", "zone");
        game.Travel().AddAvailable("zone_x", "loc\\c.trn", "ZONE");
        game.Travel().AddAvailable("cave", "loc\\keep.trn", nullptr);
    }
    // Texts the test font draws, so that every row has a width to click.
    static void Localise() {
        // The bio's key is spelled "ZONE" because the lookup uses the group's name, which comes
        // from zone_x.
        const std::pair<const char*, const char*> texts[] = {{"c.teleport", "%"},      {"c.cancel", "%d"},
                                                             {"bioName.ZONE", "d"},    {"trnName.zone_x", "d d"},
                                                             {"trnName.zone_y", "dd"}, {"trnName.cave", "%%"}};
        for (const auto& [key, text] : texts) localTable.Add(key, text);
    }
    // The visible menu of the class bit (the topmost when several).
    static GuiRowDialog* Menu(uint32_t classBit) {
        GuiRowDialog* found = nullptr;
        // The loop doesn't stop at the first match: a later visible window replaces an earlier
        // one. The result is null when no menu of the kind is up, which the tests use to check
        // that one has closed.
        for (GuiWindow* window : gui.VisibleWindows())
            if (window->IsKind(classBit)) found = dynamic_cast<GuiRowDialog*>(window);
        return found;
    }
    static std::string RowText(const GuiRowDialog& menu, size_t row) { return menu.Rows()[row].object->text; }
    // Presses and releases at the centre of the row's text, in separate frames, then runs one more
    // frame so that the choice has taken effect on return. The row is read only before the first
    // frame, because the click may delete the menu.
    void Click(const GuiRowDialog& menu, size_t row) {
        const GuiObject* o = menu.Rows()[row].object;
        const int x = (o->ScreenRect().left + o->ScreenRect().right) / 2,
                  y = (o->ScreenRect().top + o->ScreenRect().bottom) / 2;
        ManagerFrame({Motion(x, y), Button(true, SDL_BUTTON_LEFT, x, y)});
        ManagerFrame({Button(false, SDL_BUTTON_LEFT, x, y)});
        ManagerFrame();
    }
    void Esc() {
        ManagerFrame({Key(true, SDL_SCANCODE_ESCAPE), Key(false, SDL_SCANCODE_ESCAPE)});
        ManagerFrame();
    }

    GuiHooks saved;
    Location* b = nullptr;
    // Belongs to b and goes with it; a test that frees the locations must look up its own
    // teleport.
    DevTeleport* open = nullptr;
};

// A game without the frame template still chooses its destination: the menu opens with the plain frame.
TEST_F(TeleportMenuTest, WithoutTheFrameTemplateTheMenuStillOpens) {
    GuiWindow* frame = gui.FindTemplate("sizeable");
    ASSERT_NE(frame, nullptr);
    // Takes away what SetUp installed, so the menu has no frame to copy.
    gui.DeleteWindow(frame);
    ASSERT_EQ(gui.FindTemplate("sizeable"), nullptr);
    OfferFour();
    TeleportMenu* menu = OpenTeleportMenu(*open, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsVisible() && menu->IsModal());
    EXPECT_EQ(menu->Rows().size(), 4u) << "title, the bio group, the lone location, cancel";
    Esc();
    EXPECT_EQ(Menu(kGuiWindowTeleportMenu), nullptr);
}

TEST_F(TeleportMenuTest, TheFirstMenuGroupsTheOtherLocationsByBio) {
    struct Case {
        const char* what;
        bool offer, localised;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"only the teleport's own location: title and cancel", false, false, {"", ""}},
        {"a bio group (named as its first location gives it) and a lone location",
         true,
         false,
         {"", "ZONE", "cave", ""}},
        {"localised texts", true, true, {"%", "d", "%%", "%d"}},
    };
    for (const Case& c : cases) {
        // Both tables outlive a round, so each case starts from an empty list and no texts.
        // Without texts the title and cancel are empty and the other rows show plain names.
        game.Travel().ClearAvailable();
        localTable.Clear();
        if (c.offer) OfferFour();
        if (c.localised) Localise();
        TeleportMenu* menu = OpenTeleportMenu(*open, nullptr);
        ASSERT_NE(menu, nullptr) << c.what;
        EXPECT_TRUE(menu->IsVisible() && menu->IsModal() && menu->DeletedOnClose()) << c.what;
        EXPECT_EQ(menu->bkgColor, 0x99000000u);
        ASSERT_EQ(menu->Rows().size(), c.rows.size()) << c.what;
        for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(RowText(*menu, i), c.rows[i]) << c.what << " row " << i;
        if (c.offer) {
            ASSERT_EQ(menu->Groups().size(), 1u);
            // Of the four offered, b is left out and cave stands alone, which leaves zone_x and
            // zone_y for the group.
            EXPECT_EQ(menu->Groups()[0].entries.size(), 2u) << "one group for zone and ZONE";
            EXPECT_EQ(menu->Groups()[0].entries[0].name, "zone_x") << "in name order";
            // The last bio row keeps the wide gap though a location follows it.
            EXPECT_FLOAT_EQ(menu->Rows()[1].extra, 9.0f);
            // Row 2 is the lone location and the last before cancel, so it has the wide gap too.
            EXPECT_FLOAT_EQ(menu->Rows()[2].extra, 9.0f);
            EXPECT_EQ(menu->Rows()[1].object->fontColor, 0xFFE8EEFFu);
            EXPECT_EQ(menu->Rows()[2].object->fontColor, 0xFFCCDDFFu);
        }
        // Centred in the view.
        EXPECT_NEAR(menu->PixelPos().x + menu->PixelSize().x / 2, kSize / 2.0f, 1.0f) << c.what;
        EXPECT_NEAR(menu->PixelPos().y + menu->PixelSize().y / 2, kSize / 2.0f, 1.0f) << c.what;
        if (c.localised) {
            DrawManager();
            EXPECT_GT(CountPixels(0xFFFFFF), 0) << "the rows' texts drawn";
        }
        Esc();
        EXPECT_EQ(Menu(kGuiWindowTeleportMenu), nullptr) << c.what << ": Esc cancels";
        EXPECT_EQ(open->state & DevTeleport::kDeparting, 0);
    }
}

TEST_F(TeleportMenuTest, ABioRowOpensTheSecondMenuAndALocationChoiceClosesBothAndDeparts) {
    OfferFour();
    Localise();
    // The teleport without a destination, started by the hero, opens the menu.
    Object3D* hero = Hero({0, 0, 0});
    ASSERT_TRUE(open->Start(hero));
    auto* first = dynamic_cast<TeleportMenu*>(Menu(kGuiWindowTeleportMenu));
    ASSERT_NE(first, nullptr);
    // Row 0 is the title, row 1 the ZONE group, row 2 cave and row 3 cancel.
    Click(*first, 1);
    TeleportBioMenu* second = dynamic_cast<TeleportBioMenu*>(Menu(kGuiWindowTeleportBioMenu));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->RenderLevel(), first->RenderLevel() + 1);
    // The title, zone_x, zone_y and cancel.
    ASSERT_EQ(second->Rows().size(), 4u);
    EXPECT_EQ(RowText(*second, 0), "d");
    EXPECT_EQ(RowText(*second, 1), "d d");
    EXPECT_EQ(RowText(*second, 2), "dd");
    // Esc closes only the second menu; the first is still there to choose again.
    Esc();
    EXPECT_EQ(Menu(kGuiWindowTeleportBioMenu), nullptr);
    ASSERT_EQ(Menu(kGuiWindowTeleportMenu), first);
    Click(*first, 1);
    second = dynamic_cast<TeleportBioMenu*>(Menu(kGuiWindowTeleportBioMenu));
    ASSERT_NE(second, nullptr);
    // Row 2 is zone_y, the second in name order, whose file is loc\a.trn; the destination checked
    // below follows from that.
    Click(*second, 2);
    EXPECT_EQ(Menu(kGuiWindowTeleportBioMenu), nullptr);
    EXPECT_EQ(Menu(kGuiWindowTeleportMenu), nullptr);
    EXPECT_NE(open->state & DevTeleport::kDeparting, 0) << "the departure started";
    EXPECT_EQ(open->travelDest, "loc\\a.trn");
    // Do only asks for the journey; the switch of location is made by the game's next update.
    open->Do();
    game.Update(InputFrame::Devices());
    EXPECT_EQ(game.Current(), game.FindLoaded("loc\\a.trn")) << "the hero arrived";
}

TEST_F(TeleportMenuTest, TheSecondMenuStaysTenUnitsInsideTheScreen) {
    OfferFour();
    TeleportMenu* first = OpenTeleportMenu(*open, nullptr);
    ASSERT_NE(first, nullptr);
    // Built by hand instead of by a click on a bio row, so that the test can pick the opening
    // point given to Setup.
    auto* second = new TeleportBioMenu();
    second->CopyFrom(*gui.FindTemplate("sizeable"));
    second->SetName("near_corner");
    gui.RegisterWindow(second, false);
    const float top = static_cast<float>(kSize);
    // The screen's upper left corner, as y grows upwards here. Unshifted, the menu would touch the
    // left and top edges, so both limits apply at once.
    second->Setup(0, top, TeleportTrip(*open, nullptr), first->Groups()[0]);
    EXPECT_EQ(RowText(*second, 0), "") << "no bioName text: an empty title, where the first menu shows the bio";
    EXPECT_NEAR(second->PixelPos().x, 10 * second->Scale().x, 0.01f) << "10 units from the left edge";
    EXPECT_NEAR(second->PixelPos().y + second->PixelSize().y, top - 10 * second->Scale().y, 0.01f)
        << "and from the top";
    // Setup again on the same window, now away from the left edge. The menu's lower edge lies 25
    // scaled units under the given y, unless its top would then come nearer than 10 units to the
    // screen's; the smaller of the two values wins.
    second->Setup(40, 40, TeleportTrip(*open, nullptr), first->Groups()[0]);
    EXPECT_NEAR(second->PixelPos().y,
                std::min(40 - 25 * second->Scale().y, top - second->PixelSize().y - 10 * second->Scale().y), 0.01f)
        << "below the row that opened it";
}

TEST_F(TeleportMenuTest, AChoiceAfterTheTravellerOrTheTeleportWentOnlyClosesTheMenus) {
    OfferFour();
    Localise();
    struct Case {
        const char* what;
        int gone;  // 0 the traveller died, 1 the traveller was removed, 2 the teleport was removed
        bool bioRow;
    };
    const Case cases[] = {
        {"traveller dead, location row", 0, false},
        {"traveller removed, bio row", 1, true},
        {"teleport removed, location row", 2, false},
    };
    for (const Case& c : cases) {
        // The previous round freed every location, so b and its teleport are fetched afresh; the
        // fixture's own pointers are stale by then.
        Location* here = game.LoadLocation("loc\\b.trn", 0, 0, nullptr, false);
        ASSERT_NE(here, nullptr);
        game.Travel().ClearAvailable();
        OfferFour();
        DevTeleport* teleport = TeleportNamed(here, "open");
        // A ToDestroy rather than a plain object, because the first case needs its dead state.
        auto* traveller = new ToDestroy;
        Hero({0, 0, 0}, traveller);
        TeleportMenu* first = OpenTeleportMenu(*teleport, traveller);
        ASSERT_NE(first, nullptr) << c.what;
        // The loss comes after the menu has opened, so the check has to be made when a row is
        // chosen; one made only on opening would miss it.
        if (c.gone == 0)
            traveller->state |= ToDestroy::kStateDead;
        else if (c.gone == 1)
            here->Objects()->Remove(traveller, true);
        else
            here->DevObjects().Remove(teleport, true);
        ASSERT_EQ(first->Rows().size(), 4u) << c.what;
        // A bio row normally opens the second menu, so the traveller's absence must stop that step
        // as well as a departure.
        Click(*first, c.bioRow ? 1 : 2);
        EXPECT_EQ(Menu(kGuiWindowTeleportMenu), nullptr) << c.what;
        EXPECT_EQ(Menu(kGuiWindowTeleportBioMenu), nullptr) << c.what << ": no second menu opened";
        // In the third case the teleport itself has been removed, so its state can't be read.
        if (c.gone != 2) {
            EXPECT_EQ(teleport->state & DevTeleport::kDeparting, 0) << c.what;
        }
        EXPECT_FALSE(game.Travel().JourneyPending()) << c.what;
        game.FreeLocations();
    }
}

TEST_F(TeleportMenuTest, TheMenuPutsAwayTheWindowsDockedLeftAndRight) {
    struct Case {
        const char* name;
        const char* margin;  // the edge the window is docked to, or none
        bool staysUp;
    };
    const Case cases[] = {
        {"leftPanel", "(margin L 10)", false},
        {"rightPanel", "(margin R 10)", false},
        {"topBar", "(margin T 10)", true},
        {"bottomBar", "(margin B 10)", true},
        {"floating", "", true},
    };
    // All five windows are shown before the menu opens, so a single opening has to tell the docked
    // sides apart.
    for (const Case& c : cases) {
        const std::string file = std::string("data/gui/") + c.name + ".gui";
        ScratchDirectory::Write(file, std::string("(name ") + c.name + ") (screenSize 1024 768) " + c.margin);
        GuiWindow* window = gui.CreateWindow(file.c_str(), "GuiSizeable", false);
        ASSERT_NE(window, nullptr) << c.name;
        ASSERT_TRUE(gui.ShowWindow(window, true)) << c.name;
    }
    // The list of locations is empty here: the windows are put away whether or not there is
    // anywhere to go.
    ASSERT_NE(OpenTeleportMenu(*open, nullptr), nullptr);
    for (const Case& c : cases) {
        GuiWindow* window = gui.FindWindow(c.name);
        // A window put away is only hidden; it must still be registered under its name.
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_EQ(window->IsVisible(), c.staysUp) << c.name;
    }
}

}  // namespace
