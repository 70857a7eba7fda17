// The saved text of a missile in flight (D_MIS): its lines after the 3D object's, read back under its tag and
// written again.

#include <gtest/gtest.h>

#include <string>

#include "actors/ActorState.h"
#include "actors/Missile.h"
#include "item_types/ItemTypes.h"
#include "support/StateRecordText.h"

namespace {

// Each case fills a fresh record, writes it at depth 0, compares the missile's own lines, then
// reads the text back and writes it a second time. The two texts must match, so a field that the
// writer and the reader treat differently shows up even where no single value is compared.
TEST(MissileRecordText, WhatItMayHitItsTargetShooterHitsAndEffects) {
    RegisterActorRecords();
    struct Case {
        const char* name;
        void (*set)(MissileRecord&);
        const char* lines;
    };
    const Case cases[] = {
        {"fresh", [](MissileRecord&) {},
         " (targetType 0)\n (damage 0.0)\n (damageCount 0)\n (owner 0)\n (fightSkill 0.0)\n (lifeTime 0.0)\n"},
        {"in flight",
         [](MissileRecord& r) {
             r.targetTypes = 0x600;
             // Ids are written in base 36: 37 becomes 11 (36 + 1), 36 in the hit list becomes 10,
             // and the effect's serial 35 becomes z. The target types stay decimal, 0x600 giving
             // 1536.
             r.targetSavedId = 37;
             // One decimal is kept, so 7.25 is written as 7.2 and the exact value does not survive
             // a save.
             r.damage = 7.25f;
             r.damageCount = 2;
             r.ownerSavedId = 5;
             r.fightSkill = 12.5f;
             r.energyType = kEnergyEn1;
             r.lifeTime = 1.5f;
             r.hitSavedIds = {3, 36, 4};
             SavedEffectRecord trail;
             trail.serial = 35;
             trail.fileName = "fx/trail.fx";
             trail.position = Vector3(1, 2, 3);
             trail.time = 0.5f;
             r.flyFx.push_back(trail);
             r.flyFx.push_back(SavedEffectRecord());  // no file: not written
         },
         " (targetType 1536)\n (targetId 11)\n (damage 7.2)\n (damageCount 2)\n (owner 5)\n (fightSkill 12.5)\n"
         " (energy en1)\n (lifeTime 1.5)\n (except 3 10 4)\n (fxFlyGr\n  (fxFly\n   (adr z)\n"
         "   (fileName fx/trail.fx)\n   (pos 1.000 2.000 3.000)\n   (dir 0.000 0.000 1.000)\n   (time 0.5000)\n"
         "  )\n )\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissileRecord record;
        record.savedId = 9;
        record.SetClassFile("m.missile");
        c.set(record);
        std::string text;
        WriteStateRecord(text, record, 0);
        ASSERT_EQ(text.rfind("(obj D_MIS\n", 0), 0u);
        // The 3D object's lines come first, and the cut at the first targetType line leaves them
        // out of the comparison.
        const size_t own = text.find(" (targetType");
        ASSERT_NE(own, std::string::npos);
        // The added parenthesis closes the obj block itself.
        EXPECT_EQ(text.substr(own), std::string(c.lines) + ")\n");
        std::unique_ptr<StateRecord> read = ReadStateRecordText(text);
        auto* missile = dynamic_cast<MissileRecord*>(read.get());
        ASSERT_NE(missile, nullptr);
        EXPECT_EQ(missile->typeFlags, 0x8006u);
        EXPECT_EQ(missile->hitSavedIds, record.hitSavedIds);
        EXPECT_FLOAT_EQ(missile->fightSkill, record.fightSkill);
        std::string again;
        // Covers what the checks above leave out, such as the owner, energy and effects.
        WriteStateRecord(again, *missile, 0);
        EXPECT_EQ(again, text);
    }
}

}  // namespace
