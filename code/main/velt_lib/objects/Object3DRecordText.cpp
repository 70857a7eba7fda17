// The saved text of the records of 3D, destroyable and moving objects (D_OB3D, D_TO_D, D_MOV): their lines
// and their reading.

#include <cmath>
#include <cstring>

#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "objects/MovingObject.h"
#include "objects/Object3DState.h"
#include "objects/Trajectory.h"

namespace {

// Turns saved object records into nested text lists and reads them back. Each Write first calls
// its base class's Write and then appends its own lists, so a moving object's text runs from the
// base lines through the 3D and destroyable ones to its own. Reading goes the other way: ReadItem
// gets a cursor on one list, tries its own keys and passes the rest down to its base class. Values
// inside a list have no names and are read in the order written, so a change to a Write needs the
// same change in its reader. A list left out leaves its field at the record's initial value.
void Numbers(ParconWriter& writer, std::initializer_list<float> values, int decimals) {
    for (float v : values) writer.Fixed(v, decimals);
}

// Fits lists whose numbers all share one count of decimals; lists that mix them, such as anim and
// throw, call Begin, the value writers and End by hand. Each Begin needs its End, or the lists
// that follow would nest inside it.
[[gnu::always_inline]] inline void NumberLine(ParconWriter& writer, const char* key,
                                              std::initializer_list<float> values, int decimals) {
    writer.Begin(key);
    Numbers(writer, values, decimals);
    writer.End();
}

void TextLine(ParconWriter& writer, const char* key, const std::string& text) {
    writer.Begin(key);
    writer.Text(text);
    writer.End();
}

[[gnu::always_inline]] inline bool Is(const char* key, const char* name) { return IsRecordKey(key, name); }

// The value as the text writes it.
std::string Written(float value, int decimals) {
    std::string text;
    AppendParconFixed(text, value, decimals);
    return text;
}

}  // namespace

namespace {

// Shared by WriteEffectState and the fxAtDyn part of Object3DRecord::Write, so an effect has the
// same layout in both. The caller picks the key and hands over its own writer, which keeps the
// depth already opened.
void WriteEffect(ParconWriter& writer, const char* key, const SavedEffectRecord& e) {
    // Without a file name nothing is written, not even the key. In fxAtDyn the enclosing fxAt list
    // then holds just its bone or height.
    if (e.fileName.empty()) return;
    writer.Begin(key, true);
    writer.Begin("adr");
    writer.Base36(e.serial);
    writer.End();
    TextLine(writer, "fileName", e.fileName);
    NumberLine(writer, "pos", {e.position.x, e.position.y, e.position.z}, 3);
    NumberLine(writer, "dir", {e.direction.x, e.direction.y, e.direction.z}, 3);
    NumberLine(writer, "time", {e.time}, 4);
    writer.End();
}

}  // namespace

void WriteEffectState(std::string& out, int indent, const char* key, const SavedEffectRecord& e) {
    ParconWriter writer(out, indent);
    WriteEffect(writer, key, e);
}

// The writer is made after the base has appended its lines, and goes on at the end of the same
// string with the same indent.
void Object3DRecord::Write(std::string& out, int indent) const {
    StateRecord::Write(out, indent);
    ParconWriter writer(out, indent);
    NumberLine(writer, "angleUp", {angleUp}, 3);
    NumberLine(writer, "angle", {angle}, 3);
    NumberLine(writer, "scale", {scale}, 3);
    NumberLine(writer, "vup", {up.x, up.y, up.z}, 3);
    NumberLine(writer, "pos", {position.x, position.y, position.z}, 3);
    NumberLine(writer, "dir", {facing.x, facing.y, facing.z}, 3);
    // RestoreAnimation finds the animation by its name and skips an empty one, so a nameless
    // animation is not worth a line.
    if (animation && !animation->name.empty()) {
        writer.Begin("anim");
        writer.Text(animation->name);
        writer.Fixed(animation->time, 3);
        writer.Fixed(animation->limit, 1);
        writer.Fixed(animation->speed, 2);
        writer.End();
    }
    writer.Begin("idt2");
    writer.Int(idt2);
    writer.End();
    // The same range test stands in ReadRecordThrow. A throw outside it gets no line, so the
    // record read back has no throwState at all.
    if (throwState && throwState->type >= kTrajectoryBallistic && throwState->type <= kTrajectoryLinear) {
        const Throw& t = *throwState;
        writer.Begin("throw");
        writer.Int(t.type);
        Numbers(writer, {t.start.x, t.start.y, t.start.z, t.gravity}, 3);
        // The elapsed time has four decimals against three for the rest, hence a call of its own
        // between the two groups.
        Numbers(writer, {t.elapsed}, 4);
        // The type decides how many numbers follow the common six (type, start, gravity, elapsed):
        // a jump adds two for eight in all, the others add a target and one more for ten. That
        // last one is the angle for a ballistic throw and the speed otherwise.
        if (t.type == kTrajectoryJump)
            Numbers(writer, {t.apex, t.endOffset}, 3);
        else
            Numbers(writer, {t.target.x, t.target.y, t.target.z, t.type == kTrajectoryBallistic ? t.angle : t.speed},
                    3);
        writer.End();
    }
    if (!effects.empty()) {
        writer.Begin("fxAtDyn", true);
        for (const Effect& e : effects) {
            writer.Begin("fxAt", true);
            // An effect is placed by bone or by height, never both in the text: with a bone name
            // set, its height is not saved.
            if (!e.boneName.empty())
                TextLine(writer, "bone", e.boneName);
            else
                NumberLine(writer, "height", {e.height}, 3);
            WriteEffect(writer, "fx", e);
            writer.End();
        }
        writer.End();
    }
    if (!layers.empty()) {
        writer.Begin("layers", true);
        for (const Layer& layer : layers) {
            writer.Begin("lay", true);
            TextLine(writer, "name", layer.name);
            // The key names differ from the fields: timeLife holds endTime and timeAct holds
            // elapsed. ReadRecordLayers makes the same pairing.
            NumberLine(writer, "timeLife", {layer.endTime}, 3);
            NumberLine(writer, "timeAct", {layer.elapsed}, 3);
            writer.End();
        }
        writer.End();
    }
    // The base alpha on the first line, the fades (when any) on lines of their own, the close on its own line.
    writer.Begin("alpha");
    writer.Fixed(baseAlpha, 2);
    writer.BreakLine();
    // The time decides for both lines of the fade, and it is judged at the two decimals it would
    // be written with. A time of 0.001 would show as 0.00, so the target is left out with it and
    // both fields read back as 0.
    if (RecordShowsNonZero(alphaFadeTime, 2)) {
        NumberLine(writer, "dest", {alphaFadeTarget}, 2);
        NumberLine(writer, "changeTime1", {alphaFadeTime}, 2);
    }
    if (RecordShowsNonZero(factorFadeTime, 2)) {
        NumberLine(writer, "destLay", {factorFadeTarget}, 2);
        NumberLine(writer, "changeTime1Lay", {factorFadeTime}, 2);
    }
    writer.End();
    // The limit alone decides: an elapsed time without a limit is not written.
    if (RecordShowsPositive(removeLimit, 2)) {
        writer.Begin("timeRemove");
        writer.Fixed(removeLimit, 2);
        writer.Word("");  // two blanks between the limit and the time elapsed
        writer.Fixed(removeElapsed, 2);
        writer.End();
    }
    NumberLine(writer, "outOfScreen", {timeOffScreen}, 1);
    // A record without a walker radius writes 0.0, and reading the line always fills the optional.
    // After a round trip through text an absent radius is therefore a present 0, which
    // RestoreState applies just to objects that have a walker.
    NumberLine(writer, "radius", {walkerRadius.value_or(0.0f)}, 1);
    writer.Begin("shadow");
    writer.Word(drawsShadow ? "1" : "0");
    writer.End();
    if (RecordShowsNonZero(spin, 2)) NumberLine(writer, "rotate", {spin}, 2);
    // The speed factor is compared as text, so a factor of 1.004, which prints as "1.00", counts
    // as the default. The line still appears when a positive speed target is set; the initial
    // target of -1 does not call for it.
    if (Written(animSpeedFactor, 2) != "1.00" || RecordShowsPositive(speedTarget, 2))
        NumberLine(writer, "animMotion", {animSpeedFactor, speedTarget, speedChangeTime, speedHoldTime}, 2);
}

namespace {

// Reads the type first, since it decides how many numbers follow, and then takes them in the order
// Write put them.
void ReadRecordThrow(Object3DRecord& record, ParconCursor& item) {
    using Throw = Object3DRecord::Throw;
    Throw t;
    t.type = item.NextInt(true, 0);
    if (t.type >= kTrajectoryBallistic && t.type <= kTrajectoryLinear) {
        t.start = ReadParconVector(item);
        t.gravity = ReadSavedFinite(item, "throw", 0);
        t.elapsed = ReadSavedFinite(item, "throw", 0);
        if (t.type == kTrajectoryJump) {
            t.apex = ReadSavedFinite(item, "throw", 0);
            t.endOffset = ReadSavedFinite(item, "throw", 0);
        } else {
            t.target = ReadParconVector(item);
            (t.type == kTrajectoryBallistic ? t.angle : t.speed) = ReadSavedFinite(item, "throw", 0);
        }
    } else {
        t.type = 0;  // an unknown kind restores as no throw
    }
    // Stored even when the type was unknown, so throwState can be present with type 0 and its
    // other fields at their initial values.
    record.throwState = t;
}

// Each fxAt list adds one effect, even if it holds no fx list; lists with another key are passed
// over.
void ReadRecordEffects(Object3DRecord& record, ParconCursor& item) {
    while (item.Next()) {
        if (!item.IsList()) continue;
        ParconCursor entry(item.GetList());
        if (!Is(entry.ListName(), "fxAt")) continue;
        Object3DRecord::Effect e;
        while (entry.Next()) {
            if (!entry.IsList()) continue;
            ParconCursor part(entry.GetList());
            const char* partKey = part.ListName();
            if (Is(partKey, "bone")) {
                e.boneName = part.NextString(true, "");
            } else if (Is(partKey, "height")) {
                e.height = ReadSavedFinite(part, "height", 0);
                // A height takes the place of a bone read earlier in the same entry, so that Write
                // would choose the height again.
                e.boneName.clear();
            } else if (Is(partKey, "fx")) {
                // ReadSavedEffect fills the whole record, of which the bone and height are part.
                // Both come from lists beside fx, not inside it, so they are kept aside here and
                // put back after the call.
                const std::string bone = e.boneName;
                const float height = e.height;
                ReadSavedEffect(part.list, &e);
                e.boneName = bone;
                e.height = height;
            }
        }
        record.effects.push_back(std::move(e));
    }
}

// Unlike the effects, the entries are not checked for their key: each list inside layers becomes a
// layer, with an empty name and zero times for whatever it lacks.
void ReadRecordLayers(Object3DRecord& record, ParconCursor& item) {
    while (item.Next()) {
        if (!item.IsList()) continue;
        ParconCursor entry(item.GetList());
        Object3DRecord::Layer layer;
        while (entry.Next()) {
            if (!entry.IsList()) continue;
            ParconCursor part(entry.GetList());
            const char* partKey = part.ListName();
            if (Is(partKey, "name"))
                layer.name = part.NextString(true, "");
            else if (Is(partKey, "timeLife"))
                layer.endTime = ReadSavedFinite(part, "timeLife", 0);
            else if (Is(partKey, "timeAct"))
                layer.elapsed = ReadSavedFinite(part, "timeAct", 0);
        }
        record.layers.push_back(std::move(layer));
    }
}

// The base alpha is a bare value ahead of the nested lists, so it has to be taken before the loop
// moves the cursor on. The fade lists may then come in any order.
void ReadRecordAlpha(Object3DRecord& record, ParconCursor& item) {
    record.baseAlpha = ReadSavedFinite(item, "alpha", 1);
    while (item.Next()) {
        if (!item.IsList()) continue;
        ParconCursor part(item.GetList());
        const char* partKey = part.ListName();
        if (Is(partKey, "dest"))
            record.alphaFadeTarget = ReadSavedFinite(part, "dest", 0);
        else if (Is(partKey, "changeTime1"))
            record.alphaFadeTime = ReadSavedFinite(part, "changeTime1", 0);
        else if (Is(partKey, "destLay"))
            record.factorFadeTarget = ReadSavedFinite(part, "destLay", 0);
        else if (Is(partKey, "changeTime1Lay"))
            record.factorFadeTime = ReadSavedFinite(part, "changeTime1Lay", 0);
    }
}

}  // namespace

// Returns true once a key is taken, whatever its values were. Inside the switch a break means the
// key is not known here and goes on to StateRecord::ReadItem, so a new key needs both its own
// branch and a return of true.
bool Object3DRecord::ReadItem(ParconCursor& item) {
    const char* key = item.ListName();
    if (!key) return false;
    // The keys by their first letter: every game object's record reads most of its lines here, and the
    // records of the classes above pass on here whatever they do not know.
    switch (key[0]) {
    case 'a':
        if (Is(key, "angleUp")) {
            angleUp = ReadSavedNumber(item, "angleUp", 0);
        } else if (Is(key, "angle")) {
            angle = ReadSavedNumber(item, "angle", 90);
        } else if (Is(key, "alpha")) {
            // "anim" is tested before "animMotion" and "angle" shares its start with "angleUp";
            // this works because Is compares whole keys, not beginnings.
            ReadRecordAlpha(*this, item);
        } else if (Is(key, "anim")) {
            Animation a;
            a.name = item.NextString(true, "");
            a.time = ReadSavedFinite(item, "anim", 0);
            a.limit = ReadSavedFinite(item, "anim", 0);
            a.speed = ReadSavedFinite(item, "anim", 0);
            animation = std::move(a);
        } else if (Is(key, "animMotion")) {
            // The fallbacks 1, -1, 1 and 0 equal the fields' initial values, so a value that
            // cannot be read acts like a line that was left out.
            animSpeedFactor = ReadSavedFinite(item, "animMotion", 1);
            speedTarget = ReadSavedFinite(item, "animMotion", -1);
            speedChangeTime = ReadSavedFinite(item, "animMotion", 1);
            speedHoldTime = ReadSavedFinite(item, "animMotion", 0);
        } else {
            break;
        }
        return true;
    case 'd':
        if (!Is(key, "dir")) break;
        facing = ReadSavedDirection(item, "dir", Vector3{0, 0, 1});
        return true;
    case 'f':
        if (!Is(key, "fxAtDyn")) break;
        ReadRecordEffects(*this, item);
        return true;
    case 'i':
        if (!Is(key, "idt2")) break;
        idt2 = item.NextInt(true, 0);
        return true;
    case 'l':
        if (!Is(key, "layers")) break;
        ReadRecordLayers(*this, item);
        return true;
    case 'o':
        if (!Is(key, "outOfScreen")) break;
        timeOffScreen = ReadSavedFinite(item, "outOfScreen", 0);
        return true;
    case 'p':
        if (!Is(key, "pos")) break;
        position = ReadSavedVector(item, "pos", Vector3{});
        return true;
    case 'r':
        if (Is(key, "radius")) {
            walkerRadius = ReadSavedFinite(item, "radius", 0);
        } else if (Is(key, "rotate")) {
            spin = ReadSavedFinite(item, "rotate", 0);
        } else {
            break;
        }
        return true;
    case 's':
        if (Is(key, "scale")) {
            scale = ReadSavedNumber(item, "scale", 1);
        } else if (Is(key, "shadow")) {
            // Any number but 0 becomes 1, so 0.5 turns the shadow on; a missing value counts as 1
            // too.
            drawsShadow = item.NextFloat(true, 1) != 0 ? 1 : 0;
        } else {
            break;
        }
        return true;
    case 't':
        if (Is(key, "timeRemove")) {
            removeLimit = ReadSavedFinite(item, "timeRemove", 0);
            removeElapsed = ReadSavedFinite(item, "timeRemove", 0);
        } else if (Is(key, "throw")) {
            ReadRecordThrow(*this, item);
        } else {
            break;
        }
        return true;
    case 'v':
        if (!Is(key, "vup")) break;
        up = ReadSavedDirection(item, "vup", Vector3{0, 1, 0});
        return true;
    default: break;
    }
    return StateRecord::ReadItem(item);
}

// The two sub-records at the end write themselves straight to the string, so the writer here must
// have closed all its lists by then.
void ToDestroyRecord::Write(std::string& out, int indent) const {
    Object3DRecord::Write(out, indent);
    ParconWriter writer(out, indent);
    writer.Begin("state");
    writer.Int(static_cast<int32_t>(state));
    writer.End();
    // Both life values hang on the maximum: with a maximum that shows as 0.0, hp is not written
    // either, and hpRead stays false on reading.
    if (RecordShowsPositive(maxHp, 1)) NumberLine(writer, "hp", {hp, maxHp}, 1);
    if (!holograms.empty()) {
        writer.Begin("holograms", true);
        for (const HologramState& h : holograms) {
            writer.Begin("hol", true);
            NumberLine(writer, "pos", {h.position.x, h.position.y, h.position.z}, 2);
            NumberLine(writer, "lifeTime", {h.lifeTime}, 2);
            NumberLine(writer, "alpha", {h.alpha}, 2);
            // As in the 3D record, the limit decides about the remove timer and the fade's time
            // about the fade, so the values beside them go unsaved when those show as zero.
            if (RecordShowsPositive(h.removeLimit, 2))
                NumberLine(writer, "timeRemove", {h.removeLimit, h.removeElapsed}, 2);
            if (RecordShowsNonZero(h.fadeTime, 2)) NumberLine(writer, "alphaChange", {h.fadeTarget, h.fadeTime}, 2);
            if (h.fromHiTech != 0) {
                writer.Begin("fromHiTech");
                // The handle is signed but written as unsigned: -1 goes out as the base 36 form of
                // 4294967295. ReadHologram takes it back through ParseSavedId.
                writer.Base36(static_cast<uint32_t>(h.fromHiTech));
                writer.End();
            }
            writer.End();
        }
        writer.End();
    }
    if (delayedDamage) delayedDamage->Write(out, indent, "delayDamage");
    if (onDieItem) onDieItem->Write(out, indent, "onDieItem");
}

namespace {

// Works through the rest of a "hol" list, skipping bare values and unknown keys. Missing lists
// leave the zeros of HologramState, which mean no fade, no remove timer and no hi-tech item.
HologramState ReadHologram(ParconCursor& list) {
    HologramState h;
    while (list.Next()) {
        if (!list.IsList()) continue;
        ParconCursor item(list.GetList());
        const char* key = item.ListName();
        if (Is(key, "pos")) {
            h.position = ReadParconVector(item);
        } else if (Is(key, "lifeTime")) {
            h.lifeTime = ReadSavedFinite(item, "lifeTime", 0);
        } else if (Is(key, "alpha")) {
            h.alpha = ReadSavedFinite(item, "alpha", 0);
        } else if (Is(key, "timeRemove")) {
            h.removeLimit = ReadSavedFinite(item, "timeRemove", 0);
            h.removeElapsed = ReadSavedFinite(item, "timeRemove", 0);
        } else if (Is(key, "alphaChange")) {
            h.fadeTarget = ReadSavedFinite(item, "alphaChange", 0);
            h.fadeTime = ReadSavedFinite(item, "alphaChange", 0);
        } else if (Is(key, "fromHiTech")) {
            h.fromHiTech = ParseSavedId(item.NextString(true, ""));
        }
    }
    return h;
}

}  // namespace

// The item to drop has a definition file of its own, which is added to those of the 3D record.
void ToDestroyRecord::CollectFiles(std::vector<std::string>& files) const {
    Object3DRecord::CollectFiles(files);
    if (onDieItem) onDieItem->CollectFiles(files);
}

// A null key becomes 0 and lands in default, and Object3DRecord::ReadItem then returns false for
// it. First letters shared with the base, such as "scale", "dir" and "outOfScreen", leave the
// switch by break and are read there.
bool ToDestroyRecord::ReadItem(ParconCursor& item) {
    const char* key = item.ListName();
    switch (key ? key[0] : 0) {
    case 's':
        if (!Is(key, "state")) break;
        state = static_cast<uint32_t>(item.NextInt(true, 0));
        return true;
    case 'h':
        if (Is(key, "hp")) {
            // One list gives both numbers: the first read is the life, the second the maximum.
            hp = ReadSavedFinite(item, "hp", 0);
            maxHp = ReadSavedFinite(item, "hp", 0);
            hpRead = true;
        } else if (Is(key, "holograms")) {
            // Only the "hol" lists are holograms.
            while (item.Next()) {
                if (!item.IsList()) continue;
                ParconCursor entry(item.GetList());
                if (Is(entry.ListName(), "hol")) holograms.push_back(ReadHologram(entry));
            }
        } else {
            break;
        }
        return true;
    case 'd':
        if (Is(key, "delayDamage")) {
            DelayedDamage damage;
            damage.Read(item);
            delayedDamage = damage;
            return true;
        }
        break;
    case 'o':
        if (Is(key, "onDieItem")) {
            // Without the items' maker (a program that makes no items) the item is passed over.
            if (std::unique_ptr<SavedItemRef> saved = NewSavedItemRef()) {
                // The key counts as known whether or not an item was read, so it is not passed on
                // to the base.
                saved->ReadList(item);
                onDieItem = std::move(saved);
            }
            return true;
        }
        break;
    default: break;
    }
    return Object3DRecord::ReadItem(item);
}

// The state and the headings are always written; all the rest depends on a state other than 0.
void MovingObjectRecord::Write(std::string& out, int indent) const {
    ToDestroyRecord::Write(out, indent);
    ParconWriter writer(out, indent);
    writer.Begin("movState");
    writer.Base36(static_cast<uint32_t>(moveState));
    writer.End();
    NumberLine(writer, "ang", {heading, targetHeading}, 1);
    // An object at rest ends here, so its speed, stopOnEnd, target and direction are not saved and
    // read back as the record's initial values.
    if (moveState == 0) return;
    NumberLine(writer, "movSpeed", {movingSpeed}, 2);
    // Just the false case is written; without the line the field keeps its initial value.
    if (!stopOnEnd) {
        writer.Begin("stopOnEnd");
        writer.Word("0");
        writer.End();
    }
    // x and z with two decimals, y with one.
    for (const auto& [key, v] : {std::pair{"movDest", target}, std::pair{"movDir", moveDirection}}) {
        // Both keys decay to const char* inside std::pair, which gives the two pairs one type and
        // lets the braced list be looped over.
        writer.Begin(key);
        writer.Fixed(v.x, 2);
        writer.Fixed(v.y, 1);
        writer.Fixed(v.z, 2);
        writer.End();
    }
}

// Keys such as "angle" and "state" share a first letter with keys here; they leave the switch by
// break and are found further down the chain.
bool MovingObjectRecord::ReadItem(ParconCursor& item) {
    const char* key = item.ListName();
    switch (key ? key[0] : 0) {
    case 'm':
        if (Is(key, "movState")) {
            moveState = ParseSavedId(item.NextString(true, ""));
        } else if (Is(key, "movSpeed")) {
            movingSpeed = ReadSavedFinite(item, "movSpeed", 0);
        } else if (Is(key, "movDest")) {
            target = ReadParconVector(item);
        } else if (Is(key, "movDir")) {
            moveDirection = ReadParconVector(item);
        } else {
            break;
        }
        return true;
    case 'a':
        if (!Is(key, "ang")) break;
        heading = ReadSavedFinite(item, "ang", 90);
        targetHeading = ReadSavedFinite(item, "ang", 90);
        return true;
    case 's':
        if (!Is(key, "stopOnEnd")) break;
        // Stored as 0 or 1 whatever number was written, and a missing value counts as 1.
        stopOnEnd = item.NextInt(true, 1) != 0 ? 1 : 0;
        return true;
    default: break;
    }
    return ToDestroyRecord::ReadItem(item);
}
