/*
 * Plays a morph animation over a list of cached models used as frames. Load or CopyFrom fills the
 * list, Start or StartFrom sets the length of the run, and each Update turns the time into two
 * neighbouring frames and a blend factor. LerpMesh and LerpBox then read those three values to
 * produce the pose. passTime is the place within one pass, while elapsed counts towards the whole
 * run. The optional sound object follows the starts, stops and moves.
 */
#include "models/MorphAnim.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "models/Mdl2.h"
#include "models/ModelCache.h"
#include "models/ModelsHooks.h"
#include "models/SubMeshSettings.h"

MorphAnim::MorphAnim() {
    if (staticModelHooks.newModelSound) sound.reset(staticModelHooks.newModelSound());
}

// Clear runs while the sound member still exists, so a loop is stopped and the frame references
// are returned.
MorphAnim::~MorphAnim() { Clear(); }

void MorphAnim::Clear() {
    frameTime = duration = runLength = passTime = elapsed = 0;
    frameA = frameB = nullptr;
    poseChanged = playing = false;
    soundPosition = {};
    updateOutOfScreen = false;
    name.clear();
    speed = 1.0f;
    for (Mdl2Model* frame : frames) modelCache.Release(frame);
    frames.clear();
    if (sound) sound->StopLoop();
}

// Needs at least one frame. Vertex counts are compared mesh by mesh in chain order, so equal
// totals spread differently over the meshes do not match.
bool MorphAnim::FramesMatch() const {
    const Mdl2Model* first = frames.front();
    if (!first->meshes) return false;
    for (const Mdl2Model* frame : frames) {
        if (frame->meshCount != first->meshCount) return false;
        const Mdl2Mesh* a = first->meshes;
        const Mdl2Mesh* b = frame->meshes;
        for (; a && b; a = a->next, b = b->next)
            if (a->vertexCount != b->vertexCount) return false;
        // One chain is longer than the other.
        if (a || b) return false;
    }
    return true;
}

// Frames are appended in the order of their keys, so "frame" and "frames" can be mixed. frameRate
// and frameTime write the same field and the later one wins: a rate of 10 gives 0.1.
bool MorphAnim::Load(ParconCursor& cursor) {
    static constexpr ParconKey<MorphAnim> kKeys[] = {
        {"name", [](MorphAnim& o, ParconCursor& c) { o.name = c.NextString(true, ""); }},
        {"frameRate", [](MorphAnim& o, ParconCursor& c) { o.frameTime = 1.0f / c.NextFloat(true, 0); }},
        {"frameTime", [](MorphAnim& o, ParconCursor& c) { o.frameTime = c.NextFloat(true, 0); }},
        {"frame", [](MorphAnim& o, ParconCursor& c) { o.frames.push_back(modelCache.Get(c.NextString(true, ""))); }},
        {"frames",
         [](MorphAnim& o, ParconCursor& c) {
             const char* mask = c.NextString(true, "");
             int first = 0, last = 0;
             if (ReadFrameRange(c, &first, &last))
                 for (int i = first; i <= last; ++i)
                     o.frames.push_back(modelCache.Get(FormatNumberedName(mask, i).c_str()));
         }},
        {"updateOutOfScreen", [](MorphAnim& o, ParconCursor& c) { o.updateOutOfScreen = c.NextInt(true, 0) != 0; }},
        {"updateBox", [](MorphAnim& o, ParconCursor& c) { o.updateBox = c.NextInt(true, 0) != 0; }},
    };
    static_assert(ParconKeysUnique(kKeys));
    while (cursor.Next()) {
        const ParconList* list = cursor.GetList();
        if (!list) continue;
        // The sound part sees each list first; a key it accepts does not reach the table.
        if (sound && sound->LoadKey(list)) continue;
        ParconCursor item(list);
        ReadParconKey(kKeys, *this, item.ListName(), item);
    }
    if (frames.size() < 2) return false;
    // Blending reads both frames vertex by vertex: frames must share one mesh structure.
    if (!FramesMatch()) {
        appLog->Printf("Morph animation \"%s\": its frames differ in meshes or vertices, or one is empty\n",
                       name.c_str());
        return false;
    }
    // A frame time that is not a positive number gives runs of no length (they end at once).
    if (!(frameTime >= 0) || !std::isfinite(frameTime)) frameTime = 0;
    // Counts the intervals between frames: 5 frames at 0.1 last 0.4, not 0.5.
    duration = static_cast<float>(frames.size() - 1) * frameTime;
    Reset();
    return true;
}

void MorphAnim::CopyFrom(const MorphAnim& other) {
    for (Mdl2Model* frame : other.frames) {
        // Clear releases every entry, so each shared frame needs a reference of its own.
        ++frame->refCount;
        frames.push_back(frame);
    }
    name = other.name;
    if (sound && other.sound) sound->CopyFrom(*other.sound);
    updateOutOfScreen = other.updateOutOfScreen;
    updateBox = other.updateBox;
    frameTime = other.frameTime;
    duration = other.duration;
    // Only the definition is copied; the new animation stands at its first frame, whatever the
    // other is playing.
    runLength = passTime = elapsed = 0;
    Reset();
}

// With repeats above 0 a new run begins: 3 passes of 0.4 give a runLength of 1.2. With 0 or less
// the times and speed stay, so the old run goes on from where it stood.
void MorphAnim::Start(const Vector3& position, int repeats, float newSpeed) {
    // This changes the setting itself; a later short run does not turn it back on.
    if (updateOutOfScreen && repeats >= kEndlessRepeats) updateOutOfScreen = false;
    soundPosition = position;
    if (repeats > 0) {
        runLength = static_cast<float>(repeats) * duration;
        passTime = elapsed = 0;
        speed = newSpeed;
        if (sound) sound->Start(position);
    }
    playing = true;
}

// Looks for the other animation's two frames as neighbours in this list and takes over its place
// between them. Frames are compared by pointer, so both animations must hold the same cached
// models.
void MorphAnim::StartFrom(const MorphAnim* other, const Vector3& position, int repeats, float newSpeed) {
    if (!other || frames.size() < 2) {
        Start(position, repeats, newSpeed);
        return;
    }
    if (updateOutOfScreen && repeats >= kEndlessRepeats) updateOutOfScreen = false;
    soundPosition = position;
    runLength = static_cast<float>(repeats) * duration;
    Mdl2Model* f = frames[0];
    Mdl2Model* g = nullptr;
    float h = 0;
    bool matched = false;
    for (size_t i = 1; i < frames.size(); ++i) {
        g = frames[i];
        // Same order: with i = 3, frameTime 0.1 and a blend of 0.25 the start time is 0.2 + 0.025
        // = 0.225. A pose resting on a single frame needs only f to match.
        if (f == other->frameA && (other->frameA == other->frameB || g == other->frameB)) {
            h = static_cast<float>(i - 1) * frameTime;
            if (other->frameA == other->frameB) {
                blend = 0;
            } else {
                blend = other->blend;
                h += frameTime * other->blend;
            }
            matched = true;
            break;
        }
        // The other one runs through the pair backwards, so the factor is mirrored: its 0.25
        // becomes 0.75 here, the same pose, at (2 + 0.75) * 0.1 = 0.275 for i = 3.
        if (g == other->frameA && f == other->frameB) {
            blend = 1 - other->blend;
            h = (static_cast<float>(i - 1) + blend) * frameTime;
            matched = true;
            break;
        }
        f = g;
    }
    if (!matched) {
        // With both frames equal the old blend value has no effect on the pose.
        f = g = frames.back();
        h = 0;
    }
    frameA = f;
    frameB = g;
    // Joining midway starts only the loop, without the start sound, and the skipped time counts as
    // played: one pass of 0.4 joined at 0.225 has 0.175 left. A start time of 0 or one beyond the
    // run begins normally.
    if (h != 0 && h <= runLength) {
        passTime = elapsed = h;
        speed = newSpeed;
        playing = true;
        if (sound) sound->StartLoop(position);
    } else {
        Start(position, repeats, newSpeed);
    }
}

// The end sound belongs to a pass that reached its last frame; a run broken off earlier only has
// its loop silenced.
void MorphAnim::EndSoundOrStop() {
    if (!sound) return;
    if (std::fabs(passTime - duration) < 1e-6f)
        sound->PlayEnd(soundPosition);
    else
        sound->StopLoop();
}

bool MorphAnim::Update(float dt) {
    bool editor = staticModelHooks.locationEditorEnabled && staticModelHooks.locationEditorEnabled();
    uint32_t detail = staticModelHooks.fxDetailFlags ? staticModelHooks.fxDetailFlags() : 31;
    // With detail bit 4 off, endless animations stand still unless the editor is on; finite runs
    // still play.
    if (!editor && !(detail & 4) && IsEndless()) return false;
    dt *= speed;
    if (!playing || dt <= 1e-6f || frames.size() < 2) {
        poseChanged = false;
        return false;
    }
    // The end is noticed one call after the last step, so the final pose is still reported as new.
    // With 0.05 left and dt 0.1, this call moves 0.05 and returns true, and the next one stops.
    if (elapsed >= runLength) {
        playing = false;
        poseChanged = false;
        EndSoundOrStop();
        return false;
    }
    float step = dt < runLength - elapsed ? dt : runLength - elapsed;
    // Adding so small a step might not change a large float, and the run would never end; it is
    // therefore closed directly.
    if (std::fabs(step) < 1e-6f)
        elapsed = runLength;
    else
        elapsed += step;
    passTime += step;
    // Landing on the duration does not wrap, so a pass can show its last frame and EndSoundOrStop
    // can recognise the end.
    if (passTime > duration + 1e-6f) passTime = std::fmod(passTime, duration);
    int last = static_cast<int>(frames.size()) - 1;
    float p = std::clamp(passTime / frameTime, 0.0f, static_cast<float>(last));
    // std::clamp lets the NaN of 0 / 0 through, and converting it to int would be undefined.
    if (std::isnan(p)) p = 0;
    int i0 = static_cast<int>(std::floor(p));
    int i1 = static_cast<int>(std::ceil(p));
    // At passTime 0.25 and frameTime 0.1, p = 2.5 picks frames 2 and 3 with a blend of 0.5. On an
    // exact frame both indices agree and the blend is 0.
    blend = i0 == i1 ? 0.0f : std::clamp((passTime - static_cast<float>(i0) * frameTime) / frameTime, 0.0f, 1.0f);
    frameA = frames[i0];
    frameB = frames[i1];
    poseChanged = true;
    return true;
}

// The sound is settled first because that depends on playing and passTime. The times are kept, so
// only a Start with repeats above 0 begins from zero again.
void MorphAnim::Reset() {
    if (playing) EndSoundOrStop();
    frameA = frames.size() > 0 ? frames[0] : nullptr;
    frameB = frames.size() > 1 ? frames[1] : frameA;
    blend = 0;
    poseChanged = true;
    playing = false;
}

void MorphAnim::LerpMesh(Mdl2FrameBuffer* buffer) const {
    if (!buffer || !frameA || !frameA->meshes) return;
    buffer->Lerp(frameA->meshes, frameB ? frameB->meshes : nullptr, blend);
}

// Uses the same factor as the vertices, so if each frame's box encloses its mesh, the blended box
// encloses the blended mesh. Without a frame the outputs stay untouched.
void MorphAnim::LerpBox(Vector3* min, Vector3* max) const {
    if (!frameA) return;
    const Mdl2Model* b = frameB ? frameB : frameA;
    *min = frameA->bboxMin + (b->bboxMin - frameA->bboxMin) * blend;
    *max = frameA->bboxMax + (b->bboxMax - frameA->bboxMax) * blend;
}

void MorphAnim::SetPosition(const Vector3& position) {
    // Remembered as well as passed on, because the end sound is played at this position later.
    soundPosition = position;
    if (sound) sound->Update(position);
}

// A frame listed more than once gives its first index; an unknown one gives -1.
int MorphAnim::FrameIndex(const Mdl2Model* frame) const {
    auto at = std::find(frames.begin(), frames.end(), frame);
    return at == frames.end() ? -1 : static_cast<int>(at - frames.begin());
}
