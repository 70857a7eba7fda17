/*
 * Plays a sound at a developer object's position and keeps what the point was asked to do in
 * soundState, apart from the sound system's source, which sourceId names. Play replaces the
 * running source with a new one and Stop removes it, each setting both fields. The settings travel
 * in the object's own text and the playing state in an S_DEV_SOUND record; Update turns a restored
 * or copied state back into sound. The frame's fade scales the source's gain and leaves the stored
 * volume alone.
 */
#include "location_objects/DevSoundPoint.h"

#include <cstring>

#include "audio/SoundSystem.h"
#include "base/CaseFold.h"
#include "foundation/FrameClock.h"
#include "foundation/Keyboard.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "foundation/Paths.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "location_objects/DevModel.h"

const char* SoundStateName(int state) {
    switch (state) {
    case kSoundPlaying: return "PLAYING";
    case kSoundStopped: return "STOPED";
    case kSoundPaused: return "PAUSED";
    default: return "UNKNOW";
    }
}

// The spelling must match SoundStateName's, "STOPED" included. A text such as "STOPPED" or
// "UNKNOW" matches none and reads as kSoundUnknown, which Update treats as a sound to play.
int SoundStateFromName(const char* name) {
    if (!name) return kSoundUnknown;
    if (EqualNoCase(name, "PLAYING")) return kSoundPlaying;
    if (EqualNoCase(name, "STOPED")) return kSoundStopped;
    if (EqualNoCase(name, "PAUSED")) return kSoundPaused;
    return kSoundUnknown;
}

// The developer records keep the model's animation and texture in memory only: their text is the placed
// object's lines and their own.
void S_DEV_SOUND::Write(std::string& out, int indent) const {
    S_OBJ::Write(out, indent);
    ParconWriter writer(out, indent);
    writer.Begin("state");
    writer.Word(SoundStateName(soundState));
    writer.End();
}

bool S_DEV_SOUND::ReadItem(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (key && std::strcmp(key, "state") == 0) {
        soundState = SoundStateFromName(cursor.NextString(true, ""));
        return true;
    }
    return S_OBJ::ReadItem(cursor);
}

void DevSoundPoint::Write(std::string& text) const {
    DevObject::Write(text);
    if (!soundFileName.empty()) text += FormatText("  (soundFileName \"%s\")\n", soundFileName.c_str());
    text += FormatText("  (loop %d)\n", loop ? 1 : 0);
    text += FormatText("  (volume %.3f)\n", static_cast<double>(volume));
    text += FormatText("  (reach %.1f)\n", static_cast<double>(reach));
    // Stays the last line: reading it starts the sound at once, with the file, loop, volume and
    // reach read so far.
    text += FormatText("  (enabled %d)\n", enabled ? 1 : 0);
}

bool DevSoundPoint::ReadProperty(ParconCursor& cursor) {
    // On a new point "enabled 0" reaches Stop with sourceId still -1, which records kSoundStopped,
    // so a later Update stays silent.
    static constexpr ParconKey<DevSoundPoint> kKeys[] = {
        {"soundFileName", [](DevSoundPoint& o, ParconCursor& c) { o.soundFileName = c.NextString(true, ""); }},
        {"loop", [](DevSoundPoint& o, ParconCursor& c) { o.loop = c.NextInt(true, 0) != 0; }},
        {"volume", [](DevSoundPoint& o, ParconCursor& c) { o.volume = c.NextFloat(true, 1.0f); }},
        {"reach", [](DevSoundPoint& o, ParconCursor& c) { o.reach = c.NextFloat(true, kDefaultReach); }},
        {"enabled", [](DevSoundPoint& o, ParconCursor& c) { o.SetEnabled(c.NextInt(true, 0) != 0); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    const char* key = cursor.ListName();
    if (!key) return false;
    if (ReadParconKey(kKeys, *this, key, cursor)) return true;
    return DevObject::ReadProperty(cursor);
}

// The source id and the fade are not taken over: two points sharing one source would stop and move
// each other's sound. The copy gets its own source when Update acts on the copied state.
void DevSoundPoint::CopyFrom(const DevObject& other) {
    DevObject::CopyFrom(other);
    const auto* point = dynamic_cast<const DevSoundPoint*>(&other);
    if (!point) return;
    volume = point->volume;
    soundState = point->soundState;
    reach = point->reach;
    loop = point->loop;
    enabled = point->enabled;
    soundFileName = point->soundFileName;
}

void DevSoundPoint::Create(const char* modelFile, const char* soundFile) {
    CreateModel(modelFile);
    soundFileName = soundFile ? soundFile : "";
}

void DevSoundPoint::Play(bool loopSound, const char* newName) {
    if (newName) soundFileName = newName;
    if (soundFileName.empty()) return;
    Stop();
    // Set after Stop, which records kSoundStopped for the source it removes.
    soundState = kSoundPlaying;
    const Vector3 at = GetPosition();
    sourceId = soundSystem.PlayAt(soundFileName.c_str(), loopSound ? 1 : 0, &at, reach, volume, 0, kPriority);
}

void DevSoundPoint::Stop() {
    if (sourceId == 0) return;
    soundSystem.RemoveSource(sourceId);
    sourceId = 0;
    soundState = kSoundStopped;
}

void DevSoundPoint::Pause() {
    if (sourceId == 0) return;
    soundSystem.PauseSource(sourceId);
    soundState = kSoundPaused;
}

bool DevSoundPoint::IsPlaying() const { return sourceId != 0 && soundSystem.HasSource(sourceId); }

// A volume of 0.8 at a fade factor of 0.5 gives a gain of 0.4, while volume itself stays 0.8 for
// saving.
void DevSoundPoint::SetVolume(float newVolume) {
    volume = newVolume;
    if (sourceId != 0) soundSystem.SetSourceGain(sourceId, volume * fadeFactor);
}

void DevSoundPoint::SetReach(float newReach) {
    reach = newReach;
    if (sourceId == 0) return;
    if (SoundSource* source = soundSystem.FindSource(sourceId)) source->SetRange(reach, kRolloff);
}

void DevSoundPoint::SetEnabled(bool on) {
    enabled = on;
    if (on)
        Play(loop, nullptr);
    else
        Stop();
}

void DevSoundPoint::Update() {
    switch (soundState) {
    case kSoundUnknown:
    case kSoundPlaying: Play(true, nullptr); break;
    // Play leaves the state at kSoundPlaying, so Pause has to follow it to record the pause again.
    case kSoundPaused:
        Play(true, nullptr);
        Pause();
        break;
    default: break;
    }
}

void DevSoundPoint::OnModelUpdate() {
    if (fadeSpeed == 0) return;
    // With a fadeSpeed of 0.5, a frame of 0.04 seconds adds 0.02, so a whole fade takes two
    // seconds.
    fadeFactor += fadeSpeed * static_cast<float>(frameClock.actFrameTime);
    if (fadeSpeed > 0) {
        if (fadeFactor >= 1.0f) {
            fadeFactor = 1.0f;
            fadeSpeed = 0;
        }
        // Play starts the source at the plain volume; the SetVolume after it brings the gain to
        // the fade factor.
        if (soundState != kSoundPlaying) Play(true, nullptr);
        SetVolume(volume);
        return;
    }
    if (fadeFactor <= 0) {
        fadeFactor = 0;
        fadeSpeed = 0;
        Stop();
        return;
    }
    SetVolume(volume);
}

void DevSoundPoint::OnMoved() {
    if (sourceId == 0) return;
    // A dropped source becomes -1 rather than 0, so a later Stop still gets past its first test
    // and records kSoundStopped.
    if (!soundSystem.SetSourcePosition(sourceId, GetPosition()) && !soundSystem.HasSource(sourceId)) sourceId = -1;
}

bool DevSoundPoint::DrawLabel() {
    if (!DevObject::DrawLabel() || soundFileName.empty() || !cFont) return false;
    auto* model = dynamic_cast<DevModel*>(pModel);
    if (!model) return true;
    // Without "shift" only the part after the last backslash is drawn: amb\wind.wav shows as
    // wind.wav.
    const char* shown = soundFileName.c_str();
    if (!FrameInputOf(model->Owner()).KeyDown(kKeyShift))
        if (const char* slash = std::strrchr(shown, '\\')) shown = slash + 1;
    Vector3 at = model->labelPoint;
    at.y -= cFont->Height() * 0.45f;
    DrawTextf(cFont, at, 0.45f, 0.45f, 0, 0x99FFFFBB, "%s", shown);
    return true;
}

std::unique_ptr<S_OBJ> DevSoundPoint::NewStateRecord() const { return std::make_unique<S_DEV_SOUND>(); }

void DevSoundPoint::SaveState(S_OBJ& record) const {
    if (auto* sound = dynamic_cast<S_DEV_SOUND*>(&record)) sound->soundState = soundState;
}

void DevSoundPoint::RestoreState(const S_OBJ& record) {
    const auto* sound = dynamic_cast<const S_DEV_SOUND*>(&record);
    if (!sound) return;
    // The record holds no position within the sound, so Update starts it from the beginning.
    soundState = sound->soundState;
    Update();
}
