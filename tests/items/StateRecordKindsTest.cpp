// The saved kinds' table the libraries register against the record classes their rows make: every row's tag
// and flags name each other, each own bit is its kind's alone in its part, and each record class written under
// its tag reads back as a record of that very class (a row or a maker out of step with its class would write
// one kind and read back another). The tags of the flags over every library's kinds.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "actors/ActorState.h"
#include "items/ItemRecord.h"
#include "location_objects/ModelState.h"
#include "objects/LocationState.h"
#include "objects/Object3DState.h"
#include "objects/StateRecord.h"
#include "objects/StateRecordKinds.h"

namespace {

void RegisterEveryRecordClass() {
    RegisterObjectRecords();
    RegisterLocationObjectRecords();
    RegisterActorRecords();
    RegisterItemRecords();
}

TEST(StateRecordKindsTest, EveryRowsTagAndFlagsNameEachOther) {
    RegisterEveryRecordClass();
    for (const StateRecordKind& kind : RegisteredStateRecordKinds()) {
        const std::string tag(kind.tag);
        SCOPED_TRACE(tag);
        EXPECT_EQ(StateTypeFromName(tag.c_str()), kind.flags);
        EXPECT_EQ(StateTypeName(kind.flags), tag);
        std::unique_ptr<StateRecord> record = StateRecordFactory(kind.flags);
        ASSERT_NE(record, nullptr);
        // Made as its own class, or as the nearest class its flags fall under.
        if (kind.make) {
            const std::unique_ptr<StateRecord> own(kind.make());
            EXPECT_EQ(typeid(*record), typeid(*own));
        } else {
            EXPECT_NE(kind.flags & StateRecordOwnBit(record->typeFlags), 0u);
            EXPECT_LT(StateRecordOwnBit(record->typeFlags), StateRecordOwnBit(kind.flags));
        }
    }
}

TEST(StateRecordKindsTest, EachOwnBitBelongsToOneKindOfItsPartAndEachKindToARoot) {
    RegisterEveryRecordClass();
    const auto kinds = RegisteredStateRecordKinds();
    for (size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(std::string(kinds[i].tag));
        const uint32_t root = kinds[i].tag.starts_with("S_") ? kRecordStatic : kRecordDynamic;
        EXPECT_EQ(kinds[i].flags & (kRecordStatic | kRecordDynamic), root);
        for (size_t j = i + 1; j < kinds.size(); ++j) {
            if ((kinds[j].flags & kRecordStatic) != (kinds[i].flags & kRecordStatic)) continue;
            EXPECT_NE(StateRecordOwnBit(kinds[i].flags), StateRecordOwnBit(kinds[j].flags)) << kinds[j].tag;
            EXPECT_NE(kinds[i].tag, kinds[j].tag);
        }
    }
}

TEST(StateRecordKindsTest, EveryRecordClassReadsBackAsItself) {
    RegisterEveryRecordClass();
    for (const StateRecordKind& kind : RegisteredStateRecordKinds()) {
        if (!kind.make) continue;
        const std::unique_ptr<StateRecord> written(kind.make());
        const std::string tag(written->Tag());
        SCOPED_TRACE(tag);
        EXPECT_EQ(tag, kind.tag);
        EXPECT_EQ(StateTypeName(written->typeFlags), tag);
        std::unique_ptr<StateRecord> read = StateRecordFactory(StateTypeFromName(tag.c_str()));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(typeid(*read), typeid(*written));
        EXPECT_EQ(read->typeFlags, written->typeFlags);
    }
}

TEST(StateRecordFrame, TagsNameTheFlagsAndTheFactoryMakesTheClassOfATag) {
    struct Case {
        uint32_t flags;
        const char* tag;
    };
    RegisterEveryRecordClass();
    // A record's class flags carry its bases' bits (0x15: S_DEV_SOUND over S_MODEL); the tag stands for 0x11.
    EXPECT_EQ(StateTypeName(0x15), "S_DEV_SOUND");
    EXPECT_EQ(StateTypeName(0x45), "S_DEV_TEL");
    for (const Case& c :
         {Case{0x11, "S_DEV_SOUND"}, Case{0x41, "S_DEV_TEL"}, Case{0x9, "S_TE_MOV"}, Case{0x5, "S_MODEL"},
          Case{0x1, "S_OBJ"}, Case{0x4C86, "D_HER"}, Case{0x10086, "D_HOL"}, Case{0x1C86, "D_ENE"},
          Case{0x186, "D_CHE"}, Case{0x4E, "D_HI"}, Case{0x8006, "D_MIS"}, Case{0x2, "D_OBJ"}, Case{0, ""}}) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(StateTypeName(c.flags), c.tag);
        if (*c.tag) {
            EXPECT_EQ(StateTypeFromName(c.tag), c.flags);
        }
    }
    // The prefix is exact, the suffix any case; an unknown suffix is the bare kind.
    EXPECT_EQ(StateTypeFromName("d_ob3d"), 0u);
    EXPECT_EQ(StateTypeFromName("D_ob3d"), 0x6u);
    EXPECT_EQ(StateTypeFromName("S_LAMP"), 0x1u);
    EXPECT_EQ(StateTypeFromName("X_OBJ"), 0u);
    EXPECT_EQ(StateTypeFromName(nullptr), 0u);

    EXPECT_EQ(StateRecordFactory(0), nullptr);
    std::unique_ptr<StateRecord> placed = StateRecordFactory(StateTypeFromName("S_LAMP"));
    ASSERT_NE(dynamic_cast<S_OBJ*>(placed.get()), nullptr);
    EXPECT_EQ(placed->typeFlags, 0x1u);
    // A finer kind is made as its record class, which keeps its own flags.
    std::unique_ptr<StateRecord> chest = StateRecordFactory(0x186);
    ASSERT_NE(dynamic_cast<ToDestroyRecord*>(chest.get()), nullptr);
    EXPECT_EQ(chest->typeFlags, 0x86u);
    EXPECT_EQ(StateRecordFactory(0x2)->typeFlags, 0x2u);
}

}  // namespace
