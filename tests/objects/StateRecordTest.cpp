// The record frame of saved games: the base records' lines and the base-36 ids, and a location state's sorted
// lists with their text (the tags of every library's kinds are tested with their table,
// tests/items/StateRecordKindsTest.cpp).

#include <gtest/gtest.h>

#include "foundation/Exception.h"
#include "models/ParconText.h"
#include "objects/LocationState.h"
#include "objects/Object3DState.h"

namespace {

// Each record is written to text and read back, so both directions are held to one format. The
// first number after the record is the indent: with 2, the list opens two spaces in and its fields
// sit one deeper.
TEST(StateRecordFrame, BaseRecordsWriteTheirLinesAndReadThemBack) {
    S_OBJ plain;
    // 35 is the single digit z. With nothing else set, the id is the one field written, so values
    // left at their defaults cost no line.
    plain.savedId = 35;
    std::string text;
    WriteStateRecord(text, plain, 2);
    EXPECT_EQ(text, "  (obj S_OBJ\n   (id z)\n  )\n");

    S_OBJ placed;
    placed.savedId = 1000;
    placed.acceptOnPath = 6;
    placed.mapVis = true;
    StateRecord dynamic;
    dynamic.savedId = 36;
    // The spaces, brackets and quotes force the name into quotes when written. Inner quotes then
    // get a backslash, while the backslash of the path is written as it is.
    dynamic.SetClassFile("obj\\a (old) \"b\".object3d");
    text.clear();
    WriteStateRecord(text, placed, 0);
    WriteStateRecord(text, dynamic, 0);
    EXPECT_EQ(text,
              "(obj S_OBJ\n (id rs)\n (acceptOnPath 6)\n (mapVis 1)\n)\n"
              "(obj D_OBJ\n (id 10)\n (file \"obj\\a (old) \\\"b\\\".object3d\")\n)\n");

    ParconText parcon;
    // The records are wrapped in one outer list so that a single cursor can step over them. The
    // third is added by hand to bring in an id that is no number and an item the reader does not
    // know.
    const ParconList* all = parcon.Parse("(x " + text + " (obj D_OB3D (id -) (unknown 1 2 (3))))");
    ASSERT_NE(all, nullptr);
    ParconCursor top(all);
    std::vector<std::unique_ptr<StateRecord>> read;
    while (top.Next()) {
        ParconCursor list(top.GetList());
        read.push_back(ReadStateRecord(list));
    }
    ASSERT_EQ(read.size(), 3u);
    // The cast shows that the tag chose the class: S_OBJ in the text gives back an S_OBJ with its
    // own fields.
    const auto* readPlaced = dynamic_cast<S_OBJ*>(read[0].get());
    ASSERT_NE(readPlaced, nullptr);
    EXPECT_EQ(readPlaced->savedId, 1000);
    EXPECT_EQ(readPlaced->acceptOnPath, 6);
    EXPECT_TRUE(readPlaced->mapVis);
    EXPECT_EQ(read[1]->savedId, 36);
    EXPECT_EQ(read[1]->classFile.value_or(""), "obj\\a (old) \"b\".object3d");
    // Other characters count as the digit 0; unknown items are skipped.
    EXPECT_EQ(read[2]->savedId, 0);
}

// 1000 is 27 * 36 + 28, hence the digits r and s. Taken as unsigned, -1 is 4294967295, which needs
// seven digits and wraps back to -1 when parsed.
TEST(StateRecordFrame, IdsAreBase36OfTheUnsignedValue) {
    for (const auto& [id, text] : {std::pair{35, "z"}, std::pair{36, "10"}, std::pair{1000, "rs"}, std::pair{0, "0"},
                                   std::pair{-1, "1z141z3"}}) {
        std::string written;
        AppendSavedId(written, id);
        EXPECT_EQ(written, text);
        EXPECT_EQ(ParseSavedId(text), id);
    }
    // Capitals are accepted when reading although writing uses small letters.
    EXPECT_EQ(ParseSavedId("Z"), 35);
    EXPECT_EQ(ParseSavedId("RS"), 1000);
}

TEST(StateRecordFrame, AnIdWithoutItsValueIsTheParsersError) {
    ParconText parcon;
    // Parsing stands outside the check below because the bare (id) is a well-formed list. The
    // exception comes when the record asks for the value.
    ParconCursor list(parcon.Parse("(obj S_OBJ (id))"));
    EXPECT_THROW(ReadStateRecord(list), Exception);
}

TEST(LocationStateText, RecordsAreFiledSortedByTheirOwnFlagsAndTheLaterOfOneIdWins) {
    RegisterObjectRecords();
    ParconText parcon;
    // The first D_OB3D stands in the static list yet ends among the dynamic records, where the
    // later record with the same id 9 replaces it. The static ids come as 3, 1 to show the
    // sorting.
    const ParconList* list = parcon.Parse(
        "(trn \"loc\\\\a.trn\"\n (traceObj 5)\n (cam 1 2 3 0 0 1)\n"
        " (static (obj D_OB3D (id 9) (file a.object3d)) (obj S_OBJ (id 3)) (obj S_OBJ (id 1) (mapVis 1)))\n"
        " (dynamic (obj D_TO_D (id 5) (file b.object3d)) (obj D_OB3D (id 9) (file c.object3d)))\n"
        " (rectsOnMapVis\n3\n x\n (4)\n)\n)");
    ASSERT_NE(list, nullptr);
    LocationState state;
    ParconCursor cursor(list);
    state.Read(cursor);
    EXPECT_EQ(state.name, "loc\\\\a.trn");
    ASSERT_EQ(state.staticRecords.size(), 2u);
    EXPECT_EQ(state.staticRecords[0]->savedId, 1);
    EXPECT_EQ(state.staticRecords[1]->savedId, 3);
    ASSERT_EQ(state.dynamicRecords.size(), 2u);
    EXPECT_EQ(state.dynamicRecords[0]->savedId, 5);
    EXPECT_EQ(state.FindDynamic(9)->classFile.value_or(""), "c.object3d");
    EXPECT_EQ(state.FindStatic(2), nullptr);
    // An entry that is no number keeps its place as 0, so x and (4) do not shift the entries after
    // them.
    EXPECT_EQ(state.rectsOnMapVis, (std::vector<int32_t>{3, 0, 0}));
    EXPECT_EQ(state.MapSavedId(5, -1), -1);  // no object was made from it

    std::string text;
    state.Write(text, 1);
    // A fresh 3D object's lines (the destroyable's state follows them).
    const std::string fresh =
        "   (angleUp 0.000)\n   (angle 90.000)\n   (scale 1.000)\n   (vup 0.000 1.000 0.000)\n"
        "   (pos 0.000 0.000 0.000)\n   (dir 0.000 0.000 1.000)\n   (idt2 0)\n   (alpha 1.00\n   )\n"
        "   (outOfScreen 0.0)\n   (radius 0.0)\n   (shadow 1)\n";
    // The text starts inside the trn list: neither its tag nor the name is written by Write. The
    // camera's first three numbers get three decimals and the last three get five.
    EXPECT_EQ(text,
              " (traceObj 5)\n (cam 1.000 2.000 3.000 0.00000 0.00000 1.00000)\n"
              " (static\n  (obj S_OBJ\n   (id 1)\n   (mapVis 1)\n  )\n  (obj S_OBJ\n   (id 3)\n  )\n )\n"
              " (dynamic\n  (obj D_TO_D\n   (id 5)\n   (file b.object3d)\n" +
                  fresh + "   (state 0)\n  )\n  (obj D_OB3D\n   (id 9)\n   (file c.object3d)\n" + fresh +
                  "  )\n )\n (rectsOnMapVis\n3\n0\n0\n )\n");
}

TEST(LocationStateText, CorpsesGoOnceAndOnlyTheDead) {
    LocationState state;
    for (int id = 1; id <= 3; ++id) {
        auto record = std::make_unique<ToDestroyRecord>();
        record->savedId = id;
        // Bit 0x100 marks the dead record. The others have a nonzero state too, so removal has to
        // test that bit and not just any state.
        record->state = id == 2 ? 0x100u : 1u;
        state.AddRecord(std::move(record));
    }
    state.RemoveCorpses();
    EXPECT_TRUE(state.corpsesRemoved);
    ASSERT_EQ(state.dynamicRecords.size(), 2u);
    EXPECT_EQ(state.FindDynamic(2), nullptr);
    std::string text;
    state.Write(text, 0);
    // The flag goes into the text, so a saved state keeps the fact that its corpses were cleared.
    EXPECT_NE(text.find("(corpsesRemoved 1)\n"), std::string::npos);
}

}  // namespace
