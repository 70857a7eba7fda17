// Holograms reached from the scripts through go: an object's "hologram" makes one, which answers "isAlive"
// with 1 and takes "damage" from its source's energy.

#include <gtest/gtest.h>

#include "actors/Actors.h"
#include "bindings/GoTestFixture.h"
#include "items/Items.h"
#include "location/Location.h"
#include "objects/GoList.h"
#include "objects/ObjectsHooks.h"

namespace {

// The test makes a hologram with a Lua go call on a hero, then drives it by its own id and checks
// that damage is charged to that hero. SetUp fills two global hooks, one building a hologram and
// one finding the link inside an object, with null for other kinds. TearDown empties them again so
// that later tests do not inherit them.
class HologramBindingsTest : public GoTest {
protected:
    void SetUp() override {
        GoTest::SetUp();
        objectHooks.newHologram = []() -> GameObject* { return new Hologram(); };
        objectHooks.hologramLinkOf = [](GameObject* object) -> HologramLink* {
            auto* hologram = dynamic_cast<Hologram*>(object);
            return hologram ? &hologram->link : nullptr;
        };
    }
    void TearDown() override {
        objectHooks.newHologram = nullptr;
        objectHooks.hologramLinkOf = nullptr;
        GoTest::TearDown();
    }
};

}  // namespace

TEST_F(HologramBindingsTest, AScriptMadeHologramAnswersIsAliveAndPaysDamageFromItsSource) {
    ScratchDirectory::Write("data/obj/h.hero", "(name \"Hero\")\n");
    auto* hero = dynamic_cast<Hero*>(location->Objects()->CreateObject("data\\obj\\h.hero", nullptr, true));
    ASSERT_NE(hero, nullptr);
    hero->Stats().SetEnergy(50);
    ASSERT_FLOAT_EQ(hero->Stats().Energy(), 50);
    const int32_t heroId = hero->id.Value();
    ASSERT_EQ(Run("go(" + std::to_string(heroId) + ", \"hologram\")\n"), 0) << ErrorLog();
    // The new hologram is listed by its source, which is where its id is taken from.
    ASSERT_EQ(hero->holograms.size(), 1u);
    const int32_t id = hero->holograms[0]->id.Value();
    ASSERT_EQ(Run("a = go(" + std::to_string(id) + ", \"isAlive\")\n" + "go(" + std::to_string(id) +
                  ", \"damage\", 5)\n" + "k = go(" + std::to_string(id) + ", \"type\")\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"a", "1"}, {"k", "Hologram"}});
    // Damage of 5 takes the source from 50 to 40, so each point costs two of energy here.
    EXPECT_FLOAT_EQ(hero->Stats().Energy(), 40);
}
