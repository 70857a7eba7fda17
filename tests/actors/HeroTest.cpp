// The hero's levels (thresholds, several level-ups in one gain, the restored level at an exact threshold),
// its characteristic formulas, its condition while running and resting; and who can talk among the NPCs.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "actors/ActorsHooks.h"
#include "actors/GameSettings.h"
#include "actors/GuiView.h"
#include "foundation/AppState.h"
#include "foundation/Random.h"
#include "item_types/ItemTypes.h"
#include "location/LocationHooks.h"
#include "support/ScratchDirectory.h"

namespace {

std::vector<std::string> hudTexts;
void RecordHudText(const char* text, float /*time*/, uint32_t colour, bool /*flag*/, const char* key) {
    hudTexts.push_back(std::string(text ? text : "") + "|" + (key ? key : "") + "|" + std::to_string(colour));
}

class HeroTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterActorClasses();
        hudTexts.clear();
        locationHooks.hudText = RecordHudText;
    }
    void TearDown() override {
        locationHooks.hudText = nullptr;
        gameSettings = GameSettings();
        randomTable.Free();
    }

    std::unique_ptr<Hero> MakeHero(const std::string& keys = "") {
        ScratchDirectory::Write("data/h.hero", keys);
        auto hero = std::make_unique<Hero>();
        EXPECT_TRUE(hero->Load("data\\h.hero", false));
        hero->RecalcStats();
        return hero;
    }

    ScratchDirectory scratch;
};

TEST_F(HeroTest, ThresholdsFollowTheGeometricSeriesAndAGainCanRaiseSeveralLevels) {
    const int32_t thresholds[] = {0, 2000, 4400, 7280};
    for (int n = 0; n < 4; ++n) EXPECT_EQ(ExperienceForLevel(n), thresholds[n]) << n;

    auto hero = MakeHero("(freePoints 0)");
    ASSERT_EQ(hero->level, 1);
    ASSERT_EQ(hero->nextLevel, 2000);
    hero->Stats().SetHp(10);
    hero->AddExperience(5000);
    EXPECT_EQ(hero->level, 3);
    EXPECT_EQ(hero->freePoints, 10);
    EXPECT_EQ(hero->levelStart, 4400);
    EXPECT_EQ(hero->nextLevel, 7280);
    ASSERT_EQ(hudTexts.size(), 2u);
    EXPECT_EQ(hudTexts[0], "msg.newLevel|newLevel|" + std::to_string(Hero::kLevelUpColour));
    // Each level-up refills life to the new maximum (level 3, ENDURANCE 20: 3 + 80 + 9).
    EXPECT_FLOAT_EQ(hero->Stats().ActHpMax(), 92);
    EXPECT_FLOAT_EQ(hero->Vitals().Hp(), 92);

    hudTexts.clear();
    hero->AddExperience(2279);
    EXPECT_EQ(hero->level, 3);
    EXPECT_TRUE(hudTexts.empty());

    // Experience stops at the largest int instead of wrapping into a loss; the levels stop with it.
    hero->AddExperience(INT32_MAX);
    hero->AddExperience(INT32_MAX);
    EXPECT_EQ(hero->experience, INT32_MAX);
    EXPECT_EQ(hero->level, LevelReachedBy(INT32_MAX));
    EXPECT_GT(hero->level, 3);
}

TEST_F(HeroTest, ARestoredHeroTakesTheLevelItsExperienceReachedEvenAtAnExactThreshold) {
    struct Case {
        int32_t experience;
        int32_t level, nextLevel;
    };
    const Case cases[] = {{0, 1, 2000},    {1500, 1, 2000}, {2000, 2, 4400},
                          {4400, 3, 7280}, {7000, 3, 7280}, {7280, 4, ExperienceForLevel(4)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.experience);
        EXPECT_EQ(LevelReachedBy(c.experience), c.level);
        HeroRecord record;
        auto saved = MakeHero();
        saved->experience = c.experience;
        saved->freePoints = 3;
        saved->SaveState(record);
        auto hero = MakeHero();
        hero->RestoreState(record);
        EXPECT_EQ(hero->level, c.level);
        EXPECT_EQ(hero->nextLevel, c.nextLevel);
        EXPECT_EQ(hero->freePoints, 3);
        // One more point does not run the level-up that the restore already counted.
        hudTexts.clear();
        hero->AddExperience(1);
        EXPECT_EQ(hero->level, c.level);
        EXPECT_TRUE(hudTexts.empty());
    }
}

TEST_F(HeroTest, CharacteristicsGiveLifeConditionEnergyAndDamage) {
    int32_t start[4];
    StartingCharacteristics(1, start);
    EXPECT_EQ(std::vector<int32_t>(start, start + 4), (std::vector<int32_t>{15, 15, 15, 20}));
    // Level 3: 2.5 points each, a tie going down.
    StartingCharacteristics(3, start);
    EXPECT_EQ(std::vector<int32_t>(start, start + 4), (std::vector<int32_t>{17, 17, 17, 22}));

    const int32_t base[4] = {15, 15, 15, 20};
    EXPECT_FLOAT_EQ(ComputeDamageFactor(base, HeroWeapon::kNone), 2.125f);
    EXPECT_FLOAT_EQ(ComputeDamageFactor(base, HeroWeapon::kOther), 4.6f);

    auto hero = MakeHero();
    EXPECT_FLOAT_EQ(hero->Stats().ActHpMax(), 90);
    EXPECT_FLOAT_EQ(hero->Vitals().MaxHp(), 90) << "the base maximum follows the level too, so full life is full";
    EXPECT_FLOAT_EQ(hero->Stats().ConditionMax(), 80);
    EXPECT_FLOAT_EQ(hero->Stats().ActEnergyMax(), 50);
    EXPECT_FLOAT_EQ(hero->Stats().DamageFactor(), 2.125f);
    EXPECT_NEAR(hero->Stats().FightSkill(), (9 * 15 + 6 * 15) * 0.02f, 1e-5f);
}

// The hero's armour is only what he wears: a definition's own value does not outlive the load.
TEST_F(HeroTest, ALoadedHeroHasOnlyTheArmourOfWhatHeWears) {
    ScratchDirectory::Write("data/h.hero", "(armour 5)\n");
    Hero hero;
    ASSERT_TRUE(hero.Load("data\\h.hero", false));
    EXPECT_FLOAT_EQ(hero.Stats().Armour(), 0);
    Actor plain;
    ScratchDirectory::Write("data/a.actor", "(armour 5)\n");
    ASSERT_TRUE(plain.Load("data\\a.actor", false));
    EXPECT_FLOAT_EQ(plain.Stats().Armour(), 5) << "an actor keeps its own";
}

// A piece of body armour worth four points.
struct Plate : ItemView {
    bool Drop(const Vector3&, float, int, const Vector3*) override { return false; }
    int32_t ArmourPoints() const override { return 4; }
};

// Taking armour off lowers the hero's armour at once, not at his next update.
TEST_F(HeroTest, TakingArmourOffLowersTheArmourAtOnce) {
    auto hero = MakeHero();
    Plate plate;
    plate.SetItemType(kItemArmour);
    ASSERT_NE(hero->Equipment().AttachItem(&plate), nullptr);
    hero->RecalcStats();
    ASSERT_FLOAT_EQ(hero->Stats().Armour(), 4);
    ASSERT_TRUE(hero->Equipment().DetachItem(&plate));
    EXPECT_FLOAT_EQ(hero->Stats().Armour(), 0);
}

TEST_F(HeroTest, RunningDrainsConditionToNothingWhileWalkingTiredKeepsItAndRestRestoresIt) {
    auto hero = MakeHero();
    const float maximum = hero->Stats().ConditionMax();
    hero->Stats().SetCondition(0.1f * maximum);
    hero->state = Actor::kStateWalking;
    hero->Motion().SetRunKey(false);
    hero->Motion().SetRunMode(1);
    hero->UpdateCondition(0.5f);
    EXPECT_FLOAT_EQ(hero->Stats().Condition(), 0.1f * maximum - hero->Stats().RunCost() * 0.5f);
    EXPECT_EQ(hero->Stats().Exhausted(), 1);
    for (int i = 0; i < 10; ++i) hero->UpdateCondition(1.0f);
    EXPECT_EQ(hero->Stats().Condition(), 0);

    // Walking tired changes nothing; resting regenerates at the lowest rate, and life with it.
    hero->Motion().SetRunMode(0);
    hero->UpdateCondition(1.0f);
    EXPECT_EQ(hero->Stats().Condition(), 0);
    hero->state = Actor::kStateIdle;
    hero->Stats().SetHp(45);
    hero->UpdateCondition(1.0f);
    EXPECT_FLOAT_EQ(hero->Stats().Condition(), maximum * hero->Stats().ConditionRecovery() * 0.4f);
    EXPECT_FLOAT_EQ(hero->Vitals().Hp(), 45 + 90 * 0.005f);

    // The developer's unlimited run: running costs nothing.
    const float rested = hero->Stats().Condition();
    hero->state = Actor::kStateWalking;
    hero->Motion().SetRunMode(1);
    devUnlimitedRun = 1;
    hero->UpdateCondition(1.0f);
    devUnlimitedRun = 0;
    EXPECT_FLOAT_EQ(hero->Stats().Condition(), rested);
    hero->UpdateCondition(1.0f);
    EXPECT_LT(hero->Stats().Condition(), rested);
}

TEST_F(HeroTest, AnNpcCanBeTalkedToWhenItOffersSomething) {
    struct Case {
        const char* keys;
        bool talks;
    };
    const Case cases[] = {
        {"", false},
        {"(repair 1)", true},
        {"(heal 1)", true},
        {"(identify 1)", true},
        {"(repair 0) (heal 0) (identify 0)", false},
        {"(evUpdateShop \"onShop\")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ScratchDirectory::Write("data/n.npc", c.keys);
        Npc npc;
        ASSERT_TRUE(npc.Load("data\\n.npc", false));
        EXPECT_EQ(npc.CanTalk(), c.talks);
        ASSERT_NE(npc.GetAi(), nullptr);  // the unload and the reload keep an AI
        // Without a shop the script's stock calls do nothing.
        npc.AddItemsToShop({"data\\items\\x.item"}, 1, 3);
        npc.RemoveItemsFromShop();
        EXPECT_EQ(npc.ShopPanel(), nullptr);
    }
    Npc npc;
    npc.TalkState().AddTopic(ActorTalk::kQuestsNow, 1);  // something to say now
    EXPECT_TRUE(npc.CanTalk());
}

// The hero may dodge every hit: shrapnel and area damage (indirect) as well as blows. Attacker skill 20
// against the hero's 100: avoided when the drawn number passes 20 / 35.
TEST_F(HeroTest, TheHeroDodgesIndirectHitsAsWellAsDirectOnes) {
    struct Case {
        bool indirect;
        float r;
        bool dodged;
    };
    const Case cases[] = {{true, 0.95f, true}, {true, 0.05f, false}, {false, 0.95f, true}, {false, 0.05f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "indirect " << c.indirect << ", r " << c.r);
        auto hero = MakeHero();
        hero->Stats().SetFightSkill(100);
        const float before = hero->Vitals().Hp();
        ASSERT_GT(before, 10);
        randomTable.SetValues({c.r});
        const float done = hero->Damage(10, nullptr, nullptr, 0, 20, c.indirect);
        EXPECT_EQ(done == 0, c.dodged);
        EXPECT_FLOAT_EQ(hero->Vitals().Hp(), c.dodged ? before : before - 10);
        EXPECT_EQ(hero->Combat().Dodge(), 0) << "the next hit is decided afresh";
    }
    // Area damage carries no attacker skill: nothing to dodge.
    auto hero = MakeHero();
    hero->Stats().SetFightSkill(100);
    const float before = hero->Vitals().Hp();
    randomTable.SetValues({0.99f});
    EXPECT_FLOAT_EQ(hero->Damage(10, nullptr, nullptr, 0, 0, true), 10);
    EXPECT_FLOAT_EQ(hero->Vitals().Hp(), before - 10);
}

// The hero's attack speed follows its dexterity against the mean of its base points, within 0.8 .. 1.2;
// a plain actor keeps the speed its definition gave.
TEST_F(HeroTest, AttackSpeedFollowsDexterityAgainstTheMeanOfTheBasePoints) {
    struct Case {
        int32_t dexterity;
        float speed, norm;
    };
    const Case cases[] = {{0, 0.8f, 0}, {20, 1.0f, 0.5f}, {100, 1.2f, 1}, {24, 1.07f, 0.675f}};
    auto hero = MakeHero();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dexterity);
        for (int i = 0; i < 4; ++i) {
            hero->Stats().SetPoints(i, 20);
            hero->Stats().SetCurPoints(i, 20);
        }
        hero->Stats().SetCurPoints(kCharDexterity, c.dexterity);
        EXPECT_NEAR(hero->GetAttackSpeed(), c.speed, 1e-5f);
        EXPECT_NEAR(hero->Stats().AttackSpeedNorm(), c.norm, 1e-5f);
        EXPECT_NEAR(hero->Combat().EffectiveAttackSpeed(), c.speed, 1e-5f) << "without a weapon the blow takes it";
    }
    ScratchDirectory::Write("data/a.actor", "(attackSpeed 0.9)\n(points DEXTERITY 90)\n");
    Actor plain;
    ASSERT_TRUE(plain.Load("data\\a.actor", false));
    EXPECT_FLOAT_EQ(plain.Combat().EffectiveAttackSpeed(), 0.9f) << "without a weapon, its own";
}

// The panels an actor owns join the GUI manager as it arrives in a location (and as the location starts),
// and leave it when the location stops: the hero's three, the non-player character's shop.
struct StubPanel : GuiPanelView {
    int PlaceCount() const override { return 0; }
    ItemPlaceView* PlaceAt(int) const override { return nullptr; }
};
std::vector<GuiPanelView*> registeredPanels;

TEST_F(HeroTest, PanelsJoinTheGuiOnArrivalAndLeaveItWhenTheLocationStops) {
    guiPanelHooks.newPanel = [](const char*, const ParconList*, Actor*) -> GuiPanelView* { return new StubPanel; };
    guiPanelHooks.registerPanel = [](GuiPanelView* panel) {
        if (std::find(registeredPanels.begin(), registeredPanels.end(), panel) == registeredPanels.end())
            registeredPanels.push_back(panel);
    };
    guiPanelHooks.forgetPanel = [](GuiPanelView* panel) { std::erase(registeredPanels, panel); };
    {
        ScratchDirectory::Write("data/n.npc", "(shop (field x))");
        Npc smith;
        ASSERT_TRUE(smith.Load("data\\n.npc", false));
        ASSERT_NE(smith.ShopPanel(), nullptr);
        auto hero = MakeHero("(inventory (field a)) (characteristics (field b)) (hiTech (field c))");
        smith.OnEnterLocation("yard");
        hero->OnEnterLocation("yard");
        EXPECT_EQ(registeredPanels.size(), 4u);
        smith.OnLocationStart();
        hero->OnLocationStart();
        EXPECT_EQ(registeredPanels.size(), 4u) << "each once";
        smith.OnLocationStop();
        hero->OnLocationStop();
        EXPECT_TRUE(registeredPanels.empty());
    }
    guiPanelHooks = GuiPanelHooks{};
    registeredPanels.clear();
}

}  // namespace
