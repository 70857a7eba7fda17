/*
 * Checks how a GoList hands out object ids, finds objects by id and name, hides, updates, removes,
 * saves, loads and restores them. Fixture tests share a fresh list made for each test, while the
 * progress bar hook writes into the global bars vector, which SetUp empties. Objects are mostly
 * Probes whose counters show which callbacks the list made. Tests that touch files create a
 * ScratchDirectory first, then register class names, write object files and let the list build
 * objects from them. The two fuzz seed tests run without the fixture, check what each seed text
 * does and then write the seeds out.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/Local.h"
#include "foundation/Parcon.h"
#include "objects/GoList.h"
#include "objects/LocationState.h"
#include "objects/ObjectsHooks.h"
#include "objects/ObjectsTestUtil.h"
#include "support/CapturedLog.h"
#include "support/FuzzSeeds.h"
#include "support/ScratchDirectory.h"
#include "support/TestMounts.h"

namespace {

// The Probe is on the heap because the list it is added to takes it over: Remove(object, true)
// deletes it, while Remove(object, false) leaves that to the caller. Objects made on the stack
// must therefore never stay in a list.
Probe* NewProbe(const char* name, uint32_t kindBits = 0) {
    auto* probe = new Probe(kindBits);
    probe->SetName(name);
    return probe;
}

// The bars the loaders draw, in order.
std::vector<int> bars;
// Has the signature of the drawProgressBar hook; only the percentage is kept, so tests can compare
// the whole run of values with one vector.
void RecordBar(int percent, int, int, int, int, const char*) { bars.push_back(percent); }

// gtest builds a new fixture for each test, so every test starts with an empty list whose slots
// have never been used, and the ids it expects can be written as plain numbers.
class GoListTest : public ::testing::Test {
protected:
    // objectHooks and bars are globals that outlive a test, so both are reset before the recorder
    // goes in; values left from an earlier test would break the exact comparisons of bars.
    void SetUp() override {
        bars.clear();
        objectHooks = ObjectHooks();
        objectHooks.drawProgressBar = RecordBar;
    }
    void TearDown() override { objectHooks = ObjectHooks(); }

    std::unique_ptr<GoList> list = std::make_unique<GoList>();
};

}  // namespace

// An id is generation * 4096 + slot + 1. Slot 0 first gives 0 * 4096 + 0 + 1 = 1, and after one
// removal 1 * 4096 + 0 + 1 = 4097. A strict lookup compares the whole id, so an id kept after its
// object is gone does not reach the next object in that slot.
TEST_F(GoListTest, IdsCarryTheSlotsGeneration) {
    Probe* first = NewProbe("first");
    EXPECT_EQ(list->Add(first), GameObjectId(1));
    EXPECT_EQ(first->added, 1);
    list->Remove(first, true);
    Probe* second = NewProbe("second");
    EXPECT_EQ(list->Add(second), GameObjectId(4097));
    EXPECT_EQ(list->Get(GameObjectId(1), true), nullptr) << "the old id names nothing";
    EXPECT_EQ(list->Get(GameObjectId(1), false), second) << "a loose lookup ignores the generation";
    EXPECT_EQ(list->Get(GameObjectId(4097), true), second);
    EXPECT_EQ(list->Get(GameObjectId(0)), nullptr);
    // A negative id must be refused before its slot is worked out: -4095 - 1 = -4096 has zero in
    // its low twelve bits and would otherwise land on slot 0, which is taken here.
    EXPECT_EQ(list->Get(GameObjectId(-4095)), nullptr);
    EXPECT_EQ(list->Get(GameObjectId(4097), true, kKindActor), nullptr) << "the kind mask must share a bit";

    // Fill every slot: the last one answers to id 4096 and to 8192 once it is taken again.
    for (int i = 1; i < GoList::kMaxObjects; ++i) list->Add(NewProbe("filler"));
    // Slot 0 still holds the second object, so the 4095 fillers took slots 1 to 4095 and the last
    // of them has id 0 * 4096 + 4095 + 1 = 4096.
    GameObject* last = list->Get(GameObjectId(4096), true);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->id, GameObjectId(4096));
    list->Remove(last, true);
    Probe* again = NewProbe("again");
    // Every other slot is taken, so the new object must go to slot 4095, now in generation 1: 4096
    // + 4095 + 1 = 8192.
    EXPECT_EQ(list->Add(again), GameObjectId(8192));
    EXPECT_EQ(list->Get(GameObjectId(8192)), again);

    // Clear keeps the generations: ids keep growing.
    list->Clear();
    // Slot 0 was used by two objects before the Clear, so this is its generation 2: 2 * 4096 + 0 +
    // 1 = 8193.
    EXPECT_EQ(list->Add(NewProbe("after")), GameObjectId(8193));
}

TEST_F(GoListTest, FullManagerOrSubListStopsWithTheLocalisedError) {
    localTable.Clear();
    // The text has more conversions than the one argument the error supplies. Passed whole to a
    // printf-style call, %d and the second %s would read missing arguments and %n would write
    // through one, so they must come out as plain characters.
    localTable.Add("err.olst.CantAdd", "No room in the %s list %d %n%s");
    // The kind bit puts each object in the 3D sub-list as well, so this one loop fills both the
    // main list and that sub-list to the last entry.
    for (int i = 0; i < GoList::kMaxObjects; ++i) list->Add(NewProbe("o", kKindObject3D));
    // On the stack, which is fine only because both attempts to add it throw and the list never
    // keeps it.
    Probe extra(kKindObject3D);
    try {
        list->Add(&extra);
        FAIL() << "a full manager must stop";
    } catch (const Exception& e) {
        // Only the first %s takes the name: the rest of the text cannot read arguments.
        EXPECT_STREQ(e.message, "No room in the MAIN list %d %n%s");
    }
    try {
        // Goes to the sub-list directly, since Add already stops at the full main list and would
        // not show the sub-list's own limit.
        list->AddTo3DList(&extra);
        FAIL() << "a full sub-list without a hole must stop";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.message, "No room in the OBJECT3D list %d %n%s");
    }
    list->Clear();
    Probe actor(kKindActor);
    // The same pointer may be entered again and again: the sub-list does not look for duplicates,
    // so one object is enough to fill it.
    for (int i = 0; i < GoList::kMaxObjects; ++i) list->AddToActorList(&actor);
    EXPECT_THROW(list->AddToActorList(&actor), Exception);
    // The actor is a local and dies at the end of this body, before the fixture's list does, so
    // the sub-list must let go of its pointers first.
    list->ClearActorList();
    // The table is global; the odd text must not reach the messages of later tests.
    localTable.Clear();
}

// FindId and FindDisabledId ignore case and each search their own index, one for visible and one
// for hidden objects. Find3DByName and FindActorByName walk the sub-lists and compare case as
// well, and they skip objects of the wrong kind.
TEST_F(GoListTest, NamesAreFoundWithoutRegardToCaseAndHiddenOnesApart) {
    Probe* barrel = NewProbe("Barrel", kKindObject3D);
    Probe* guard = NewProbe("Guard", kKindObject3D | kKindActor);
    list->Add(barrel);
    list->Add(guard);
    EXPECT_EQ(list->FindId("bARREL"), barrel->id);
    EXPECT_EQ(list->FindId("nobody"), GameObjectId(0));
    EXPECT_EQ(list->Find3DByName("Barrel"), barrel);
    EXPECT_EQ(list->Find3DByName("barrel"), nullptr) << "the sub-list lookups compare exactly";
    EXPECT_EQ(list->FindActorByName("Guard"), guard);
    EXPECT_EQ(list->FindActorByName("Barrel"), nullptr);

    // The index keeps the name the object had when it was added.
    barrel->SetName("Renamed");
    EXPECT_EQ(list->FindId("barrel"), barrel->id);
    // Renaming does not touch the index, so the new name finds nothing although the object itself
    // already carries it.
    EXPECT_EQ(list->FindId("Renamed"), GameObjectId(0));

    // Hiding keeps the object and its id but moves it out of reach of the ordinary lookups: Get,
    // FindId and the sub-lists stop finding it, and GetDisabled and FindDisabledId start to.
    list->Disable(guard, "asleep");
    EXPECT_EQ(list->Get(guard->id), nullptr);
    EXPECT_EQ(list->GetDisabled(guard->id), guard);
    EXPECT_EQ(list->GetDisabled(barrel->id), nullptr);
    EXPECT_EQ(list->FindId("guard"), GameObjectId(0));
    EXPECT_EQ(list->FindDisabledId("GUARD"), guard->id);
    EXPECT_EQ(list->FindActorByName("Guard"), nullptr) << "hidden objects leave the sub-lists";
    EXPECT_STREQ(guard->DisableReason(), "asleep");
    EXPECT_EQ(guard->Disabled(), 1);
    EXPECT_EQ(guard->disabledChanges, 2);  // by SetDisabled, then once more
    list->Disable(guard, "again");
    EXPECT_STREQ(guard->DisableReason(), "asleep") << "hiding a hidden object changes nothing";

    // Enable undoes all of that: the id stays the same, the reason is dropped and the object is
    // back in the name index and its sub-list.
    list->Enable(guard);
    EXPECT_EQ(list->Get(guard->id), guard);
    EXPECT_EQ(guard->DisableReason(), nullptr);
    EXPECT_EQ(list->FindId("guard"), guard->id);
    EXPECT_EQ(list->FindActorByName("Guard"), guard);
}

// Each name index forgets the object removed, not its name: namesakes, hidden or not, are still found.
TEST_F(GoListTest, RemovingAnObjectLeavesItsNamesakesFound) {
    // The three names differ only in case, so they are the same key to the indexes and only the
    // object can tell the entries apart.
    Probe* first = NewProbe("Twin");
    Probe* second = NewProbe("twin");
    Probe* hidden = NewProbe("TWIN");
    list->Add(first);
    list->Add(second);
    list->Add(hidden);
    list->Disable(hidden, "resting");

    // The pointer is dead after this line; from here on the checks use only the ids of the objects
    // that remain.
    list->Remove(first, true);
    EXPECT_EQ(list->FindId("twin"), second->id);
    EXPECT_EQ(list->FindDisabledId("twin"), hidden->id);
    list->Remove(second, true);
    EXPECT_EQ(list->FindId("twin"), GameObjectId(0));
    EXPECT_EQ(list->FindDisabledId("twin"), hidden->id);

    // Brings the hidden twin into the visible index, so its removal must then empty that index and
    // leave nothing behind in the hidden one.
    list->Enable(hidden);
    list->Remove(hidden, true);
    EXPECT_EQ(list->FindId("twin"), GameObjectId(0));
    EXPECT_EQ(list->FindDisabledId("twin"), GameObjectId(0));
}

// Works on a bare GoNameIndex, without a list. Entries are found in two ways: by name through the
// sorted order, and for removal through the entry the object remembers in NameEntry.
TEST_F(GoListTest, NameIndexReusesEmptiedEntriesOnceFull) {
    GoNameIndex index;
    std::vector<std::unique_ptr<Probe>> probes;
    for (int i = 0; i < GoNameIndex::kCapacity; ++i) {
        probes.push_back(std::make_unique<Probe>());
        // Ids are set by hand as no list assigns them: object i gets id i + 1, so "n10" has id 11
        // and "n4095" has id 4096.
        probes.back()->id = GameObjectId(i + 1);
        probes.back()->SetName(("n" + std::to_string(i)).c_str());
        index.Add(probes.back().get());
    }
    Probe late;
    late.id = GameObjectId(9999);
    late.SetName("late");
    // Adding to a full index neither throws nor pushes out another name; a null NameEntry is the
    // only sign that the object cannot be found by name.
    index.Add(&late);
    EXPECT_EQ(late.NameEntry(), nullptr) << "a full index leaves the object without an entry";
    index.Remove(probes[10].get());
    // The entry emptied by "n10" is the only free one, so this Add succeeds only if the index
    // reuses it.
    index.Add(&late);
    EXPECT_NE(late.NameEntry(), nullptr);
    EXPECT_EQ(index.FindId("LATE"), GameObjectId(9999));
    EXPECT_EQ(index.FindId("n10"), GameObjectId(0));
    EXPECT_EQ(index.FindId("n4095"), GameObjectId(4096));
    // Entries do not move when the index sorts: removal through an object's entry stays right.
    index.Remove(probes[4095].get());
    EXPECT_EQ(index.FindId("n4095"), GameObjectId(0));
    // The neighbour is still there, so the removal above hit exactly the entry of "n4095" even
    // though lookups had sorted the index in between.
    EXPECT_EQ(index.FindId("n4094"), GameObjectId(4095));
}

TEST_F(GoListTest, RemovalLeavesHolesThatRebuildCompacts) {
    std::vector<Probe*> objects;
    for (const char* name : {"a", "b", "c", "d"}) {
        objects.push_back(NewProbe(name, kKindObject3D));
        list->Add(objects.back());
    }
    list->Remove(objects[1], true);
    // Count3D counts entries and not objects: the hole left by "b" is still included, so code that
    // walks the sub-list must expect a null from Entry3D until RebuildLists has run.
    ASSERT_EQ(list->Count3D(), 4);
    EXPECT_EQ(list->Entry3D(1), nullptr);
    EXPECT_TRUE(list->dirty);
    list->RebuildLists();
    ASSERT_EQ(list->Count3D(), 3);
    // Closing the hole keeps the order in which the objects were added: a, c, d.
    EXPECT_EQ(list->Entry3D(0), objects[0]);
    EXPECT_EQ(list->Entry3D(1), objects[2]);
    EXPECT_EQ(list->Entry3D(2), objects[3]);
    EXPECT_FALSE(list->dirty);

    // Removing without delete hands the object back.
    list->Remove(objects[3], false);
    EXPECT_EQ(objects[3]->Slot(), nullptr);
    EXPECT_EQ(objects[3]->removed, 1);
    // The list no longer refers to the object and did not delete it, so the test has to.
    delete objects[3];
}

TEST_F(GoListTest, UpdatePassRemovesWhatAskedAndUpdatesTheRest) {
    // An object that adds another in a later slot during its update.
    struct Spawner : Probe {
        GoList* list = nullptr;
        Probe* child = nullptr;
        void Update() override {
            Probe::Update();
            // Adds one child only. Without this check a later update would try to add another to a
            // list that is already full.
            if (!child) {
                child = new Probe();
                list->Add(child);
            }
        }
    };
    // Leaves exactly two slots free, so that the child lands in the very last one and the pass is
    // tested at its upper end.
    for (int i = 0; i < GoList::kMaxObjects - 2; ++i) list->Add(NewProbe("x"));
    auto* spawner = new Spawner();
    spawner->list = list.get();
    list->Add(spawner);  // slot 4094; its child takes slot 4095
    // Id 3 is slot 2, one of the fillers. The kind is checked before the cast, which is valid as
    // everything in this list is a Probe.
    Probe* hidden = list->Get(GameObjectId(3))->kind == 0 ? static_cast<Probe*>(list->Get(GameObjectId(3))) : nullptr;
    ASSERT_NE(hidden, nullptr);
    list->Disable(hidden, nullptr);

    list->UpdateAll(false);
    EXPECT_EQ(static_cast<Probe*>(list->Get(GameObjectId(1)))->updates, 1);
    EXPECT_EQ(hidden->updates, 0) << "hidden objects are not updated";
    ASSERT_NE(spawner->child, nullptr);
    EXPECT_EQ(spawner->child->id, GameObjectId(4096));
    EXPECT_EQ(spawner->child->updates, 1) << "added during the pass to a later slot: updated in it";

    Probe* leaving = static_cast<Probe*>(list->Get(GameObjectId(5)));
    leaving->removeRequested = 1;
    // The id is copied beforehand because the object must not be read again after the pass that
    // removes it.
    GameObjectId leavingId = leaving->id;
    spawner->child->removeRequested = 1;
    // The argument marks a paused pass: requested removals still happen, but objects get their
    // paused update instead of the normal one, so updates stays at 1 below.
    list->UpdateAll(true);
    EXPECT_EQ(list->Get(leavingId), nullptr);
    EXPECT_EQ(list->Get(GameObjectId(4096)), nullptr) << "slot 4095 is removed on request like any other";
    EXPECT_EQ(static_cast<Probe*>(list->Get(GameObjectId(1)))->pausedUpdates, 1);
    EXPECT_EQ(static_cast<Probe*>(list->Get(GameObjectId(1)))->updates, 1);
}

TEST_F(GoListTest, RemoveNonpersistentAndActors) {
    Probe* keep = NewProbe("keep");
    Probe* drop = NewProbe("drop");
    drop->persistent = 0;
    Probe* actor = NewProbe("actor", kKindActor);
    for (Probe* p : {keep, drop, actor}) list->Add(p);
    // The ids are taken while all three objects exist, since two of the pointers are dead by the
    // time they are looked up.
    GameObjectId dropId = drop->id, actorId = actor->id, keepId = keep->id;
    list->RemoveNonpersistent();
    EXPECT_EQ(list->Get(dropId), nullptr);
    list->RemoveActors();
    EXPECT_EQ(list->Get(actorId), nullptr);
    EXPECT_EQ(list->Get(keepId), keep);
}

namespace {
GameObject* MakeProbe() { return new Probe(); }
GameObject* MakeProbe3D() { return new Probe(kKindObject3D); }
// Shows whether the factory constructed an object even when CreateObject returned null and left
// nothing else to inspect.
int constructed = 0;
GameObject* CountingProbe() {
    ++constructed;
    return new Probe();
}
}  // namespace

// CreateObject takes the class from its second argument or, when that is null, from the file's
// extension. Its third argument decides whether the new object also goes into the list.
TEST_F(GoListTest, FactoryBuildsByExtensionOrClassNameInAnyCase) {
    ScratchDirectory scratch;
    RegisterObjectClass("probe", MakeProbe);
    RegisterObjectClass("probe3d", MakeProbe3D);
    RegisterObjectClass("counted", CountingProbe);
    ScratchDirectory::Write("data/obj/thing.PROBE3D", "(name \"Thing\")\n");
    GameObject* thing = list->CreateObject("data\\obj\\thing.PROBE3D", nullptr, true);
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->kind, kKindObject3D);
    EXPECT_STREQ(thing->name, "Thing");
    EXPECT_EQ(list->Get(thing->id), thing);

    GameObject* named = list->CreateObject("data\\obj\\thing.PROBE3D", "Probe", false);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->kind, 0u) << "the class name given wins over the extension";
    // Not added to the list, so it keeps the id -1 of an object without a slot, and the caller
    // owns and deletes it.
    EXPECT_EQ(named->id, GameObjectId(-1));
    EXPECT_EQ(named->location, nullptr);
    delete named;

    EXPECT_EQ(list->CreateObject("data\\obj\\nothing", nullptr, true), nullptr);
    EXPECT_EQ(list->CreateObject("data\\obj\\thing.unknown", nullptr, true), nullptr);
    EXPECT_EQ(list->CreateObject(nullptr, nullptr, true), nullptr);
    // The whole file name equals a registered class name here, but without a dot it does not count
    // as an extension.
    EXPECT_EQ(list->CreateObject("data\\counted", nullptr, true), nullptr);
    EXPECT_EQ(constructed, 0) << "no extension: nothing is constructed";
}

TEST_F(GoListTest, SaveTextRoundTripsWithFreshIdsWithoutHiddenObjects) {
    ScratchDirectory scratch;
    RegisterObjectClass("probe", MakeProbe);
    ScratchDirectory::Write("data/p/one.probe", "(name \"One\")\n");
    ScratchDirectory::Write("data/p/two.probe", "(name \"Two\")\n");
    auto* one = static_cast<Probe*>(list->CreateObject("data\\p\\one.probe", nullptr, true));
    auto* hidden = static_cast<Probe*>(list->CreateObject("data\\p\\two.probe", nullptr, true));
    // The hidden object already took id 2, so this one gets 3. The saved text skips the hidden
    // object and keeps that gap in the ids.
    auto* two = static_cast<Probe*>(list->CreateObject("data\\p\\two.probe", nullptr, true));
    one->tag = 11;
    two->tag = 22;
    list->Disable(hidden, nullptr);
    std::string text = list->SaveText();
    EXPECT_EQ(text,
              "(obj \"data\\p\\one.probe\"\n (id 1)\n (tag 11)\n)\n"
              "(obj \"data\\p\\two.probe\"\n (id 3)\n (tag 22)\n)\n");
    ASSERT_TRUE(list->SaveAll("data\\p\\objects.dyn"));
    EXPECT_EQ(ScratchDirectory::Read("data/p/objects.dyn"), text);

    // Read back into a manager that already has an object: fresh ids, text order, other lists ignored.
    ScratchDirectory::Write("data/p/objects.dyn", "(other 1)\nstray\n" + text + "(Obj \"data\\p\\one.probe\")\n");
    GoList loaded;
    loaded.Add(NewProbe("first"));
    loaded.LoadAll("data\\p\\objects.dyn");
    // The saved ids 1 and 3 are not reused: slot 0 is taken by "first", so the two objects get the
    // next free ones, 2 and 3.
    auto* a = static_cast<Probe*>(loaded.Get(GameObjectId(2)));
    auto* b = static_cast<Probe*>(loaded.Get(GameObjectId(3)));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->name, "One");
    EXPECT_EQ(a->tag, 11);
    EXPECT_STREQ(b->name, "Two");
    EXPECT_EQ(b->tag, 22);
    EXPECT_EQ(loaded.Get(GameObjectId(4)), nullptr);
    // One step for each top-level element, loaded or ignored: 100 / 5 = 20.
    EXPECT_EQ(bars, (std::vector<int>{0, 20, 40, 60, 80, 100}));  // five top-level elements

    bars.clear();
    loaded.LoadAll("data\\p\\missing.dyn");
    EXPECT_TRUE(bars.empty()) << "a missing save text is no error and loads nothing";
}

// A save text of more objects than the list holds stops at the first one too many, naming the file; and a line
// far too long for the reader is cut without losing the objects after it.
TEST_F(GoListTest, ASaveTextBeyondTheListOrItsLinesIsToldByFile) {
    ScratchDirectory scratch;
    RegisterObjectClass("probe", MakeProbe);
    ScratchDirectory::Write("data/p/one.probe", "(name \"One\")\n");
    std::string text;
    // The loop includes kMaxObjects itself, so the text has 4097 entries for 4096 slots.
    for (int i = 0; i <= GoList::kMaxObjects; ++i) text += "(obj \"data\\p\\one.probe\")\n";
    ScratchDirectory::Write("data/p/many.dyn", text);
    GoList many;
    try {
        many.LoadAll("data\\p\\many.dyn");
        FAIL() << "the object one too many must stop the load";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.message).find("MAIN\nfile \"data\\p\\many.dyn\""), std::string::npos) << e.message;
    }
    many.Clear();

    std::string five;
    // Only the second object gets the note, 4 << 20 = 4194304 characters on one line. Its tag
    // comes before the note, and objects 3 to 5 show that cutting the line does not upset the
    // nesting of what follows.
    for (int i = 1; i <= 5; ++i)
        five += "(obj \"data\\p\\one.probe\"\n (tag " + std::to_string(i) + ")\n" +
                (i == 2 ? " (note \"" + std::string(4 << 20, 'n') + "\")\n" : std::string()) + ")\n";
    ScratchDirectory::Write("data/p/five.dyn", five);
    CapturedLog log;
    GoList loaded;
    loaded.LoadAll("data\\p\\five.dyn");
    for (int i = 1; i <= 5; ++i) {
        auto* probe = static_cast<Probe*>(loaded.Get(GameObjectId(i)));
        ASSERT_NE(probe, nullptr) << i;
        EXPECT_EQ(probe->tag, i);
    }
    EXPECT_NE(log.written.find("line 6 of \"data\\p\\five.dyn\""), std::string::npos) << log.written;
}

TEST_F(GoListTest, SaveReplacesTheFileOnlyWhenComplete) {
    ScratchDirectory scratch;
    list->Add(NewProbe("a"));
    ScratchDirectory::Write("data/old.dyn", "old contents");
    ASSERT_TRUE(list->SaveAll("data\\old.dyn"));
    EXPECT_EQ(ScratchDirectory::Read("data/old.dyn"), list->SaveText());
    // No temporary file may remain beside the finished one after a successful save.
    EXPECT_FALSE(std::filesystem::exists("data/old.dyn.tmp"));

    // Neither the game folder nor the data home can take it: false, and the old file is untouched.
    ScratchDirectory::Write("data/old.dyn", "old contents");
    // The folder seen read-only where the user may mount that, else without write rights.
    TestMount view;
    if (!view.Mount("data", TestMount::kReadOnlyView)) ::chmod("data", 0555);
    // Root passes the permission check even at mode 0555. If only the chmod was possible, the save
    // may then succeed, so the checks on the result are skipped.
    const bool writesAnyway = ::access("data", W_OK) == 0;
    const char* home = std::getenv("XDG_DATA_HOME");
    // Copied into a string because the setenv below may change or free what getenv returned.
    std::string savedHome = home ? home : "";
    // No folder can be made below a regular file, whoever runs the test, so the fallback location
    // fails without depending on access rights.
    ScratchDirectory::Write("blocker", "a file where the data home's folder would be");
    setenv("XDG_DATA_HOME", (scratch.Path() / "blocker" / "home").c_str(), 1);
    // Kept in a variable so that the environment, the mount and the access rights are all restored
    // before anything is checked.
    const bool saved = list->SaveAll("data\\old.dyn");
    setenv("XDG_DATA_HOME", savedHome.c_str(), 1);
    view.Unmount();
    ::chmod("data", 0755);
    if (!writesAnyway) {
        EXPECT_FALSE(saved);
        EXPECT_EQ(ScratchDirectory::Read("data/old.dyn"), "old contents");
    }
    EXPECT_FALSE(list->SaveAll("..\\outside.dyn")) << "no path out of the game folder";
}

// RestoreObjects goes over the records twice: first it builds each object, stores it in the
// record's pObject and restores its state, then it calls RestoreLinks, when objects of later
// records can be looked up too.
TEST_F(GoListTest, RestoreBuildsEveryRecordThenLinksThem) {
    ScratchDirectory scratch;
    // Each restored object finds the object of the record after it: it must exist in pass two.
    struct Linker : Probe {
        void RestoreState(const StateRecord& record) override { tag = record.savedId; }
        void RestoreLinks(const StateRecord& record, const LocationState& state) override {
            // A record does not know its own place, so it is found by address. The last record has
            // no successor and its partner stays null.
            const StateRecords& records = state.dynamicRecords;
            for (size_t i = 0; i + 1 < records.size(); ++i)
                if (records[i].get() == &record) partner = records[i + 1]->pObject;
        }
        GameObject* partner = nullptr;
    };
    RegisterObjectClass("linker", [] { return static_cast<GameObject*>(new Linker()); });
    ScratchDirectory::Write("l.linker", "");
    LocationState state;
    for (int i = 0; i < 3; ++i) {
        auto record = std::make_unique<StateRecord>();
        // The middle record names a class nobody registered: its pObject must stay null without
        // stopping the records around it.
        record->SetClassFile(i == 1 ? "l.unknownclass" : "l.linker");
        record->savedId = 100 + i;
        state.AddRecord(std::move(record));
    }
    const StateRecords& records = state.dynamicRecords;
    list->RestoreObjects(state);
    // Three records advance the bar by a third each, rounded down: 100 / 3 = 33, 200 / 3 = 66,
    // then 100.
    EXPECT_EQ(bars, (std::vector<int>{0, 33, 66, 100}));
    ASSERT_NE(records[0]->pObject, nullptr);
    EXPECT_EQ(records[1]->pObject, nullptr);
    ASSERT_NE(records[2]->pObject, nullptr);
    auto* first = static_cast<Linker*>(records[0]->pObject);
    EXPECT_EQ(first->tag, 100);
    EXPECT_EQ(first->partner, nullptr) << "the next record made nothing";
    EXPECT_EQ(list->Get(records[2]->pObject->id), records[2]->pObject);

    bars.clear();
    list->RestoreObjects(LocationState());
    // With no records the bar is drawn once at 0 and no step follows.
    EXPECT_EQ(bars, (std::vector<int>{0}));
}

// The seeds of the save-text fuzz target name the classes it knows: "a.fuzz", "b.item" and "c.actor".
TEST(ObjectSaveFuzzSeeds, ReadAsExpectedAndAreWritten) {
    ScratchDirectory scratch;
    RegisterObjectClass("fuzz", [] { return static_cast<GameObject*>(new Probe()); });
    RegisterObjectClass("item", [] { return static_cast<GameObject*>(new Probe(kKindObject3D | kKindItem)); });
    RegisterObjectClass("actor", [] { return static_cast<GameObject*>(new Probe(kKindObject3D | kKindActor)); });
    ScratchDirectory::Write("a.fuzz", "");
    ScratchDirectory::Write("b.item", "(name \"b\")");
    ScratchDirectory::Write("c.actor", "(name \"c\")");
    std::vector<std::string> seeds = {
        "(obj \"a.fuzz\"\n (id 1)\n)\n(obj \"b.item\"\n (id 2)\n)\n(obj \"c.actor\"\n (id 4097)\n)\n",
        "(other 1)\nstray\n(obj \"c.actor\" (id 7) x [id 3] (tag 5))\n",
        "(obj \"d.unknown\")\n(obj \"nodot\")\n(Obj \"a.fuzz\")\n",
        "(obj)\n",                  // no class file: fatal
        "(obj \"a.fuzz\" (id))\n",  // an id without its value: fatal
    };
    // Objects expected in the list after each seed, in the same order as seeds. The two fatal
    // seeds count 0, as the entry that fails must leave nothing in a slot.
    std::vector<int> objects = {3, 1, 0, 0, 0};
    // The sample game's object files as the engine saved them, each entry's class file one the target knows in
    // turn, so that their saved keys reach real objects.
    for (const char* name : {"forge_yard", "forge_path"}) {
        std::string text =
            ScratchDirectory::Read(std::string(std::getenv("VELT_SOURCE_DIR")) + "/data/locations/" + name + ".dyn");
        ASSERT_FALSE(text.empty()) << name;
        int entries = 0;
        for (size_t at = text.find("(obj \""); at != std::string::npos; at = text.find("(obj \"", at)) {
            // The search text is six characters long with its quote last, so at + 5 is the opening
            // quote. The replaced range runs to the closing quote inclusive, as the new names
            // bring their own quotes.
            const size_t open = at + 5, close = text.find('"', open + 1);
            ASSERT_NE(close, std::string::npos);
            static const char* const kKnown[] = {"\"a.fuzz\"", "\"b.item\"", "\"c.actor\""};
            text.replace(open, close + 1 - open, kKnown[entries % 3]);
            // Resuming from the new name moves past this entry's start, so it is not found twice,
            // whatever the difference in length.
            at = open;
            ++entries;
        }
        // Inserted after the first two seeds so that the two fatal ones stay last, which the check
        // on fatal relies on. The count goes to the same place in objects to keep the pairs
        // together.
        seeds.insert(seeds.begin() + 2, text);
        objects.insert(objects.begin() + 2, entries);
    }
    for (size_t i = 0; i < seeds.size(); ++i) {
        // The opener is given a pointer to this map, so the map is declared before the parser and
        // outlives it.
        std::map<std::string, std::string> files{{"save.dyn", seeds[i]}};
        Parcon parcon(MemoryFileOpener(&files));
        ASSERT_TRUE(parcon.Parse("save.dyn", false));
        GoList list;
        bool fatal = false;
        try {
            list.LoadAllFrom(parcon.root);
        } catch (const Exception&) {
            fatal = true;
        }
        // True for the last two seeds only.
        EXPECT_EQ(fatal, i + 2 >= seeds.size()) << seeds[i];
        int count = 0;
        for (int s = 0; s < GoList::kMaxObjects; ++s) count += list.Slot(s).object != nullptr;
        EXPECT_EQ(count, objects[i]) << seeds[i];
    }
    WriteFuzzSeeds("ObjectSaveFuzz", seeds);
}

TEST(ObjectDefinitionFuzzSeeds, ReadAsExpectedAndAreWritten) {
    const std::vector<std::string> seeds = {
        "(name \"Barrel\")\n(codeName \"B1\")\n(persistent 0)\n(nameVis \"txt.b\")\n(descr \"d\")\n"
        "(mapTexture \"data\\bitmap\\none\")\n(mapColor 1 0.5 0.25 1)\n(renderLast 1)\n"
        "(transparentToZBuffer 0)\n",
        "atom (unknown 1 2) [name \"x\"] ((name)) (name (list))\n",
        "(mapColor 1 2 3)\n",  // a value missing: fatal
    };
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::map<std::string, std::string> files{{"def", seeds[i]}};
        Parcon parcon(MemoryFileOpener(&files));
        ASSERT_TRUE(parcon.Parse("def", false));
        Probe object;
        object.Load("def.probe", true);
        bool fatal = false;
        try {
            object.LoadPropertiesFrom(parcon.root);
        } catch (const Exception&) {
            fatal = true;
        }
        EXPECT_EQ(fatal, i == 2) << seeds[i];
        if (i == 0) {
            EXPECT_STREQ(object.name, "Barrel");
            // Each part is scaled by 255 and cut, not rounded: 0.5 gives 127.5, so 7F, and 0.25
            // gives 63.75, so 3F.
            EXPECT_EQ(object.mapIcon.color, 0xFFFF7F3Fu);
        }
    }
    WriteFuzzSeeds("ObjectDefinitionFuzz", seeds);
}

// The classes with a model answer the picking and the destroyable ones whether they are dead.
TEST_F(GoListTest, PickingTakesTheNearestOnScreenObjectAndCountingTheLiving) {
    // Stands on the x axis at a fixed place and ignores the ray's direction. The test counts as a
    // hit only when it is nearer than the distance passed in, which it then shortens, so after all
    // objects were asked the nearest one remains.
    struct Target : Probe {
        Target(float at, bool onScreen, bool dead) : Probe(kKindObject3D | kKindToDestroy), at(at) {
            this->onScreen = onScreen;
            this->dead = dead;
        }
        bool IsOnScreen() const override { return onScreen; }
        bool IsDead() const override { return dead; }
        bool RayTest(const Vector3& from, const Vector3&, Vector3* hit, float* distance) override {
            float d = at - from.x;
            if (d >= *distance) return false;
            *distance = d;
            hit->Set(at, 0, 0);
            return true;
        }
        float at;
        bool onScreen, dead;
    };
    auto* far = new Target(50, true, false);
    auto* near = new Target(10, true, true);
    auto* offScreen = new Target(5, false, false);
    auto* farther = new Target(80, true, false);
    for (Target* t : {far, near, offScreen, farther}) list->Add(t);
    Vector3 hit;
    float distance = 1000;
    // The object at 5 is nearer but off screen, so the one at 10 wins; being dead does not keep it
    // from being picked.
    EXPECT_EQ(list->PickByRay({0, 0, 0}, {100, 0, 0}, &hit, &distance), near);
    EXPECT_FLOAT_EQ(distance, 10);
    EXPECT_FLOAT_EQ(hit.x, 10);
    // The distance is also an input, the limit of the search. At 8 the object at 10 is too far,
    // and the one at 5 is still off screen.
    distance = 8;
    EXPECT_EQ(list->PickByRay({0, 0, 0}, {100, 0, 0}, &hit, &distance), nullptr) << "only nearer than given";

    // Of the four, only the one at 10 is dead. The one off screen counts, as being visible matters
    // for picking and not for this count.
    EXPECT_EQ(list->CountAlive(kKindToDestroy, 100), 3);
    EXPECT_EQ(list->CountAlive(kKindToDestroy, 2), 2) << "stops at the maximum";
    EXPECT_EQ(list->CountAlive(kKindActor, 100), 0);
}
