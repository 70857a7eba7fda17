// Every kind the engine reads from a game's data is used somewhere in the sample game's files, so that a
// run of the game reaches it. The kinds come from the engine's own tables; the sample's uses from what its
// files say (comments left out): the words of its texts, the file names written in its files (a file that
// lies in the data and that nothing names is used by nothing), and the gadget class an item's
// "hiTechObject" gives; a GUI kind that another kind's key makes (a tab control's tabs, a list's scroll bar
// and tags, an item's picture, the running-gadget panel's slots) is used by that key. A kind the sample does
// not use needs a line in the allow-list below that says why; a line for a kind that is used, or that the
// engine no longer knows, is stale and fails too.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "actors/Actors.h"
#include "effects/Fx.h"
#include "gui/GuiManager.h"
#include "gui_kit/GuiFactory.h"
#include "item_types/ItemTypes.h"
#include "items/HiTechGadget.h"
#include "items/Items.h"
#include "location_objects/LocationEntries.h"
#include "objects/GoList.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// What a folder of game data names: the words of its text files outside comments ("--" in scripts, "//"
// elsewhere), the first word after each list's key ("(hiTechObject PORTAL" gives PORTAL to hiTechObject),
// and the extensions of the file names written in its files, texts and binary ones alike (a location's
// objects are named in its binary .dyn). A file's own name names nothing: a file nothing names is not used.
struct DataNames {
    std::set<std::string> words;                             // as written
    std::map<std::string, std::set<std::string>> keyValues;  // lower case values by key as written
    std::set<std::string> extensions;                        // lower case

    void ReadFolder(const fs::path& folder) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string extension = entry.path().extension().string();
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            const std::string content = text.str();
            if (content.find('\0') != std::string::npos) {
                // A picture, a sound, a baked table: only the file names its bytes spell count.
                DataNames binary;
                binary.ReadText(content, "");
                extensions.insert(binary.extensions.begin(), binary.extensions.end());
                continue;
            }
            ReadText(content, Lower(extension) == ".lua" ? "--" : "//");
        }
    }

    void ReadText(const std::string& content, const std::string& comment) {
        std::istringstream lines(content);
        std::string line;
        while (std::getline(lines, line)) {
            const size_t cut = comment.empty() ? std::string::npos : line.find(comment);
            if (cut != std::string::npos) line.resize(cut);
            std::string key;  // the list's key whose first value is still to come
            for (size_t i = 0; i < line.size();) {
                if (!IsWordChar(line[i])) {
                    if (line[i] == '(' || line[i] == ')') key.clear();
                    ++i;
                    continue;
                }
                size_t end = i;
                while (end < line.size() && IsWordChar(line[end])) ++end;
                const std::string word = line.substr(i, end - i);
                words.insert(word);
                if (i >= 2 && line[i - 1] == '.' && IsWordChar(line[i - 2])) extensions.insert(Lower(word));
                if (!key.empty()) {
                    keyValues[key].insert(Lower(word));
                    key.clear();
                } else if (i >= 1 && line[i - 1] == '(') {
                    key = word;
                }
                i = end;
            }
        }
    }

    bool HasWord(const std::string& kind, bool anyCase) const {
        if (!anyCase) return words.count(kind) != 0;
        for (const std::string& word : words)
            if (Lower(word) == Lower(kind)) return true;
        return false;
    }
    // The engine reads an item type by the start of its word (WEAPON_HIT_MACE is a weapon too).
    bool HasWordStartingWith(const std::string& kind) const {
        for (const std::string& word : words)
            if (word.compare(0, kind.size(), kind) == 0) return true;
        return false;
    }
};

enum class Match { kWord, kWordAnyCase, kWordStart, kExtension, kGadget };

struct KindFamily {
    const char* family;
    std::vector<std::string> kinds;
    Match match;
};

// The item classes and their refinements that have names of their own, as the engine writes them.
std::vector<std::string> ItemKindNames() {
    std::set<std::string> names;
    for (int bit = 16; bit < 32; ++bit) {
        const uint32_t classBit = 1u << bit;
        for (uint32_t type : {classBit, classBit | kItemWeapon, classBit | kItemArmour}) {
            const std::string name = ItemTypeToName(type, true);
            if (!name.empty()) names.insert(name);
        }
    }
    return {names.begin(), names.end()};
}

std::vector<std::string> GuiKindNames() {
    int count = 0;
    const GuiKindRow* rows = GuiKindTable(&count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.emplace_back(rows[i].name);
    return names;
}

std::vector<KindFamily> EngineKinds() {
    RegisterActorClasses();
    RegisterItemClasses();
    return {
        {"object class", ObjectClassNames(), Match::kExtension},
        {"effect kind", FxKindExtensions(), Match::kExtension},
        {"location object type", LocationObjectTypeNames(), Match::kWord},
        {"GUI object kind", GuiKindNames(), Match::kWord},
        {"GUI window class", GuiWindowClassNames(), Match::kWordAnyCase},
        {"gadget class", HiTechGadgetNames(), Match::kGadget},
        {"item kind", ItemKindNames(), Match::kWordStart},
    };
}

// The GUI kinds a file names through a key of another kind, never by their own word: the words that make
// one (the owner's kind or key, then the key).
const std::map<std::string, std::vector<std::string>> kMadeByKey = {
    {"TAB_BUTTON", {"TAB_CONTROL", "tab"}},
    {"SCROLL_BAR", {"scrollBar"}},
    {"SCROLL_BAR_ELEMENT", {"scrollBar", "indicator"}},
    {"LIST_TAG", {"tagLeft"}},
    {"DYNAMIC", {"guiObject"}},
    {"HITECHPLACE_RUNNING", {"HiTechRunning", "place"}},
};

bool Named(const DataNames& data, const std::string& kind, Match match) {
    switch (match) {
    case Match::kWord: {
        if (data.HasWord(kind, false)) return true;
        const auto made = kMadeByKey.find(kind);
        if (made == kMadeByKey.end()) return false;
        for (const std::string& word : made->second)
            if (!data.HasWord(word, false)) return false;
        return true;
    }
    case Match::kWordAnyCase: return data.HasWord(kind, true);
    case Match::kWordStart: return data.HasWordStartingWith(kind);
    case Match::kExtension: return data.extensions.count(Lower(kind)) != 0;
    case Match::kGadget: {
        // The item's gadget class, read without regard to case.
        const auto values = data.keyValues.find("hiTechObject");
        return values != data.keyValues.end() && values->second.count(Lower(kind)) != 0;
    }
    }
    return false;
}

// The kinds the sample leaves out, by family and kind, and why.
const char* const kNoGadget = "no gadget of the sample is of this class yet";
const char* const kNoItem = "the sample has no item of this kind yet";
const std::map<std::pair<std::string, std::string>, std::string> kLeftOut = {
    {{"object class", "object3d"}, "the sample's props are location models; its game objects are actors and items"},
    {{"effect kind", "fxmpmodel"},
     "nothing gives the effect a model to sweep: it would only count its life down, drawing nothing"},
    {{"location object type", "TE_MOVINGOBJECT"},
     "the base of the moving effects: alone it draws nothing, and a location file's entry of it is dropped"},
    {{"GUI object kind", "PLACE_MIRROR"},
     "a view of another place's pictures (the HUD's view of the chosen charm): no window of the sample shows one "
     "yet"},
    {{"GUI object kind", "MULTIPLACE"}, "no place of the sample's panels stacks its items yet"},
    {{"effect kind", "fxstech"}, "no effect of the sample is of this kind yet: its one such file is named by nothing"},
    {{"effect kind", "fxwshaftEx"},
     "no effect of the sample is of this kind yet: its one such file is named by nothing"},
    {{"gadget class", "INVISIBLE"}, kNoGadget},
    {{"gadget class", "TELEPORT"},
     "no gadget of the sample is of this class yet (the location's teleports are another kind of the same name)"},
    {{"gadget class", "HEAL"}, kNoGadget},
    {{"gadget class", "BULLET_TIME"}, kNoGadget},
    {{"gadget class", "POSSESSION"}, kNoGadget},
    {{"gadget class", "FREEZE"}, kNoGadget},
    {{"gadget class", "SCANER_ITEM"}, kNoGadget},
    {{"gadget class", "SCANER_ENEMY"},
     "the engine has no class behind the name: a definition naming it makes no gadget"},
    {{"item kind", "WEAPON_ENERGY"}, kNoItem},
    {{"item kind", "ARMOUR_HELMET"}, kNoItem},
    {{"item kind", "BIOCHIP"}, kNoItem},
};

TEST(SampleKinds, EveryKindTheEngineReadsIsNamedByTheSampleOrLeftOutWithAReason) {
    DataNames data;
    data.ReadFolder(fs::path(std::getenv("VELT_SOURCE_DIR")) / "data");
    ASSERT_FALSE(data.words.empty());

    std::set<std::pair<std::string, std::string>> known;
    for (const KindFamily& family : EngineKinds()) {
        ASSERT_FALSE(family.kinds.empty()) << family.family;
        for (const std::string& kind : family.kinds) {
            const std::pair<std::string, std::string> key{family.family, kind};
            known.insert(key);
            const bool named = Named(data, kind, family.match);
            const auto leftOut = kLeftOut.find(key);
            if (leftOut == kLeftOut.end())
                EXPECT_TRUE(named) << "the " << family.family << " " << kind << " is named by no file of the sample";
            else
                EXPECT_FALSE(named) << "the " << family.family << " " << kind
                                    << " is named by the sample now: its line in the allow-list goes";
        }
    }
    for (const auto& [key, reason] : kLeftOut) {
        EXPECT_FALSE(reason.empty()) << key.first << " " << key.second;
        EXPECT_TRUE(known.count(key)) << "the allow-list names the " << key.first << " " << key.second
                                      << ", which the engine does not read";
    }
}

// The scan itself: what counts as naming a kind and what does not.
TEST(SampleKinds, TheScanTakesWordsAndFileNamesOutsideComments) {
    struct Case {
        const char* text;
        const char* comment;
        const char* kind;
        Match match;
        bool named;
    };
    const Case cases[] = {
        {"(obj TE_FOG (init x))", "//", "TE_FOG", Match::kWord, true},
        {"// (obj TE_FOG (init x))", "//", "TE_FOG", Match::kWord, false},
        {"(field LABEL (name a))", "//", "label", Match::kWord, false},
        {"AddGUI(\"a.txt\", \"talkalert\")", "--", "TalkAlert", Match::kWordAnyCase, true},
        {"-- AddGUI(\"a.txt\", \"TalkAlert\")", "--", "TalkAlert", Match::kWordAnyCase, false},
        {"(itemType WEAPON_HIT_MACE)", "//", "WEAPON_HIT", Match::kWordStart, true},
        {"(itemType WEAPON_HIT_MACE)", "//", "WEAPON_THROW", Match::kWordStart, false},
        {"(fx \"data\\fx_class\\a.fxGroup\")", "//", "fxgroup", Match::kExtension, true},
        {"a fxgroup without its dot", "//", "fxgroup", Match::kExtension, false},
        {"(hiTechObject PORTAL (chargeCost 10 30))", "//", "PORTAL", Match::kGadget, true},
        {"(hiTechObject portal)", "//", "PORTAL", Match::kGadget, true},
        {"(devObj TELEPORT (id 5))", "//", "TELEPORT", Match::kGadget, false},
        {"(hiTechObject (chargeCost 10 30)) (TELEPORT)", "//", "TELEPORT", Match::kGadget, false},
        {"// (hiTechObject FLASH)", "//", "FLASH", Match::kGadget, false},
        {"(guiObject (name medkit) (dClass MEDKIT))", "//", "DYNAMIC", Match::kWord, true},
        {"(field TAB_CONTROL (tab (name a)))", "//", "TAB_BUTTON", Match::kWord, true},
        {"(tab (name a))", "//", "TAB_BUTTON", Match::kWord, false},
        {"(field LIST (scrollBar (indicator (pos 1 2))))", "//", "SCROLL_BAR_ELEMENT", Match::kWord, true},
        {"(field LIST (scrollBar (type VERTICAL)))", "//", "SCROLL_BAR_ELEMENT", Match::kWord, false},
        {"(field TASK_LIST (tagLeft (size 16 16)))", "//", "LIST_TAG", Match::kWord, true},
        {"// (field LIST (tagLeft (size 16 16)))", "//", "LIST_TAG", Match::kWord, false},
    };
    for (const Case& c : cases) {
        DataNames data;
        data.ReadText(c.text, c.comment);
        EXPECT_EQ(Named(data, c.kind, c.match), c.named) << c.text << " / " << c.kind;
    }
}

// A folder's files: a file names a kind by the names it writes, a binary one too, never by its own name.
TEST(SampleKinds, AFileUsesTheKindsOfTheFilesItNamesNotItsOwn) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("data/fx/lying.fxstech", "(life 1)\n");
    ScratchDirectory::Write("data/fx/named.fxanim", "(life 1)\n");
    ScratchDirectory::Write("data/fx/named_in_a_comment.fxtube", "(life 1)\n");
    ScratchDirectory::Write("data/items/a.item", "(fx \"data\\fx\\named.fxanim\")\n// data\\fx\\x.fxtube\n");
    ScratchDirectory::Write("data/locations/a.dyn", std::string("\x02\0\0\0data\\objects\\smith.npc\0\x07", 28));
    DataNames data;
    data.ReadFolder("data");
    EXPECT_EQ(data.extensions, (std::set<std::string>{"fxanim", "npc"}));
}

}  // namespace
