/*
 * Runs several effects as one, passing time, movement and drawing on to them. A group makes its
 * sub-effects while loading and clones them with itself; an orbit keeps just a file name and makes
 * its copies in Start. From then on Advance counts timeLeft down and calls Update, which advances
 * the parts. Both classes make sub-effects through MakeSubEffect under a NestingLevel, whose two
 * counters are shared by the whole file, so a chain that mixes groups and orbits meets the same
 * limits.
 */
#include "effects/FxGroup.h"

#include <cmath>
#include <cstring>
#include <string>

#include "effects/FxList.h"
#include "effects/SpriteTrail.h"
#include "foundation/Angles.h"
#include "foundation/FrameClock.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"

namespace {

// How deep groups and orbits may hold one another, and how many sub-effects one outermost effect may make
// in all: a file that holds itself stops at the depth, one that holds itself many times at the count.
constexpr int kMaxNesting = 8;
constexpr int kMaxSubEffectsMade = 1024;
int nesting = 0;
int subEffectsMade = 0;  // since the outermost level began

// Counts one level of making sub-effects while it lives; Allowed is false past the limit.
class NestingLevel {
public:
    // The count of made sub-effects starts again at the outermost level alone, so everything made
    // beneath it shares one budget. With eight levels alive a ninth is refused.
    explicit NestingLevel(const char* fileName) : allowed(nesting < kMaxNesting) {
        if (nesting == 0) subEffectsMade = 0;
        if (allowed)
            ++nesting;
        else if (appLog && FirstReport(std::string("effect nesting:") + (fileName ? fileName : "")))
            appLog->Printf("%s: effects nested deeper than %d, the inner ones are left out\n", fileName, kMaxNesting);
    }
    ~NestingLevel() {
        // A refused level did not raise the count, so it must not lower it.
        if (allowed) --nesting;
    }
    // A copy would lower the count a second time when destroyed.
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    bool Allowed() const { return allowed; }

private:
    bool allowed;
};

// The sub-effect of the name, made and loaded without joining any list; null when the name makes none or
// the outermost effect has made all it may.
std::unique_ptr<Fx> MakeSubEffect(const std::string& name) {
    // Attempts are counted, not successes: a name that makes nothing uses up one of the budget
    // too.
    if (subEffectsMade >= kMaxSubEffectsMade) return nullptr;
    ++subEffectsMade;
    FxList maker;
    return std::unique_ptr<Fx>(maker.CreateFx(name.c_str(), false));
}

// Moves value one step of the swing between the bounds a (start) and b (end), turning at either bound.
void Swing(float* value, int32_t* sign, float start, float end, bool falling, float speed, float dt) {
    const float lo = falling ? end : start, hi = falling ? start : end;
    // The bound is tested before the step, so the value can lie past it until the next call.
    // Between 2 and 5 with steps of 1, 4.5 goes to 5.5; the next call turns the sign, pulls the
    // value back to 5 and leaves it at 4.
    if (*value > hi || *value < lo) {
        *sign = -*sign;
        *value = std::fmin(std::fmax(*value, lo), hi);
    }
    *value += static_cast<float>(*sign) * dt * speed;
}

}  // namespace

// The sub-effects are cloned in turn, so the copy shares none with its prototype. The copy's
// running stays 0 until Start.
FxGroup* FxGroup::Clone() const {
    auto* copy = new FxGroup;
    copy->CopyFx(*this);
    copy->timeLeft = timeLeft;
    for (const auto& sub : subEffects) copy->subEffects.emplace_back(sub->Clone());
    return copy;
}

void FxGroup::Load(const char* fileName) {
    SetName(fileName);
    // Lives until the file is read, so that groups loaded from within the callback count as one
    // level deeper.
    NestingLevel level(fileName);
    ReadEffectFile(fileName, nullptr, nullptr, [&](const char* key, ParconCursor& values) {
        if (std::strcmp(key, "lifeTime") == 0) {
            timeLeft = ReadFinite(values);
        } else if (std::strcmp(key, "Fx") == 0) {
            const std::string sub = values.NextString(true, "");
            // Past the depth limit the sub-effects are left out, but the remaining keys are still
            // read.
            if (!level.Allowed()) return;
            if (std::unique_ptr<Fx> made = MakeSubEffect(sub)) subEffects.push_back(std::move(made));
        }
    });
}

void FxGroup::Update() {
    // The results are ignored: a sub-effect that ends early stays in the list and is called on
    // until the group's own time is up.
    for (const auto& sub : subEffects) sub->Advance();
}

void FxGroup::Render(int pass, uint32_t tint) {
    for (const auto& sub : subEffects) sub->Render(pass, tint);
}

bool FxGroup::Advance() {
    // Tested before the time is taken off, so the step that uses up the life still runs. With 0.03
    // s left and frames of 0.02 s, two calls return true and the third returns false.
    if (timeLeft >= 0) {
        timeLeft -= static_cast<float>(frameClock.actFrameTime);
        Update();
        return true;
    }
    if (subEffects.empty()) running = 0;
    return false;
}

void FxGroup::SetPosition(const Vector3& p) {
    position = p;
    for (const auto& sub : subEffects) sub->SetPosition(p);
}

void FxGroup::SetDirection(const Vector3& d) {
    for (const auto& sub : subEffects) sub->SetDirection(d);
}

// Start comes first and the elapsed time is then taken from the life. The sub-effects themselves
// begin anew.
bool FxGroup::Resume(const SavedEffectRecord& record, Location* where) {
    Start(record.position, record.direction, where);
    timeLeft -= record.time;
    return true;
}

void FxGroup::Start(const Vector3& p, const Vector3& d, Location* where) {
    SetLocation(where);
    running = 1;
    position = p;  // where it is saved and sorted from, until it is moved
    // The orbits among the sub-effects make their copies now: they count toward the same bound.
    NestingLevel level(Name().c_str());
    for (const auto& sub : subEffects) {
        sub->Start(p, d, where);
        // The group owns its sub-effects through unique_ptr, so they must not delete themselves.
        sub->SetAutoDelete(false);
    }
}

// The orbiting copies are not cloned; Start makes them from subEffectName.
FxStech* FxStech::Clone() const {
    auto* copy = new FxStech;
    copy->CopyFx(*this);
    copy->timeLeft = timeLeft;
    copy->quantity = quantity;
    copy->subEffectName = subEffectName;
    copy->rotateSpeed = rotateSpeed;
    copy->startRadius = startRadius;
    copy->endRadius = endRadius;
    copy->radius = radius;
    copy->radiusSpeed = radiusSpeed;
    copy->radiusSign = radiusSign;
    copy->startHeight = startHeight;
    copy->endHeight = endHeight;
    copy->height = height;
    copy->heightSpeed = heightSpeed;
    copy->heightSign = heightSign;
    copy->heightFalling = endHeight < startHeight;
    copy->radiusFalling = endRadius < startRadius;
    copy->angleStep = angleStep;
    copy->sound.CopyFrom(sound);
    // Needed although timeLeft is copied: a "lifeTime" after "immortal" in the file overwrites the
    // long life in the prototype, and this restores it in the clone.
    if (immortal) copy->MakeImmortal();
    return copy;
}

void FxStech::Load(const char* fileName) {
    SetName(fileName);
    ReadEffectFile(fileName, &sound, nullptr, [&](const char* key, ParconCursor& values) {
        struct Number {
            const char* key;
            float* field;
        };
        const Number numbers[] = {{"lifeTime", &timeLeft},       {"rotateSpeed", &rotateSpeed},
                                  {"startRadius", &startRadius}, {"endRadius", &endRadius},
                                  {"radiusSpeed", &radiusSpeed}, {"startHeight", &startHeight},
                                  {"endHeight", &endHeight},     {"heightSpeed", &heightSpeed}};
        bool done = false;
        for (const Number& number : numbers)
            if (std::strcmp(key, number.key) == 0) {
                // Kept within a range where the orbit's points stay numbers.
                *number.field = std::fmin(std::fmax(ReadFinite(values), -1e6f), 1e6f);
                done = true;
            }
        if (done) return;
        if (std::strcmp(key, "Fx") == 0) {
            subEffectName = values.NextString(true, "");
        } else if (std::strcmp(key, "quantity") == 0) {
            quantity = values.NextInt(true, 0);
        } else if (std::strcmp(key, "moveWithModel") == 0) {
            moveWithModel = values.NextInt(true, 0) != 0;
        } else if (std::strcmp(key, "immortal") == 0) {
            MakeImmortal();
        }
    });
    if (quantity >= 1 && quantity <= 360) {
        // Whole-number division keeps the step in whole degrees and at least 1; a quantity of 8
        // gives 45.
        angleStep = static_cast<float>(360 / quantity);
    } else {
        // A step of 0 stands for an orbit without copies. Start tests for it, because its loop
        // over the angles would not end.
        angleStep = 0;
        if (appLog)
            appLog->Printf("%s: quantity %d is not from 1 to 360, the orbit has no copies\n", fileName, quantity);
    }
}

void FxStech::Start(const Vector3& p, const Vector3& /*d*/, Location* where) {
    SetLocation(where);
    radius = startRadius;
    running = 1;
    height = startHeight;
    heightFalling = endHeight < startHeight;
    radiusFalling = endRadius < startRadius;
    position = p;
    // Destroys the copies of an earlier run, so an orbit can be started again.
    copies.clear();
    NestingLevel level(Name().c_str());
    if (angleStep >= 1 && level.Allowed()) {
        for (float angle = 0; angle < 360; angle = std::floor(angle + angleStep)) {
            const float a = angle * 3.14159265f / 180.0f;
            Copy copy;
            copy.effect = MakeSubEffect(subEffectName);
            // A copy that could not be made leaves a gap; the others keep their bearings.
            if (!copy.effect) continue;
            copy.outward = {std::cos(a), 0, std::sin(a)};
            copy.point = copy.previousPoint = p + copy.outward * radius;
            copies.push_back(std::move(copy));
        }
        // Starting a copy may make further sub-effects, so this orbit's own copies are all made
        // first and take their share of the budget ahead of those.
        for (Copy& copy : copies) {
            copy.effect->Start(copy.point, copy.direction, where);
            copy.effect->SetAutoDelete(false);
        }
    }
    sound.Start(p);
}

void FxStech::Update() {
    const float dt = static_cast<float>(frameClock.actFrameTime);
    Swing(&radius, &radiusSign, startRadius, endRadius, radiusFalling != 0, radiusSpeed, dt);
    Swing(&height, &heightSign, startHeight, endHeight, heightFalling != 0, heightSpeed, dt);
    for (size_t i = 0; i < copies.size(); ++i) {
        Copy& copy = copies[i];
        // Copies at even places turn one way and those at odd places the other.
        const float turn = (i % 2 == 0 ? 1.0f : -1.0f) * rotateSpeed * dt;
        // The copy goes on the current circle at its turned bearing; kept as a unit way, the bearing
        // survives a radius of 0.
        copy.outward = RotateAroundY(copy.outward, turn, {0, 0, 0});
        // The swing's height is left out of this point and added just for the effect's position
        // below, so rising and sinking do not tilt the direction of flight.
        const Vector3 next = position + copy.outward * radius;
        copy.previousPoint = copy.point;
        const Vector3 moved = next - copy.previousPoint;
        const float length = moved.Length();
        // A copy that did not move keeps its direction.
        if (length > 0 && std::isfinite(length)) copy.direction = moved * (1.0f / length);
        copy.point = next;
        copy.effect->SetPosition({next.x, position.y + height, next.z});
        copy.effect->SetDirection(copy.direction);
        copy.effect->Advance();
    }
}

void FxStech::Render(int pass, uint32_t tint) {
    for (Copy& copy : copies) copy.effect->Render(pass, tint);
}

bool FxStech::Advance() {
    if (timeLeft < 0) {
        running = 0;
        return false;
    }
    timeLeft -= static_cast<float>(frameClock.actFrameTime);
    Update();
    // The last step still moves the copies and returns true; the call after it ends the orbit.
    if (timeLeft <= 0) sound.PlayEnd(GetPosition());
    return true;
}

// Holds until the next Update, which gives each copy its direction of flight again.
void FxStech::SetDirection(const Vector3& d) {
    for (Copy& copy : copies) copy.effect->SetDirection(d);
}

void FxStech::MoveTo(const Vector3& p) {
    MoveBy(p - position);
    // Adding the offset can miss p by a rounding error, so p is stored as given.
    position = p;
    sound.Update(position);
}

void FxStech::MoveBy(const Vector3& offset) {
    // One test of the sum covers all three parts, since an infinity or a NaN in any of them makes
    // it non-finite.
    if (!std::isfinite(offset.x + offset.y + offset.z)) return;
    position = position + offset;
    for (Copy& copy : copies) {
        copy.effect->MoveBy(offset);
        // Shifted along with the centre so that the next Update does not take the owner's movement
        // for the copy's own flight.
        copy.point = copy.point + offset;
    }
}

bool FxStech::Resume(const SavedEffectRecord& record, Location* where) {
    Start(record.position, record.direction, where);
    timeLeft -= record.time;
    sound.Start(position);
    return true;
}

void FxStech::MakeImmortal() {
    timeLeft = 1e9f;
    // The flag lets Clone repeat this for the copy.
    immortal = 1;
}

bool FxStech::Finish() {
    for (Copy& copy : copies) copy.effect->Finish();
    return true;
}
