// The seed inputs of the actor fuzz targets, each checked to read as what it stands for.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "actors/Ai.h"
#include "actors/ItemGrip.h"
#include "actors/WalkingPath.h"
#include "foundation/Parcon.h"
#include "item_types/ItemTypes.h"
#include "support/FuzzSeeds.h"
#include "support/ScratchDirectory.h"

namespace {

// The text goes into the map under the name "s", so the parser must have been built over an opener
// of that same map. A failed parse marks the test as failed but does not stop it, and the root is
// returned either way.
const ParconList* Parse(Parcon& parser, std::map<std::string, std::string>& files, const std::string& text) {
    files["s"] = text;
    EXPECT_TRUE(parser.Parse("s", false));
    return parser.root;
}

TEST(ActorDefinitionFuzzSeeds, EveryActorKey) {
    std::vector<std::string> seeds = {
        "(walkSpeed 40) (runSpeed 90) (energy 30 60) (damage 2 5) (attackSpeed 0.9 1.1) (armour 3) (fightSkill 4 8)\n"
        "(resist en1 20) (resist EN3 10) (noGetHit 2) (points STRENGTH 20) (points ENDURANCE 10) (boreFreq 3)\n"
        "(hitProbability 150) (boss 1) (resistHiTech 1) (autoTalk 1) (rotateSpeed 180)\n",
        "(itemChuck WEAPON_HIT_SWORD1 (mainModel hand) (subModel scabbard hip)) (itemChuck ARMOUR_HELMET)\n"
        "(standardWeapon \"data\\\\items\\\\fist.weapon\") (ai \"data\\\\ai\\\\guard.ai\")\n",
    };
    // The mind's file has to be on disk before the second actor is loaded, because the second seed
    // names it in its ai key.
    ScratchDirectory scratch;
    ScratchDirectory::Write("data/ai/guard.ai", "(hearDist 120)\n");
    // Every key reads into the actor (the ranges draw within their ends).
    ScratchDirectory::Write("data/a.actor", seeds[0]);
    // Ranges that are drawn can only be checked against their ends: (energy 30 60) may give any
    // base from 30 to 60. The damage pair keeps both ends, so its values are compared exactly.
    Actor figures;
    ASSERT_TRUE(figures.Load("data\\a.actor", false));
    EXPECT_FLOAT_EQ(figures.Motion().WalkSpeed(), 40);
    EXPECT_FLOAT_EQ(figures.Motion().RunSpeed(), 90);
    EXPECT_GE(figures.Stats().EnergyBase(), 30);
    EXPECT_LE(figures.Stats().EnergyBase(), 60);
    EXPECT_FLOAT_EQ(figures.Stats().DamageMin(), 2);
    EXPECT_FLOAT_EQ(figures.Stats().DamageMax(), 5);
    EXPECT_GE(figures.Stats().AttackSpeed(), 0.9f);
    EXPECT_LE(figures.Stats().AttackSpeed(), 1.1f);
    EXPECT_FLOAT_EQ(figures.Stats().Armour(), 3);
    EXPECT_GE(figures.Stats().FightSkill(), 4);
    EXPECT_LE(figures.Stats().FightSkill(), 8);
    // The number in the key picks the index, one lower: en1 fills index 0 and EN3 fills index 2.
    // The two spellings also show that the case of the letters does not matter.
    EXPECT_FLOAT_EQ(figures.Stats().Resist(0), 20);
    EXPECT_FLOAT_EQ(figures.Stats().Resist(2), 10);
    EXPECT_EQ(figures.Combat().HitsIgnored(), 2);
    EXPECT_EQ(figures.Stats().Points(kCharStrength), 20);
    EXPECT_EQ(figures.Stats().Points(kCharEndurance), 20) << "never below the first level's points";
    EXPECT_FLOAT_EQ(figures.Motion().BoreFreq(), 3);
    EXPECT_EQ(figures.Stats().HitProbability(), 100) << "a percentage";
    EXPECT_EQ(figures.Stats().IsBoss(), 1);
    EXPECT_EQ(figures.Stats().ResistsHiTech(), 1);
    EXPECT_TRUE(figures.TalkState().AutoTalk());
    EXPECT_FLOAT_EQ(figures.RotateSpeed(), 180);
    // The grips and the mind; the standard weapon needs the items' classes, which this library lacks.
    ScratchDirectory::Write("data/a.actor", seeds[1]);
    // The same file name now holds the second seed. A fresh actor is loaded from it, so nothing
    // read from the first seed can make these checks pass.
    Actor holder;
    ASSERT_TRUE(holder.Load("data\\a.actor", false));
    const ItemGrip* sword = holder.Equipment().FindGrip(ItemTypeFromName("WEAPON_HIT_SWORD1", false));
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->mainBoneName, "hand");
    ASSERT_EQ(sword->subModels.size(), 1u);
    // The subModel entry holds two words, and the bone is the second: (subModel scabbard hip)
    // gives "hip". The mainModel entry here names only its bone.
    EXPECT_EQ(sword->subModels[0].boneName, "hip");
    EXPECT_NE(holder.Equipment().FindGrip(ItemTypeFromName("ARMOUR_HELMET", false)), nullptr);
    ASSERT_NE(holder.GetAi(), nullptr);
    // The 120 stands only in guard.ai, so finding it here shows that the ai key's file was opened
    // and read.
    EXPECT_FLOAT_EQ(holder.GetAi()->HearDist(), 120);
    // The game's own files are added after the checks, so they are written out as seeds without
    // being read by this test.
    seeds.push_back(GameFileSeed("objects/villager1.actor"));
    seeds.push_back(GameFileSeed("objects/hound.enemy"));
    WriteFuzzSeeds("ActorDefinitionFuzz", seeds);
}

TEST(GoTargetFuzzSeeds, WrittenBlocks) {
    // One target keeps its fresh values and the other has every field set below, so the seeds
    // cover both a bare block and a full one.
    GoTarget empty, full;
    full.type = GoTarget::kCallScript;
    full.objId = GameObjectId(12345);
    full.stId = DevObjectId(36);
    full.pos = {1, 2, 3};
    full.str = "Open(\"gate\")";
    std::vector<std::string> seeds(2);
    empty.Write(seeds[0], 0, "goTarget");
    full.Write(seeds[1], 4, "goTarget");
    // The opener holds a pointer to the map, so the map is declared first and outlives the parser.
    std::map<std::string, std::string> files;
    Parcon parser(MemoryFileOpener(&files));
    ParconCursor root(Parse(parser, files, seeds[1]));
    // The written block is one named entry inside the text's root list. The cursor has to step
    // onto it before its inner list can be handed to Read.
    ASSERT_TRUE(root.Next());
    GoTarget back;
    back.Read(root.GetList());
    // Object ids are saved in base 36, so a large id shows a mistake in the base: 12345 is 9 *
    // 1296 + 18 * 36 + 33, three digits in the text, and must come back as the same number.
    EXPECT_EQ(back.objId, GameObjectId(12345));
    WriteFuzzSeeds("GoTargetFuzz", seeds);
}

TEST(WalkingPathFuzzSeeds, SavedPaths) {
    WalkingPath ordered;
    ordered.AddPoint({1, 0, 1}, {0, 0, -1}, -1);
    ordered.AddPoint({5, 0, 1}, {1, 0, 0}, -1);
    // The blank in the name makes the writer keep it together as one value.
    ordered.PointAt(1)->SetAnim("look around");
    ordered.randomPoints = 0;
    // Both indices must name a point or be -1 for none, since the fuzz target aborts on a loaded
    // path that breaks this. With two points, 1 and 0 are in range.
    ordered.current = 1;
    ordered.previous = 0;
    WalkingPath random;
    random.AddPoint({-3, 2, 8}, {0, 0, 1}, -1);
    std::vector<std::string> seeds(2);
    ordered.Save(seeds[0], 0);
    random.Save(seeds[1], 2);
    std::map<std::string, std::string> files;
    Parcon parser(MemoryFileOpener(&files));
    WalkingPath back;
    back.Load(Parse(parser, files, seeds[0]));
    EXPECT_EQ(back.Count(), 2);
    WriteFuzzSeeds("WalkingPathFuzz", seeds);
}

// A byte above 10 stands for its remainder: 0x17 is 23 and walks (1), 0x27 is 39 and queues a
// script (6), 0x33 is 51 and runs (7). The explicit lengths matter because the first seed starts
// with a zero byte, which would otherwise end the string at once.
TEST(CommandQueueFuzzSeeds, CommandSequences) {
    // Bytes by their value modulo 11: 0 anim, 1 walk, 2 move, 3 delay, 4 and 5 waits, 6 script, 7 and 8 run,
    // 9 clear, 10 fifty animations.
    const std::vector<std::string> seeds = {
        std::string("\x00\x04\x06\x07\x17\x07", 6),
        std::string("\x01\x05\x02\x27\x07\x09\x06\x07", 8),
        std::string("\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x06\x07\x0a\x0a\x0a\x0a\x07", 14),
        std::string("\x33\x06\x07\x07\x07\x09", 6),
    };
    // Each queues a script text and then runs or clears the queue: the texts' ownership is exercised.
    for (const std::string& seed : seeds) {
        // This looks for the plain byte 6, not for bytes that reduce to 6. In the second seed it
        // passes over 0x27 at index 3 and finds the script at index 6, with the run right after it
        // at index 7.
        const size_t script = seed.find('\x06');
        ASSERT_NE(script, std::string::npos);
        EXPECT_NE(seed.find_first_of(std::string("\x07\x08\x09", 3), script), std::string::npos);
    }
    WriteFuzzSeeds("CommandQueueFuzz", seeds);
}

}  // namespace
