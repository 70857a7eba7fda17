// The saved text of the placed objects' records: each record written, read back under its tag and written
// again, with the keys that stand only when they differ from their defaults.

#include <gtest/gtest.h>

#include <functional>

#include "location_objects/DevSoundPoint.h"
#include "location_objects/DevTeleport.h"
#include "location_objects/ModelState.h"
#include "location_objects/terrain_effects/TeMovingObject.h"
#include "models/ParconText.h"
#include "support/StateRecordText.h"

namespace {

// The check on reading is indirect: the text is written, read back and written again, and equal
// texts mean that everything saved survived. A field the writer leaves out is not compared with
// the original record, so its loss is visible only in the expected text.
TEST(PlacedObjectRecords, EachRecordWritesItsKeysAndReadsBackAsItWasWritten) {
    RegisterLocationObjectRecords();
    struct Case {
        const char* name;
        std::function<std::unique_ptr<StateRecord>()> make;
        const char* text;
    };
    const Case cases[] = {
        {"model without animation or texture: the placed object's lines only",
         [] {
             auto r = std::make_unique<S_MODEL>();
             r->savedId = 7;
             return r;
         },
         "(obj S_MODEL\n (id 7)\n)\n"},
        {"model playing 2.0 passes at 0.5, 1.25 s into it, with a texture",
         [] {
             auto r = std::make_unique<S_MODEL>();
             // Ids are written in base 36: 40 is 1 * 36 + 4, hence "14" in the text. The ids below
             // 10 in the other cases look the same as in decimal.
             r->savedId = 40;
             r->acceptOnPath = 3;
             // The order is name, elapsed, repeats, speed. Elapsed is written with three decimals
             // and the other two with two, so 1.25 becomes 1.250 and 2.0 becomes 2.00.
             r->anim = S_MODEL::Anim{"open door", 1.25f, 2.0f, 0.5f};
             // Only the quotes gain a backslash when written; the one in the path stays single.
             // The reader has to keep a backslash that stands before an ordinary letter, or the
             // second writing would differ.
             r->texture = "txr\\a \"b\"";
             return r;
         },
         "(obj S_MODEL\n (id 14)\n (acceptOnPath 3)\n (anim \"open door\" 1.250 2.00 0.50)\n"
         " (txr \"txr\\a \\\"b\\\"\")\n)\n"},
        {"sound point in state 0: UNKNOW, and the model's fields stay in memory",
         [] {
             auto r = std::make_unique<S_DEV_SOUND>();
             r->savedId = 1;
             // Both fields are filled on purpose: left empty, they would be missing from the text
             // whether or not this record skips them.
             r->anim = S_MODEL::Anim{"spin", 1, 1, 1};
             r->texture = "t";
             return r;
         },
         "(obj S_DEV_SOUND\n (id 1)\n (state UNKNOW)\n)\n"},
        {"paused sound point shown on the map",
         [] {
             auto r = std::make_unique<S_DEV_SOUND>();
             r->savedId = 2;
             r->mapVis = true;
             r->soundState = kSoundPaused;
             return r;
         },
         "(obj S_DEV_SOUND\n (id 2)\n (mapVis 1)\n (state PAUSED)\n)\n"},
        {"inactive idle teleport: the placed object's lines only",
         [] {
             auto r = std::make_unique<S_DEV_TEL>();
             r->savedId = 3;
             r->texture = "t";
             return r;
         },
         "(obj S_DEV_TEL\n (id 3)\n)\n"},
        {"active busy teleport",
         [] {
             auto r = std::make_unique<S_DEV_TEL>();
             r->savedId = 4;
             r->active = 1;
             // The key in the saved text is "runing", with one n, and the reader has to match that
             // spelling for the value to come back.
             r->running = 1;
             return r;
         },
         "(obj S_DEV_TEL\n (id 4)\n (active 1)\n (runing 1)\n)\n"},
        {"enabled moving terrain object: enabled always written",
         [] {
             auto r = std::make_unique<S_TE_MOV>();
             r->savedId = 5;
             return r;
         },
         "(obj S_TE_MOV\n (id 5)\n (enabled 1)\n)\n"},
        {"disabled moving terrain object",
         [] {
             auto r = std::make_unique<S_TE_MOV>();
             r->savedId = 6;
             // The default is true, so a reader that passed over this line would give 1 on the
             // second writing.
             r->enabled = false;
             return r;
         },
         "(obj S_TE_MOV\n (id 6)\n (enabled 0)\n)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<StateRecord> record = c.make();
        std::string text;
        WriteStateRecord(text, *record, 0);
        EXPECT_EQ(text, c.text);
        std::unique_ptr<StateRecord> read = ReadStateRecordText(text);
        ASSERT_NE(read, nullptr);
        // The flags do not appear in the text, so comparing the two texts could not show a
        // difference in them.
        EXPECT_EQ(read->typeFlags, record->typeFlags);
        std::string again;
        WriteStateRecord(again, *read, 0);
        EXPECT_EQ(again, text);
    }
}

// These texts are written by hand to give the reader what the writer does not produce: records on
// one line, numbers with fewer decimals, state names in other cases, and lines a record does not
// use.
TEST(PlacedObjectRecords, ReadingTakesWhatTheTextSaysAndKeepsDefaultsForWhatItLacks) {
    RegisterLocationObjectRecords();
    auto model = ReadStateRecordText("(obj S_MODEL (id a) (anim \"walk\" 1.25 2 0.5) (txr \"stone\"))");
    // The cast also checks the type chosen from the tag, since it gives null for a record of
    // another class.
    auto* m = dynamic_cast<S_MODEL*>(model.get());
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->anim.has_value());
    EXPECT_EQ(m->anim->name, "walk");
    EXPECT_FLOAT_EQ(m->anim->elapsed, 1.25f);
    EXPECT_FLOAT_EQ(m->anim->repeats, 2.0f);
    EXPECT_FLOAT_EQ(m->anim->speed, 0.5f);
    EXPECT_EQ(m->texture.value_or(""), "stone");

    // Developer records read no model lines; a state name reads in any case, any other as 0.
    struct SoundCase {
        const char* state;
        int expected;
    };
    // "STOPED" with one P is the recognised word, so "STOPPED" serves as the unknown one and reads
    // as 0.
    for (const SoundCase& c : {SoundCase{"playing", kSoundPlaying}, SoundCase{"STOPED", kSoundStopped},
                               SoundCase{"Paused", kSoundPaused}, SoundCase{"STOPPED", kSoundUnknown}}) {
        SCOPED_TRACE(c.state);
        // The unused lines stand before the state, so the reader must step over them and go on to
        // reach it.
        auto sound = ReadStateRecordText(std::string("(obj S_DEV_SOUND (id 1) (anim \"x\" 1 1 1) (txr \"t\") (state ") +
                                         c.state + "))");
        auto* s = dynamic_cast<S_DEV_SOUND*>(sound.get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->soundState, c.expected);
        EXPECT_FALSE(s->anim.has_value());
        EXPECT_FALSE(s->texture.has_value());
    }
    auto tel = ReadStateRecordText("(obj S_DEV_TEL (id 1) (active 5) (runing 0) (txr \"t\"))");
    auto* t = dynamic_cast<S_DEV_TEL*>(tel.get());
    ASSERT_NE(t, nullptr);
    // Any value but zero passes, so the test does not settle whether 5 is kept or becomes 1.
    EXPECT_NE(t->active, 0);
    EXPECT_EQ(t->running, 0);
    EXPECT_FALSE(t->texture.has_value());

    // With no enabled line the record keeps its default of true, while a line shared with the
    // other placed objects is still read.
    auto moving = ReadStateRecordText("(obj S_TE_MOV (id 1) (acceptOnPath 2))");
    auto* te = dynamic_cast<S_TE_MOV*>(moving.get());
    ASSERT_NE(te, nullptr);
    EXPECT_TRUE(te->enabled);
    EXPECT_EQ(te->acceptOnPath, 2);
    auto off = ReadStateRecordText("(obj S_TE_MOV (id 1) (enabled 0))");
    EXPECT_FALSE(dynamic_cast<S_TE_MOV*>(off.get())->enabled);
}

}  // namespace
