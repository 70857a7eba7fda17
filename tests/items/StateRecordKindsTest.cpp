// The saved kinds' table against the record classes the libraries register: every row's tag and flags name each
// other, and each record class written under its tag reads back as a record of that very class (a row or a
// maker out of step with its class would write one kind and read back another).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "actors/ActorState.h"
#include "actors/Mine.h"
#include "actors/Missile.h"
#include "items/ItemRecord.h"
#include "location_objects/DevSoundPoint.h"
#include "location_objects/DevTeleport.h"
#include "location_objects/ModelState.h"
#include "location_objects/terrain_effects/TeMovingObject.h"
#include "objects/LocationState.h"
#include "objects/MovingObject.h"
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
    for (const StateRecordKind& kind : kStateRecordKinds) {
        const std::string tag(kind.tag);
        SCOPED_TRACE(tag);
        EXPECT_EQ(StateTypeFromName(tag.c_str()), kind.flags);
        EXPECT_EQ(StateTypeName(kind.flags), tag);
        std::unique_ptr<StateRecord> record = StateRecordFactory(kind.flags);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->typeFlags, kind.classFlags);
    }
}

TEST(StateRecordKindsTest, EveryRecordClassReadsBackAsItself) {
    RegisterEveryRecordClass();
    const std::unique_ptr<StateRecord> classes[] = {std::make_unique<S_OBJ>(),
                                                    std::make_unique<S_MODEL>(),
                                                    std::make_unique<S_TE_MOV>(),
                                                    std::make_unique<S_DEV_SOUND>(),
                                                    std::make_unique<S_DEV_TEL>(),
                                                    std::make_unique<StateRecord>(),
                                                    std::make_unique<Object3DRecord>(),
                                                    std::make_unique<ItemRecord>(),
                                                    std::make_unique<ToDestroyRecord>(),
                                                    std::make_unique<MineRecord>(),
                                                    std::make_unique<MovingObjectRecord>(),
                                                    std::make_unique<ActorRecord>(),
                                                    std::make_unique<HeroRecord>(),
                                                    std::make_unique<MissileRecord>()};
    for (const std::unique_ptr<StateRecord>& written : classes) {
        const std::string tag = StateTypeName(written->typeFlags);
        SCOPED_TRACE(tag);
        std::unique_ptr<StateRecord> read = StateRecordFactory(StateTypeFromName(tag.c_str()));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(typeid(*read), typeid(*written));
        EXPECT_EQ(read->typeFlags, written->typeFlags);
    }
}

}  // namespace
