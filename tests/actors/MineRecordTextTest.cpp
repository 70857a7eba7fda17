// The saved text of a mine's record (D_MIN): its damage range and its charge, after the destroyable's lines.

#include <gtest/gtest.h>

#include "actors/ActorState.h"
#include "actors/Mine.h"
#include "models/ParconText.h"
#include "support/StateRecordText.h"

namespace {

// Builds mine records, writes each as text, compares its last lines exactly, then reads the text
// back and writes it again. RegisterActorRecords comes first, so that the reader can make a
// MineRecord from the D_MIN tag.
TEST(MineRecordText, DamageAndChargeAreAlwaysWrittenAndReadBack) {
    RegisterActorRecords();
    struct Case {
        float damageMin, damageMax;
        uint8_t chargeVisible;
        const char* lines;
    };
    // Both cases hold values a writer might leave out: a zero range and a hidden charge. 12.25 is
    // a tie at one decimal and comes out as 12.2, so the text is coarser than the float.
    for (const Case& c : {Case{0, 0, 1, "(state 0)\n (dam 0.0 0.0)\n (chargeVis 1)\n"},
                          Case{12.25f, 30.5f, 0, "(state 0)\n (dam 12.2 30.5)\n (chargeVis 0)\n"}}) {
        SCOPED_TRACE(c.lines);
        MineRecord record;
        record.savedId = 2;
        record.SetClassFile("m.mine");
        record.damageMin = c.damageMin;
        record.damageMax = c.damageMax;
        record.chargeVisible = c.chargeVisible;
        std::string text;
        WriteStateRecord(text, record, 0);
        ASSERT_EQ(text.rfind("(obj D_MIN\n", 0), 0u);
        const size_t own = text.find("(state");
        ASSERT_NE(own, std::string::npos);
        EXPECT_EQ(text.substr(own), std::string(c.lines) + ")\n");
        std::unique_ptr<StateRecord> read = ReadStateRecordText(text);
        auto* mine = dynamic_cast<MineRecord*>(read.get());
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine->typeFlags, 0x286u);
        EXPECT_EQ(mine->chargeVisible, c.chargeVisible);
        // The second text is compared, not the floats: 12.25 is read back as 12.2, which then
        // writes the same text again.
        std::string again;
        WriteStateRecord(again, *mine, 0);
        EXPECT_EQ(again, text);
    }
    // Without a chargeVis item the charge shows.
    auto read = ReadStateRecordText("(obj D_MIN (id 1) (file m) (dam 1 2))");
    auto* mine = dynamic_cast<MineRecord*>(read.get());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->chargeVisible, 1);
    EXPECT_FLOAT_EQ(mine->damageMax, 2);
}

}  // namespace
