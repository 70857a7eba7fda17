// The location reads and writes "obj" entries through its factory table, without the placed-object classes:
// a class of the test's own is entered in the table.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "location/Location.h"
#include "location/PlacedObject.h"
#include "location/PlacedObjectFactory.h"
#include "support/ScratchDirectory.h"

namespace {

// A lamp: its creation arguments name a colour and a strength; it knows the keys "_id", "_name" and "glow".
class TestLamp : public PlacedObject {
public:
    bool CastsShadow() const override { return false; }
    bool RayTest(const Vector3&, const Vector3&, Vector3*, float*, const void*) override { return false; }
    const char* GetClassName() const override { return "TEST_LAMP"; }
    std::string GetCreateArgs() const override { return FormatText("\"%s\" %d", colour.c_str(), strength); }
    bool CreateFromArgs(ParconCursor& cursor) override {
        colour = cursor.NextString(true, "");
        strength = cursor.NextInt(true, 0);
        return strength > 0;  // a lamp without strength is refused
    }
    void WriteProperties(std::string& text) const override {
        if (!name.empty()) text += FormatText(" (_name \"%s\")\n", name.c_str());
        text += FormatText(" (_id %d)\n", locationId.Value());
        text += FormatText(" (glow %.3f)\n", glow);
    }
    bool ReadProperty(ParconCursor& cursor, std::vector<DevObjectView*>* /*devObjects*/) override {
        const std::string key = cursor.ListName();
        if (key == "_name")
            SetName(cursor.NextString(true, ""));
        else if (key == "_id")
            locationId = PlacedObjectId{cursor.NextInt(true, 0)};
        else if (key == "glow")
            glow = cursor.NextFloat(true, 0);
        else
            return false;
        return true;
    }

    std::string colour;
    int strength = 0;
    float glow = 0;
};

class PlacedObjectEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = placedObjectFactory;
        placedObjectFactory.Clear();
        placedObjectFactory.Enter(
            "TEST_LAMP", []() -> PlacedObject* { return new TestLamp; }, ColRecord::kBakedLight);
        placedObjectFactory.Enter("TEST_GHOST", nullptr, ColRecord::kNone);
    }
    void TearDown() override { placedObjectFactory = saved; }

    // The objects of every "obj" entry of the text, read by the location.
    std::vector<std::unique_ptr<PlacedObject>> Read(const std::string& text) {
        ScratchDirectory::Write("entries.txt", text);
        Parcon parcon;
        EXPECT_TRUE(parcon.Parse("entries.txt", false));
        std::vector<std::unique_ptr<PlacedObject>> objects;
        ParconCursor entries(parcon.root);
        while (entries.Next()) {
            if (!entries.IsList()) continue;
            ParconCursor entry(entries.GetList());
            objects.emplace_back(location.Placed().CreateObjectFromEntry(entry, nullptr));
        }
        return objects;
    }

    ScratchDirectory scratch;
    Location location;
    PlacedObjectFactory saved;
};

TEST_F(PlacedObjectEntryTest, ReadsAnEntryOfAClassInTheTableAndWritesItBack) {
    auto objects = Read(
        "(obj TEST_LAMP (init \"amber\" 3)\n (_name \"porch\")\n (_id 17)\n (unknown 1 2)\n"
        " (glow 0.25))\n");
    ASSERT_EQ(objects.size(), 1u);
    auto* lamp = dynamic_cast<TestLamp*>(objects[0].get());
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->location, &location);
    EXPECT_EQ(lamp->colour, "amber");
    EXPECT_EQ(lamp->strength, 3);
    EXPECT_EQ(lamp->name, "porch");
    EXPECT_FLOAT_EQ(lamp->glow, 0.25f);
    EXPECT_EQ(lamp->loadId, 17);  // the id of the file, kept for saved records

    std::string text;
    PlacedObjects::WriteObjectEntry(text, lamp);
    EXPECT_EQ(text, "(obj TEST_LAMP (init \"amber\" 3)\n (_name \"porch\")\n (_id 17)\n (glow 0.250)\n)\n");
    auto again = Read(text);
    ASSERT_EQ(again.size(), 1u);
    auto* copy = dynamic_cast<TestLamp*>(again[0].get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->colour, lamp->colour);
    EXPECT_EQ(copy->name, lamp->name);
    EXPECT_EQ(copy->loadId, lamp->loadId);
    EXPECT_FLOAT_EQ(copy->glow, lamp->glow);
}

TEST_F(PlacedObjectEntryTest, MakesNothingWithoutAConstructorOrWithRefusedArguments) {
    auto objects = Read(
        "(obj TEST_GHOST (_id 1))\n"             // entered without constructor
        "(obj test_lamp (init \"red\" 1))\n"     // names compare exactly
        "(obj NOT_A_TYPE (init \"red\" 1))\n"    // not in the table
        "(obj TEST_LAMP (init \"red\" 0))\n"     // its class refuses the arguments
        "(obj TEST_LAMP (init \"blue\" 2))\n");  // fine
    ASSERT_EQ(objects.size(), 5u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(objects[i], nullptr) << i;
    ASSERT_NE(objects[4], nullptr);
    EXPECT_EQ(objects[4]->loadId, -1);  // without "_id" the object keeps no file id
}

TEST_F(PlacedObjectEntryTest, TableAnswersRecordsAndReplacesEntries) {
    EXPECT_EQ(placedObjectFactory.RecordOf("TEST_LAMP"), ColRecord::kBakedLight);
    EXPECT_EQ(placedObjectFactory.RecordOf("TEST_GHOST"), ColRecord::kNone);
    EXPECT_EQ(placedObjectFactory.RecordOf("NOT_A_TYPE"), ColRecord::kNone);
    EXPECT_EQ(placedObjectFactory.Find(nullptr), nullptr);
    // Entering a name again replaces its entry in place.
    placedObjectFactory.Enter(
        "TEST_GHOST", []() -> PlacedObject* { return new TestLamp; }, ColRecord::kBakedLight);
    ASSERT_EQ(placedObjectFactory.Types().size(), 2u);
    EXPECT_EQ(placedObjectFactory.Types()[1].name, "TEST_GHOST");
    EXPECT_EQ(placedObjectFactory.RecordOf("TEST_GHOST"), ColRecord::kBakedLight);
    std::unique_ptr<PlacedObject> made(placedObjectFactory.Create("TEST_GHOST"));
    EXPECT_NE(dynamic_cast<TestLamp*>(made.get()), nullptr);
}

}  // namespace
