// The saved text of actors and the hero (D_ACT, D_HER): the actor's lines after the moving object's, with its
// items, walk target, AI and the hero's hi-tech handles; each case written, its lines checked, read back under
// its tag and written again.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "actors/ActorState.h"
#include "item_types/ItemTypes.h"
#include "models/ParconText.h"
#include "support/CapturedLog.h"
#include "support/StateRecordText.h"

namespace {

// The record's own lines: what follows the moving object's "ang" line, up to the closing parenthesis.
std::string OwnLines(const std::string& text) {
    // The last two characters dropped are the closing parenthesis and its line end. If the text
    // had no "ang" line, both searches would fail, the start would wrap round to 0 and nearly the
    // whole text would be returned, so the comparison in the caller fails visibly.
    const size_t ang = text.find("(ang ");
    const size_t from = text.find('\n', ang) + 1;
    return text.substr(from, text.size() - from - 2);
}

// Written, read back under its tag, written again: the same text.
template <class Record>
std::unique_ptr<Record> RoundTrip(const Record& record, std::string* text) {
    // Callers pass an empty string and use the text afterwards to look for the lines they expect.
    WriteStateRecord(*text, record, 0);
    std::unique_ptr<StateRecord> read = ReadStateRecordText(*text);
    // The tag decides which type is made on reading, and the cast checks that it is the type
    // written. On a mismatch the record still belongs to the first pointer, which frees it on
    // return, and callers get null.
    auto* typed = dynamic_cast<Record*>(read.get());
    EXPECT_NE(typed, nullptr);
    if (!typed) return nullptr;
    // Ownership moves from the base pointer to the typed one returned below. Without the release
    // both would delete the same record.
    read.release();
    std::string again;
    WriteStateRecord(again, *typed, 0);
    // Comparing the two texts catches a field that is written but not read, as long as the test
    // gave it a value other than its default.
    EXPECT_EQ(again, *text);
    return std::unique_ptr<Record>(typed);
}

class ActorRecordText : public ::testing::Test {
protected:
    // Reading makes a record from its tag, so the kinds have to be registered before a test reads
    // anything.
    void SetUp() override { RegisterActorRecords(); }
};

TEST_F(ActorRecordText, AnActorWithNothingWritesOnlyTheLinesAlwaysWritten) {
    ActorRecord record;
    record.savedId = 7;
    record.SetClassFile("a.actor");
    // Entries without a file write nothing, and no empty block for them either (read back, it would hold none).
    record.attItems.emplace_back();
    record.invItems.emplace_back();
    std::string text;
    auto read = RoundTrip(record, &text);
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // text begins with the tag.
    ASSERT_EQ(text.rfind("(obj D_ACT\n", 0), 0u);
    // The comparison is character by character, including the two blanks after "points" and the
    // number of decimals of each value.
    EXPECT_EQ(OwnLines(text),
              " (battery 0)\n (points  0 0 0 0)\n (fight 0.0)\n (cond 0.0 0.0 0.000 0)\n (bore 0.0 0 0.0)\n"
              " (noGH 0)\n (atAng 0)\n (damCnt 0 0.0 0.0)\n (dam 0.0 0.0)\n");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->typeFlags, 0xC86u);
    // Parts that were never set write no lines, and reading must leave them unset too instead of
    // making empty ones.
    EXPECT_FALSE(read->ai);
    EXPECT_FALSE(read->goTarget);
    EXPECT_FALSE(read->weapon);

    // An energy base the text shows as nothing (too small for its one decimal, or beyond a float, written as
    // 0) reads back as none: no "en" line then, or the next save would drop it.
    for (const float base : {0.004f, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(base);
        ActorRecord empty;
        empty.savedId = 7;
        empty.SetClassFile("a.actor");
        // The energy itself is plainly not zero, so a missing "en" line can only be due to the
        // base.
        empty.energy = 50;
        empty.energyBase = base;
        std::string written;
        RoundTrip(empty, &written);
        EXPECT_EQ(written.find("(en "), std::string::npos) << written;
    }
}

TEST_F(ActorRecordText, EveryLineComesBackInItsOrderAndPrecision) {
    // Each case sets a few fields on a fresh record, names the lines they must produce and checks
    // what comes back. The round trip then compares the whole text as well, so a case also covers
    // the lines it does not name.
    struct Case {
        const char* name;
        std::function<void(ActorRecord&)> set;
        const char* line;  // a line of the text
        std::function<void(const ActorRecord&)> check;
    };
    const Case cases[] = {
        {"items with their place",
         [](ActorRecord& r) {
             // The kind flags choose the tag: item and weapon together give WEAPON, item alone
             // gives ITEM. The sword has no place in the interface set, so no guiObj block is
             // written for it.
             InventoryEntry sword(kKindItem | kKindWeapon);
             sword.file = "sword.weapon";
             sword.itemData.damageMin = 3;
             sword.savedId = 1;
             r.attItems.push_back(sword);
             InventoryEntry kit(kKindItem);
             kit.file = "kit.item";
             kit.itemData.quantity = 4;
             // Saved ids are written in base 36, so 36 appears as "10" and must read back as 36.
             kit.savedId = 36;
             kit.guiPlace.guiName = "inventory";
             kit.guiPlace.placeName = "bag";
             kit.guiPlace.placePos[2] = 1;
             r.invItems.push_back(kit);
         },
         " (attItems\n  (obj WEAPON\n   (file sword.weapon)\n   (damage 3.00 0.00)\n   (id 1)\n  )\n )\n"
         " (invItems\n  (obj ITEM\n   (file kit.item)\n   (quantity 4)\n   (id 10)\n   (guiObj\n"
         "    (guiName inventory)\n    (placeName bag)\n    (placePos 0 0 1 0)\n   )\n  )\n )\n",
         [](const ActorRecord& r) {
             ASSERT_EQ(r.attItems.size(), 1u);
             EXPECT_EQ(r.attItems[0].itemData.variant, ItemStateData::kWeapon);
             ASSERT_EQ(r.invItems.size(), 1u);
             EXPECT_EQ(r.invItems[0].savedId, 36);
             EXPECT_EQ(r.invItems[0].itemData.quantity, 4);
             EXPECT_EQ(r.invItems[0].guiPlace.placePos[2], 1);
         }},
        {"standard weapon",
         [](ActorRecord& r) {
             // The damage ends are written with two decimals and the energy kind by its name, so
             // 2.5 becomes 2.50 and the kind becomes en3.
             r.weapon = StandardWeaponState{2.5f, 7.25f, kEnergyEn3};
         },
         " (weapon 2.50 7.25 en3)\n",
         [](const ActorRecord& r) {
             ASSERT_TRUE(r.weapon);
             EXPECT_EQ(r.weapon->energy, kEnergyEn3);
         }},
        {"walk target calling a function",
         [](ActorRecord& r) {
             GoTarget going;
             going.type = GoTarget::kCallScript;
             // The object id is written in base 36: 40 is 1 * 36 + 4, hence "14".
             going.objId = GameObjectId(40);
             going.pos = Vector3(1, 2, 3.5f);
             going.str = "OnArrive";
             r.goTarget = going;
         },
         " (goTarget\n  (type 5)\n  (objId 14)\n  (pos 1.000 2.000 3.500)\n  (str OnArrive)\n )\n",
         [](const ActorRecord& r) {
             ASSERT_TRUE(r.goTarget);
             EXPECT_EQ(r.goTarget->objId, GameObjectId(40));
             // The second id was never set, so it has no line in the text and comes back as -1.
             EXPECT_EQ(r.goTarget->stId.Value(), -1);
             EXPECT_EQ(r.goTarget->str, "OnArrive");
         }},
        {"a name with a blank and parentheses stays one value",
         [](ActorRecord& r) { std::strcpy(r.lastActAnim, "hit (left) 2"); }, " (lastActAnim \"hit (left) 2\")\n",
         [](const ActorRecord& r) { EXPECT_STREQ(r.lastActAnim, "hit (left) 2"); }},
        {"targets, run, energy",
         [](ActorRecord& r) {
             // Unlike the saved ids, the next target is written in decimal: 12 stays "12", where
             // base 36 would give "c".
             r.nextTarget = 12;
             r.runKey = 1;
             r.energy = 40;
             // The base is what makes the "en" line appear, and the line comes after the points.
             r.energyBase = 80;
         },
         " (nextTarget 12)\n (run 0 1)\n (points  0 0 0 0)\n (en 40.0 80.0)\n",
         [](const ActorRecord& r) {
             EXPECT_EQ(r.nextTarget, 12);
             EXPECT_EQ(r.runKey, 1);
             EXPECT_FLOAT_EQ(r.energyBase, 80);
         }},
        {"fight values",
         [](ActorRecord& r) {
             r.fightSkill = 12.5f;
             r.condition = 3;
             r.conditionMax = 9;
             // The run cost has three decimals where the condition values beside it have one, so
             // 0.125 survives while a finer fraction would be rounded.
             r.runCost = 0.125f;
             r.exhausted = 1;
             r.boreEnabled = 1;
             r.boreDelay = 4;
             r.noGetHitLeft = -2;
             // This is written as a whole number, 1633837924. A float holds only about 24 bits
             // exactly and would lose the low digits of such a value.
             r.atAng = 0x61626364;
             r.shotCount = 2;
             r.attackFactor = 1.5f;
             r.damageFactor = 0.5f;
         },
         " (fight 12.5)\n (cond 3.0 9.0 0.125 1)\n (bore 0.0 1 4.0)\n (noGH -2)\n (atAng 1633837924)\n"
         " (damCnt 2 0.0 1.5)\n (dam 0.5 0.0)\n",
         [](const ActorRecord& r) {
             EXPECT_EQ(r.atAng, 0x61626364u) << "a four-letter tag comes back exactly";
             EXPECT_EQ(r.noGetHitLeft, -2);
         }},
        {"waiting to attack",
         [](ActorRecord& r) {
             r.state = Actor::kStateAiming;
             // An untouched record has no "wfa" line, as the first test shows. Here the state, the
             // time and the target are set together, and the line holds the last two.
             r.aimTime = 0.75f;
             r.aimTarget = 9;
         },
         " (wfa 0.75 9)\n", [](const ActorRecord& r) { EXPECT_EQ(r.aimTarget, 9); }},
        {"the AI",
         [](ActorRecord& r) {
             r.ai.emplace();
             r.ai->possessed = true;
             // The "poss" line holds the enemy mask, then the possession mask, then the time,
             // which is not the order in which they are set here. Three different values make an
             // exchange visible.
             r.ai->enemyMask = 6;
             r.ai->possessionMask = 3;
             r.ai->possessionTime = 2.5f;
             // This field is written in hexadecimal without a prefix, so 0x1f appears as "1f" and
             // reads back as 31.
             r.ai->missT = 0x1f;
             // The value is set on purpose although no line carries it: the check below wants 0
             // after reading, which proves that it is left out.
             r.ai->alertTime = 4;
         },
         " (ai\n  (poss 6 3 2.50)\n  (state 1)\n  (time 0.0)\n  (goTTT 0.0)\n  (timeAA 1000.0)\n  (missT 1f)\n"
         "  (actBAA 0.0)\n  (breakW 0.0)\n )\n",
         [](const ActorRecord& r) {
             ASSERT_TRUE(r.ai);
             EXPECT_EQ(r.ai->missT, 31u);
             EXPECT_FLOAT_EQ(r.ai->alertTime, 0) << "the alert's countdown is not saved";
             EXPECT_EQ(r.ai->possessionMask, 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActorRecord record;
        record.savedId = 3;
        record.SetClassFile("a.actor");
        c.set(record);
        std::string text;
        auto read = RoundTrip(record, &text);
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        // A null record has already failed inside the round trip, so the check is skipped to avoid
        // using it.
        if (read) c.check(*read);
    }
}

TEST_F(ActorRecordText, ReadingTakesWhatIsThereAndKeepsTheRest) {
    auto read = ReadStateRecordText(
        "(obj D_ACT (id 2) (file a) (points 4 5) (lastActAnim) (lastActAnim idle2) (ai (wPath (randomPoints 0)) (other "
        "1)))");
    // This pointer only borrows the record, which the unique pointer above keeps alive to the end
    // of the test.
    auto* actor = dynamic_cast<ActorRecord*>(read.get());
    ASSERT_NE(actor, nullptr);
    // Only two of the four points are given. Those missing keep the fresh record's 0.
    EXPECT_EQ(std::vector<int32_t>(actor->points, actor->points + 4), (std::vector<int32_t>{4, 5, 0, 0}));
    // The first lastActAnim entry has no value and does no harm, and the second one still sets the
    // name.
    EXPECT_STREQ(actor->lastActAnim, "idle2");
    ASSERT_TRUE(actor->ai);
    // The path is read from inside the AI's block, and the unknown key after it is passed over
    // without spoiling what was read before.
    ASSERT_NE(actor->ai->walkingPath, nullptr);
    EXPECT_EQ(actor->ai->walkingPath->randomPoints, 0);
    // The text has no "timeAA" line, so the fresh AI's 1000 stays.
    EXPECT_FLOAT_EQ(actor->ai->timeSinceAction, 1000);
}

// Every number an actor's record carries, through its bases' lines too: one that is no finite number reads as
// the fresh record's value, characteristic points past any game's are taken as the nearest end, each logged
// by its key; an object of a kind no game saves is named in the log.
TEST_F(ActorRecordText, NumbersNoGameCanUseReadAsDefaultsAndAreLogged) {
    // 1e39 is beyond the largest float, about 3.4e38, so it cannot be kept as a finite number.
    // Only the bad value of a line falls back: (hp 1e39 50) gives 0 and still takes 50. The
    // fallback is the field's own fresh value, which is 90 for the headings, 1 for the alpha and
    // 1000 for "timeAA".
    struct Case {
        const char* line;
        const char* key;
        std::function<bool(const ActorRecord&)> isDefault;
    } cases[] = {
        {"(hp 1e39 50)", "hp", [](const ActorRecord& r) { return r.hp == 0 && r.maxHp == 50; }},
        {"(hp 20 1e39)", "hp", [](const ActorRecord& r) { return r.hp == 20 && r.maxHp == 0; }},
        {"(movSpeed -1e39)", "movSpeed", [](const ActorRecord& r) { return r.movingSpeed == 0; }},
        {"(ang 1e39 -1e39)", "ang", [](const ActorRecord& r) { return r.heading == 90 && r.targetHeading == 90; }},
        {"(outOfScreen 1e39)", "outOfScreen", [](const ActorRecord& r) { return r.timeOffScreen == 0; }},
        {"(alpha 1e39)", "alpha", [](const ActorRecord& r) { return r.baseAlpha == 1; }},
        {"(en -1e39 1e39)", "en", [](const ActorRecord& r) { return r.energy == 0 && r.energyBase == 0; }},
        {"(cond 5 1e39 0.1 0)", "cond", [](const ActorRecord& r) { return r.condition == 5 && r.conditionMax == 0; }},
        {"(fight 1e39)", "fight", [](const ActorRecord& r) { return r.fightSkill == 0; }},
        {"(dam 1e39 1)", "dam", [](const ActorRecord& r) { return r.damageFactor == 0 && r.damageBonus == 1; }},
        {"(ai (timeAA 1e39))", "timeAA", [](const ActorRecord& r) { return r.ai && r.ai->timeSinceAction == 1000; }},
        {"(points 2147483647 3 -5 -2147483648)", "points",
         [](const ActorRecord& r) {
             // Points are limited to between -100000 and 100000. Both integer extremes land on
             // those ends, while 3 and -5 pass unchanged, so a negative number alone is not
             // refused.
             return r.points[0] == 100000 && r.points[1] == 3 && r.points[2] == -5 && r.points[3] == -100000;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case captures its own log, so a message from an earlier case cannot satisfy this
        // one.
        CapturedLog log;
        auto read = ReadStateRecordText(std::string("(obj D_ACT (id 1) (file a) ") + c.line + ")");
        auto* r = dynamic_cast<ActorRecord*>(read.get());
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(c.isDefault(*r));
        // The key is looked for with its quotes, so a short one such as "en" cannot match part of
        // another word in the message.
        EXPECT_NE(log.written.find(std::string("\"") + c.key + "\""), std::string::npos) << log.written;
    }
    for (const char* tag : {"D_NOPE", "X_OB3D"}) {
        SCOPED_TRACE(tag);
        CapturedLog log;
        // The result is ignored here, because only the logged tag matters.
        ReadStateRecordText(std::string("(obj ") + tag + " (id 1) (file a))");
        EXPECT_NE(log.written.find(std::string("unknown kind \"") + tag + "\""), std::string::npos) << log.written;
    }
}

TEST_F(ActorRecordText, TheHeroAddsExperienceAndHiTechHandles) {
    struct Case {
        int32_t selected;
        std::vector<int32_t> running;
        const char* lines;
    };
    // The handles are in base 36 as well: 37 is 1 * 36 + 1 and appears as "11", and the running
    // ones 1 and 36 appear as "1 10". With nothing selected and nothing running, both lines are
    // left out and only the experience remains.
    for (const Case& c :
         {Case{0, {}, " (exp 4400 3)\n"}, Case{37, {1, 36}, " (exp 4400 3)\n (actHiTech 11)\n (hiTechRun 1 10)\n"}}) {
        SCOPED_TRACE(c.lines);
        HeroRecord record;
        record.savedId = 1;
        record.SetClassFile("h.hero");
        record.experience = 4400;
        record.freePoints = 3;
        record.selectedHiTech = c.selected;
        record.hiTechRun = c.running;
        std::string text;
        auto read = RoundTrip(record, &text);
        ASSERT_EQ(text.rfind("(obj D_HER\n", 0), 0u);
        // The actor's last line in front and the closing parenthesis behind fix the hero's lines
        // on both sides. An additional line, such as an empty hiTechRun in the first case, would
        // break the match.
        EXPECT_NE(text.find(std::string(" (dam 0.0 0.0)\n") + c.lines + ")\n"), std::string::npos) << text;
        ASSERT_NE(read, nullptr);
        // These are the plain actor's flags, 0xC86, with 0x4000 added.
        EXPECT_EQ(read->typeFlags, 0x4C86u);
        EXPECT_EQ(read->selectedHiTech, c.selected);
        EXPECT_EQ(read->hiTechRun, c.running);
    }
}

}  // namespace
