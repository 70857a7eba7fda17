// The saved text of a 3D object's record (D_OB3D): what each field writes, read back under its tag and written
// again; the lines that stand only when they differ from their defaults; damaged values read safely.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include "models/ParconText.h"
#include "objects/MovingObject.h"
#include "objects/Object3DState.h"
#include "objects/ObjectThrow.h"
#include "objects/Trajectory.h"
#include "support/CapturedLog.h"
#include "support/StateRecordText.h"

namespace {

// The record's own lines, without the "(obj" frame, the id and the file.
std::string Lines(const StateRecord& record) {
    std::string text;
    record.Write(text, 0);
    // If the angleUp line is absent, the whole text is returned, so a failed comparison shows what
    // was really written.
    const size_t body = text.find("(angleUp");
    return body == std::string::npos ? text : text.substr(body);
}

void ExpectVector(const Vector3& got, const Vector3& expected) {
    EXPECT_FLOAT_EQ(got.x, expected.x);
    EXPECT_FLOAT_EQ(got.y, expected.y);
    EXPECT_FLOAT_EQ(got.z, expected.z);
}

// The comparison is exact, and a NaN component makes it false because NaN never equals itself.
// That lets the default checks below reject a value that slipped through as no number.
bool Same(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// These are the lines a fresh record writes after its direction. The alpha list is written even
// without a fade, which is why its closing bracket stands on a line alone. The idt2 line takes
// nine characters with its line break, an offset used below to insert text behind it.
constexpr const char* kFreshAfterDir = "(idt2 0)\n(alpha 1.00\n)\n(outOfScreen 0.0)\n(radius 0.0)\n(shadow 1)\n";

TEST(Object3DRecordText, EachFieldWritesItsLineAndReadsBackAsItWasWritten) {
    // The reader picks the record class by the tag in the text, so the classes are registered
    // before anything is read.
    RegisterObjectRecords();
    struct Case {
        const char* name;
        std::function<void(Object3DRecord&)> set;
        std::string lines;  // the record's lines after "dir"
    };
    // Each case changes a few fields of a common record and gives the exact text expected.
    // Decimals are part of the format: a value with more digits than its field keeps is rounded on
    // the first write, and must then stay the same on the second.
    const Case cases[] = {
        {"fresh record", [](Object3DRecord&) {}, kFreshAfterDir},
        {"animation on channel 0",
         [](Object3DRecord& r) {
             // The name stands in quotes because it may contain a blank. The last of the three
             // numbers is the speed. The anim line comes ahead of idt2, unlike the other optional
             // lines.
             r.animation = Object3DRecord::Animation{"walk fast", 1.25f, 3.0f, 0.75f};
         },
         std::string("(anim \"walk fast\" 1.250 3.0 0.75)\n") + kFreshAfterDir},
        {"ballistic throw at 45 degrees",
         [](Object3DRecord& r) {
             // A throw line begins with kind, start, gravity and elapsed time whatever the kind
             // is; what follows depends on the kind. The ballistic one adds its target and the
             // angle.
             Object3DRecord::Throw t;
             t.type = kTrajectoryBallistic;
             t.start = {1, 2, 3};
             t.target = {10, 0, 5};
             t.gravity = 9.8f;
             t.elapsed = 0.125f;
             t.angle = 45;
             r.throwState = t;
         },
         "(idt2 0)\n(throw 1 1.000 2.000 3.000 9.800 0.1250 10.000 0.000 5.000 45.000)\n"
         "(alpha 1.00\n)\n(outOfScreen 0.0)\n(radius 0.0)\n(shadow 1)\n"},
        {"linear throw",
         [](Object3DRecord& r) {
             // The linear kind also adds the target, but closes with the speed where the ballistic
             // kind has the angle. The unset gravity is still written, as 0.000, to keep the
             // positions fixed.
             Object3DRecord::Throw t;
             t.type = kTrajectoryLinear;
             t.target = {4, 5, 6};
             t.speed = 300;
             r.throwState = t;
         },
         "(idt2 0)\n(throw 3 0.000 0.000 0.000 0.000 0.0000 4.000 5.000 6.000 300.000)\n"
         "(alpha 1.00\n)\n(outOfScreen 0.0)\n(radius 0.0)\n(shadow 1)\n"},
        {"jump",
         [](Object3DRecord& r) {
             // A jump has no target: after the elapsed time come just the apex and the end offset,
             // so its line is two numbers shorter.
             Object3DRecord::Throw t;
             t.type = kTrajectoryJump;
             t.apex = 50;
             t.endOffset = -10;
             t.gravity = 2;
             t.elapsed = 1;
             r.throwState = t;
         },
         "(idt2 0)\n(throw 2 0.000 0.000 0.000 2.000 1.0000 50.000 -10.000)\n"
         "(alpha 1.00\n)\n(outOfScreen 0.0)\n(radius 0.0)\n(shadow 1)\n"},
        {"effects at a bone, at a height, and one without a file",
         [](Object3DRecord& r) {
             // The serial is written in base 36, so 36 becomes "10". An effect with a bone name
             // writes the bone in place of a height.
             SavedEffectRecord bone;
             bone.serial = 36;
             bone.fileName = "fx\\spark.fxparticle";
             bone.position = {1, 2, 3};
             bone.time = 0.5f;
             bone.boneName = "Bip01 R Hand";
             SavedEffectRecord height;
             height.fileName = "smoke";
             height.height = 1.5f;
             // Without a file name the whole inner fx list is left out, and only the height
             // remains.
             SavedEffectRecord nameless;
             nameless.height = 2;
             r.effects = {bone, height, nameless};
         },
         std::string(kFreshAfterDir)
             .insert(9,
                     "(fxAtDyn\n (fxAt\n  (bone \"Bip01 R Hand\")\n  (fx\n   (adr 10)\n"
                     "   (fileName fx\\spark.fxparticle)\n   (pos 1.000 2.000 3.000)\n"
                     "   (dir 0.000 0.000 1.000)\n   (time 0.5000)\n  )\n )\n"
                     " (fxAt\n  (height 1.500)\n  (fx\n   (adr 0)\n   (fileName smoke)\n"
                     "   (pos 0.000 0.000 0.000)\n   (dir 0.000 0.000 1.000)\n"
                     "   (time 0.0000)\n  )\n )\n (fxAt\n  (height 2.000)\n )\n)\n")},
        {"layers, fades, remove timer, spin, speed change, no shadow",
         [](Object3DRecord& r) {
             r.layers = {{"glow", 5, 1.5f}};
             r.baseAlpha = 0.5f;
             // The target of 0 is a real fade target. It is the fade time above 0 that brings the
             // dest and changeTime lines, not the target's value.
             r.alphaFadeTarget = 0;
             r.alphaFadeTime = 2;
             r.factorFadeTarget = 0.25f;
             r.factorFadeTime = 1;
             // The limit brings the timeRemove line, with the elapsed 12.50 as its second number.
             r.removeLimit = 30;
             r.removeElapsed = 12.5f;
             r.timeOffScreen = 3;
             r.walkerRadius = 20;
             r.drawsShadow = 0;
             r.spin = 90;
             // Setting the target alone is enough to bring the animMotion line, although the speed
             // factor beside it still has its default of 1.
             r.speedTarget = 0.5f;
             r.idt2 = -7;
         },
         "(idt2 -7)\n(layers\n (lay\n  (name glow)\n  (timeLife 5.000)\n  (timeAct 1.500)\n )\n)\n"
         "(alpha 0.50\n (dest 0.00)\n (changeTime1 2.00)\n (destLay 0.25)\n (changeTime1Lay 1.00)\n)\n"
         "(timeRemove 30.00  12.50)\n(outOfScreen 3.0)\n(radius 20.0)\n(shadow 0)\n(rotate 90.00)\n"
         "(animMotion 1.00 0.50 1.00 0.00)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every head field gets a value of its own before the case is applied, so the expected
        // head text is the same for all cases and a swapped field would show.
        Object3DRecord record;
        record.savedId = 5;
        record.SetClassFile("obj\\box.object3d");
        record.angleUp = 10;
        record.angle = 45.5f;
        record.scale = 2;
        record.position = {15, 0, -3};
        c.set(record);
        const std::string head =
            "(angleUp 10.000)\n(angle 45.500)\n(scale 2.000)\n(vup 0.000 1.000 0.000)\n"
            "(pos 15.000 0.000 -3.000)\n(dir 0.000 0.000 1.000)\n";
        EXPECT_EQ(Lines(record), head + c.lines);
        std::string text;
        WriteStateRecord(text, record, 0);
        // The round trip compares text with text: whatever the reader drops or changes makes the
        // second writing differ from the first.
        std::unique_ptr<StateRecord> read = ReadStateRecordText(text);
        ASSERT_NE(dynamic_cast<Object3DRecord*>(read.get()), nullptr);
        // Two type bits are set for a plain 3D object; the destroyable read further down has 0x86,
        // these two and one more.
        EXPECT_EQ(read->typeFlags, 0x6u);
        std::string again;
        WriteStateRecord(again, *read, 0);
        EXPECT_EQ(again, text);
    }
}

TEST(Object3DRecordText, ReadingKeepsDefaultsAndReplacesDamagedValues) {
    RegisterObjectRecords();
    // One text carries many kinds of damage at once: an oversized coordinate, a list with a
    // foreign key, a bare word, an unknown throw kind and a fractional flag. None may stop the
    // reading of the rest.
    auto read = ReadStateRecordText(
        "(obj D_OB3D (id 1) (file a)"
        " (fxAtDyn (fxAt (height 1.5) (fx (fileName f) (pos 200000 5 5) (dir 0 0 200000))) (other (height 3)) x)"
        " (layers (lay (name a) (timeLife 2) (timeAct 1)) (anything (name b) (odd 1)))"
        " (alpha 0.3) (throw 7 1 2 3) (shadow 0.5) (anim \"run\" 0.5 1 2))");
    auto* r = dynamic_cast<Object3DRecord*>(read.get());
    ASSERT_NE(r, nullptr);
    // Only the "fxAt" lists are effects; a coordinate beyond 100000 reads as 0, a direction's z as 1.
    ASSERT_EQ(r->effects.size(), 1u);
    EXPECT_EQ(r->effects[0].fileName, "f");
    EXPECT_FLOAT_EQ(r->effects[0].height, 1.5f);
    // Only the damaged x falls back; the two 5s stay. The object's own pos is treated differently:
    // there one bad number resets all three.
    ExpectVector(r->effects[0].position, {0, 5, 5});
    ExpectVector(r->effects[0].direction, {0, 0, 1});
    // Every list of "layers" is a layer, whatever its key.
    ASSERT_EQ(r->layers.size(), 2u);
    EXPECT_EQ(r->layers[1].name, "b");
    // An alpha without inner items runs no fade.
    EXPECT_FLOAT_EQ(r->baseAlpha, 0.3f);
    // The time is what tells a running fade, so 0 in both times means that neither the alpha nor
    // the layer factor changes.
    EXPECT_EQ(r->alphaFadeTime, 0);
    EXPECT_EQ(r->factorFadeTime, 0);
    // An unknown throw kind reads as none.
    ASSERT_TRUE(r->throwState.has_value());
    // The throw entry itself is still present, with its kind set to 0. Remake answers null for
    // that kind, so a caller gets no path and has to cope with it.
    EXPECT_EQ(r->throwState->type, 0);
    EXPECT_EQ(ObjectThrow::Remake(*r->throwState), nullptr);
    // The 0.5 in the text ends as 1 and is not cut down to 0.
    EXPECT_EQ(r->drawsShadow, 1);
    ASSERT_TRUE(r->animation.has_value());
    EXPECT_EQ(r->animation->name, "run");
    EXPECT_FLOAT_EQ(r->animation->speed, 2);
    // A fresh record's defaults stand for what the text leaves out.
    ExpectVector(r->facing, {0, 0, 1});
    ExpectVector(r->up, {0, 1, 0});
    // The angle of 90 and the facing along +z describe the same heading, so the two defaults
    // agree. The speed target of -1 stands for no target, since 0 would be a usable one.
    EXPECT_FLOAT_EQ(r->angle, 90);
    EXPECT_FLOAT_EQ(r->animSpeedFactor, 1);
    EXPECT_FLOAT_EQ(r->speedTarget, -1);
}

// A place, direction, size or angle that is no finite number, far beyond any location, or a direction of no
// length (which the object's turn makes no number) reaches the drawing's conversions to whole pixels every
// frame: each reads as the fresh record's value, logged.
TEST(Object3DRecordText, NumbersNoObjectCanHaveReadAsTheDefaultsAndAreLogged) {
    RegisterObjectRecords();
    // Each case holds one damaged line, the key that must turn up in the log and a check that the
    // field is back at its default. The value 1e39 is above what a float can hold, while -200000
    // is an ordinary number that lies beyond the limit of 100000.
    struct Case {
        const char* line;
        const char* key;
        std::function<bool(const Object3DRecord&)> isDefault;
    } cases[] = {
        {"(pos 1e39 0 0)", "pos", [](const Object3DRecord& r) { return Same(r.position, {}); }},
        {"(pos 1 -200000 1)", "pos", [](const Object3DRecord& r) { return Same(r.position, {}); }},
        {"(dir nan nan nan)", "dir",
         [](const Object3DRecord& r) {
             return Same(r.facing, {0, 0, 1});
         }},
        {"(dir 0 0 0)", "dir",
         [](const Object3DRecord& r) {
             return Same(r.facing, {0, 0, 1});
         }},
        {"(vup 0 1e30 0)", "vup",
         [](const Object3DRecord& r) {
             return Same(r.up, {0, 1, 0});
         }},
        {"(scale 1e39)", "scale", [](const Object3DRecord& r) { return r.scale == 1; }},
        {"(angle -1e39)", "angle", [](const Object3DRecord& r) { return r.angle == 90; }},
        {"(angleUp 1e39)", "angleUp", [](const Object3DRecord& r) { return r.angleUp == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CapturedLog log;
        // Good values that differ from the defaults come first and the damaged line repeats one of
        // the keys. The field must then hold the default and not the earlier good value: for pos
        // that is 0 0 0, not 3 4 5.
        auto read = ReadStateRecordText(std::string("(obj D_OB3D (id 1) (file a) (pos 3 4 5) (dir 0 0 -1) "
                                                    "(vup 0 -1 0) (scale 2) (angle 45) (angleUp 10) ") +
                                        c.line + ")");
        auto* r = dynamic_cast<Object3DRecord*>(read.get());
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(c.isDefault(*r));
        // The message has to name the key in quotes, so that the damaged line can be found from
        // the log.
        EXPECT_NE(log.written.find(std::string("\"") + c.key + "\""), std::string::npos) << log.written;
    }
    // The numbers a location can hold read as they stand.
    auto read = ReadStateRecordText("(obj D_OB3D (id 1) (file a) (pos -99999 0 99999) (scale 0.5))");
    // Just inside the limit of 100000 on both sides, so nothing may be replaced.
    auto* r = dynamic_cast<Object3DRecord*>(read.get());
    ASSERT_NE(r, nullptr);
    ExpectVector(r->position, {-99999, 0, 99999});
    EXPECT_FLOAT_EQ(r->scale, 0.5f);
}

TEST(DestroyableRecordText, StateLifeDamageAndMovesWriteTheirLinesAndReadBack) {
    RegisterObjectRecords();
    struct Case {
        // Here a case makes the whole record, as the classes differ, and states the tag expected
        // at the start of the text. The lines compared are those after the part shared with a 3D
        // object.
        const char* name;
        std::function<std::unique_ptr<StateRecord>()> make;
        const char* tag;
        std::string lines;  // after the 3D object's lines
    };
    const Case cases[] = {
        {"fresh destroyable: the state only", [] { return std::make_unique<ToDestroyRecord>(); }, "D_TO_D",
         "(state 0)\n"},
        {"life without a maximum writes no hp",
         [] {
             auto r = std::make_unique<ToDestroyRecord>();
             // The maximum decides whether the hp line is written; a current life alone is not
             // saved.
             r->hp = 5;
             return r;
         },
         "D_TO_D", "(state 0)\n"},
        {"dead, with life and a damage over time of energy 2",
         [] {
             auto r = std::make_unique<ToDestroyRecord>();
             // The state is written in decimal, so 0x100 appears as 256. The hp line keeps one
             // decimal, which turns 12.25 into 12.2.
             r->state = 0x100;
             r->hp = 12.25f;
             r->maxHp = 40;
             DelayedDamage d;
             d.duration = 10;
             d.elapsed = 2.5f;
             d.intervalTimer = 0.25f;
             d.minDamage = 1;
             d.maxDamage = 3;
             d.minInterval = 0.5f;
             d.maxInterval = 1;
             d.nextInterval = 0.75f;
             // The energy is held as a number but written by its name, en2, as the ninth item
             // after the eight times and amounts.
             d.energyType = EnergyTypeFromName("en2");
             r->delayedDamage = d;
             return r;
         },
         "D_TO_D", "(state 256)\n(hp 12.2 40.0)\n(delayDamage 10.00 2.50 0.25 1.00 3.00 0.50 1.00 0.75 en2)\n"},
        {"damage over time of no energy ends with a blank",
         [] {
             auto r = std::make_unique<ToDestroyRecord>();
             // With no energy the name is empty, and the blank that separates it stays before the
             // closing bracket.
             r->delayedDamage = DelayedDamage{};
             return r;
         },
         "D_TO_D", "(state 0)\n(delayDamage 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 )\n"},
        {"holograms: one fading with a remove timer and an item, one plain",
         [] {
             auto r = std::make_unique<ToDestroyRecord>();
             HologramState fading;
             fading.position = {1.5f, 2, -3.25f};
             fading.lifeTime = 4;
             fading.alpha = 0.5f;
             fading.fadeTarget = 0;
             fading.fadeTime = 2;
             fading.removeLimit = 10;
             fading.removeElapsed = 2.5f;
             // Written in base 36: 40 is 1 * 36 + 4, hence "14".
             fading.fromHiTech = 40;
             HologramState plain;
             // The lifetime of -1 is written like any other value. The fade, the remove timer and
             // fromHiTech are left out here, since the fade time, the limit and the number are all
             // 0.
             plain.lifeTime = -1;
             plain.alpha = 1;
             plain.removeElapsed = 3;  // no limit: no line
             r->holograms = {fading, plain};
             return r;
         },
         "D_TO_D",
         "(state 0)\n(holograms\n (hol\n  (pos 1.50 2.00 -3.25)\n  (lifeTime 4.00)\n  (alpha 0.50)\n"
         "  (timeRemove 10.00 2.50)\n  (alphaChange 0.00 2.00)\n  (fromHiTech 14)\n )\n"
         " (hol\n  (pos 0.00 0.00 0.00)\n  (lifeTime -1.00)\n  (alpha 1.00)\n )\n)\n"},
        {"idle mover: state and headings only",
         [] {
             auto r = std::make_unique<MovingObjectRecord>();
             // Neither the speed nor the stopOnEnd of 0 reaches the text, because a move state of
             // 0 writes just the state and the headings.
             r->movingSpeed = 100;
             r->stopOnEnd = 0;
             return r;
         },
         "D_MOV", "(state 0)\n(movState 0)\n(ang 90.0 90.0)\n"},
        {"straight mover that stops at the end",
         [] {
             auto r = std::make_unique<MovingObjectRecord>();
             r->moveState = 1;
             r->heading = 45;
             r->targetHeading = 180;
             r->movingSpeed = 120.5f;
             // The y of the target keeps one decimal and x and z keep two, so 10.125 is written as
             // 10.12 and 2.25 as 2.2. There is no stopOnEnd line, as stopping at the end is the
             // default.
             r->target = {10.125f, 2.25f, -3};
             r->moveDirection = {0.6f, 0, 0.8f};
             return r;
         },
         "D_MOV",
         "(state 0)\n(movState 1)\n(ang 45.0 180.0)\n(movSpeed 120.50)\n(movDest 10.12 2.2 -3.00)\n"
         "(movDir 0.60 0.0 0.80)\n"},
        {"walker that goes on after the end",
         [] {
             auto r = std::make_unique<MovingObjectRecord>();
             r->moveState = 2;
             // Only the 0 is written out, since it differs from the default.
             r->stopOnEnd = 0;
             return r;
         },
         "D_MOV",
         "(state 0)\n(movState 2)\n(ang 90.0 90.0)\n(movSpeed 0.00)\n(stopOnEnd 0)\n(movDest 0.00 0.0 0.00)\n"
         "(movDir 0.00 0.0 1.00)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<StateRecord> record = c.make();
        record->savedId = 3;
        record->SetClassFile("a.object3d");
        const std::string lines = Lines(*record);
        // The state line is the first one a destroyable adds, so cutting there drops the shared 3D
        // lines that the earlier test already checks.
        const size_t own = lines.find("(state");
        ASSERT_NE(own, std::string::npos);
        EXPECT_EQ(lines.substr(own), c.lines);
        std::string text;
        WriteStateRecord(text, *record, 0);
        // The length is that of "(obj ", five characters, plus the tag.
        EXPECT_EQ(text.substr(0, 4 + std::strlen(c.tag) + 1), std::string("(obj ") + c.tag);
        std::unique_ptr<StateRecord> read = ReadStateRecordText(text);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->typeFlags, record->typeFlags);
        std::string again;
        WriteStateRecord(again, *read, 0);
        EXPECT_EQ(again, text);
    }

    // A damage over time read without its energy has none; chests' and holograms' tags read as destroyables
    // and are written back under the destroyable's tag.
    for (const char* tag : {"D_CHE", "D_HOL", "D_TO_D"}) {
        SCOPED_TRACE(tag);
        auto read = ReadStateRecordText(std::string("(obj ") + tag +
                                        " (id 1) (file a) (hp 3 9) (delayDamage 1 2 3 4 5 6 7 8) (state 256))");
        auto* r = dynamic_cast<ToDestroyRecord*>(read.get());
        ASSERT_NE(r, nullptr);
        // All three tags give the same type bits, so after reading nothing tells a chest or a
        // hologram from a plain destroyable.
        EXPECT_EQ(r->typeFlags, 0x86u);
        EXPECT_EQ(r->state, 0x100u);
        EXPECT_FLOAT_EQ(r->hp, 3);
        EXPECT_FLOAT_EQ(r->maxHp, 9);
        ASSERT_TRUE(r->delayedDamage.has_value());
        // The next interval is the eighth and last number; the energy name would follow it, and
        // its absence reads as 0.
        EXPECT_FLOAT_EQ(r->delayedDamage->nextInterval, 8);
        EXPECT_EQ(r->delayedDamage->energyType, 0u);
        std::string text;
        WriteStateRecord(text, *r, 0);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for the prefix.
        EXPECT_EQ(text.rfind("(obj D_TO_D\n", 0), 0u);
    }
    // Only the "hol" lists of a holograms block are holograms; their unknown keys are passed over.
    auto holograms = ReadStateRecordText(
        "(obj D_TO_D (id 1) (file a) (holograms (hol (pos 1 2 3) (fromHiTech A) (odd 5)) (other (pos 9 9 9)) x"
        " (hol (alphaChange 0.5 3))))");
    auto* h = dynamic_cast<ToDestroyRecord*>(holograms.get());
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->holograms.size(), 2u);
    ExpectVector(h->holograms[0].position, {1, 2, 3});
    // The digit A is 10 in base 36.
    EXPECT_EQ(h->holograms[0].fromHiTech, 10);
    // In alphaChange the target comes first and the time second, the order in which they are
    // written.
    EXPECT_FLOAT_EQ(h->holograms[1].fadeTarget, 0.5f);
    EXPECT_FLOAT_EQ(h->holograms[1].fadeTime, 3);
    EXPECT_EQ(h->holograms[1].fromHiTech, 0);
    // A base-36 move state and a stop-on-end of any non-zero value.
    auto mover = ReadStateRecordText("(obj D_MOV (id 1) (file a) (movState 2) (stopOnEnd 0) (ang 10 20))");
    auto* m = dynamic_cast<MovingObjectRecord*>(mover.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->moveState, 2);
    EXPECT_EQ(m->stopOnEnd, 0);
    EXPECT_FLOAT_EQ(m->targetHeading, 20);
}

}  // namespace

namespace {

// A line that stands only for a value other than its default is left out when the text would round the value to
// nothing (or cannot hold it): written, it would read back as the default and the next save would drop it.
TEST(DestroyableRecordText, AValueTheTextRoundsToNothingWritesNoLine) {
    RegisterObjectRecords();
    // A thousandth prints as 0.00 with two decimals, and infinity has no form in the text. Both
    // are above 0, so a plain test of the field for a positive value would let the line through.
    const float tiny = 0.001f, huge = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::function<void(ToDestroyRecord&)> set;
    };
    // The rounded value has to be compared with the default, whatever that is: 1.001 rounds to the
    // factor's 1.00, and a spin of -0.001 rounds to nothing from below. The life of 0.01 counts as
    // nothing too, since its line keeps a single decimal.
    const Case cases[] = {
        {"alpha fade of a thousandth of a second", [&](ToDestroyRecord& r) { r.alphaFadeTime = tiny; }},
        {"layer fade of an endless time", [&](ToDestroyRecord& r) { r.factorFadeTime = huge; }},
        {"remove timer of a thousandth", [&](ToDestroyRecord& r) { r.removeLimit = tiny; }},
        {"spin of a thousandth", [&](ToDestroyRecord& r) { r.spin = -tiny; }},
        {"animation speed a thousandth off 1", [&](ToDestroyRecord& r) { r.animSpeedFactor = 1 + tiny; }},
        {"greatest life of a hundredth", [&](ToDestroyRecord& r) { r.maxHp = 0.01f; }},
        {"hologram fading for an endless time",
         [&](ToDestroyRecord& r) {
             HologramState h;
             h.fadeTime = huge;
             h.removeLimit = tiny;
             r.holograms = {h};
         }},
    };
    ToDestroyRecord fresh;
    fresh.savedId = 3;
    fresh.SetClassFile("a.object3d");
    // The fresh record holds one default hologram, as does each record compared with it. The
    // hologram case replaces that entry, so both texts have one hol block and differ only if a
    // fade or remove line is written.
    fresh.holograms = {HologramState{}};
    std::string freshText;
    WriteStateRecord(freshText, fresh, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToDestroyRecord record;
        record.savedId = 3;
        record.SetClassFile("a.object3d");
        record.holograms = {HologramState{}};
        c.set(record);
        std::string text;
        WriteStateRecord(text, record, 0);
        // Equal to the fresh text means that no line was added, not even one holding a 0.
        EXPECT_EQ(text, freshText);
        std::unique_ptr<StateRecord> read = ReadStateRecordText(text);
        ASSERT_NE(read, nullptr);
        std::string again;
        WriteStateRecord(again, *read, 0);
        EXPECT_EQ(again, text);
    }

    // A damage over time's endless interval is written as the 0 it reads back as.
    ToDestroyRecord hurt;
    hurt.delayedDamage = DelayedDamage{};
    // This number sits at a fixed place among eight, so it cannot be left out like a line of its
    // own; a 0 takes its place and the order holds.
    hurt.delayedDamage->nextInterval = huge;
    std::string text;
    WriteStateRecord(text, hurt, 0);
    EXPECT_NE(text.find("(delayDamage 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 )"), std::string::npos) << text;
    std::unique_ptr<StateRecord> read = ReadStateRecordText(text);
    ASSERT_NE(read, nullptr);
    std::string again;
    WriteStateRecord(again, *read, 0);
    EXPECT_EQ(again, text);
}

}  // namespace
