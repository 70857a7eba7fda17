// The world state as the save file holds it: every block written and read back to the same bytes, the
// reader's rules for repeated and unknown lists, the corpses of locations no longer loaded, the last-file
// shortcut, and a file that fails to read leaving the running state as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <utility>

#include "actors/ActorState.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "gameflow/Dialogs.h"
#include "gameflow/EnemyScaling.h"
#include "gameflow/GameManager.h"
#include "gameflow/Quests.h"
#include "gameflow/WorldState.h"
#include "gameflow/WorldStateSections.h"
#include "location/Location.h"
#include "objects/DelayedDamage.h"
#include "objects/Object3DState.h"
#include "support/CapturedLog.h"
#include "support/ScratchDirectory.h"

namespace {

using AvailableEntries = std::vector<Travel::LocationEntry>;
using VisitedEntries = std::vector<Progress::VisitedEntry>;
using KeptSets = std::vector<EnemyProps>;
using QuestStates = std::vector<QuestList::SavedState>;
using DialogStates = std::vector<DialogList::SavedState>;

class WorldStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterObjectRecords();
        RegisterActorRecords();
    }
    void TearDown() override {
        game.RestoreSections(SaveSections());
        quests.Clear();
        dialogs.Clear();
        game.ClearConfig();
    }

    static std::unique_ptr<LocationState> StateWith(const char* name, std::initializer_list<uint32_t> deadStates) {
        auto state = std::make_unique<LocationState>();
        state->name = name;
        int32_t id = 1;
        for (uint32_t flags : deadStates) {
            auto record = std::make_unique<ToDestroyRecord>();
            record->savedId = id++;
            record->state = flags;
            record->SetClassFile("obj\\barrel.object3d");
            state->AddRecord(std::move(record));
        }
        return state;
    }

    // A state with something in every block, names that need quoting among them: the locations in the world
    // state, the other sections in the game's owners (the quests and dialogs reset).
    static void Fill(WorldState& world) {
        ScratchDirectory::Write("data/config/config.txt", "(gameLocations a.trn)\n");
        game.ReadConfig("data\\config\\config.txt");
        auto location = StateWith("loc\\(old) \"yard\".trn", {1});
        location->tracedSavedId = 1;
        location->rectsOnMapVis = {2, 7};
        auto placed = std::make_unique<S_OBJ>();
        placed->savedId = 4;
        placed->mapVis = true;
        location->AddRecord(std::move(placed));
        world.AddLocation(std::move(location));
        world.AddLocation(StateWith("loc\\b.trn", {}));
        world.AddLoaded("loc\\b.trn", false);
        world.AddLoaded("loc\\(old) \"yard\".trn", true);
        SaveSections owned;
        owned.Stage<AvailableEntries>("trnsAv") = {{"Yard", "loc\\a.trn", "forest"}, {"Mine", "loc\\m.trn", ""}};
        owned.Stage<VisitedEntries>("trnsVis") = {{"Yard", "loc\\a.trn", 120}};
        EnemyProps props;
        props.file = "act\\wolf.enemy";
        props.once = true;
        props.hp = 12.34f;
        props.damMin = 1.25f;
        props.damMax = 3;
        props.fight = 7.4f;
        props.energy = EnergyTypeFromName("en2");
        props.enDamInc = 1.5f;
        owned.Stage<KeptSets>("enemyProp") = {props};
        owned.Stage<GameManager::PortalRecord>("portal0") =
            GameManager::PortalRecord{"loc\\a.trn", "village\\v.trn", std::nullopt, Vector3{1, 2.5f, -3}};
        owned.Stage<GameManager::PortalRecord>("portal1") =
            GameManager::PortalRecord{"village\\v.trn", "loc\\a.trn", "portal_point", std::nullopt};
        game.RestoreSections(owned);
    }
};

TEST_F(WorldStateTest, AnEmptyStateWritesAnEmptyFile) {
    WorldState world;
    EXPECT_EQ(world.WriteText(), "");
    EXPECT_TRUE(world.ReadText("", "empty.sav"));
    EXPECT_EQ(world.LocationCount(), 0);
}

TEST_F(WorldStateTest, EveryBlockGoesOutAndComesBackToTheSameBytes) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("q1.txt", "(title \"q.one\")\n");
    ScratchDirectory::Write("d1.txt", "(title \"d.one\")\n");
    quests.Add("q1.txt");
    dialogs.Load("d1.txt", false);
    WorldState world;
    Fill(world);
    quests.At(0)->active = true;
    quests.At(0)->glory = true;
    dialogs.Find("d1.txt")->read = true;
    const std::string text = world.WriteText();
    for (const char* line :
         {"(trn \"loc\\(old) \\\"yard\\\".trn\"\n (traceObj 1)\n", " (- loc\\b.trn)\n",
          " (+ \"loc\\(old) \\\"yard\\\".trn\")\n", " (av loc\\m.trn Mine \"\")\n", " (vis loc\\a.trn Yard 120)\n",
          " (ep\n  (file act\\wolf.enemy)\n  (once 1)\n  (hp 12.3)\n  (dam 1.2 3.0)\n"
          "  (fight 7)\n  (en en2)\n  (enDamInc 1.50)\n )\n",
          "(quests\n (q q1.txt 1 0 0 0 1)\n)\n", "(dialogs\n (d d1.txt 0 0 1)\n)\n",
          "(portal0\n (trn \"loc\\a.trn\")\n (dest \"village\\v.trn\")\n (pos 1.000 2.500 -3.000)\n)\n",
          "(portal1\n (trn \"village\\v.trn\")\n (dest \"loc\\a.trn\")\n (posName \"portal_point\")\n)\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    }

    // The owners forget their sections and take them back from the file read.
    WorldState read;
    ASSERT_TRUE(read.ReadText(text, "a.sav"));
    game.RestoreSections(SaveSections());
    ASSERT_NE(world.WriteText(), text) << "the owners forgot";
    game.RestoreSections(read.Sections());
    EXPECT_EQ(read.WriteText(), text);
    EXPECT_STREQ(read.CurrentLoaded(), "loc\\(old) \"yard\".trn");
    ASSERT_NE(read.Sections().Find("portal0"), nullptr);
    EXPECT_FLOAT_EQ(read.Sections().Get<GameManager::PortalRecord>("portal0").pos->y, 2.5f);

    // The states go back to the quests and dialogs of the same names.
    quests.At(0)->active = quests.At(0)->glory = false;
    dialogs.Find("d1.txt")->read = false;
    quests.RestoreSaved(read.Sections().Get<QuestStates>("quests"));
    dialogs.RestoreSaved(read.Sections().Get<DialogStates>("dialogs"));
    EXPECT_TRUE(quests.At(0)->active);
    EXPECT_TRUE(quests.At(0)->glory);
    EXPECT_TRUE(dialogs.Find("D1.TXT")->read);

    // The kept enemy sets return sorted and each file once.
    EnemyScaling scaling;
    scaling.RestoreKept(read.Sections().Get<KeptSets>("enemyProp"));
    ASSERT_EQ(scaling.Kept().size(), 1u);
    EXPECT_EQ(scaling.Kept()[0]->energy, EnergyTypeFromName("en2"));
}

// Each quest and dialog holds one flag alone, a different one each: a flag read back into another's place shows
// as a wrong field, whatever the two flags' order.
TEST_F(WorldStateTest, EveryFlagOfAQuestAndADialogComesBackToItsOwnField) {
    ScratchDirectory scratch;
    using QuestFlag = bool Quest::*;
    using DialogFlag = bool Dialog::*;
    const QuestFlag questFlags[] = {&Quest::active, &Quest::taken, &Quest::complete, &Quest::failed, &Quest::glory};
    const DialogFlag dialogFlags[] = {&Dialog::deactivated, &Dialog::active, &Dialog::read};
    for (size_t i = 0; i < std::size(questFlags); ++i) {
        const std::string name = "q" + std::to_string(i) + ".txt";
        ScratchDirectory::Write(name, "(title \"q\")\n");
        quests.Add(name.c_str());
    }
    for (size_t i = 0; i < std::size(dialogFlags); ++i) {
        const std::string name = "d" + std::to_string(i) + ".txt";
        ScratchDirectory::Write(name, "(title \"d\")\n");
        dialogs.Load(name.c_str(), false);
    }
    auto setQuests = [&](bool saved) {
        for (size_t i = 0; i < std::size(questFlags); ++i)
            for (size_t f = 0; f < std::size(questFlags); ++f)
                quests.At(static_cast<int>(i))->*questFlags[f] = saved && f == i;
    };
    auto setDialogs = [&](bool saved) {
        for (size_t i = 0; i < std::size(dialogFlags); ++i)
            for (size_t f = 0; f < std::size(dialogFlags); ++f)
                dialogs.Find(("d" + std::to_string(i) + ".txt").c_str())->*dialogFlags[f] = saved && f == i;
    };
    setQuests(true);
    setDialogs(true);
    WorldState world;
    WorldState read;
    ASSERT_TRUE(read.ReadText(world.WriteText(), "a.sav"));
    setQuests(false);
    setDialogs(false);
    quests.RestoreSaved(read.Sections().Get<QuestStates>("quests"));
    dialogs.RestoreSaved(read.Sections().Get<DialogStates>("dialogs"));
    for (size_t i = 0; i < std::size(questFlags); ++i)
        for (size_t f = 0; f < std::size(questFlags); ++f)
            EXPECT_EQ(quests.At(static_cast<int>(i))->*questFlags[f], f == i) << "quest " << i << ", flag " << f;
    for (size_t i = 0; i < std::size(dialogFlags); ++i)
        for (size_t f = 0; f < std::size(dialogFlags); ++f)
            EXPECT_EQ(dialogs.Find(("d" + std::to_string(i) + ".txt").c_str())->*dialogFlags[f], f == i)
                << "dialog " << i << ", flag " << f;
}

// The sections of a save that names no quest and no dialog restore them as a new game has them: the quest the
// running game took and the dialog it read are neither taken nor read after.
TEST_F(WorldStateTest, SectionsWithoutAQuestOrADialogLeaveNeitherTakenNorRead) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("q.txt", "(title \"q\")\n");
    ScratchDirectory::Write("d.txt", "(title \"d\")\n");
    quests.Add("q.txt");
    dialogs.Load("d.txt", false);
    quests.At(0)->taken = true;
    dialogs.Find("d.txt")->read = true;
    game.RestoreSections(SaveSections());
    EXPECT_FALSE(quests.At(0)->taken);
    EXPECT_FALSE(dialogs.Find("d.txt")->read);
}

// A quest restored from a save keeps the state it was saved in when the hero then takes some other item: in
// glory (the coal carried) or not (the coal not yet found).
TEST_F(WorldStateTest, ARestoredBringQuestKeepsItsGloryWhenAnotherItemIsTaken) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("bring.txt", "(title \"q.bring\")\n(task BRING \"coal\")\n");
    quests.Add("bring.txt");
    for (const bool inGlory : {true, false}) {
        SCOPED_TRACE(inGlory ? "in glory" : "not in glory");
        Quest& quest = *quests.At(0);
        quest.Reset();
        quest.active = quest.taken = true;
        quest.glory = inGlory;
        WorldState world;
        WorldState read;
        ASSERT_TRUE(read.ReadText(world.WriteText(), "a.sav"));
        quest.Reset();  // as a load finds the quests
        quests.RestoreSaved(read.Sections().Get<QuestStates>("quests"));
        ASSERT_EQ(quest.glory, inGlory);
        EXPECT_EQ(quest.OnItem("medkit"), inGlory);
        EXPECT_EQ(quest.glory, inGlory);
    }
}

TEST_F(WorldStateTest, TheReaderKeepsTheLaterOfRepeatedListsAndSkipsWhatItDoesNotKnow) {
    WorldState world;
    ASSERT_TRUE(
        world.ReadText("(trn a (cam 0 0 0 0 0 1) (dynamic (obj D_OB3D (id 1) (file x))))\n"
                       "(trn A (cam 0 0 0 0 0 1) (dynamic (obj D_ENE (id 2) (file e.enemy))))\n"
                       "(loaded (- a) (+ b))\n"
                       "(enemyProp (ep (hp 3)) (ep (file w) (en en4)) (other 1))\n"
                       "(something else) word\n",
                       "r.sav"));
    ASSERT_EQ(world.LocationCount(), 1);
    const LocationState& state = world.LocationAt(0);
    EXPECT_EQ(state.name, "A");
    ASSERT_EQ(state.dynamicRecords.size(), 1u);
    // A finer tag is read as its record class and written under the class's tag.
    EXPECT_NE(dynamic_cast<ActorRecord*>(state.dynamicRecords[0].get()), nullptr);
    EXPECT_NE(world.WriteText().find("(obj D_ACT\n"), std::string::npos);
    EXPECT_EQ(world.Loaded(), (std::vector<std::string>{"a", "b"}));
    EXPECT_STREQ(world.CurrentLoaded(), "b");
    ASSERT_EQ(world.Sections().Get<KeptSets>("enemyProp").size(), 1u);
    EXPECT_EQ(world.Sections().Get<KeptSets>("enemyProp")[0].file, "w");
    EXPECT_EQ(world.Sections().Get<KeptSets>("enemyProp")[0].energy, 0u);
}

// A name the writer cannot write as it stands (a line end, a backslash before a quote) reads back changed, which can move it past a neighbour in a sorted list: the second save must be
// the first, in every sorted list.
TEST_F(WorldStateTest, NamesTheWriterChangesKeepTheirPlaceFromOneSaveToTheNext) {
    struct Case {
        const char* first;
        const char* second;
        const char* why;
    };
    // Each pair in file form; the first sorts before the second as read, after it as written.
    for (const Case& c : {Case{"\"l\rx\"", "\"l\x1dx\"", "a line end, written as a blank"},
                          Case{"\"n\\\\\\\"x\"", "n0", "a backslash before a quote, written as a slash"}}) {
        SCOPED_TRACE(c.why);
        std::string locations, loaded = "(loaded", questList = "(quests", dialogList = "(dialogs";
        for (const std::string name : {c.first, c.second}) {
            locations += "(trn " + name + " (cam 0 0 0 0 0 1))\n";
            loaded += " (- " + name + ")";
            questList += " (q " + name + " 1 0 0 0 0)";
            dialogList += " (d " + name + " 1 0 0)";
        }
        const std::string input = locations + loaded + ")\n" + questList + ")\n" + dialogList + ")\n";
        WorldState world;
        ASSERT_TRUE(world.ReadText(input, "a.sav"));
        ASSERT_EQ(world.LocationCount(), 2);
        const std::string first = world.WriteText();
        WorldState again;
        ASSERT_TRUE(again.ReadText(first, "b.sav"));
        EXPECT_EQ(again.WriteText(), first);
        EXPECT_EQ(again.LocationAt(0).name, world.LocationAt(0).name);
        EXPECT_EQ(again.Loaded(), world.Loaded());
        EXPECT_EQ(world.Loaded().size(), 2u);
    }
}

TEST_F(WorldStateTest, CorpsesGoFromTheLocationsNoLongerLoadedOnly) {
    WorldState world;
    world.AddLocation(StateWith("left", {1, 0x101}));
    world.AddLocation(StateWith("here", {1, 0x101}));
    world.AddLoaded("here", true);
    const std::string text = world.WriteText();
    EXPECT_EQ(world.FindLocation("left")->dynamicRecords.size(), 1u);
    EXPECT_TRUE(world.FindLocation("LEFT")->corpsesRemoved);
    EXPECT_EQ(world.FindLocation("here")->dynamicRecords.size(), 2u);
    EXPECT_NE(text.find("(trn left\n (corpsesRemoved 1)\n"), std::string::npos) << text;
}

TEST_F(WorldStateTest, AFileThatFailsToReadLeavesTheRunningStateAndTheLastFileUntouched) {
    ScratchDirectory scratch;
    WorldState world;
    Fill(world);
    const std::string before = world.WriteText();
    ASSERT_TRUE(world.Write("save\\a.sav"));
    struct Case {
        const char* text;
        const char* why;
    };
    for (const Case& c : {Case{"(quests (q \"x\" 1 1))", "a value missing"}, Case{"(trn", "a file cut short"},
                          Case{"(trn a (cam 0 0 0 0 0 1) (static (obj S_OBJ (id", "cut inside a record"}}) {
        SCOPED_TRACE(c.why);
        ScratchDirectory::Write("save/b.sav", c.text);
        CapturedLog log;
        EXPECT_FALSE(world.Read("save\\b.sav"));
        EXPECT_NE(log.written.find("save\\b.sav"), std::string::npos) << log.written;
        EXPECT_EQ(world.WriteText(), before);
        EXPECT_EQ(world.LastFile(), "save\\a.sav");
    }
    EXPECT_FALSE(world.Read("save\\missing.sav"));
    EXPECT_EQ(world.WriteText(), before);
}

// The state in memory stands for the last file only while the file on disk is the one it was made from, and
// only while no location was stored into it since; it passes the load's check as a file read would.
TEST_F(WorldStateTest, TheLastFileComesFromMemoryOnlyWhileItIsTheFileOnDisk) {
    ScratchDirectory scratch;
    WorldState world;
    Fill(world);
    ASSERT_TRUE(world.Write("save\\a.sav"));
    const std::string written = world.WriteText();
    {
        CapturedLog log;
        EXPECT_FALSE(world.Read("save\\a.sav", [](const WorldState&, std::string* why) {
            *why = "refused by the check";
            return false;
        }));
        EXPECT_NE(log.written.find("refused by the check"), std::string::npos) << log.written;
    }
    // In any letter case, unchanged on disk: that file's state.
    ASSERT_TRUE(world.Read("SAVE\\A.SAV"));
    EXPECT_EQ(world.WriteText(), written);

    // Written over since: the file as it stands.
    ScratchDirectory::Write("save/a.sav", "(loaded (+ other))\n");
    ASSERT_TRUE(world.Read("save\\a.sav"));
    EXPECT_STREQ(world.CurrentLoaded(), "other");
    EXPECT_EQ(world.LocationCount(), 0);
    // Gone: nothing loads, the state stays.
    std::filesystem::remove("save/a.sav");
    CapturedLog log;
    EXPECT_FALSE(world.Read("save\\a.sav"));
    EXPECT_NE(log.written.find("cannot be read"), std::string::npos) << log.written;
    EXPECT_STREQ(world.CurrentLoaded(), "other");

    // A location stored since: the state is no longer the file's, which is read again.
    ScratchDirectory::Write("save/b.sav", "(loaded (+ b))\n");
    ASSERT_TRUE(world.Read("save\\b.sav"));
    Location location;
    world.StoreLocation(location, "loc\\c.trn");
    EXPECT_NE(world.FindLocation("loc\\C.trn"), nullptr);
    EXPECT_EQ(world.LastFile(), "");
    ASSERT_TRUE(world.Read("save\\b.sav"));
    EXPECT_EQ(world.LocationCount(), 0);
}

// A save loaded again before anything was stored gives the owners the sections the file was written with, not
// those the game has moved on to since.
TEST_F(WorldStateTest, TheLastFileInMemoryGivesTheOwnersTheSectionsItWasWrittenWith) {
    ScratchDirectory scratch;
    WorldState world;
    Fill(world);
    const std::string saved = world.WriteText();
    ASSERT_TRUE(world.Write("save\\a.sav"));
    game.Travel().AddAvailable("Later", "loc\\later.trn", "");
    enemyScaling.ClearKept();
    ASSERT_NE(world.WriteText(), saved);
    ASSERT_TRUE(world.Read("save\\a.sav"));
    game.RestoreSections(world.Sections());
    EXPECT_EQ(world.WriteText(), saved);
}

// A section a test owns, in seven probes, one at each place among the game's owners' sections: each writes its
// index, and as it is restored notes which of the game's owners have their sections back.
struct OwnersBack {
    bool portals = false, available = false, visited = false, enemies = false, quests = false, dialogs = false;
    bool operator==(const OwnersBack&) const = default;
};

struct Probes {
    bool write = false;  // the probes write only while their test runs
    std::vector<std::pair<int, OwnersBack>> restored;
};
Probes probes;

constexpr const char* kProbeKeys[] = {"probe0", "probe1", "probe2", "probe3", "probe4", "probe5", "probe6"};
// Before the portals, then after each owner's place in the file and in the restore.
constexpr int kProbeOrders[] = {-1, 5, 15, 25, 35, 45, 55};

OwnersBack OwnersBackNow() {
    OwnersBack back;
    back.portals = game.Travel().Portal(0) != nullptr;
    back.available = !game.Travel().Available().empty();
    back.visited = !game.Progress().Visited().empty();
    back.enemies = !enemyScaling.Kept().empty();
    back.quests = quests.Count() > 0 && quests.At(0)->active;
    back.dialogs = dialogs.Find("d1.txt") && dialogs.Find("d1.txt")->read;
    return back;
}

template <int Index>
void WriteProbe(ParconWriter& writer, std::unique_ptr<StagedSection>* kept) {
    if (!probes.write) return;
    writer.Begin(kProbeKeys[Index]);
    writer.Int(Index);
    writer.End();
    if (kept) StageValue<int>(*kept) = Index;
}

template <int Index>
void ReadProbe(std::unique_ptr<StagedSection>& staged, ParconCursor& list) {
    StageValue<int>(staged) = list.NextInt(true, -1);
}

template <int Index>
void RestoreProbe(const StagedSection* staged) {
    if (const int* index = StagedValue<int>(staged)) probes.restored.emplace_back(*index, OwnersBackNow());
}

template <int... Index>
void RegisterProbes(std::integer_sequence<int, Index...>) {
    static constexpr SaveSectionKind kKinds[] = {{kProbeKeys[Index], kProbeOrders[Index], kProbeOrders[Index],
                                                  WriteProbe<Index>, ReadProbe<Index>, RestoreProbe<Index>}...};
    RegisterSaveSections(kKinds);
}

// The top-level keys of a text, in its order.
std::vector<std::string> TopKeys(const std::string& text) {
    std::vector<std::string> keys;
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        if (text[at] == '(') keys.push_back(text.substr(at + 1, text.find_first_of(" \n)", at) - at - 1));
        if (text.find('\n', at) == std::string::npos) break;
    }
    return keys;
}

// A section an owner registers is written at its place in the file, read back staged (the running game
// untouched) and given back to its owner at its place among the owners' restores; a list of a key no owner
// registered is left out of the state read, and so out of the next save.
TEST_F(WorldStateTest, ARegisteredSectionIsWrittenReadStagedAndRestoredAtItsPlace) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("q1.txt", "(title \"q.one\")\n");
    ScratchDirectory::Write("d1.txt", "(title \"d.one\")\n");
    quests.Add("q1.txt");
    dialogs.Load("d1.txt", false);
    RegisterProbes(std::make_integer_sequence<int, 7>());
    probes = Probes();
    probes.write = true;
    WorldState world;
    Fill(world);
    quests.At(0)->active = true;
    dialogs.Find("d1.txt")->read = true;
    const std::string text = world.WriteText();
    const std::vector<std::string> keys = TopKeys(text);
    const std::vector<std::string> sections(std::find(keys.begin(), keys.end(), "loaded") + 1, keys.end());
    EXPECT_EQ(sections,
              (std::vector<std::string>{"probe0", "probe1", "trnsAv", "probe2", "trnsVis", "probe3", "enemyProp",
                                        "probe4", "quests", "probe5", "dialogs", "probe6", "portal0", "portal1"}))
        << text;

    WorldState read;
    ASSERT_TRUE(read.ReadText(text + "(unknownSection 1 2)\n", "a.sav"));
    EXPECT_TRUE(probes.restored.empty()) << "a read only stages";
    for (int i = 0; i < 7; ++i) EXPECT_EQ(read.Sections().Get<int>(kProbeKeys[i]), i);
    EXPECT_EQ(read.Sections().Find("unknownSection"), nullptr);

    game.RestoreSections(SaveSections());
    probes.restored.clear();
    game.RestoreSections(read.Sections());
    OwnersBack back[7];
    back[1] = back[0];
    back[1].portals = true;
    back[2] = back[1];
    back[2].available = true;
    back[3] = back[2];
    back[3].visited = true;
    back[4] = back[3];
    back[4].enemies = true;
    back[5] = back[4];
    back[5].quests = true;
    back[6] = back[5];
    back[6].dialogs = true;
    ASSERT_EQ(probes.restored.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(kProbeKeys[i]);
        EXPECT_EQ(probes.restored[static_cast<size_t>(i)].first, i);
        EXPECT_EQ(probes.restored[static_cast<size_t>(i)].second, back[i]);
    }
    EXPECT_EQ(read.WriteText(), text) << "the unknown list is not kept";
    probes.write = false;
}

template <class Entry, class Fields>
void ExpectSameEntries(const std::vector<Entry>& kept, const std::vector<Entry>& read, Fields fields) {
    ASSERT_EQ(kept.size(), read.size());
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_TRUE(fields(kept[i]) == fields(read[i])) << "entry " << i;
}

// What a save keeps of the owners' sections as it writes is what a read of the text written stages: the texts
// the writer changes (a line end, a backslash before a quote, a name in angle brackets) as they read back, the
// numbers as their decimals give them; a set that names no file is left out of both.
TEST_F(WorldStateTest, TheSectionsKeptOfASaveAreThoseAReadOfItsTextStages) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("q (1).txt", "(title \"q\")\n");
    ScratchDirectory::Write("d #1.txt", "(title \"d\")\n");
    quests.Add("q (1).txt");
    dialogs.Load("d #1.txt", false);
    quests.At(0)->taken = true;
    dialogs.Find("d #1.txt")->active = true;
    SaveSections owned;
    owned.Stage<AvailableEntries>("trnsAv") = {{"North\ryard", "loc\\a b.trn", "<forest>"},
                                               {"Mill \"old\\", "loc\\m.trn", ""}};
    owned.Stage<VisitedEntries>("trnsVis") = {{"two\nlines", "loc\\\"q\".trn", 7}};
    EnemyProps wolf;
    wolf.file = "act\\wolf (old).enemy";
    wolf.once = true;
    wolf.hp = 12.36f;
    wolf.damMin = 1.25f;
    wolf.damMax = 2.96f;
    wolf.fight = 7.6f;
    wolf.energy = EnergyTypeFromName("en2");
    wolf.enDamInc = 1.237f;
    EnemyProps nameless;
    nameless.hp = 3;
    owned.Stage<KeptSets>("enemyProp") = {wolf, nameless};
    owned.Stage<GameManager::PortalRecord>("portal0") = GameManager::PortalRecord{
        "loc\\a \"b\".trn", "village\\v.trn", std::nullopt, Vector3{1.23456f, -0.0004f, 2e5f}};
    owned.Stage<GameManager::PortalRecord>("portal1") =
        GameManager::PortalRecord{"village\\v.trn", "loc\\a \"b\".trn", "<point>", std::nullopt};
    game.RestoreSections(owned);

    WorldState world;
    SaveSections kept;
    const std::string text = world.WriteText(nullptr, &kept);
    WorldState read;
    ASSERT_TRUE(read.ReadText(text, "a.sav"));
    const SaveSections& staged = read.Sections();
    ASSERT_EQ(staged.Get<AvailableEntries>("trnsAv").size(), 2u) << text;
    ExpectSameEntries(kept.Get<AvailableEntries>("trnsAv"), staged.Get<AvailableEntries>("trnsAv"),
                      [](const Travel::LocationEntry& e) { return std::tie(e.name, e.file, e.bio); });
    ExpectSameEntries(kept.Get<VisitedEntries>("trnsVis"), staged.Get<VisitedEntries>("trnsVis"),
                      [](const Progress::VisitedEntry& e) { return std::tie(e.name, e.file, e.value); });
    ASSERT_EQ(staged.Get<KeptSets>("enemyProp").size(), 1u) << text;
    ExpectSameEntries(kept.Get<KeptSets>("enemyProp"), staged.Get<KeptSets>("enemyProp"), [](const EnemyProps& e) {
        return std::tie(e.file, e.once, e.hp, e.damMin, e.damMax, e.fight, e.energy, e.enDamInc);
    });
    ExpectSameEntries(kept.Get<QuestStates>("quests"), staged.Get<QuestStates>("quests"),
                      [](const QuestList::SavedState& e) {
                          return std::tie(e.name, e.active, e.taken, e.complete, e.failed, e.glory);
                      });
    ExpectSameEntries(
        kept.Get<DialogStates>("dialogs"), staged.Get<DialogStates>("dialogs"),
        [](const DialogList::SavedState& e) { return std::tie(e.name, e.deactivated, e.active, e.read); });
    for (const char* key : {"portal0", "portal1"}) {
        SCOPED_TRACE(key);
        ASSERT_NE(kept.Find(key), nullptr);
        ASSERT_NE(staged.Find(key), nullptr);
        const GameManager::PortalRecord& a = kept.Get<GameManager::PortalRecord>(key);
        const GameManager::PortalRecord& b = staged.Get<GameManager::PortalRecord>(key);
        EXPECT_EQ(std::tie(a.trn, a.dest, a.posName), std::tie(b.trn, b.dest, b.posName));
        ASSERT_EQ(a.pos.has_value(), b.pos.has_value());
        if (a.pos) {
            EXPECT_TRUE(a.pos->x == b.pos->x && a.pos->y == b.pos->y && a.pos->z == b.pos->z);
        }
    }
    // The kept copy is no copy of the running game's values: those would not read back.
    EXPECT_NE(staged.Get<GameManager::PortalRecord>("portal0").pos->x, 1.23456f);
    EXPECT_NE(staged.Get<KeptSets>("enemyProp")[0].hp, 12.36f);
    EXPECT_NE(staged.Get<AvailableEntries>("trnsAv")[0].name, game.Travel().Available()[0].name);

    // A load of the kept copy and one of the file give the game the same state.
    game.RestoreSections(kept);
    const std::string fromKept = world.WriteText();
    game.RestoreSections(staged);
    EXPECT_EQ(world.WriteText(), fromKept);
}

}  // namespace
