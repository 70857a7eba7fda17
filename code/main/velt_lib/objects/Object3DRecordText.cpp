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

void Line(std::string& out, int indent, const char* key) { AppendKeyOpen(out, indent, key); }

void Numbers(std::string& out, std::initializer_list<float> values, int decimals) {
    for (float v : values) {
        out += ' ';
        AppendParconFixed(out, v, decimals);
    }
}

void NumberLine(std::string& out, int indent, const char* key, std::initializer_list<float> values, int decimals) {
    Line(out, indent, key);
    Numbers(out, values, decimals);
    out += ")\n";
}

void TextLine(std::string& out, int indent, const char* key, const std::string& text) {
    Line(out, indent, key);
    out += ' ';
    AppendParconText(out, text.c_str());
    out += ")\n";
}

[[gnu::always_inline]] inline bool Is(const char* key, const char* name) { return IsRecordKey(key, name); }

// The value as the text writes it.
std::string Written(float value, int decimals) {
    std::string text;
    AppendParconFixed(text, value, decimals);
    return text;
}

}  // namespace

void WriteEffectState(std::string& out, int indent, const char* key, const SavedEffectRecord& e) {
    if (e.fileName.empty()) return;
    Line(out, indent, key);
    out += '\n';
    Line(out, indent + 1, "adr ");
    AppendParconBase36(out, e.serial);
    out += ")\n";
    TextLine(out, indent + 1, "fileName", e.fileName);
    NumberLine(out, indent + 1, "pos", {e.position.x, e.position.y, e.position.z}, 3);
    NumberLine(out, indent + 1, "dir", {e.direction.x, e.direction.y, e.direction.z}, 3);
    NumberLine(out, indent + 1, "time", {e.time}, 4);
    AppendIndent(out, indent);
    out += ")\n";
}

void Object3DRecord::Write(std::string& out, int indent) const {
    StateRecord::Write(out, indent);
    NumberLine(out, indent, "angleUp", {angleUp}, 3);
    NumberLine(out, indent, "angle", {angle}, 3);
    NumberLine(out, indent, "scale", {scale}, 3);
    NumberLine(out, indent, "vup", {up.x, up.y, up.z}, 3);
    NumberLine(out, indent, "pos", {position.x, position.y, position.z}, 3);
    NumberLine(out, indent, "dir", {facing.x, facing.y, facing.z}, 3);
    if (animation && !animation->name.empty()) {
        Line(out, indent, "anim");
        out += ' ';
        AppendParconText(out, animation->name.c_str());
        Numbers(out, {animation->time}, 3);
        Numbers(out, {animation->limit}, 1);
        Numbers(out, {animation->speed}, 2);
        out += ")\n";
    }
    Line(out, indent, "idt2 ");
    AppendParconInt(out, idt2);
    out += ")\n";
    if (throwState && throwState->type >= kTrajectoryBallistic && throwState->type <= kTrajectoryLinear) {
        const Throw& t = *throwState;
        Line(out, indent, "throw ");
        AppendParconInt(out, t.type);
        Numbers(out, {t.start.x, t.start.y, t.start.z, t.gravity}, 3);
        Numbers(out, {t.elapsed}, 4);
        if (t.type == kTrajectoryJump)
            Numbers(out, {t.apex, t.endOffset}, 3);
        else
            Numbers(out, {t.target.x, t.target.y, t.target.z, t.type == kTrajectoryBallistic ? t.angle : t.speed}, 3);
        out += ")\n";
    }
    if (!effects.empty()) {
        Line(out, indent, "fxAtDyn\n");
        for (const Effect& e : effects) {
            Line(out, indent + 1, "fxAt\n");
            if (!e.boneName.empty())
                TextLine(out, indent + 2, "bone", e.boneName);
            else
                NumberLine(out, indent + 2, "height", {e.height}, 3);
            WriteEffectState(out, indent + 2, "fx", e);
            AppendIndent(out, indent + 1);
            out += ")\n";
        }
        AppendIndent(out, indent);
        out += ")\n";
    }
    if (!layers.empty()) {
        Line(out, indent, "layers\n");
        for (const Layer& layer : layers) {
            Line(out, indent + 1, "lay\n");
            AppendIndent(out, indent + 1);
            TextLine(out, 1, "name", layer.name);
            AppendIndent(out, indent + 1);
            NumberLine(out, 1, "timeLife", {layer.endTime}, 3);
            AppendIndent(out, indent + 1);
            NumberLine(out, 1, "timeAct", {layer.elapsed}, 3);
            AppendIndent(out, indent + 1);
            out += ")\n";
        }
        AppendIndent(out, indent);
        out += ")\n";
    }
    Line(out, indent, "alpha");
    Numbers(out, {baseAlpha}, 2);
    out += '\n';
    if (RecordShowsNonZero(alphaFadeTime, 2)) {
        NumberLine(out, indent + 1, "dest", {alphaFadeTarget}, 2);
        NumberLine(out, indent + 1, "changeTime1", {alphaFadeTime}, 2);
    }
    if (RecordShowsNonZero(factorFadeTime, 2)) {
        NumberLine(out, indent + 1, "destLay", {factorFadeTarget}, 2);
        NumberLine(out, indent + 1, "changeTime1Lay", {factorFadeTime}, 2);
    }
    AppendIndent(out, indent);
    out += ")\n";
    if (RecordShowsPositive(removeLimit, 2)) {
        Line(out, indent, "timeRemove");
        Numbers(out, {removeLimit}, 2);
        out += ' ';  // two blanks between the limit and the time elapsed
        Numbers(out, {removeElapsed}, 2);
        out += ")\n";
    }
    NumberLine(out, indent, "outOfScreen", {timeOffScreen}, 1);
    NumberLine(out, indent, "radius", {walkerRadius.value_or(0.0f)}, 1);
    Line(out, indent, drawsShadow ? "shadow 1)\n" : "shadow 0)\n");
    if (RecordShowsNonZero(spin, 2)) NumberLine(out, indent, "rotate", {spin}, 2);
    if (Written(animSpeedFactor, 2) != "1.00" || RecordShowsPositive(speedTarget, 2))
        NumberLine(out, indent, "animMotion", {animSpeedFactor, speedTarget, speedChangeTime, speedHoldTime}, 2);
}

namespace {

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
    record.throwState = t;
}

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
                e.boneName.clear();
            } else if (Is(partKey, "fx")) {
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
            ReadRecordAlpha(*this, item);
        } else if (Is(key, "anim")) {
            Animation a;
            a.name = item.NextString(true, "");
            a.time = ReadSavedFinite(item, "anim", 0);
            a.limit = ReadSavedFinite(item, "anim", 0);
            a.speed = ReadSavedFinite(item, "anim", 0);
            animation = std::move(a);
        } else if (Is(key, "animMotion")) {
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

void ToDestroyRecord::Write(std::string& out, int indent) const {
    Object3DRecord::Write(out, indent);
    Line(out, indent, "state ");
    AppendParconInt(out, static_cast<int32_t>(state));
    out += ")\n";
    if (RecordShowsPositive(maxHp, 1)) NumberLine(out, indent, "hp", {hp, maxHp}, 1);
    if (!holograms.empty()) {
        Line(out, indent, "holograms\n");
        // Each entry's lines stand one blank inside its opening, at the entry's indent.
        const int inner = indent + 2;
        for (const HologramState& h : holograms) {
            Line(out, indent + 1, "hol\n");
            NumberLine(out, inner, "pos", {h.position.x, h.position.y, h.position.z}, 2);
            NumberLine(out, inner, "lifeTime", {h.lifeTime}, 2);
            NumberLine(out, inner, "alpha", {h.alpha}, 2);
            if (RecordShowsPositive(h.removeLimit, 2))
                NumberLine(out, inner, "timeRemove", {h.removeLimit, h.removeElapsed}, 2);
            if (RecordShowsNonZero(h.fadeTime, 2)) NumberLine(out, inner, "alphaChange", {h.fadeTarget, h.fadeTime}, 2);
            if (h.fromHiTech != 0) {
                Line(out, inner, "fromHiTech ");
                AppendSavedId(out, h.fromHiTech);
                out += ")\n";
            }
            AppendIndent(out, indent + 1);
            out += ")\n";
        }
        AppendIndent(out, indent);
        out += ")\n";
    }
    if (delayedDamage) delayedDamage->Write(out, indent, "delayDamage");
    if (onDieItem) onDieItem->Write(out, indent, "onDieItem");
}

namespace {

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

void ToDestroyRecord::CollectFiles(std::vector<std::string>& files) const {
    Object3DRecord::CollectFiles(files);
    if (onDieItem) onDieItem->CollectFiles(files);
}

bool ToDestroyRecord::ReadItem(ParconCursor& item) {
    const char* key = item.ListName();
    switch (key ? key[0] : 0) {
    case 's':
        if (!Is(key, "state")) break;
        state = static_cast<uint32_t>(item.NextInt(true, 0));
        return true;
    case 'h':
        if (Is(key, "hp")) {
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

void MovingObjectRecord::Write(std::string& out, int indent) const {
    ToDestroyRecord::Write(out, indent);
    Line(out, indent, "movState ");
    AppendSavedId(out, moveState);
    out += ")\n";
    NumberLine(out, indent, "ang", {heading, targetHeading}, 1);
    if (moveState == 0) return;
    NumberLine(out, indent, "movSpeed", {movingSpeed}, 2);
    if (!stopOnEnd) Line(out, indent, "stopOnEnd 0)\n");
    // x and z with two decimals, y with one.
    for (const auto& [key, v] : {std::pair{"movDest", target}, std::pair{"movDir", moveDirection}}) {
        Line(out, indent, key);
        Numbers(out, {v.x}, 2);
        Numbers(out, {v.y}, 1);
        Numbers(out, {v.z}, 2);
        out += ")\n";
    }
}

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
        stopOnEnd = item.NextInt(true, 1) != 0 ? 1 : 0;
        return true;
    default: break;
    }
    return ToDestroyRecord::ReadItem(item);
}
