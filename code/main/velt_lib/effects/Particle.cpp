/*
 * Runs particle effects: a ParticleSystem holds position, timers and texture and drives a chain of
 * ParticleGenerators, each with key tracks and a fixed ring of particles. CreateParticleSystem
 * loads the chain from a text file. UpdateParticleSystems then steps the registry and the bone
 * emitters each frame: a step ages and moves live particles before it spawns new ones.
 * FillParticleSystemBuffers, when used, builds camera-facing quads after the step, and Render
 * draws them or computes them on the spot. The registry owns its systems and deletes finished
 * ones, so other code should keep ids, not pointers.
 */
#include "effects/Particle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/NamedRows.h"
#include "device_api/RenderDevice.h"
#include "foundation/DataFile.h"
#include "foundation/Exception.h"
#include "foundation/FrameClock.h"
#include "foundation/Local.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Random.h"
#include "foundation/Tokenizer.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "graphics/ScreenTiles.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "objects/ObjectEffects.h"

namespace {

// Laid out as RenderOne takes it apart: bit 31 turns blending on, bits 20 to 23 hold the source
// factor, bits 16 to 19 the destination factor and bit 1 picks the cull mode. The sum is
// 0x80520002.
constexpr uint32_t kDefaultStateWord = 0x80000002u | (5u << 20) | (2u << 16);  // source alpha, one
constexpr float kPiFloat = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// A draw of 0 gives a and 32767 gives b; b may be the smaller of the two.
float RandomRange(float a, float b) { return a + static_cast<float>(Rand()) * (b - a) / 32767.0f; }

Vector3 Normalised(const Vector3& v) {
    const float length = v.Length();
    // Written as a negated test so that a length that is not a number also gives the zero vector,
    // which Spawn checks for.
    if (!(length > 1e-12f)) return {0, 0, 0};
    return {v.x / length, v.y / length, v.z / length};
}

// A number at the start of a token: hex ("0x" optional) or decimal as asked; 0 when it does not convert.
uint32_t HexValue(const char* token) {
    const char* p = token;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
    return static_cast<uint32_t>(std::strtoul(p, nullptr, 16));
}

// Numbers beyond what any effect uses are cut to +-1e7, so no particle's motion can overflow.
float FloatValue(const char* token) {
    const double v = TextToDouble(token);
    return std::isfinite(v) ? static_cast<float>(std::clamp(v, -1e7, 1e7)) : 0.0f;
}

// The values of a key line: each behind one skipped separator token.
struct LineValues {
    // Becomes null when the line runs out and stays so, after which each call gives an empty
    // token.
    const char* rest;
    char token[256];
    // The next value's token; empty when the line has none.
    const char* Next() {
        char skipped[256];
        // Emptied first, so a missing value does not repeat the one before. The buffer is shared
        // by all calls: convert a token before asking for the next.
        token[0] = 0;
        if (rest) rest = NextToken(skipped, rest);
        if (rest) rest = NextToken(token, rest);
        return token;
    }
};

// Tracks ending at 0, 500 and 1200 ms give 1200. When all are empty or end at 0 the answer is
// 1000, so the result is always positive.
int32_t LargestLastTime(const KeyTrack& a, const KeyTrack& b, const KeyTrack& c) {
    int32_t t = 0;
    for (const KeyTrack* track : {&a, &b, &c})
        if (track->count > 0) t = std::max(t, track->LastTime());
    return t > 0 ? t : 1000;
}

// Run once a generator's lines are all read, because both times come from its finished tracks. The
// emission tracks set the period that Spawn repeats; the particle tracks set the age at which
// StepOne removes a particle.
void EndGenerator(ParticleGenerator* g, bool blendSet) {
    if (!blendSet) g->stateWord = kDefaultStateWord;
    g->periodMs = LargestLastTime(g->flow, g->angle, g->initvel);
    g->lifeMs = LargestLastTime(g->alpha, g->color, g->radius);
}

[[noreturn]] void FatalCantOpen(const char* fileName) {
    // The localised text is a format for one name: only its first "%s" is filled, so a translation cannot
    // make the formatting read arguments that are not there.
    const char* format = localTable.Get("err.CantOpenFile", true);
    // A game whose texts lack it still says what went wrong, never the bare key.
    std::string text = format ? format : "The file %s cannot be opened.";
    std::string name = fileName ? fileName : "";
    if (name.size() > 260) name.resize(260);
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, name);
    // Passed as an argument and not as the format, so a percent sign in the file name or the text
    // is printed as it stands.
    Fatal("%s", text.c_str());
}

// The low 8 bits of the truncated value; out-of-range values (opacities from scripts) wrap, never trap.
uint8_t Byte(float v) {
    if (!std::isfinite(v)) return 0;
    // 300.7 gives 44 and -1 gives 255. The clamp keeps the value within what the 64-bit cast can
    // hold.
    return static_cast<uint8_t>(static_cast<int64_t>(std::clamp(v, -1e18f, 1e18f)));
}

uint32_t ScaleColour(uint32_t colour, const float rgb[3]) {
    auto scale = [](uint32_t c, float f) { return static_cast<uint32_t>(Byte(static_cast<float>(c) * f)); };
    return (colour & 0xFF000000u) | scale((colour >> 16) & 0xFF, rgb[0]) << 16 |
           scale((colour >> 8) & 0xFF, rgb[1]) << 8 | scale(colour & 0xFF, rgb[2]);
}

}  // namespace

// ---- KeyTrack ----

bool KeyTrack::SetKey(int32_t time, const float value[3]) {
    // Finds the place that keeps times ascending and unique, which the search in Evaluate depends
    // on. With keys at 0 and 500, a key at 200 goes to index 1 and 500 moves up.
    int i = 0;
    while (i < count && keys[i].time < time) ++i;
    if (i < count && keys[i].time == time) {
        std::copy(value, value + 3, keys[i].value);
        return true;
    }
    // Checked after the equal-time case, so a full track still lets an existing key be changed.
    if (count >= kMaxKeys) {
        appLog->Printf("particles: a track holds at most %d keys, the key at %d ms is dropped\n", kMaxKeys, time);
        return false;
    }
    // Shifts from the end downwards; going upwards would overwrite keys not yet moved.
    for (int j = count; j > i; --j) keys[j] = keys[j - 1];
    keys[i].time = time;
    std::copy(value, value + 3, keys[i].value);
    ++count;
    return true;
}

void KeyTrack::Evaluate(int32_t time, float out[3]) const {
    // An empty track reads as zeros: without flow nothing is emitted, and without radius a
    // particle is removed at its first step.
    if (count == 0) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    // Outside the keyed span the nearest end key holds, so a track with one key is constant.
    const Key* k = nullptr;
    if (time <= keys[0].time)
        k = &keys[0];
    else if (time >= keys[count - 1].time)
        k = &keys[count - 1];
    if (k) {
        std::copy(k->value, k->value + 3, out);
        return;
    }
    // The first key later than time; keys[0] is at or before it.
    int lo = 0, hi = count - 1;
    // Throughout the loop keys[lo] is at or before time and keys[hi] is after it. It ends with the
    // two as neighbours, so the divisor below is never zero.
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (keys[mid].time <= time)
            lo = mid;
        else
            hi = mid;
    }
    if (keys[lo].time == time) {
        std::copy(keys[lo].value, keys[lo].value + 3, out);
        return;
    }
    const Key& a = keys[lo];
    const Key& b = keys[hi];
    // Differences in 64 bits: keys may stand at the ends of the int range.
    const float f = static_cast<float>(static_cast<int64_t>(time) - a.time) /
                    static_cast<float>(static_cast<int64_t>(b.time) - a.time);
    // With 10 at 0 ms and 30 at 100 ms, time 25 gives f = 0.25 and a value of 15.
    for (int c = 0; c < 3; ++c) out[c] = a.value[c] + (b.value[c] - a.value[c]) * f;
}

// ---- ParticleGenerator: file, copies, settings ----

int32_t BlendFactorOfGl(uint32_t glValue) {
    // GL counts from 0 and then jumps to 0x300, while the state word needs the device's small
    // factors: 0x302, source alpha, becomes 5. Values 2 to 15 are no GL case here and pass through
    // unchanged.
    switch (glValue) {
    case 0: return 1;
    case 1: return 2;
    case 0x300: return 3;
    case 0x301: return 4;
    case 0x302: return 5;
    case 0x303: return 6;
    case 0x304: return 7;
    case 0x305: return 8;
    case 0x306: return 9;
    case 0x307: return 10;
    case 0x308: return 11;
    default: break;
    }
    // Only 4 bits hold a factor: anything else that does not fit is taken as "one".
    return glValue <= 15 ? static_cast<int32_t>(glValue) : 2;
}

// The ring is allocated at full size once and does not grow, so each generator of a chain costs
// the same however few particles it shows.
ParticleGenerator::ParticleGenerator() : particles(new ParticleRecord[kRingSize]) {}

ParticleGenerator::~ParticleGenerator() {
    // Unlink iteratively so a long chain cannot exhaust the stack.
    std::unique_ptr<ParticleGenerator> rest = std::move(next);
    while (rest) rest = std::move(rest->next);
}

// Drops the chained generators and resets the tracks and motion settings. The ring, its counters
// and the clocks are left for ResetAll, and the block for quads is given up, so Load must allocate
// it afterwards.
void ParticleGenerator::Clear() {
    std::unique_ptr<ParticleGenerator> rest = std::move(next);
    while (rest) rest = std::move(rest->next);
    quadBuffer.reset();
    quadCount = 0;
    for (KeyTrack* t : {&alpha, &color, &radius, &flow, &angle, &initvel}) t->Clear();
    accel = {};
    hasAccel = 0;
    emitting = 0;
    opacity = 1.0f;
    enabled = 1;
    gravity = 0;
    // So low that it acts as no floor until SetFloorAll gives one.
    floorY = -1e7f;
    freezeAtFloor = 0;
    bounce = 0;
}

void ParticleGenerator::Load(const char* fileName, bool allocateQuadBuffers) {
    Clear();
    if (allocateQuadBuffers) quadBuffer.reset(new ParticleQuad[kRingSize]);
    DataFile file;
    file.Open(fileName ? fileName : "", 'r');
    // This call does not return, so a caller that can live without the file has to test for it
    // first, as CreateObjectEmitter does.
    if (file.GetError() != kStreamOk) FatalCantOpen(fileName);

    // The keywords of the key tracks; kind 0 is one float, 1 alpha, 2 colour, 3 two floats.
    struct TrackKeyword {
        const char* name;
        // A pointer to member, so one table row serves whichever generator is being filled.
        KeyTrack ParticleGenerator::*track;
        int kind;
    };
    static constexpr TrackKeyword kTrackKeywords[] = {
        {"alpha", &ParticleGenerator::alpha, 1},   {"color", &ParticleGenerator::color, 2},
        {"radius", &ParticleGenerator::radius, 0}, {"flow", &ParticleGenerator::flow, 0},
        {"angle", &ParticleGenerator::angle, 3},   {"initvel", &ParticleGenerator::initvel, 3},
    };
    ParticleGenerator* current = this;  // lines before the first "generator" act on the first one
    bool seenGenerator = false, blendSet = false;
    char line[1024];
    while (file.ReadLine(line, sizeof line)) {
        char keyword[256];
        const char* rest = NextToken(keyword, line);
        if (!rest || keyword[0] == 0 || keyword[0] == '#') continue;
        LineValues values{rest, {}};
        if (std::strcmp(keyword, "generator") == 0) {
            // The first "generator" line names this object itself; only later ones append to the
            // chain.
            if (!seenGenerator) {
                seenGenerator = true;
                continue;
            }
            // Closes the previous generator before current moves on, while blendSet still speaks
            // for it.
            EndGenerator(current, blendSet);
            blendSet = false;
            // A "generator" line with nothing after it only ends the previous one, so no empty
            // generator is appended. The null tells the code after the loop that EndGenerator has
            // already run.
            if (file.Tell() >= file.Size()) {
                current = nullptr;  // ended already
                break;
            }
            current->next.reset(new ParticleGenerator);
            current = current->next.get();
            if (allocateQuadBuffers) current->quadBuffer.reset(new ParticleQuad[kRingSize]);
            continue;
        }
        if (std::strcmp(keyword, "genblend") == 0) {
            // The two factors are read in separate statements to fix their order. The values 302
            // and 1 give 5 and 2, the same word as the default.
            const uint32_t source = static_cast<uint32_t>(BlendFactorOfGl(HexValue(values.Next())));
            const uint32_t destination = static_cast<uint32_t>(BlendFactorOfGl(HexValue(values.Next())));
            current->stateWord = 0x80000002u | source << 20 | destination << 16;
            blendSet = true;
            continue;
        }
        if (std::strcmp(keyword, "genaccel") == 0) {
            const float a = FloatValue(values.Next());
            const float b = FloatValue(values.Next());
            const float c = FloatValue(values.Next());
            // The second and third numbers change places: 1, 2, 3 in the file becomes x 1, y 3, z
            // 2, where y is the axis that gravity and the floor act on.
            current->accel = {a, c, b};
            current->hasAccel = 1;
            continue;
        }
        const TrackKeyword* row = FindNamedRow(kTrackKeywords, keyword);
        if (!row) continue;
        KeyTrack* track = &(current->*row->track);
        const int kind = row->kind;
        const int32_t time = TextToInt(values.Next());
        values.Next();  // flags, unused
        float v[3] = {0, 0, 0};
        if (kind == 1) {
            const auto a = static_cast<uint32_t>(TextToInt(values.Next()));
            // Stored twice: value[0] is the alpha in use and value[1] keeps the file's number,
            // from which ScaleAlpha starts afresh.
            v[0] = v[1] = static_cast<float>(a);
        } else if (kind == 2) {
            // One hexadecimal number holds all three channels: FF8000 gives 255, 128 and 0.
            const uint32_t rgb = HexValue(values.Next());
            v[0] = static_cast<float>((rgb >> 16) & 0xFF);
            v[1] = static_cast<float>((rgb >> 8) & 0xFF);
            v[2] = static_cast<float>(rgb & 0xFF);
        } else {
            v[0] = FloatValue(values.Next());
            // Angle and initvel give two ends of a range, between which Spawn picks at random for
            // each particle.
            if (kind == 3) v[1] = FloatValue(values.Next());
        }
        // The result is not needed: a key too many is logged by SetKey and loading goes on.
        track->SetKey(time, v);
    }
    if (current) EndGenerator(current, blendSet);
    file.Close();
}

// Copies the settings, tracks and clocks of the whole chain but not the ring, head or liveCount,
// so live particles stay with the source. The caller owns the returned chain.
ParticleGenerator* ParticleGenerator::Clone() const {
    auto* head = new ParticleGenerator;
    ParticleGenerator* copy = head;
    for (const ParticleGenerator* g = this; g; g = g->next.get()) {
        copy->stateWord = g->stateWord;
        // Both clocks are copied, keeping the gap between them, so the copy starts with no backlog
        // of particles to emit.
        copy->spawnClock = g->spawnClock;
        copy->emitterTime = g->emitterTime;
        copy->periodMs = g->periodMs;
        copy->lifeMs = g->lifeMs;
        copy->emitting = g->emitting;
        copy->gravity = g->gravity;
        copy->floorY = g->floorY;
        copy->freezeAtFloor = g->freezeAtFloor;
        copy->bounce = g->bounce;
        copy->accel = g->accel;
        copy->hasAccel = g->hasAccel;
        copy->alpha = g->alpha;
        copy->color = g->color;
        copy->radius = g->radius;
        copy->flow = g->flow;
        copy->angle = g->angle;
        copy->initvel = g->initvel;
        copy->speedScale = g->speedScale;
        copy->opacity = g->opacity;
        copy->enabled = g->enabled;
        copy->lightTint = g->lightTint;
        copy->smokeTint = g->smokeTint;
        // Only the space is allocated; the quads themselves belong to the source's particles.
        if (g->quadBuffer) copy->quadBuffer.reset(new ParticleQuad[kRingSize]);
        if (g->next) {
            copy->next.reset(new ParticleGenerator);
            copy = copy->next.get();
        }
    }
    return head;
}

// Both clocks return to zero together because Spawn emits for the time between them: resetting
// spawnClock alone would cause a burst, emitterTime alone a pause. A value other than 0 lets the
// generators emit.
void ParticleGenerator::ResetAll(int emittingValue) {
    for (ParticleGenerator* g = this; g; g = g->next.get()) {
        g->liveCount = 0;
        g->head = 0;
        g->spawnClock = 0;
        g->emitterTime = 0;
        g->emitting = emittingValue;
        // Old slots are cleared too, so no later walk can meet a stale particle.
        for (int i = 0; i < kRingSize; ++i) g->particles[i].alive = 0;
    }
}

void ParticleGenerator::SetEnabledAll(bool flag) {
    for (ParticleGenerator* g = this; g; g = g->next.get()) {
        g->enabled = flag ? 1 : 0;
        // emitterTime runs on while a generator is disabled but spawnClock does not. Without this,
        // two seconds off at a flow of 50 would release 100 particles at once.
        if (flag) g->spawnClock = g->emitterTime = 0;
    }
}

void ParticleGenerator::TranslateAll(const Vector3& delta) {
    for (ParticleGenerator* g = this; g; g = g->next.get()) {
        int slot = g->head, seen = 0;
        // Walks back from the newest particle and stops when liveCount live ones are seen; dead
        // slots do not count. The bound on n ends the walk after one round at the latest.
        for (int n = 0; n < kRingSize && seen < g->liveCount; ++n) {
            slot = slot == 0 ? kRingSize - 1 : slot - 1;
            if (!g->particles[slot].alive) continue;
            ++seen;
            g->particles[slot].position += delta;
        }
    }
}

void ParticleGenerator::SetGravityAll(float value) {
    for (ParticleGenerator* g = this; g; g = g->next.get()) g->gravity = value;
}
void ParticleGenerator::SetFloorAll(float value) {
    for (ParticleGenerator* g = this; g; g = g->next.get()) g->floorY = value;
}
void ParticleGenerator::SetLightTintAll(bool on) {
    for (ParticleGenerator* g = this; g; g = g->next.get()) g->lightTint = on ? 1 : 0;
}
void ParticleGenerator::SetSmokeTintAll(bool on) {
    for (ParticleGenerator* g = this; g; g = g->next.get()) g->smokeTint = on ? 1 : 0;
}

void ParticleGenerator::SetColorKey(uint8_t r, uint8_t g, uint8_t b) {
    const float v[3] = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
    // The single key at 0 holds for a particle's whole life. lifeMs is not worked out again, so
    // the lifetime stays as loaded.
    color.Clear();
    color.SetKey(0, v);
}

// Always scales the stored original, so calls do not build on each other: 200 with a = 128 gives
// about 100.4, and a later call with 255 brings back 200.
void ParticleGenerator::ScaleAlpha(uint8_t a) {
    for (int i = 0; i < alpha.count; ++i)
        alpha.keys[i].value[0] = alpha.keys[i].value[1] * static_cast<float>(a) / 255.0f;
}

// The colour replaces the track outright, while the top byte only scales the loaded alpha curve,
// so fades keep their shape.
void ParticleGenerator::SetColorAll(uint32_t argb) {
    for (ParticleGenerator* g = this; g; g = g->next.get()) {
        g->SetColorKey(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb));
        g->ScaleAlpha(static_cast<uint8_t>(argb >> 24));
    }
}

int ParticleGenerator::LiveCountAll() const {
    int n = 0;
    for (const ParticleGenerator* g = this; g; g = g->next.get()) n += g->liveCount;
    return n;
}

// ---- ParticleGenerator: motion ----

int ParticleGenerator::Update(const Vector3& position, const Vector3& direction, const Vector3& up, float dt) {
    int sum = 0;
    // Chained generators step first, each starting its own count; iterate rather than recurse.
    std::vector<ParticleGenerator*> chain;
    for (ParticleGenerator* g = this; g; g = g->next.get()) chain.push_back(g);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Added before the step, so the total returned is the number alive when the call began.
        sum += (*it)->liveCount;
        (*it)->StepOne(position, direction, up, dt);
    }
    return sum;
}

void ParticleGenerator::StepOne(const Vector3& position, const Vector3& direction, const Vector3& up, float dt) {
    // Advances even when nothing is emitted, which is why SetEnabledAll restarts the clocks.
    emitterTime += dt;
    int slot = head, seen = 0;
    // A copy, because liveCount drops as particles die here; testing against the falling count
    // would end the walk too soon.
    const int live = liveCount;
    for (int n = 0; n < kRingSize && seen < live; ++n) {
        slot = slot == 0 ? kRingSize - 1 : slot - 1;
        ParticleRecord& p = particles[slot];
        if (!p.alive) continue;
        ++seen;
        const double ageMsD = p.age * 1000.0;
        const int32_t ageMs = ageMsD < 2e9 ? static_cast<int32_t>(ageMsD) : INT32_MAX;
        // Tested with the age reached in earlier steps; an age equal to lifeMs still lives. A
        // radius under 0.1 also ends a particle, so a curve that dips that low midway cuts its
        // life short.
        if (ageMs > lifeMs || radius.Evaluate0(ageMs) < 0.1f) {
            p.alive = 0;
            --liveCount;
            continue;
        }
        p.age += dt;
        // Comes after the ageing, so a particle resting on the floor still expires.
        if (p.position.y <= floorY && freezeAtFloor) continue;
        // Velocity is held as distance per step, so gravity and accel are in different units. With
        // dt 0.02, a gravity of -1 changes it by -0.02 a step, while an accel of -1 changes it by
        // -0.0004.
        if (gravity != 0) p.velocity.y += dt * gravity;
        if (hasAccel) p.velocity += accel * (dt * dt);
        if (bounce) {
            p.position += p.velocity;
            // Keeps 65 percent of the speed: -2 becomes 1.3. The particle may stay under the floor
            // for a moment, and the test for downward motion stops it from being turned round
            // again while it climbs out.
            if (p.position.y <= floorY && p.velocity.y < 0) p.velocity.y = -p.velocity.y * 0.65f;
        } else {
            const float oldY = p.position.y;
            p.position += p.velocity;
            // Only the height is put back; x and z keep their movement, so the particle slides
            // along the floor.
            if (p.position.y <= floorY && p.velocity.y < 0) p.position.y = oldY;
        }
    }
    // Last, because Spawn already moves new particles along by their age; the loop above would
    // move them a second time. Particles already in flight carry on when emission is off.
    if (emitting && enabled) Spawn(position, direction, up, dt);
}

void ParticleGenerator::Spawn(const Vector3& position, const Vector3& direction, const Vector3& up, float dt) {
    const double tMsD = emitterTime * 1000.0;
    const int32_t tMs = tMsD < 2e9 ? static_cast<int32_t>(tMsD) : INT32_MAX;
    // The emission curves repeat: at 2500 ms with a period of 1000 the tracks are read at 500.
    const int32_t sampleMs = periodMs > 0 ? tMs % periodMs : tMs;
    float rate = flow.Evaluate0(sampleMs);
    // A negative or non-numeric flow emits nothing (it would never end the loop below).
    if (!(rate > 0) || !std::isfinite(rate)) {
        // Moves along with the clock, so a quiet stretch is not made up for when the flow returns.
        spawnClock = emitterTime;
        return;
    }
    float angles[3], speeds[3];
    angle.Evaluate(sampleMs, angles);
    initvel.Evaluate(sampleMs, speeds);

    // The spawn frame; a zero direction aims up, and an up vector on the direction's line is replaced.
    Vector3 d = Normalised(direction);
    if (d.Length() == 0) d = {0, 1, 0};
    Vector3 r = Normalised(Cross(up, d));
    if (r.Length() == 0) r = Normalised(Cross(std::fabs(d.y) < 0.9f ? Vector3{0, 1, 0} : Vector3{0, 0, 1}, d));
    const Vector3 u = Cross(d, r);

    // Seconds between particles: a flow of 50 gives 0.02.
    const double interval = 1.0 / rate;
    int spawned = 0;
    // The step's float dt added to the double clock lands a hair past whole intervals: a tolerance keeps
    // that from spawning a particle a step early.
    while (spawnClock + 1e-7 < emitterTime) {
        if (spawned == kRingSize) {  // a ring's worth in one step is all that can show
            spawnClock = emitterTime;
            break;
        }
        // Takes the slot at head whether it is free or not, so in a full ring the oldest particle
        // makes way.
        ParticleRecord& p = particles[head];
        p.alive = 1;
        // The time since the particle was due, not zero. A step of 0.1 s at a flow of 50 makes
        // five, aged 0.1, 0.08, 0.06, 0.04 and 0.02, so they spread along the path and do not
        // clump.
        p.age = emitterTime - spawnClock;
        p.position = position;
        // theta is the tilt away from the direction in degrees and phi the turn about it. A range
        // of 0 to 0 shoots straight ahead, 0 to 30 fills a cone, and 90 to 90 gives a flat ring.
        const float theta = RandomRange(angles[0], angles[1]) * kPiFloat / 180.0f;
        const float phi = RandomRange(0, kTwoPi);
        const Vector3 local{std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), std::cos(theta)};
        const Vector3 world = r * local.x + u * local.y + d * local.z;
        const float speed = RandomRange(speeds[0] * speedScale, speeds[1] * speedScale);
        p.velocity = world * speed;
        p.position += p.velocity * static_cast<float>(p.age);
        // Turned from distance per second into distance per step only after the line above has
        // used it with the age. StepOne adds it without multiplying by dt.
        p.velocity = p.velocity * dt;
        head = head == kRingSize - 1 ? 0 : head + 1;
        liveCount = std::min(liveCount + 1, kRingSize);
        spawnClock += interval;
        ++spawned;
    }
}

// ---- ParticleGenerator: drawing ----

void ParticleGenerator::QuadOf(const ParticleRecord& p, const Vector3& right, const Vector3& upAxis,
                               ParticleQuad* quad) const {
    const double ageMsD = p.age * 1000.0;
    const int32_t ageMs = ageMsD < 2e9 ? static_cast<int32_t>(ageMsD) : INT32_MAX;
    float rgb[3];
    color.Evaluate(ageMs, rgb);
    const float a = alpha.Evaluate0(ageMs);
    const float h = radius.Evaluate0(ageMs);
    // The opacity scales alpha only: 200 at 0.5 gives 100. Each channel goes through Byte, so
    // values past 255 wrap.
    quad->color = static_cast<uint32_t>(Byte(a * opacity)) << 24 | static_cast<uint32_t>(Byte(rgb[0])) << 16 |
                  static_cast<uint32_t>(Byte(rgb[1])) << 8 | Byte(rgb[2]);
    // The radius is half a side: a radius of 3 draws a square 6 wide.
    const Vector3 hr = right * h, hu = upAxis * h;
    // The order is upper left, lower left, upper right, lower right. FillBuffer picks corners 1
    // and 2 for its bounds and RenderOne's corner table also counts on it.
    quad->corners[0] = p.position - hr + hu;
    quad->corners[1] = p.position - hr - hu;
    quad->corners[2] = p.position + hr + hu;
    quad->corners[3] = p.position + hr - hu;
}

namespace {

void CameraAxes(Vector3* right, Vector3* up) {
    // The first two rows of the view matrix are taken as the camera's right and up in world space,
    // so quads built on them face the camera. Callers must have checked renderDevice.
    const Matrix4x3& view = renderDevice->view;
    *right = {view.m[0][0], view.m[0][1], view.m[0][2]};
    *up = {view.m[1][0], view.m[1][1], view.m[1][2]};
}

}  // namespace

void ParticleGenerator::FillBuffer() {
    std::vector<ParticleGenerator*> chain;
    for (ParticleGenerator* g = this; g; g = g->next.get()) chain.push_back(g);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        ParticleGenerator* g = *it;
        // Zeroed before the tests below, so a skipped generator has its quads computed in
        // RenderOne and does not show old ones.
        g->quadCount = 0;
        // Backgrounds copied whole (no screen tiles) have no tiles to redraw over the particles: their quads
        // are made when they are drawn.
        if (g->liveCount == 0 || !g->quadBuffer || !renderDevice || old2dMode) continue;
        // Particles are kept in world space, so the projection must be refreshed with an identity
        // matrix before any corner is converted.
        renderDevice->SetWorldMatrix(&identityMatrix);
        renderDevice->UpdateWorldToScreen();
        Vector3 right, up;
        CameraAxes(&right, &up);
        // Starts inside out, so the first quad sets all four bounds.
        float minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
        g->ForEachLive([&](const ParticleRecord& p) {
            ParticleQuad& quad = g->quadBuffer[g->quadCount++];
            g->QuadOf(p, right, up, &quad);
            // Screen y grows downwards, so the lower left corner gives the smallest x and largest
            // y, and the upper right corner the other two.
            Vector3 s1, s2;
            WorldToScreen(&quad.corners[1], &s1);
            WorldToScreen(&quad.corners[2], &s2);
            minX = std::min(minX, s1.x);
            maxY = std::max(maxY, s1.y);
            maxX = std::max(maxX, s2.x);
            minY = std::min(minY, s2.y);
        });
        // Keeps the cast to int in range; a coordinate that is not a number becomes 0.
        auto clampInt = [](float v) { return static_cast<int>(std::isfinite(v) ? std::clamp(v, -1e9f, 1e9f) : 0.0f); };
        if (g->quadCount > 0) screen.DrawRect(clampInt(minX), clampInt(minY), clampInt(maxX), clampInt(maxY));
    }
}

void ParticleGenerator::Render(uint32_t colourOverride, uint8_t alphaByte) {
    for (ParticleGenerator* g = this; g; g = g->next.get()) g->RenderOne(colourOverride, alphaByte);
}

void ParticleGenerator::RenderOne(uint32_t colourOverride, uint8_t alphaByte) {
    if (liveCount == 0 || !renderDevice) return;
    const float q = alphaByte == 255 ? 1.0f : static_cast<float>(alphaByte) / 255.0f;
    renderDevice->SetWorldMatrix(&identityMatrix);
    if (stateWord != renderStateWord) {
        // Only the settings that differ are sent. 0x80520002 against 0x80510002 leaves 0x00030000,
        // so just the destination blend changes. The shared word is then updated, which the next
        // comparison relies on.
        const uint32_t diff = stateWord ^ renderStateWord;
        if (diff & 0x00F00000u) renderDevice->SetRenderState(kRsSrcBlend, (stateWord >> 20) & 15);
        if (diff & 0x000F0000u) renderDevice->SetRenderState(kRsDestBlend, (stateWord >> 16) & 15);
        if (diff & 0x80000000u) renderDevice->SetRenderState(kRsAlphaBlendEnable, stateWord >> 31);
        if (diff & 2u) renderDevice->SetRenderState(kRsCullMode, (stateWord & 2u) ? 1 : 2);
        SetRenderStateWord(stateWord);
    }
    const ParticleQuad* quads = nullptr;
    int count = 0;
    std::vector<ParticleQuad> computed;
    // Filled quads are used as they are, so FillBuffer must have run after the latest step, or
    // particles appear where they were.
    if (quadCount > 0 && quadBuffer) {
        quads = quadBuffer.get();
        count = quadCount;
    } else {
        Vector3 right, up;
        CameraAxes(&right, &up);
        computed.resize(static_cast<size_t>(liveCount));
        ForEachLive([&](const ParticleRecord& p) { QuadOf(p, right, up, &computed[static_cast<size_t>(count++)]); });
        quads = computed.data();
    }
    if (count == 0) return;
    const float* tint = nullptr;
    // Declared out here because tint may go on pointing at it until the vertices are written.
    float light[3];
    // An override colour takes no tint. Without one, the smoke tint wins when both flags are set.
    if (colourOverride == 0 && CurrentLocation()) {
        if (smokeTint) {
            tint = CurrentLocation()->Look().smokeColor;
        } else if (lightTint) {
            const Vector3 c = CurrentLocation()->LightColor();
            light[0] = c.x;
            light[1] = c.y;
            light[2] = c.z;
            tint = light;
        }
    }
    int32_t first = 0;
    auto* v = static_cast<Vertex3D*>(
        renderDevice->LockVertexBuffer(vertexBuffer3D, &first, static_cast<uint32_t>(count * 6)));
    if (!v) return;
    static constexpr float kU[6] = {0, 0, 0, 1, 1, 1};
    static constexpr float kV[6] = {0, 0, 1, 0, 1, 1};
    // The first and last corners are doubled. Between quads this makes triangles without area, so
    // a single strip draws them all: three quads take 18 vertices.
    static constexpr int kCorner[6] = {0, 0, 1, 2, 3, 3};
    for (int i = 0; i < count; ++i) {
        const ParticleQuad& quad = quads[i];
        // An override is drawn unchanged, alphaByte having no effect on it. 0 means no override.
        uint32_t c = colourOverride;
        if (c == 0) {
            c = quad.color;
            if (tint) c = ScaleColour(c, tint);
            const uint32_t a = static_cast<uint32_t>(Byte(static_cast<float>(c >> 24) * q));
            c = (c & 0x00FFFFFFu) | a << 24;
        }
        for (int k = 0; k < 6; ++k) {
            const Vector3& p = quad.corners[kCorner[k]];
            *v++ = {p.x, p.y, p.z, 0, 0, 1, c, kU[k], kV[k]};
        }
    }
    renderDevice->UnlockVertexBuffer(vertexBuffer3D);
    renderDevice->DrawPrimitive(kPrimTriangleStrip, vertexBuffer3D, static_cast<uint32_t>(first),
                                static_cast<uint32_t>(count * 6));
}

// ---- ParticleSystem ----

ParticleSystem::~ParticleSystem() {
    if (generator) generator->Clear();
    // Gives back the one reference this system holds, taken by Init or added by Clone.
    if (texture) textureCache.Release(texture);
}

// Takes ownership of the chain and one texture reference, and expects a new system. A negative
// life or stop time means no limit.
void ParticleSystem::Init(ParticleGenerator* chain, const Vector3& at, float lifeSeconds, float stopSeconds,
                          const Vector3& emitDirection, const char* textureName) {
    generator.reset(chain);
    position = at;
    direction = emitDirection;
    texture = textureCache.Get(0, textureName ? textureName : "");
    LoadPendingTextures();
    life = lifeSeconds;
    stopTime = stopSeconds;
    id = 0;
    ownerTag = 0;
    finished = 0;
}

ParticleSystem* ParticleSystem::Clone() const {
    auto* copy = new ParticleSystem;
    if (generator) copy->generator.reset(generator->Clone());
    // The texture is shared, so the count is raised to match the release in each destructor. The
    // copy gets no id or owner tag from the source, and its timers go on from the time left.
    copy->texture = texture;
    if (texture) ++texture->refCount;
    copy->position = position;
    copy->direction = direction;
    copy->life = life;
    copy->stopTime = stopTime;
    return copy;
}

bool ParticleSystem::Update(float dt) { return Step(dt) >= 0; }

int ParticleSystem::UpdateCount(float dt) { return std::max(Step(dt), 0); }

int ParticleSystem::Step(float dt) {
    // Zero stands for the frame's own time, so a step of no length cannot be asked for.
    if (dt == 0) dt = static_cast<float>(frameClock.actFrameTime);
    if (stopTime >= 0) {
        stopTime -= dt;
        if (!(stopTime > 0)) {
            // Marks the timer as spent, so emission is switched off just once. Particles in flight
            // still play out, unlike at the end of life below, where the whole system is finished.
            stopTime = -1;
            if (generator) generator->SetEnabledAll(false);
        }
    }
    if (life >= 0) {
        life -= dt;
        if (!(life > 0)) {
            if (generator) generator->SetEnabledAll(false);
            finished = 1;
            return -1;
        }
    }
    // Only helps to build the spawn axes; a direction along x is covered by the replacement in
    // Spawn.
    static const Vector3 kUp{1, 0, 0};
    return generator ? generator->Update(position, direction, kUp, dt) : 0;
}

void ParticleSystem::MoveTo(const Vector3& newPosition) {
    // Shifts the live particles along with the emitter, and must come before position changes
    // because the shift is measured from the old one. Setting position directly leaves them behind
    // as a trail.
    if (generator) generator->TranslateAll(newPosition - position);
    position = newPosition;
}

void ParticleSystem::Render(uint32_t colourOverride, uint8_t alphaByte) {
    if (!renderDevice || !generator) return;
    renderDevice->SetTexture(0, texture ? texture->texture : 0);
    generator->Render(colourOverride, alphaByte);
}

void ParticleSystem::Start(double seconds) {
    if (generator) generator->SetEnabledAll(true);
    // A negative value emits until Stop is called; 0 ends emission at the next step, before
    // anything is spawned.
    stopTime = seconds;
}

void ParticleSystem::Stop() {
    if (generator) generator->SetEnabledAll(false);
    stopTime = -1;
}

// ---- creation and the registry ----

namespace {

// Owns the registered systems through plain pointers: whatever takes one out must also delete it,
// as the functions below do.
std::vector<ParticleSystem*> registry;
int lastId = 0;

// Bone emitters of game objects: unregistered systems their slots own, stepped with the registry.
class BoneEmitter;
// Never destroyed: objects freed late in the program's exit still take theirs out of it.
std::vector<BoneEmitter*>& boneEmitters = *new std::vector<BoneEmitter*>;

class BoneEmitter : public ObjectEmitter {
public:
    explicit BoneEmitter(ParticleSystem* made) : system(made) { boneEmitters.push_back(this); }
    ~BoneEmitter() override {
        boneEmitters.erase(std::remove(boneEmitters.begin(), boneEmitters.end(), this), boneEmitters.end());
    }
    void Start(double time) override { system->Start(time); }
    void Stop() override { system->Stop(); }
    void Step() {
        // The owner moves the emitter's own position and direction; they are copied in before each
        // step so that new particles start from the current place.
        system->position = position;
        system->direction = direction;
        system->Update(0);
    }

    std::unique_ptr<ParticleSystem> system;
};

}  // namespace

ParticleSystem* CreateParticleSystem(const char* generatorFile, const Vector3& position, float life, float stopTime,
                                     const Vector3& direction, const char* textureName, bool registerIt, float gravity,
                                     bool bounce) {
    auto* chain = new ParticleGenerator;
    // Owns the chain until Init takes it over, so an exception during loading frees it.
    std::unique_ptr<ParticleGenerator> guard(chain);
    chain->Load(generatorFile, true);
    // The settings follow Load because its Clear puts gravity and bounce back to 0. ResetAll also
    // has to come later, as Clear turns emission off.
    chain->SetGravityAll(gravity);
    chain->ResetAll(-1);
    chain->bounce = bounce ? 1 : 0;
    auto* system = new ParticleSystem;
    system->Init(guard.release(), position, life, stopTime, direction, textureName);
    // Once registered the system belongs to the registry; otherwise the caller must delete it.
    if (registerIt) RegisterParticleSystem(system);
    return system;
}

ParticleSystem* CloneParticleSystem(const ParticleSystem* source, bool registerIt) {
    if (!source) return nullptr;
    ParticleSystem* copy = source->Clone();
    if (registerIt) RegisterParticleSystem(copy);
    return copy;
}

int RegisterParticleSystem(ParticleSystem* system) {
    // Ids start at 1 and only count upwards, leaving 0 for a system set up by Init but not
    // registered. Register a system once only, since each entry is deleted.
    system->id = ++lastId;
    registry.push_back(system);
    return system->id;
}

// The index holds only until a system is added or removed, so look it up again each time.
int FindParticleSystem(int id) {
    if (id < 0) return -1;
    for (size_t i = 0; i < registry.size(); ++i)
        if (registry[i]->id == id) return static_cast<int>(i);
    return -1;
}

ParticleSystem* ParticleSystemById(int id) {
    const int i = FindParticleSystem(id);
    return i < 0 ? nullptr : registry[static_cast<size_t>(i)];
}

void UpdateParticleSystems() {
    for (size_t i = 0; i < registry.size();) {
        ParticleSystem* system = registry[i];
        system->Update(0);
        // After an erase the next system has moved into slot i, so i must not advance. Pointers to
        // the deleted system are dead from here, while its id simply stops being found.
        if (system->finished) {
            registry.erase(registry.begin() + static_cast<std::ptrdiff_t>(i));
            delete system;
            continue;
        }
        ++i;
    }
    for (size_t i = 0; i < boneEmitters.size(); ++i) boneEmitters[i]->Step();
}

void RemoveParticleSystems(int id, uint8_t ownerTag) {
    for (size_t i = 0; i < registry.size();) {
        ParticleSystem* system = registry[i];
        // The tag must match in every case; a negative id widens the removal to all systems with
        // that tag.
        if (system->ownerTag == ownerTag && (id < 0 || system->id == id)) {
            registry.erase(registry.begin() + static_cast<std::ptrdiff_t>(i));
            delete system;
            continue;
        }
        ++i;
    }
}

void FillParticleSystemBuffers() {
    // Reaches registered systems only. One left out here has its quads computed when it is drawn.
    for (ParticleSystem* system : registry)
        if (system->generator) system->generator->FillBuffer();
}

int RegisteredParticleSystemCount() { return static_cast<int>(registry.size()); }

void ClearParticleSystems() {
    std::vector<ParticleSystem*> all;
    // Swapped out first, so the registry is already empty while the systems are destroyed. lastId
    // is kept, so an old id cannot match a system made later.
    all.swap(registry);
    for (ParticleSystem* system : all) delete system;
}

void StartParticleSystemById(int id, float seconds) {
    if (ParticleSystem* s = ParticleSystemById(id)) s->Start(seconds);
}
void StopParticleSystemById(int id) {
    if (ParticleSystem* s = ParticleSystemById(id)) s->Stop();
}
void SetParticleSystemPos(int id, const Vector3& position) {
    // Moves only the point of emission; particles already in flight stay where they are, unlike
    // with MoveTo.
    if (ParticleSystem* s = ParticleSystemById(id)) s->position = position;
}
Vector3 GetParticleSystemPos(int id) {
    const ParticleSystem* s = ParticleSystemById(id);
    return s ? s->position : Vector3{};
}
bool IsParticleSystemEnabled(int id) {
    // An unknown id counts as enabled. Looking at the first generator is enough, since
    // SetEnabledAll writes the whole chain.
    const ParticleSystem* s = ParticleSystemById(id);
    return !s || !s->generator || s->generator->enabled != 0;
}
void SetParticleSystemSpeedScale(int id, float scale) {
    // Applies to particles spawned from now on; those in flight have their velocity already.
    if (ParticleSystem* s = ParticleSystemById(id))
        if (s->generator) s->generator->speedScale = scale;
}

ObjectEmitter* CreateObjectEmitter(const char* generatorFile, float lifeTime, float stopTime,
                                   const char* textureDirectory) {
    if (!generatorFile || !*generatorFile) return nullptr;
    {
        DataFile probe;  // a missing file would be fatal further down: an object's data only loses its emitter
        probe.Open(generatorFile, 'r');
        if (probe.GetError() != kStreamOk) return nullptr;
    }
    std::string texture = textureDirectory ? textureDirectory : "";
    if (texture.empty()) texture = "data\\bitmap\\fx\\particle";
    // Not registered, because the BoneEmitter owns the system and the registry would delete it a
    // second time.
    ParticleSystem* system =
        CreateParticleSystem(generatorFile, {}, lifeTime, stopTime, {0, 1, 0}, texture.c_str(), false, 0, false);
    return new BoneEmitter(system);
}

ParticleSystem* ObjectEmitterSystem(ObjectEmitter* emitter) {
    // Gives null for a null pointer and for an emitter of another class, so both end in a null
    // result.
    auto* bone = dynamic_cast<BoneEmitter*>(emitter);
    return bone ? bone->system.get() : nullptr;
}
