// The actor's parts on their own: the item bonus applied to the characteristics, the run wish and the
// boredom delay of the motion, the grip lookup of the equipment and the topics of the talk part.

#include <gtest/gtest.h>

#include <memory>

#include "actors/ActorEquipment.h"
#include "actors/ActorMotion.h"
#include "actors/ActorStats.h"
#include "actors/ActorTalk.h"

// Bits 1, 2 and 4 stand for strength, dexterity and knowledge, and two of them together swap that
// pair before the bonus is added. With mask 1 | 4 the base 10, 20, 30, 40 becomes 30, 20, 10, 40
// and then 31, 22, 13, 44. With all three bits set only the first pair is swapped, so knowledge
// stays in its place.
TEST(ActorPartsTest, ItemBonusSwapsOnePairByTheChangeBitsThenAdds) {
    struct Case {
        uint8_t mask;
        int32_t expected[4];
    };
    // Base 10, 20, 30, 40; the bonus adds 1, 2, 3, 4 after any swap.
    const Case cases[] = {
        {0, {11, 22, 33, 44}},     {1, {11, 22, 33, 44}},  // one bit alone swaps nothing
        {1 | 2, {21, 12, 33, 44}}, {1 | 4, {31, 22, 13, 44}},
        {2 | 4, {11, 32, 23, 44}}, {1 | 2 | 4, {21, 12, 33, 44}},  // strength and dexterity come first
        {8, {11, 22, 33, 44}},                                     // endurance never swaps
    };
    const int32_t base[4] = {10, 20, 30, 40};
    for (const Case& c : cases) {
        ItemBonus bonus;
        bonus.strength = 1, bonus.dexterity = 2, bonus.knowledge = 3, bonus.endurance = 4;
        bonus.changeMask = c.mask;
        int32_t out[4] = {};
        ActorStats::ApplyItemBonus(base, out, bonus);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.expected[i]) << "mask " << int(c.mask) << " index " << i;
    }
}

TEST(ActorPartsTest, PointsOutsideTheFourCharacteristicsAreZero) {
    ActorStats stats;
    // The four values are 5 to 8, none of them zero, so a zero below can only come from the range
    // check and not from a stored value.
    for (int i = 0; i < 4; ++i) stats.SetPoints(i, 5 + i);
    EXPECT_EQ(stats.Points(0), 5);
    EXPECT_EQ(stats.Points(3), 8);
    EXPECT_EQ(stats.Points(-1), 0);
    EXPECT_EQ(stats.Points(4), 0);
}

// The key inverts the mode, so a run is wanted when exactly one of the two is set: key 1 with mode
// 1 means walking. Even then a run speed of 0 or exhaustion refuses it, as the last two cases
// show.
TEST(ActorPartsTest, RunWantedWhenTheKeyTurnsTheModeAndARunIsPossible) {
    struct Case {
        uint8_t runKey, runMode;
        float runSpeed;
        bool exhausted, wanted;
    };
    const Case cases[] = {
        {1, 0, 100, false, true},  {0, 1, 100, false, true}, {1, 1, 100, false, false},
        {0, 0, 100, false, false}, {1, 0, 0, false, false},  {1, 0, 100, true, false},
    };
    for (const Case& c : cases) {
        ActorMotion motion;
        motion.SetRunKey(c.runKey), motion.SetRunMode(c.runMode), motion.SetRunSpeed(c.runSpeed);
        EXPECT_EQ(motion.RunWanted(c.exhausted), c.wanted)
            << int(c.runKey) << " " << int(c.runMode) << " " << c.runSpeed << " " << c.exhausted;
    }
}

TEST(ActorPartsTest, BoreDelayIsDrawnAroundTheFrequencyOnlyWhenBoredomIsAllowed) {
    ActorMotion motion;
    motion.SetBoreFreq(8);
    // The delay is random, so many draws are checked against the bounds. For a frequency of 8 they
    // are 6 and 11.5, which do not lie evenly around it.
    for (int i = 0; i < 200; ++i) {
        motion.DrawBoreDelay();
        EXPECT_GE(motion.BoreDelay(), 6.0f);
        EXPECT_LE(motion.BoreDelay(), 11.5f);
    }
    // With boredom off, a draw must leave the previous delay untouched. The value is kept and not
    // computed again, so exact equality is the right comparison for the float.
    const float drawn = motion.BoreDelay();
    motion.EnableBoredom(false);
    motion.DrawBoreDelay();
    EXPECT_EQ(motion.BoreDelay(), drawn);
}

TEST(ActorPartsTest, GripsAreFoundByTheirExactItemType) {
    ActorEquipment equipment;
    // The equipment takes ownership of each grip, and FindGrip lends out a plain pointer.
    for (uint32_t type : {0x100u, 0x180u, 0x200u}) equipment.AddGrip(std::make_unique<ItemGrip>(type));
    for (uint32_t type : {0x100u, 0x180u, 0x200u}) {
        ASSERT_NE(equipment.FindGrip(type), nullptr);
        EXPECT_EQ(equipment.FindGrip(type)->itemType, type);
    }
    // 0x101 and 0x1FF lie close to stored types and still find nothing, so there is no fallback to
    // a near or more general type. Callers must expect null.
    for (uint32_t type : {0x0u, 0x101u, 0x1FFu, 0x300u}) EXPECT_EQ(equipment.FindGrip(type), nullptr) << type;
    EXPECT_EQ(ActorEquipment().FindGrip(0x100), nullptr);
    EXPECT_EQ(equipment.FindAttached(nullptr), nullptr);
}

TEST(ActorPartsTest, ClearingTheTopicsKeepsTheTalkFlags) {
    ActorTalk talk;
    talk.SetAutoTalk(true);
    // Each of the five lists gets a topic first, so a list that ClearTopics forgot would show in
    // the checks below.
    for (ActorTalk::Topic list : {ActorTalk::kDialogsRead, ActorTalk::kDialogsNow, ActorTalk::kQuestsAll,
                                  ActorTalk::kQuestsOpen, ActorTalk::kQuestsNow})
        talk.AddTopic(list, 1);
    talk.ClearTopics();
    EXPECT_TRUE(!talk.DialogToSay() && !talk.HasDialogs());
    EXPECT_TRUE(!talk.QuestToSay() && !talk.HasQuests());
    // There is still something to say although every list is empty, because the automatic talk
    // flag outlives the clearing.
    EXPECT_TRUE(talk.SomethingToSay());
    EXPECT_TRUE(talk.AutoTalk());
}
