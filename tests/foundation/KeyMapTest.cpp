/*
 * Checks how key bindings are read from configuration text, looked up by action name and matched
 * against struck keys. Text goes into an in-memory file, is parsed into a list tree, and the
 * shortCutKeys list found there is loaded into the map; a lookup then copies a binding out for
 * inspection. Loading adds to what the map already holds, so the order of loads within a test
 * decides which binding wins. The global keyboard is shared between tests and is reset after those
 * using the fixture. The last test also hands its inputs to the fuzz seed writer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/KeyMap.h"
#include "foundation/Keyboard.h"
#include "foundation/Parcon.h"
#include "support/FuzzSeeds.h"
#include "support/SyntheticInput.h"

namespace {

// Looks at the direct children of root and returns the first list whose name matches exactly,
// capitals included. Atoms give no list and nameless lists give no name, so both are tested before
// strcmp. Null means no match.
const ParconList* FindList(const ParconList* root, const char* name) {
    for (ParconCursor c(root); c.Next();) {
        const ParconList* list = c.GetList();
        if (list && ParconCursor(list).ListName() && std::strcmp(ParconCursor(list).ListName(), name) == 0) return list;
    }
    return nullptr;
}

class KeyMapTest : public ::testing::Test {
protected:
    // Reuses one file name and does not clear the map, so a second call merges its bindings into
    // those of the first. The ASSERT macros return from this helper alone: the calling test goes
    // on after a failure here.
    void LoadConfig(const char* text) {
        files["config.txt"] = text;
        ASSERT_TRUE(parcon.Parse("config.txt", false));
        const ParconList* list = FindList(parcon.root, "shortCutKeys");
        ASSERT_NE(list, nullptr);
        map.Load(ParconCursor(list));
    }
    void TearDown() override { keyboard.Reset(); }

    // The opener gets the address of files before any text is stored, so files must be declared
    // ahead of parcon: it is then constructed first and destroyed last.
    std::map<std::string, std::string> files;
    Parcon parcon{MemoryFileOpener(&files)};
    KeyMap map;
};

TEST_F(KeyMapTest, LoadsOneBindingPerActionFromTheShortCutList) {
    LoadConfig(R"((other (x a))
(shortCutKeys
  looseAtom
  (inventory i tab)
  (Map m f1)
  (nested (inner a) b)
  [ anonymous f2 ]
  (broken f1 nosuchkey space)
  (MAP tab F1)
))");
    std::vector<std::string> names;
    for (int i = 0; i < map.Count(); ++i) names.emplace_back(map[i].Name());
    // Sorted without regard to case. The loose atom and the nameless bracket list give no binding,
    // and MAP has taken the place of the earlier Map, spelling included.
    EXPECT_EQ(names, (std::vector<std::string>{"broken", "inventory", "MAP", "nested"}));

    // An unknown key name keeps its place as 255: in "broken", f1 is 1, nosuchkey 255 and space
    // 32. A list among the keys is skipped, so "nested" keeps just b.
    struct Case {
        const char* action;
        std::vector<int32_t> keys;
    } cases[] = {
        {"inventory", {'i', 16}},
        {"map", {16, 255}},  // the later list, written in capitals: "F1" is no key name
        {"NESTED", {'b'}},
        {"broken", {1, 255, 32}},
    };
    for (const Case& c : cases) {
        KeyBinding out;
        ASSERT_EQ(map.Find(&out, c.action, false), &out) << c.action;
        EXPECT_EQ(out.Keys(), c.keys) << c.action;
        // The third argument of Find was false, so the name is not copied.
        EXPECT_EQ(out.Name(), nullptr);
    }
    KeyBinding named;
    map.Find(&named, "map", true);
    EXPECT_STREQ(named.Name(), "MAP");
}

TEST_F(KeyMapTest, FindOfAMissingActionLeavesTheBindingAlone) {
    LoadConfig("(shortCutKeys (a1 a))");
    KeyBinding out;
    out.SetKey(5);
    out.active = false;
    // "a" is a prefix of the stored "a1" and "a1x" extends it; neither may count as a match, and a
    // null name finds nothing either.
    EXPECT_EQ(map.Find(&out, "a", true), nullptr);
    EXPECT_EQ(map.Find(&out, "a1x", true), nullptr);
    EXPECT_EQ(map.Find(&out, nullptr, true), nullptr);
    EXPECT_EQ(out.Keys(), std::vector<int32_t>{5});

    // Found, the keys and name are taken but the owner's switch is not.
    EXPECT_EQ(map.Find(&out, "A1", true), &out);
    EXPECT_EQ(out.Keys(), std::vector<int32_t>{'a'});
    EXPECT_STREQ(out.Name(), "a1");
    EXPECT_FALSE(out.active);
}

TEST_F(KeyMapTest, FirstStruckKeyFollowsTheBindingsOrder) {
    LoadConfig("(shortCutKeys (both tab f1) (any anykey) (broken nosuchkey space))");
    KeyBinding both, any, broken;
    map.Find(&both, "both", false);
    map.Find(&any, "any", false);
    map.Find(&broken, "broken", false);

    keyboard.Reset();
    synthetic::Press(SDL_SCANCODE_F1);
    synthetic::Press(SDL_SCANCODE_TAB);
    keyboard.Update();
    // F1 was pressed before Tab, yet the answer is Tab's 16 because the binding lists tab first.
    EXPECT_EQ(both.FirstStruckKey(keyboard), 16);
    EXPECT_TRUE(keyboard.IsStruck(kKeyAny));
    EXPECT_EQ(any.FirstStruckKey(keyboard), 0);  // "anykey" is 0, the answer for none
    // This binding holds 255 and 32, and neither was struck in this pass.
    EXPECT_EQ(broken.FirstStruckKey(keyboard), 0);

    synthetic::Press(SDL_SCANCODE_SPACE);
    keyboard.Update();
    EXPECT_EQ(broken.FirstStruckKey(keyboard), 32);
    // Update began a new pass in which only Space went down, so Tab and F1 no longer count.
    EXPECT_EQ(both.FirstStruckKey(keyboard), 0);
}

TEST_F(KeyMapTest, LaterBindingsReplaceTheirNamesakesInPlaceAndClonesCopyKeys) {
    LoadConfig("(shortCutKeys (b x) (c y) (a z))");
    LoadConfig("(shortCutKeys (C q) (d w))");
    // Adding null must change nothing, as the four names below confirm.
    map.Add(nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < map.Count(); ++i) names.emplace_back(map[i].Name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "C", "d"}));
    EXPECT_EQ(map[2].Keys(), std::vector<int32_t>{'q'});

    // A list's bindings go in together, as adding them one by one would: the last of a name wins.
    LoadConfig("(shortCutKeys (e 1) (B 2) (e 3) (E 4) () (A 5))");
    names.clear();
    for (int i = 0; i < map.Count(); ++i) names.emplace_back(map[i].Name());
    // The name e comes three times, as 1, 3 and 4, and the last gives both the spelling E and the
    // key '4'. The empty list adds nothing, and C and d stay from the earlier loads.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "d", "E"}));
    EXPECT_EQ(map[4].Keys(), std::vector<int32_t>{'4'});
    EXPECT_EQ(map[2].Keys(), std::vector<int32_t>{'q'});

    std::unique_ptr<KeyBinding> named = map[2].Clone(true);
    std::unique_ptr<KeyBinding> unnamed = map[2].Clone(false);
    EXPECT_STREQ(named->Name(), "C");
    EXPECT_EQ(unnamed->Name(), nullptr);
    EXPECT_EQ(unnamed->Keys(), map[2].Keys());
    // Changing the clone must not reach the original, so the clone needs a key list of its own.
    // SetKey replaces the copied keys and AddKey appends.
    unnamed->SetKey(5);
    unnamed->AddKey(6);
    EXPECT_EQ(unnamed->Keys(), (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(map[2].Keys(), std::vector<int32_t>{'q'});
}

// Inputs of fuzz/KeyMapFuzz.cpp: up to two configuration files separated by a NUL byte, loaded in order.
TEST(KeyMapFuzzSeeds, LoadAsExpectedAndAreWritten) {
    using namespace std::string_literals;
    struct Seed {
        std::string input;
        int bindings;
    };
    // The s suffix keeps the NUL byte inside the literal, where a plain C string would end. In the
    // fourth seed the second shortCutKeys list must be read too: A replaces a and z is new, giving
    // 2, and the unclosed second file changes nothing.
    const std::vector<Seed> seeds = {
        {"(shortCutKeys (begin enter space) (leave esc) (picture f12))", 3},
        {"(other (x a))\n(shortCutKeys (Use e) (use u) () ((nested) k) (jump space (ignored list) w))\n", 2},
        {"(shortCutKeys (a 1) (b 2))\0(shortCutKeys (B 3) (c nokey 4))"s, 3},
        {"(shortCutKeys (a 1)) (shortCutKeys (A 2) (z))\0(shortCutKeys"s, 2},
        {"(shortCutKeys [x y] (\"quoted name\" \"lshift\") (5 6 7))", 2},
    };
    std::vector<std::string> inputs;
    // Without a NUL the whole input is the first file and the second is empty. Both go into one
    // map, and text that fails to parse is skipped, leaving the bindings already loaded.
    for (const Seed& seed : seeds) {
        KeyMap map;
        const size_t split = seed.input.find('\0');
        for (const std::string& text :
             {seed.input.substr(0, split), split == std::string::npos ? std::string() : seed.input.substr(split + 1)}) {
            std::map<std::string, std::string> files{{"config.txt", text}};
            Parcon parcon{MemoryFileOpener(&files)};
            if (parcon.Parse("config.txt", false)) map.LoadConfig(parcon.root);
        }
        EXPECT_EQ(map.Count(), seed.bindings) << seed.input;
        inputs.push_back(seed.input);
    }
    WriteFuzzSeeds("KeyMapFuzz", inputs);
}

}  // namespace
