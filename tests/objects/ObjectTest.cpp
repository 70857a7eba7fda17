/*
 * Exercises the base object through a Probe: loading a definition from a file, copying it, turning
 * kinds into names and back, and reaching script functions and methods. Definition tests write
 * small files to a scratch directory and then load them, with the Probe noting each key before
 * handing it to its base class. The event tests run real script functions and read script globals
 * to count the calls.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/Exception.h"
#include "foundation/Local.h"
#include "foundation/Parcon.h"
#include "objects/GameObject.h"
#include "objects/ObjectsTestUtil.h"
#include "script/ScriptClasses.h"
#include "support/ScratchDirectory.h"
#include "support/ScriptTestFixture.h"

// With true as the second argument, Load succeeds although none of these files is created; the
// names come from the path alone.
TEST(Object, LoadNamesTheObjectAfterItsFile) {
    struct Case {
        const char* file;
        const char* fileBaseName;
        const char* name;
    };
    // The folder is dropped first, then the text from the last '.' on: "twice.more.weapon" gives
    // "twice.more". Looking for the '.' before removing the folder would cut "data\a.b\chest" in
    // the wrong place.
    const Case cases[] = {
        {nullptr, "", "unnamed"},
        {"data\\objects\\barrel.object3d", "barrel", "barrel"},
        {"data\\a.b\\chest", "chest", "chest"},  // the only '.' is in a folder name
        {"plain", "plain", "plain"},
        {"data\\verylongdefinitionname.item", "verylongdefinit", "verylongdefinit"},  // cut to 15
        {"data\\x.y\\twice.more.weapon", "twice.more", "twice.more"},
    };
    for (const Case& c : cases) {
        Probe object;
        EXPECT_TRUE(object.Load(c.file, true));
        EXPECT_STREQ(object.fileBaseName, c.fileBaseName) << (c.file ? c.file : "null");
        EXPECT_STREQ(object.name, c.name) << (c.file ? c.file : "null");
        // A null class file is turned into "" first, because a std::string cannot be built from
        // null.
        EXPECT_EQ(object.ClassFile() ? std::string(object.ClassFile()) : "", c.file ? c.file : "");
    }
}

TEST(Object, DefinitionKeysGoToTheMostDerivedClassFirst) {
    ScratchDirectory scratch;
    // The table is shared by the whole program, so it is emptied before use and again at the end
    // to keep entries from reaching other tests.
    localTable.Clear();
    localTable.Add("txt.barrel", "A barrel");
    // The comment and the loose atom are skipped without reaching LoadProperty, which is why
    // neither appears in the key list below.
    ScratchDirectory::Write("data/obj/barrel.probe",
                            "# a comment\n"
                            "loose atom\n"
                            "(name \"Barrel of the long name that is cut at 31\")\n"
                            "(codeName \"CODE12345\")\n"
                            "(persistent 0)\n"
                            "(nameVis \"txt.barrel\")\n"
                            "(descr \"barrelInfo\")\n"
                            "(mapColor 1 0.5 0 2)\n"
                            "(renderLast 3)\n"
                            "(transparentToZBuffer 0)\n"
                            "(unknownKey 1 2 3)\n");
    Probe object;
    ASSERT_TRUE(object.Load("data\\obj\\barrel.probe", false));
    // Fixed lengths cut the text silently: 31 characters for the name, 8 for the code name.
    EXPECT_STREQ(object.name, "Barrel of the long name that is");
    EXPECT_STREQ(object.codeName, "CODE1234");
    EXPECT_EQ(object.persistent, 0);
    EXPECT_STREQ(object.DisplayName(), "A barrel");
    EXPECT_STREQ(object.DescriptionKey(), "barrelInfo");
    // Channels are packed as alpha, red, green, blue: 1 gives FF, 0.5 gives 127.5 cut to 7F, 0
    // gives 00, and alpha 2 is held at FF.
    EXPECT_EQ(object.mapIcon.color, 0xFFFF7F00u);  // alpha clamped to 255
    // The value is reduced to a flag, so 3 reads back as 1.
    EXPECT_EQ(object.RenderLast(), 1);
    EXPECT_EQ(object.TransparentToZBuffer(), 0);
    // Keys arrive in file order, and one that no class knows does not fail the load. This must be
    // checked before the second load, since the Probe keeps adding to the same list.
    EXPECT_EQ(object.keys, (std::vector<std::string>{"name", "codeName", "persistent", "nameVis", "descr", "mapColor",
                                                     "renderLast", "transparentToZBuffer", "unknownKey"}));
    // A localised name missing from the table shows the lookup's own text.
    ScratchDirectory::Write("data/obj/odd.probe", "(nameVis \"txt.none\")\n");
    ASSERT_TRUE(object.Load("data\\obj\\odd.probe", false));
    EXPECT_STREQ(object.DisplayName(), "-- not found --: txt.none");
    localTable.Clear();
}

// With false as the second argument the file has to exist, unlike in the naming test above.
TEST(Object, MissingFileOrValueIsFatalWithTheParsersMessage) {
    ScratchDirectory scratch;
    Probe object;
    EXPECT_THROW(object.Load("data\\nothing.probe", false), Exception);
    // The first key is complete, so the failure comes from mapColor running out of values.
    ScratchDirectory::Write("cut.probe", "(name \"ok\")\n(mapColor 1 1)\n");
    try {
        object.Load("cut.probe", false);
        FAIL() << "a key without its value must stop the load";
    } catch (const Exception& e) {
        // The message must contain the key's name, so that the faulty entry can be found.
        EXPECT_NE(std::string(e.message).find("mapColor"), std::string::npos) << e.message;
    }
}

// C++ literals double each backslash themselves: the first input holds single backslashes in
// memory and the expected text holds pairs.
TEST(Object, ClassFileForScriptTextDoublesSingleBackslashes) {
    struct Case {
        const char* file;
        const char* expected;
    };
    const Case cases[] = {
        {"data\\obj\\a.item", "data\\\\obj\\\\a.item"},
        {"data\\\\obj\\a", "data\\\\obj\\\\a"},  // a pair stays a pair
        {"dir\\", "dir\\"},                      // one at the very end stays single
        {"no slashes", "no slashes"},
    };
    for (const Case& c : cases) {
        Probe object;
        object.SetClassFile(c.file);
        EXPECT_EQ(object.EscapedClassFile(), c.expected) << c.file;
    }
    // No cut: a class file longer than the old 259-character buffer comes back whole.
    std::string longPath;
    // Builds 400 characters with 200 backslashes. Doubling 199 of them and keeping the last single
    // gives 200 + 398 + 1 = 599.
    for (int i = 0; i < 200; ++i) longPath += "d\\";
    Probe object;
    object.SetClassFile(longPath.c_str());
    EXPECT_EQ(object.EscapedClassFile().size(), 200u + 199u * 2u + 1u);  // the last backslash stays single
    Probe none;
    // An object with no class file yields an empty string.
    EXPECT_EQ(none.EscapedClassFile(), "");
}

// Identity and pending removal belong to one instance: the id returns to -1, and the removal
// request and its handler start clear. Name, shown name, kind, capacity and the loaded mark are
// carried over.
TEST(Object, CopyTakesTheDefinitionButNotTheIdentity) {
    Probe prototype(kKindObject3D);
    prototype.Load("data\\p.probe", true);
    prototype.id = GameObjectId(17);
    prototype.SetDisplayName("shown");
    prototype.SetCapacity(4);
    prototype.removeRequested = 1;
    prototype.removeHandler.Set("OnGone", true);
    // Built without kind bits, so a matching kind afterwards must come from the copy.
    Probe copy;
    copy.CopyFrom(prototype);
    EXPECT_EQ(copy.id, GameObjectId(-1));
    EXPECT_STREQ(copy.name, "p");
    EXPECT_STREQ(copy.DisplayName(), "shown");
    EXPECT_EQ(copy.kind, prototype.kind);
    EXPECT_EQ(copy.Capacity(), 4);
    EXPECT_EQ(copy.removeRequested, 0);
    EXPECT_FALSE(copy.removeHandler.name.has_value());
    EXPECT_EQ(copy.loaded, 1);
}

TEST(ObjectKinds, NamesAndBits) {
    struct Case {
        const char* name;
        uint32_t bit;
    };
    const Case cases[] = {{"enemy", 0x400},
                          {"OBJECT3D", 0x1},
                          {"To_Destroy", 0x20},
                          {"hi_tech", 0x10},
                          {"MovingObject", 0x100},
                          {"nothing", 0},
                          {"", 0}};
    // Lookup ignores case and yields a single bit; unknown, empty and null names give 0.
    for (const Case& c : cases) EXPECT_EQ(KindBitFromName(c.name), c.bit) << c.name;
    EXPECT_EQ(KindBitFromName(nullptr), 0u);

    struct Word {
        uint32_t kind;
        const char* name;
    };
    // When several bits are set, one name is chosen, the more specific kind winning: 0x1 | 0x2 |
    // 0x4 is "WEAPON", although the first two bits alone give "ITEM".
    const Word words[] = {
        {0x1 | 0x20 | 0x100 | 0x200 | 0x400, "ENEMY"},
        {0x1 | 0x2 | 0x4, "WEAPON"},
        {0x1 | 0x20 | 0x40, "CHEST"},
        {0x1 | 0x2, "ITEM"},
        {0x1, "OBJECT3D"},
        {0x0, nullptr},
        {0x4000, nullptr},  // the hologram bit has no name
        {0x10000, nullptr},
    };
    for (const Word& w : words) {
        const char* name = KindNamesFromBits(w.kind);
        // Null is replaced by the text "null" on both sides, so a missing name can be compared as
        // a string.
        EXPECT_EQ(name ? std::string(name) : "null", w.name ? w.name : "null") << std::hex << w.kind;
    }
}

using ObjectEvents = ScriptTest;

// Whether a handler is spent shows in its name: an unset name means nothing is called. The call
// count runs on through the whole test, so each expected number includes the earlier calls.
TEST_F(ObjectEvents, HandlersFireOnceOrAreForgottenWhenTheFunctionIsMissing) {
    ASSERT_EQ(Run("calls = 0\nfunction OnHit(id) calls = calls + 1; lastId = id end\n"), 0);
    Probe object;
    object.id = GameObjectId(4097);
    EventHandler oneShot;
    oneShot.Set("OnHit", true);
    object.FireEvent(oneShot);
    // The first firing already cleared the one-shot name, so this one adds no call and the count
    // stays at 1.
    object.FireEvent(oneShot);
    ExpectGlobals({{"calls", "1"}, {"lastId", "4097"}});
    EXPECT_FALSE(oneShot.name.has_value());

    EventHandler repeating;
    repeating.Set("OnHit", false);
    object.FireEvent(repeating);
    object.FireEvent(repeating);
    // One call from the one-shot and two from the repeating handler.
    ExpectGlobals({{"calls", "3"}});
    EXPECT_TRUE(repeating.name.has_value());

    EventHandler missing;
    missing.Set("NoSuchFunction", false);
    object.FireEvent(missing);
    EXPECT_FALSE(missing.name.has_value()) << "a handler without its function is forgotten";

    // The result tells whether a name was given, not whether a function ran: null gives false, but
    // a missing function still gives true.
    EXPECT_FALSE(object.CallScriptFunction(nullptr));
    EXPECT_TRUE(object.CallScriptFunction("NoSuchFunction"));
    EXPECT_TRUE(object.CallScriptFunction("OnHit"));
    ExpectGlobals({{"calls", "4"}});
}

TEST(ObjectMethods, ClassChainEndsAtObject) {
    // Both tables are registered before any lookup, since the lookups below search them.
    RegisterObjectMethods();
    RegisterGameObjectMethods();
    Probe object;
    Object& plain = object;
    ASSERT_NE(object.FindScriptMethod("PLACE"), nullptr);
    // The search ignores case, but the entry found carries the spelling of its table.
    EXPECT_EQ(object.FindScriptMethod("place")->name, "place");
    ASSERT_NE(object.FindScriptMethod("name"), nullptr) << "GameObject falls back to Object's table";
    // The qualified call bypasses virtual dispatch; plain.FindScriptMethod would start from the
    // derived class and find "place".
    EXPECT_EQ(plain.Object::FindScriptMethod("place"), nullptr) << "Object's table is its own only";
    EXPECT_EQ(object.FindScriptMethod("fly"), nullptr);
}
