/*
 * Checks how attachments order, find and release two kinds of content: named model records and
 * emitters in a fixed set of slots. Models come from raw allocations that the attachments take
 * over, while emitters are offered through a unique_ptr that is emptied only when a slot accepts
 * it. A counter raised by each emitter's destructor shows when ownership ends.
 */
#include "objects/ObjectAttachments.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// A null name leaves the optional unset, which differs from an empty name; Names() shows it as
// "-".
AttachedModel* Named(const char* name) {
    auto* record = new AttachedModel();
    if (name) record->name = name;
    return record;
}

std::vector<std::string> Names(const ObjectAttachments& attachments) {
    std::vector<std::string> names;
    for (const AttachedModel* record : attachments.Models()) names.push_back(record->name.value_or("-"));
    return names;
}

// The counter is borrowed and must outlive the emitter, since the destructor writes to it.
class CountedEmitter : public ObjectEmitter {
public:
    explicit CountedEmitter(int* counter) : freed(counter) {}
    ~CountedEmitter() override { ++*freed; }
    void Start(double) override {}
    void Stop() override {}
    int* freed;
};

// A bone handle is only compared and handed on: any address stands for one here.
ModelBone SomeBone() {
    static int bone = 0;
    return reinterpret_cast<ModelBone>(&bone);
}

}  // namespace

TEST(ObjectAttachments, ModelsKeepTheirNameOrderAndGoOneByNameOrAllAtOnce) {
    ObjectAttachments attachments;
    attachments.SetTransparent(true);
    // The element type is spelled out because a list mixing string literals with nullptr has no
    // single deducible type.
    for (const char* name : std::initializer_list<const char*>{"sword", "Axe", nullptr, "axe", "bow"})
        attachments.AddModel(Named(name));
    EXPECT_EQ(Names(attachments), (std::vector<std::string>{"-", "axe", "Axe", "bow", "sword"}))
        << "unnamed first, names without regard to case, a later equal name before the earlier";
    EXPECT_EQ(attachments.Models()[1]->transparent, 1) << "records take the attachments' transparency";

    attachments.SetHidden("BOW", true);
    EXPECT_EQ(attachments.FindModel("bow")->hidden, 1);
    EXPECT_EQ(attachments.FindModel("nothing"), nullptr);
    // A null name addresses the records without naming one, so bow is shown again.
    attachments.SetHidden(nullptr, false);
    EXPECT_EQ(attachments.FindModel("bow")->hidden, 0);

    // One call takes one match, the first in order: "axe" goes and "Axe" stays.
    attachments.RemoveModels("AXE");
    EXPECT_EQ(Names(attachments), (std::vector<std::string>{"-", "Axe", "bow", "sword"}));
    attachments.RemoveModels("nothing");
    attachments.DetachModel(attachments.FindModel("sword"));
    EXPECT_EQ(attachments.Models().size(), 3u);
    attachments.RemoveModels(nullptr);
    EXPECT_TRUE(attachments.Models().empty());
    // What is left at the end goes with the attachments.
    attachments.AddModel(Named("left"));
}

TEST(ObjectAttachments, SlotsTakeEmittersOnlyOnABoneAndFreeThem) {
    int freed = 0;
    {
        // The inner scope destroys the attachments before the last count is checked.
        ObjectAttachments attachments;
        EXPECT_FALSE(attachments.AnySlotInUse());
        std::unique_ptr<ObjectEmitter> emitter = std::make_unique<CountedEmitter>(&freed);
        EXPECT_EQ(attachments.FillSlot(emitter, "smoke", nullptr), -1) << "no bone: refused";
        ASSERT_NE(emitter, nullptr) << "a refused emitter stays with the caller";

        // Slots fill from the lowest index up, and slot 4 alone gets a name for the lookups below.
        for (int i = 0; i < ObjectAttachments::kParticleSlots; ++i) {
            std::unique_ptr<ObjectEmitter> more = std::make_unique<CountedEmitter>(&freed);
            EXPECT_EQ(attachments.FillSlot(more, i == 4 ? "fire" : nullptr, SomeBone()), i);
        }
        EXPECT_TRUE(attachments.AnySlotInUse());
        EXPECT_EQ(attachments.FillSlot(emitter, "smoke", SomeBone()), -1) << "every slot full";
        EXPECT_EQ(attachments.FindSlot("fire"), 4);
        // Slot names are matched with case, unlike model names.
        EXPECT_EQ(attachments.FindSlot("Fire"), -1);
        EXPECT_EQ(attachments.Slot(4).emitter->owner, 1);

        attachments.ClearSlot(4);
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(attachments.FindSlot("fire"), -1);
        // An index one past the end is tolerated and changes nothing: the next fill still lands in
        // 4.
        attachments.ClearSlot(ObjectAttachments::kParticleSlots);
        EXPECT_EQ(attachments.FillSlot(emitter, "smoke", SomeBone()), 4) << "the emptied slot is taken again";
        attachments.ClearSlots();
        // With ten slots this is 11: one from ClearSlot, nine original emitters and the refused
        // one that later took slot 4.
        EXPECT_EQ(freed, ObjectAttachments::kParticleSlots + 1) << "the one cleared before and the ten held";
        EXPECT_FALSE(attachments.AnySlotInUse());
        std::unique_ptr<ObjectEmitter> last = std::make_unique<CountedEmitter>(&freed);
        attachments.FillSlot(last, nullptr, SomeBone());
    }
    EXPECT_EQ(freed, ObjectAttachments::kParticleSlots + 2) << "the attachments free what their slots hold";
}
